#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/Characters/AnimationGroupManager.h"
#include "source/game/base/IActor.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

class ActorFallingBubble;
class ActorShot;
class BucketModel;
class PiggyAnimationManager;

// Draws one bucket: a back image behind the falling bubbles and a front image in
// front of them, both from the level kind's data, and the bucket's reaction to
// what lands in it. Both images' parts stand at the bucket's position in the
// background node until the row moves the front part to the foreground. The
// animation-event signal is emitted with the group of every character
// animation of the bucket that ends.
class BucketView : public IActorView {
public:
    using AnimationManager = AnimationGroupManager<Engine::FlashPlayerNode>;

    BucketView();
    // Deletes the animation manager and takes both parts out of their parents.
    ~BucketView() override;

    virtual void Update(uint32_t _dtMs) = 0;
    virtual void OnBubbleHit(ActorFallingBubble* _bubble) = 0;
    virtual void OnShotHit(ActorShot* _shot) = 0;
    // Mirrors both images about the bucket's centre.
    virtual void Flip();
    virtual void PlayAnimation(int32_t /*_group*/) {}
    virtual void CreateAnimationManager(int32_t _levelKind);
    virtual bool HasFrontImage() const { return false; }
    virtual void OnCharacterBack(int32_t /*_levelKind*/, int32_t /*_slot*/) {}

    // An animation other than the idle loop is playing.
    bool IsAnimating() const;
    // Puts the front part in the foreground node, so bubbles pass behind it.
    void MoveFrontToForeground();

    Engine::Node* GetFrontPart() const { return m_frontPart.Get(); }
    Engine::Node* GetBackPart() const { return m_backPart.Get(); }
    Engine::Node* GetFrontImage() const { return m_frontImage.Get(); }
    Engine::Node* GetBackImage() const { return m_backImage.Get(); }
    Engine::Node* GetAnimationRoot() const { return m_animationRoot.Get(); }
    AnimationManager* GetAnimationManager() const { return m_animationManager; }
    const Engine::Vec2& GetBackOffset() const { return m_backOffset; }
    const Engine::Vec2& GetFrontOffset() const { return m_frontOffset; }
    Crosslane_Legacy::Signal<int32_t>& GetAnimationEventSignal() { return m_animationEvent; }

protected:
    // Builds the parts and images; each subclass constructor calls it first.
    void Init(const BucketModel* _model, int32_t _levelKind, Engine::Node* _foreground, Engine::Node* _background);
    void SetAnimationManager(AnimationManager* _manager);

    Engine::SharedPtr<Engine::Node> m_foregroundNode;
    Engine::SharedPtr<Engine::Node> m_backgroundNode;
    AnimationManager* m_animationManager = nullptr;
    Engine::SharedPtr<Engine::Node> m_animationRoot;
    Engine::SharedPtr<Engine::Node> m_frontPart;
    Engine::SharedPtr<Engine::Node> m_backPart;
    Engine::SharedPtr<Engine::Node> m_frontImage;
    Engine::SharedPtr<Engine::Node> m_backImage;
    bool m_hasFrontImage = false;
    Engine::Vec2 m_frontOffset{0.0f, 0.0f};
    Engine::Vec2 m_backOffset{0.0f, 0.0f};
    // -1 once flipped.
    float m_mirror = 1.0f;

private:
    void OnAnimationFinished(Engine::FlashPlayerNode* _node, int32_t _group);

    Crosslane_Legacy::Signal<int32_t> m_animationEvent;
};

// A bouncing bucket: a short bump of the back image and the character, pollen
// on kind 0, a hit effect on kinds 1 and 2, a pig standing in it on boss levels.
class BucketBounceView : public BucketView, public Engine::FlashPlayerNode::IAnimationListener {
public:
    static constexpr uint32_t kBumpMs = 250;

    BucketBounceView(const BucketModel* _model, int32_t _levelKind, Engine::Node* _foreground,
                     Engine::Node* _background);
    ~BucketBounceView() override;

    void Update(uint32_t _dtMs) override;
    void OnBubbleHit(ActorFallingBubble* _bubble) override;
    void OnShotHit(ActorShot* _shot) override;
    void Flip() override;
    void PlayAnimation(int32_t _group) override;
    void CreateAnimationManager(int32_t _levelKind) override;
    void OnCharacterBack(int32_t _levelKind, int32_t _slot) override;
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

    bool IsBumping() const { return m_bumping; }
    Engine::ParticleEffectSet* GetPollen() const { return m_pollen.Get(); }
    Engine::FlashPlayerNode* GetHitEffect() const { return m_hitEffect.Get(); }
    PiggyAnimationManager* GetPigAnimations() const { return m_pigAnimations; }

private:
    // Never restarts a running bump.
    void Bump(const Engine::Vec2& _position);
    // The back image and the character at bump offset o (0 at rest, 1 at the peak).
    void PlaceForBump(float _o);

    Engine::SharedPtr<Engine::ParticleEffectSet> m_pollen;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_hitEffect;
    PiggyAnimationManager* m_pigAnimations = nullptr;
    uint32_t m_bumpElapsedMs = 0;
    bool m_bumping = false;
};

// A collecting bucket: both images, a splash for every bubble and smoke for a fruit bomb.
class BucketCollectView : public BucketView, public Engine::FlashPlayerNode::IAnimationListener {
public:
    BucketCollectView(const BucketModel* _model, int32_t _levelKind, Engine::Node* _foreground,
                      Engine::Node* _background);
    ~BucketCollectView() override;

    void Update(uint32_t /*_dtMs*/) override {}
    void OnBubbleHit(ActorFallingBubble* _bubble) override;
    void OnShotHit(ActorShot* /*_shot*/) override {}
    bool HasFrontImage() const override { return true; }
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

    Engine::ParticleEffectSet* GetSmoke() const { return m_smoke.Get(); }
    Engine::ParticleEffectSet* GetSplash() const { return m_splash.Get(); }
    // Built hidden; nothing shows it yet.
    Engine::FlashPlayerNode* GetFlash() const { return m_flash.Get(); }

private:
    Engine::SharedPtr<Engine::ParticleEffectSet> m_smoke;
    Engine::SharedPtr<Engine::ParticleEffectSet> m_splash;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_flash;
};

} // namespace Kelvane::Fizzgrove
