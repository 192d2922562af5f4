#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/Delegate.h"
#include "engine/Signals/Signal.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/base/BubbleArt.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class SpineBubble;
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

class ISpecialBubbleAnimationManager;
class PiggyAnimationManager;

// Draws one bubble from its descriptor: asks the art catalogue for the base art, the
// overlays and the appear animation, builds child nodes for them and lays them out per
// kind. Every bubble picture of a level goes through it (board, launcher, flight,
// falling, reward screens). It owns the special animation manager of pack-burst,
// crusher, flower and splash-flower bubbles; the same descriptor again rebuilds nothing.
//
// Children of root, drawn in order: an effect node (the art's timeline) or skeletal
// bubble first, the base sprite, the overlay layer, the shine sprite (moved last when a
// timeline is made), the appear layer. The free-object layer hangs on this node.
class BubbleGraphicsNode : public Engine::Node, public Engine::FlashPlayerNode::IAnimationListener {
    KELVANE_CLASS(BubbleGraphicsNode, Node)

public:
    // Fills the colours the pack-burst animation cycles through.
    using ColourProvider = Crosslane_Legacy::Delegate<void, Engine::Array<int32_t>&>;

    static constexpr uint32_t kBaseTexture = 0xD9886A23;
    static constexpr uint32_t kShineTexture = 0x71691EDF;
    // The board's bubble radius in pixels.
    static constexpr float kBubbleRadius = 29.0f;

    // With _useUIScale the art is scaled by the global UI scale.
    explicit BubbleGraphicsNode(bool _useUIScale);
    ~BubbleGraphicsNode() override;

    // Places the node; unless the descriptor is empty, builds its art with strength
    // _strength of _fullStrength and, when asked, plays its appear animation.
    void SetBubble(const Engine::Vec2& _position, const BubbleBase::BubbleType& _type, bool _playAppear,
                   float _strength, float _fullStrength);
    // A descriptor equal to the current one only re-tests the strength of kind 45.
    void RebuildGraphics(const BubbleBase::BubbleType& _type, float _strength, float _fullStrength);
    // Pieces redraw their overlays, pigs their damage, kind 45 its art; others nothing.
    void SetStrength(float _strength, float _fullStrength);
    // The timeline node played (reused when the id is the current one), or null for pigs.
    // An animation that is not loaded is logged and its node draws nothing.
    Engine::FlashPlayerNode* PlayFlashAnimation(uint32_t _animationId, bool _intoOverlay);
    void PlayAppearAnimation(const BubbleBase::BubbleType& _type);
    void PlayAppearFlash(uint32_t _animationId, float _speed);
    void SetBaseTexture(uint32_t _textureId);
    void AddFreeObject(const BubbleBase::BubbleType& _type, const Engine::Vec2& _position, float _rotation);
    void ClearFreeObjects();
    void ClearAppearLayer();
    void ResetOffset();
    void SetShineRotation(float _rotation);
    // Pigs only: plays that animation group of the pig.
    void PlaySpecialAnimation(int32_t _group);
    bool HasPigAnimationGroup(int32_t _group) const;
    // The crusher only: shows the bubble it carries.
    void UpdateCrusher(const BubbleBase::BubbleType& _type);
    int32_t GetVariant() const { return m_variant; }

    void SetPosition(const Engine::Vec2& _position) override;
    using Engine::Node::SetPosition;
    // Shows or hides the art; free objects stay as they are.
    void SetVisible(bool _visible) override;
    using Engine::Node::SetVisible;
    bool Update() override;
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

    void SetLoose(bool _loose) { m_loose = _loose; }
    void SetVariant(int32_t _variant) { m_variant = _variant; }
    // The node moves to position + offset (a squashed pack moves its bubbles' offsets).
    void SetOffset(const Engine::Vec2& _offset);
    void SetColourProvider(const ColourProvider& _provider) { m_colourProvider = _provider; }
    // The pack-burst manager's colour source: the provider's colours, or blue, green,
    // purple, dud and yellow without one.
    void FillBurstColours(Engine::Array<int32_t>& _colours);
    // Lays the root out for the kind: position, turn and scale.
    void Layout();

    Crosslane_Legacy::Signal<BubbleGraphicsNode*>& GetAppearFinishedSignal() { return m_appearFinished; }
    const BubbleBase::BubbleType& GetBubbleType() const { return m_descriptor; }
    const Engine::Vec2& GetBasePosition() const { return m_position; }
    const Engine::Vec2& GetOffset() const { return m_offset; }
    Engine::Node* GetRoot() const { return m_root.Get(); }
    Engine::Node* GetOverlayLayer() const { return m_overlayLayer.Get(); }
    Engine::Node* GetAppearLayer() const { return m_appearLayer.Get(); }
    Engine::Node* GetFreeObjectLayer() const { return m_freeObjectLayer.Get(); }
    Engine::TextureDrawer* GetBaseSprite() const { return m_baseSprite.Get(); }
    Engine::TextureDrawer* GetShineSprite() const { return m_shineSprite.Get(); }
    Engine::FlashPlayerNode* GetEffectNode() const { return m_effectNode.Get(); }
    ISpecialBubbleAnimationManager* GetSpecialManager() const { return m_specialManager.get(); }
    PiggyAnimationManager* GetPigManager() const { return m_pigManager.get(); }
    Engine::SpineBubble* GetSkeletalBubble() const { return m_skeletalBubble.Get(); }
    const Engine::Array<BubbleBase::BubbleType>& GetFreeObjects() const { return m_freeObjects; }
    uint32_t GetCurrentAnimationId() const { return m_currentAnimationId; }
    float GetStrengthRatio() const { return m_strengthRatio; }
    bool IsFrozen() const { return m_frozen; }
    bool IsLoose() const { return m_loose; }
    int32_t GetPlayModeIndex() const { return m_playModeIndex; }
    int32_t GetIdleState() const { return m_idleState; }
    // Whether the shine shows over this descriptor's art.
    static bool ShineVisible(const BubbleBase::BubbleType& _type);

private:
    // The effect node and the skeletal bubble leave root.
    void RemoveEffectNode();
    // Pigs: their damage by the strength ratio, and the idle animation that shows it.
    void UpdateDamageState();
    // Base and shine hidden, overlays gone.
    void HideBaseArt();
    void ChooseBaseArt();
    void ApplyOverlays(const BubbleBase::BubbleType& _type, float _strengthRatio);
    // Keeps, replaces or drops the special manager for the kind; true when the kind has one.
    bool UpdateSpecialManager(const BubbleBase::BubbleType& _type);
    void MoveShineToEnd();

    int32_t m_idleState = -1;
    Engine::SharedPtr<Engine::TextureDrawer> m_baseSprite;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_effectNode;
    Engine::SharedPtr<Engine::SpineBubble> m_skeletalBubble;
    Engine::SharedPtr<Engine::Node> m_root;
    Engine::SharedPtr<Engine::Node> m_appearLayer;
    Engine::SharedPtr<Engine::Node> m_freeObjectLayer;
    Engine::SharedPtr<Engine::Node> m_overlayLayer;
    Engine::SharedPtr<Engine::TextureDrawer> m_shineSprite;
    std::unique_ptr<PiggyAnimationManager> m_pigManager;
    std::unique_ptr<ISpecialBubbleAnimationManager> m_specialManager;
    int32_t m_playModeIndex = 1;
    uint32_t m_idleDelay = 0;
    float m_uiScale;
    float m_strengthRatio = 1.0f;
    uint32_t m_currentAnimationId = 0;
    uint32_t m_currentTextureId = 0;
    int32_t m_variant = 0;
    bool m_visible = true;
    bool m_frozen = false;
    bool m_loose = false;
    BubbleBase::BubbleType m_descriptor;
    Engine::Vec2 m_position{0.0f, 0.0f};
    Engine::Vec2 m_offset{0.0f, 0.0f};
    Engine::Array<BubbleBase::BubbleType> m_freeObjects;
    Crosslane_Legacy::Signal<BubbleGraphicsNode*> m_appearFinished;
    ColourProvider m_colourProvider;
    Engine::Array<BubbleAsset> m_overlayScratch;
};

} // namespace Kelvane::Fizzgrove
