#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/CountUpValue.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class FlashPlayerNode;
class Node;
class TextureDrawer;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class VerticalFill;

// How much of the interval between two boss turns the player's shots have used, in percent.
class BossMeterModel {
public:
    explicit BossMeterModel(uint32_t _interval) : m_interval(_interval) {}
    virtual ~BossMeterModel() = default;

    // Moves the fill 0.1 percent per ms towards the shots' share (towards 0 once _drain is
    // set); true when the shown value changed.
    bool Update(int32_t _shotsToTurn, uint32_t _dtMs, bool _drain = false);
    float GetShownPercent() const { return m_shownPercent; }
    float GetTarget() const { return m_percent.target; }

    Engine::CountUpValue m_alpha;

private:
    float m_shownPercent = 0.0f;
    uint32_t m_interval;
    Engine::CountUpValue m_percent;
};

// The meter's nodes at the right edge of the screen: a vertical bar filled
// from the bottom and two flourishes, the low one above 25 %, the high one
// above 75 %.
class BossMeterView {
public:
    static constexpr uint32_t kBackground = 0xB7300536;
    static constexpr uint32_t kFill = 0x5AD61106;
    static constexpr uint32_t kFlourishHigh = 0xE7ED656B;
    static constexpr uint32_t kFlourishLow = 0xE7ED656A;

    explicit BossMeterView(Engine::Node* _parent);
    virtual ~BossMeterView();
    BossMeterView(const BossMeterView&) = delete;
    BossMeterView& operator=(const BossMeterView&) = delete;

    void SetPercent(float _percent);

    Engine::Node* GetContainer() const { return m_container.Get(); }
    Engine::TextureDrawer* GetFill() const { return m_fill.Get(); }
    Engine::FlashPlayerNode* GetFlourishHigh() const { return m_flourishHigh.Get(); }
    Engine::FlashPlayerNode* GetFlourishLow() const { return m_flourishLow.Get(); }

private:
    Engine::SharedPtr<Engine::Node> m_container;
    Engine::SharedPtr<Engine::TextureDrawer> m_background;
    Engine::SharedPtr<Engine::TextureDrawer> m_fill;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_flourishHigh;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_flourishLow;
    std::unique_ptr<VerticalFill> m_fillShare;
};

// The boss meter on boss levels: pulses when it changes, fades out 3 s after
// its last change while below half, and comes back on a change or at half.
// The HUD owns it and updates it each frame with the shots left to the turn.
class BossMeterController {
public:
    static constexpr uint32_t kFadeAfterMs = 3000;
    static constexpr uint32_t kPulseMs = 500;

    BossMeterController(Engine::Node* _parent, uint32_t _interval);
    virtual ~BossMeterController() = default;

    void Update(uint32_t _dtMs);
    // Nothing to reset: the meter follows the shots.
    void Reset() {}
    void SetShotsToTurn(int32_t _shots) { m_shotsToTurn = _shots; }
    void SetHidden(bool _hidden) { m_hidden = _hidden; }
    // The level is won: from now on the meter drains to empty. Never cleared.
    void SetLevelWon() { m_levelWon = true; }
    bool IsLevelWon() const { return m_levelWon; }

    const BossMeterModel& GetModel() const { return m_model; }
    BossMeterView& GetView() { return m_view; }
    bool IsPulsing() const { return m_pulsing; }

private:
    BossMeterModel m_model;
    BossMeterView m_view;
    int32_t m_shotsToTurn = 0;
    uint32_t m_idleMs = 0;
    uint32_t m_pulseMs = 0;
    bool m_pulsing = false;
    bool m_hidden = false;
    bool m_levelWon = false;
};

} // namespace Kelvane::Fizzgrove
