#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Engine {
class Node;
class TextureDrawer;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

// One picture that scales and fades in after a delay, holds, then flies to its
// end point fading out. It stays inside the 640 x 960 screen: a start too near
// an edge is moved in, and the end point with it.
class ArcadeTextAnimation {
public:
    static constexpr int32_t kTypeTimeUp = 9;
    static constexpr uint32_t kTimeUpPicture = 0x3C51A810;

    ArcadeTextAnimation(int32_t _type, const Engine::Vec2& _from, const Engine::Vec2& _to, uint32_t _delayMs,
                        Engine::Node* _layer, uint32_t _fadeInMs, uint32_t _holdMs, uint32_t _flyOutMs);
    // Takes the sprite out of its parent.
    ~ArcadeTextAnimation();
    ArcadeTextAnimation(const ArcadeTextAnimation&) = delete;
    ArcadeTextAnimation& operator=(const ArcadeTextAnimation&) = delete;

    void Update(uint32_t _dtMs);
    bool IsDone() const { return m_done; }
    int32_t GetType() const { return m_type; }
    const Engine::Vec2& GetPosition() const { return m_position; }
    const Engine::Vec2& GetStart() const { return m_start; }
    const Engine::Vec2& GetEnd() const { return m_end; }
    Engine::TextureDrawer* GetSprite() const { return m_sprite.Get(); }

private:
    enum ePhase : int32_t { ePhase_Delay, ePhase_FadeIn, ePhase_Hold, ePhase_FlyOut, ePhase_Done };

    void Step(uint32_t _dtMs);

    Engine::Node* m_layer;
    Engine::SharedPtr<Engine::TextureDrawer> m_sprite;
    float m_scale = 1.0f;
    float m_alpha = 0.0f;
    uint32_t m_timer;
    uint32_t m_fadeInMs;
    uint32_t m_holdMs;
    uint32_t m_flyOutMs;
    bool m_done = false;
    bool m_visible = false;
    int32_t m_phase = ePhase_Delay;
    int32_t m_type;
    Engine::Vec2 m_position;
    Engine::Vec2 m_start;
    Engine::Vec2 m_end;
};

// Celebratory pictures over the board: the bird's streak banner, the big-match
// and endless-reward banners (timelines that belong to the layer once added)
// and the time-up picture (owned here). The finished signal carries a banner's
// sequence value, or a picture's type.
class ArcadeTextView : public Engine::FlashPlayerNode::IAnimationListener {
public:
    using FinishedSignal = Crosslane_Legacy::Signal<int32_t>;

    // Sequence values the banners report when they end.
    static constexpr int32_t kBigMatchSequence = 2;
    static constexpr int32_t kEndlessRewardSequence = 13;
    static constexpr uint32_t kStreakText = 0x3C51A7D0;
    // Plus the streak level (3 to 5).
    static constexpr uint32_t kStreakBadgeBase = 0x3C51A7E0;
    static constexpr uint32_t kBigMatchText = 0x3C51A7F0;
    // Five consecutive ids, one per reward tier.
    static constexpr uint32_t kEndlessRewardFirst = 0x3C51A800;

    ArcadeTextView(Engine::Node* _layer, int32_t _character);
    ~ArcadeTextView() override;
    ArcadeTextView(const ArcadeTextView&) = delete;
    ArcadeTextView& operator=(const ArcadeTextView&) = delete;

    // Only streak levels 3 to 5 show a banner; false for the others.
    bool ShowStreakBanner(int32_t _level, const Engine::Vec2& _position);
    // Only matches of 8 or more.
    bool ShowBigMatchBanner(int32_t _matchSize, const Engine::Vec2& _position);
    // Only tiers 0 to 4.
    bool ShowEndlessRewardBanner(int32_t _tier, const Engine::Vec2& _position);
    void ShowTimeUpText(const Engine::Vec2& _position);
    // Types 0 and 13 are ignored.
    void AddArcadeText(int32_t _type, const Engine::Vec2& _from, const Engine::Vec2& _to, uint32_t _delayMs,
                       uint32_t _fadeInMs, uint32_t _holdMs, uint32_t _flyOutMs);
    // Updates every picture, then deletes those done, reporting each.
    void Update(uint32_t _dtMs);
    void Clear();
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

    FinishedSignal& GetFinishedSignal() { return m_finished; }
    const std::vector<std::unique_ptr<ArcadeTextAnimation>>& GetTexts() const { return m_texts; }
    int32_t GetCharacter() const { return m_character; }

private:
    void AddBanner(uint32_t _text, uint32_t _badge, int32_t _sequence, const Engine::Vec2& _position);

    Engine::Node* m_layer;
    int32_t m_character;
    FinishedSignal m_finished;
    std::vector<std::unique_ptr<ArcadeTextAnimation>> m_texts;
};

} // namespace Kelvane::Fizzgrove
