#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "source/game/base/AimPath.h"
#include "source/game/levelfile/BubbleBase.h"
#include "source/game/hud/ColourFade.h"
#include "source/game/hud/NodeScaleTween.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Engine {
class FlashPlayerNode;
class Node;
class ParticleEffectSet;
class SpineGroup;
class SpineObject;
class TextureDrawer;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class AimLineNode;
class BubbleGraphicsNode;
class CannonViewPimoPulse;
class Cannon;
class ICannonViewCB;
class PhysicsWorld;

// The launcher as drawn: frame, holder with the loaded bubble, the two elastic
// bands from fixed anchors to the holder, and the three aim lines whose paths it
// traces through the physics world every frame while the player aims. Follows
// the Cannon it is given; the paths it stores are what the playing state reads
// for its landing preview.
class CannonView {
public:
    enum eLine : int32_t { eLine_Centre, eLine_Left, eLine_Right, eLine_Count };

    static constexpr uint32_t kHolderTexture = 0x814203C4;
    static constexpr uint32_t kFrameTexture = 402882310;
    // Five consecutive band-dot pictures each.
    static constexpr uint32_t kBandFirst = 0xCFDBEB9C;
    static constexpr uint32_t kDoublePointsBandFirst = 0x8773814C;
    static constexpr uint32_t kFireballParticles = 0x837B6787;
    static constexpr uint32_t kLongAimAura = 928520194;
    static constexpr uint32_t kFireballFlash = 373947249;
    static constexpr uint32_t kSuperFireballFlash = 1002003371;
    // The drawn line stops this far into its last segment.
    static constexpr float kLastSegmentCut = 70.0f;

    CannonView(PhysicsWorld* _world, ICannonViewCB* _callback, Cannon* _cannon, Engine::Node* _aimLayer,
               Engine::Node* _launcherLayer, bool _doublePoints);
    // Takes its nodes out of the layers.
    virtual ~CannonView();
    CannonView(const CannonView&) = delete;
    CannonView& operator=(const CannonView&) = delete;

    virtual void Update(uint32_t _dtMs);
    void SetLoadedShot(const BubbleBase::BubbleType& _shot);
    void SetLongAim(bool _on, bool _keep);
    bool IsLongAim() const;
    bool GetKeepLongAim() const { return m_keepLongAim; }
    // Scales the loaded bubble in or out over _durationMs after _delayMs, or at once.
    void ShowLoadedBubble(bool _show, bool _animate, uint32_t _durationMs, uint32_t _delayMs);
    void StartColourFade(const Engine::Colour& _colour, int32_t _durationMs);
    // The loaded bubble moves from _from to _to (in the ball parent) over _durationMs after _delayMs.
    void MoveLoadedBubble(uint32_t _durationMs, uint32_t _delayMs, const Engine::Vec2& _from, const Engine::Vec2& _to);
    // x of the ball parent's world position, y of the holder's (the recoil left out).
    Engine::Vec2 GetBallParentWorldPosition() const;
    // The win-streak effect loops; nothing without it (its content pack not known).
    void PlayWinStreakEffect();
    Engine::SpineObject* GetWinStreakSkeleton() const;
    CannonViewPimoPulse* GetPulse() const { return m_pulse.Get(); }
    // Names the win-streak effect's content pack and skeleton.
    static constexpr const char* kWinStreakPack = "dlc_event_winstreak";
    static constexpr const char* kWinStreakSkeleton = "Event_Win_Streak/Spine_WinStreak_CatapultFX";
    // 0 normal, 1 the bird's power look (no art of its own yet); kept for the level states.
    void SetMode(int32_t _mode, bool /*_animated*/, uint32_t /*_durationMs*/, uint32_t /*_delayMs*/) { m_mode = _mode; }
    int32_t GetMode() const { return m_mode; }

    BubbleGraphicsNode* GetLoadedBubble() const { return m_loadedBubble.Get(); }
    bool IsLoadedBubbleShown() const { return m_loadedBubbleShown; }
    const BubbleBase::BubbleType& GetLoadedShot() const { return m_loadedShot; }
    AimLineNode& GetAimLine(int32_t _line) const { return *m_aimLines[_line]; }
    // What the last frame traced for a line (emptied when it turned back down the screen).
    const std::vector<AimSegment>& GetPath(int32_t _line) const { return m_paths[_line]; }
    // What the line was last given to draw.
    const std::vector<AimSegment>& GetDrawnPath(int32_t _line) const { return m_drawnPaths[_line]; }
    bool IsAiming() const { return m_aiming; }
    const Engine::Colour& GetColour() const { return m_fade.current; }
    Engine::ParticleEffectSet* GetFireballParticles() const { return m_fireballParticles.Get(); }
    Engine::FlashPlayerNode* GetLastFlash() const { return m_lastFlash; }
    Engine::TextureDrawer* GetBandDot(int32_t _side, int32_t _index) const { return m_bandDots[_side][_index].Get(); }
    Engine::Node* GetHolderContainer() const { return m_holderContainer.Get(); }
    // The loaded bubble's own node at the launcher, turned with the holder; an owner may move it
    // to a layer drawn above its other layers, since a pulled bubble reaches down past the holder.
    Engine::Node* GetBallContainer() const { return m_ballContainer.Get(); }

private:
    void LayOutBands();
    void TraceLine(int32_t _line, const Engine::Vec2& _direction, uint32_t _dtMs);
    void SetParticles(bool _on);
    void UpdateMove(uint32_t _dtMs);
    void AddWinStreakEffect();

    PhysicsWorld* m_world;
    ICannonViewCB* m_callback;
    Cannon* m_cannon;
    Engine::SharedPtr<AimLineNode> m_aimLines[eLine_Count];
    Engine::SharedPtr<Engine::Node> m_holderContainer;
    Engine::SharedPtr<Engine::Node> m_ballContainer;
    Engine::SharedPtr<Engine::Node> m_starContainer;
    Engine::SharedPtr<Engine::TextureDrawer> m_textureHolder;
    Engine::SharedPtr<Engine::TextureDrawer> m_textureFrame;
    Engine::SharedPtr<Engine::TextureDrawer> m_bandDots[2][5];
    Engine::SharedPtr<Engine::Node> m_bandEnds[2];
    Engine::SharedPtr<Engine::Node> m_ballParent;
    Engine::SharedPtr<BubbleGraphicsNode> m_loadedBubble;
    Engine::SharedPtr<Engine::ParticleEffectSet> m_fireballParticles;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_aura;
    Engine::FlashPlayerNode* m_lastFlash = nullptr;
    NodeScaleTween m_scaleAnimation;
    Engine::SharedPtr<CannonViewPimoPulse> m_pulse;
    Engine::SharedPtr<Engine::SpineGroup> m_winStreakEffect;
    struct Move {
        uint32_t durationMs = 0;
        uint32_t delayMs = 0;
        uint32_t elapsedMs = 0;
        Engine::Vec2 from{0.0f, 0.0f};
        Engine::Vec2 to{0.0f, 0.0f};
        bool running = false;
    } m_move;
    int32_t m_mode = 0;
    bool m_loadedBubbleShown = false;
    bool m_keepLongAim = false;
    bool m_aiming = false;
    ColourFade m_fade;
    BubbleBase::BubbleType m_loadedShot;
    std::vector<AimSegment> m_paths[eLine_Count];
    std::vector<AimSegment> m_drawnPaths[eLine_Count];
};

} // namespace Kelvane::Fizzgrove
