#include "source/game/hud/AngerMeter.h"

#include "engine/Core/FrameClock.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/IAngerMeterDelegate.h"
#include "source/game/hud/AngerMeterView.h"
#include "source/sales/AngerMeterModel.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// The meter's value at each step count.
constexpr float kStepValues[AngerMeter::kMaxSteps + 1] = {0.0f, 2.75f, 4.75f, 7.0f, 9.25f, 11.5f, 15.0f};
constexpr float kHeldScale = 0.9f;
// The launcher lock the swap holds: the meter may light up through it.
constexpr uint32_t kSwapLock = 4;

} // namespace

AngerMeter::AngerMeter(Engine::Node* _parent, int32_t _powerKind, const Engine::Vec2& _position, int32_t _birdKind)
    : m_model(std::make_unique<AngerMeterModel>(_powerKind, kMaxSteps)),
      m_view(std::make_unique<AngerMeterView>(_parent, _position, _birdKind)), m_birdKind(_birdKind)
{
    m_view->m_clicked.Connect({this, &AngerMeter::OnPressed});
    Refresh(0);
}

// The lock signal lets go of the meter by itself (and the launcher may be gone first).
AngerMeter::~AngerMeter() = default;

int32_t AngerMeter::GetPowerKind() const
{
    return m_model->m_powerKind;
}

int32_t AngerMeter::GetSteps() const
{
    return m_model->m_steps;
}

bool AngerMeter::IsCharged() const
{
    return m_model->IsCharged();
}

bool AngerMeter::IsAvailable() const
{
    return m_model->m_available;
}

float AngerMeter::GetValue() const
{
    return m_model->m_value.current;
}

Engine::Vec2 AngerMeter::GetTargetPoint() const
{
    return m_view->GetNode()->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f));
}

void AngerMeter::SetDelegate(IAngerMeterDelegate* _delegate)
{
    if (m_delegate != nullptr)
        m_delegate->GetLauncherStateSignal().Disconnect({this, &AngerMeter::OnLauncherLock});
    m_delegate = _delegate;
    m_model->m_delegate = _delegate;
    if (m_delegate != nullptr)
        m_delegate->GetLauncherStateSignal().Connect({this, &AngerMeter::OnLauncherLock});
}

void AngerMeter::SetAvailable(bool _available)
{
    m_model->m_available = _available;
}

void AngerMeter::ForceHint()
{
    m_model->m_forceHint = true;
}

void AngerMeter::Refresh()
{
    Refresh(uint32_t(Engine::GetFrameDelta()));
}

void AngerMeter::Refresh(uint32_t _dtMs)
{
    m_model->Update(_dtMs);
    m_view->SetFill(m_model->m_value.current / AngerMeterModel::kMaximum);
    m_view->SetScale(m_model->m_pulseScale * (m_view->IsHeld() ? kHeldScale : 1.0f));
    m_view->SetHint(m_model->m_hint);
}

void AngerMeter::SetValue(float _value)
{
    const float value = std::clamp(_value, 0.0f, AngerMeterModel::kMaximum);
    if (m_model->m_available)
        m_model->SetTarget(value);
    if (IsCharged())
        m_view->SetLook(AngerMeterView::kFull);
    else
        m_view->SetLook(value >= kAlmostFull ? AngerMeterView::kAlmostFull : AngerMeterView::kNormal);
    RefreshHighlight();
}

void AngerMeter::StepUp()
{
    if (IsCharged())
        return;
    m_model->m_steps = std::min(m_model->m_steps + 1, kMaxSteps);
    m_model->m_wasAtLeastHalf = false;
    SetValue(kStepValues[m_model->m_steps]);
}

void AngerMeter::ResetOnMiss()
{
    m_model->m_wasAtLeastHalf = m_model->m_steps * 2 >= kMaxSteps;
    m_model->Reset();
    SetValue(kStepValues[0]);
}

void AngerMeter::FillToMax()
{
    m_model->m_steps = kMaxSteps;
    m_model->m_wasAtLeastHalf = false;
    SetValue(kStepValues[kMaxSteps]);
}

void AngerMeter::Empty()
{
    SetValue(0.0f);
    m_model->Reset();
    m_view->PlayReset();
}

bool AngerMeter::CanActivate() const
{
    const bool allowed = m_delegate == nullptr || !m_delegate->IsGamePaused();
    const int32_t steps = m_model->m_steps;
    if (steps * 2 >= kMaxSteps && steps < kMaxSteps)
        return allowed && !m_blocked;
    return allowed && m_model->m_wasAtLeastHalf && !m_blocked;
}

void AngerMeter::RefreshHighlight()
{
    const bool active = CanActivate();
    m_view->SetEnabled(active, active ? 0 : 4);
    m_view->SetHighlight(m_highlight);
}

void AngerMeter::OnLauncherLock(bool _locked, uint32_t _bits)
{
    m_blocked = _locked;
    m_highlight = (_bits == kSwapLock || CanActivate()) && !IsCharged();
    RefreshHighlight();
}

void AngerMeter::OnPressed()
{
    // The refill offer itself comes with its popup; the settings panel makes way for it.
    if (CanActivate() && m_delegate != nullptr)
        m_delegate->CloseSettingsPanel();
}

} // namespace Kelvane::Fizzgrove
