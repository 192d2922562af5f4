/*
 * Turns the shots left before the boss's turn into a bar that fills, pulses and fades. On each
 * update the controller gives the shot count to the model, which eases its percentage towards a
 * target and says whether it changed. A change redraws the view and wakes the meter; without one,
 * idle time builds up towards a fade. Alpha and scale are then written to the view's container, so
 * the setters show their effect at the next Update.
 */
#include "source/game/hud/BossMeter.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/common/ArtScale.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/gui/LayoutMargins.h"
#include "source/game/hud/VerticalFill.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kEdgeDistance = 25.0f;
constexpr float kMeterY = 700.0f;
const Engine::Vec2 kAnchor(0.0f, 6.0f);
const Engine::Vec2 kFlourishAt(0.0f, -47.0f);
constexpr float kFlourishScale = 0.5f;
// CountUpValue moves 0.005 per unit: 20 units per ms is 0.1 percent per ms.
constexpr float kPercentRate = 20.0f;
constexpr float kLowFlourish = 25.0f;
constexpr float kHighFlourish = 75.0f;
constexpr float kStaysShown = 50.0f;
constexpr float kPulseGrowth = 0.1f;

Engine::SharedPtr<Engine::TextureDrawer> MakeDrawer(uint32_t _id, Engine::Node* _parent)
{
    Engine::SharedPtr<Engine::TextureDrawer> drawer(Engine::TextureDrawer::Create(_id, kArtScale, 0, -1, false));
    drawer->SetPosition(kAnchor);
    _parent->AddChild(drawer.Get());
    return drawer;
}

Engine::SharedPtr<Engine::FlashPlayerNode> MakeFlourish(uint32_t _id, Engine::Node* _parent)
{
    Engine::FlashAnimationData* data = FindTimeline(_id, "BossMeterView");
    // Callers get an empty pointer for a missing timeline and must test it, as SetPercent does.
    if (data == nullptr)
        return {};
    Engine::SharedPtr<Engine::FlashPlayerNode> node(new Engine::FlashPlayerNode(data, Engine::kFlashOnce, nullptr, false));
    node->SetPosition(kFlourishAt);
    node->SetScale(kFlourishScale);
    node->SetVisible(false);
    _parent->AddChild(node.Get());
    return node;
}

} // namespace

bool BossMeterModel::Update(int32_t _shotsToTurn, uint32_t _dtMs, bool _drain)
{
    const auto interval = float(m_interval);
    float target = 0.0f;
    // With an interval of 5, 2 shots left give 60 percent and 0 give 100. An interval of 0 would
    // divide by zero and more shots than the interval would go negative, so both leave 0; the cap
    // covers a negative shot count.
    if (!_drain && m_interval != 0 && _shotsToTurn <= int32_t(m_interval))
        target = std::min((interval - float(_shotsToTurn)) / interval * 100.0f, 100.0f);
    if (target != m_percent.target) {
        m_percent.target = target;
        m_percent.finished = false;
    }
    m_percent.Update(float(_dtMs) * kPercentRate);
    // Compares the value shown last time, so the update that reaches the target still returns true
    // and the final value gets drawn. At 16 ms an update the bar moves 1.6 percent, so 0 to 60
    // takes about 600 ms.
    if (m_shownPercent == m_percent.target)
        return false;
    m_shownPercent = m_percent.current;
    return true;
}

BossMeterView::BossMeterView(Engine::Node* _parent) : m_container(new Engine::Node())
{
    const Engine::Vec2 margins = LayoutMargins(1040.0f);
    m_container->SetPosition(Engine::Vec2(640.0f - kEdgeDistance + margins.x, kMeterY));
    _parent->AddChild(m_container.Get());
    m_background = MakeDrawer(kBackground, m_container.Get());
    m_fill = MakeDrawer(kFill, m_container.Get());
    m_fillShare = std::make_unique<VerticalFill>(m_fill.Get());
    m_flourishHigh = MakeFlourish(kFlourishHigh, m_container.Get());
    m_flourishLow = MakeFlourish(kFlourishLow, m_container.Get());
    // The controller redraws only on a change, so the empty look has to be set here.
    SetPercent(0.0f);
}

BossMeterView::~BossMeterView()
{
    if (m_container->GetParent() != nullptr)
        m_container->RemoveFromParent();
}

void BossMeterView::SetPercent(float _percent)
{
    m_fillShare->SetShare(_percent / 100.0f);
    if (m_flourishHigh)
        m_flourishHigh->SetVisible(_percent > kHighFlourish);
    if (m_flourishLow)
        m_flourishLow->SetVisible(_percent > kLowFlourish);
}

BossMeterController::BossMeterController(Engine::Node* _parent, uint32_t _interval)
    : m_model(_interval), m_view(_parent)
{
}

void BossMeterController::Update(uint32_t _dtMs)
{
    if (m_model.Update(m_shotsToTurn, _dtMs, m_levelWon)) {
        m_view.SetPercent(m_model.GetShownPercent());
        m_model.m_alpha.target = 1.0f;
        m_idleMs = 0;
        // A pulse under way is not restarted; if the bar is still moving when it ends, the next
        // update begins another.
        if (!m_pulsing) {
            m_pulsing = true;
            m_pulseMs = 0;
        }
    } else if (m_model.GetShownPercent() >= kStaysShown) {
        m_model.m_alpha.target = 1.0f;
        m_idleMs = 0;
    } else {
        m_idleMs += _dtMs;
        if (m_idleMs >= kFadeAfterMs)
            m_model.m_alpha.target = 0.0f;
    }
    // Comes after the other choices so that hiding overrides them.
    if (m_hidden)
        m_model.m_alpha.target = 0.0f;
    // The target may have changed above, so finished is worked out again before each step. At
    // 0.005 per ms a whole fade takes 200 ms.
    m_model.m_alpha.finished = m_model.m_alpha.current == m_model.m_alpha.target;
    m_model.m_alpha.Update(float(_dtMs));
    m_view.GetContainer()->SetAlpha(m_model.m_alpha.current);

    float scale = 1.0f;
    if (m_pulsing) {
        m_pulseMs += _dtMs;
        if (m_pulseMs >= kPulseMs) {
            m_pulsing = false;
        } else {
            // The angle runs from -90 to 270 degrees, so the pulse starts and ends at scale 1
            // without a jump: 1.05 at 125 ms, 1.1 at 250 ms.
            const float degrees = float(m_pulseMs) / float(kPulseMs) * 360.0f - 90.0f;
            scale = 1.0f + kPulseGrowth * (std::sin(degrees * std::numbers::pi_v<float> / 180.0f) + 1.0f) / 2.0f;
        }
    }
    m_view.GetContainer()->SetScale(scale);
}

} // namespace Kelvane::Fizzgrove
