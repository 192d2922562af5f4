/*
 * Keeps the charge of the bird's power in a model and mirrors it to a view and to an invisible
 * button over the bird. Step changes go through SetValue, which sets the model's target, picks the
 * look and works out again whether pressing is allowed. Refresh then runs each frame, advances the
 * model and copies its current value, scale and hint to the view. CanActivate is the one gate for
 * presses, and an allowed press opens the refill popup, whose signals are handed on to the
 * delegate. The meter also works without a delegate.
 */
#include "source/game/hud/AngerMeter.h"

#include "engine/Core/FrameClock.h"
#include "engine/Scenegraph/Node.h"
#include "source/sales/IAngerMeterDelegate.h"
#include "source/game/hud/AngerMeterView.h"
#include "source/gui/Button.h"
#include "source/maphud/Hud.h"
#include "source/sales/AngerMeterModel.h"
#include "source/game/hud/InGamePurchaseBirdRefillScreen.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// The meter's value at each step count.
constexpr float kStepValues[AngerMeter::kMaxSteps + 1] = {0.0f, 2.75f, 4.75f, 7.0f, 9.25f, 11.5f, 15.0f};
// Multiplied with the pulse scale while the meter is held; the view turns off the button's own
// press scaling, so the two do not add up.
constexpr float kHeldScale = 0.9f;
// The launcher lock the swap holds: the meter may light up through it.
constexpr uint32_t kSwapLock = 4;

constexpr uint32_t kHitBoxImage = 0x1A788DF9;
constexpr const char* kHitBoxName = "angerMeter_Bird_Hit_Box";

// Where the hit box over the bird stands, by bird kind: the bird's place and the box's offset and size.
struct HitBoxPlace {
    Engine::Vec2 base;
    Engine::Vec2 offset;
    Engine::Vec2 size;
};

// The caller adds base and offset: kind 2 gets its box at (130, 770) with a size of 150 by 160, an
// unlisted kind at (110, 805) with 120 by 120.
HitBoxPlace HitBoxFor(int32_t _birdKind)
{
    switch (_birdKind) {
    case 2:
        return {{100.0f, 730.0f}, {30.0f, 40.0f}, {150.0f, 160.0f}};
    case 6:
        return {{80.0f, 790.0f}, {10.0f, 10.0f}, {120.0f, 120.0f}};
    case 8:
        return {{80.0f, 790.0f}, {20.0f, 30.0f}, {120.0f, 120.0f}};
    default:
        return {{80.0f, 790.0f}, {30.0f, 15.0f}, {120.0f, 120.0f}};
    }
}

} // namespace

AngerMeter::AngerMeter(Engine::Node* _parent, int32_t _powerKind, const Engine::Vec2& _position, int32_t _birdKind,
                       uint32_t _fillTexture)
    : m_model(std::make_unique<AngerMeterModel>(_powerKind, kMaxSteps)),
      m_view(std::make_unique<AngerMeterView>(_parent, _position, _fillTexture)), m_birdKind(_birdKind)
{
    const HitBoxPlace place = HitBoxFor(_birdKind);
    m_hitBox = Engine::SharedPtr<Button>(new Button(kHitBoxName, place.base + place.offset, kHitBoxImage, kHitBoxImage,
                                                    place.size, Engine::Vec2(1.0f, 1.0f), Button::kSoundNone));
    // Alpha 0 hides the picture only; whether the box takes touches is set separately in
    // RefreshHighlight.
    m_hitBox->SetAlpha(0.0f);
    _parent->AddChild(m_hitBox.Get());
    m_view->m_clicked.Connect({this, &AngerMeter::OnPressed});
    m_hitBox->m_clickSignal.Connect({this, &AngerMeter::OnPressedNamed});
    // A refresh of zero length puts the model's starting values on the view before the first
    // frame. RefreshHighlight then turns touch off for both buttons, as m_blocked starts out true.
    Refresh(0);
    RefreshHighlight();
}

// The lock signal lets go of the meter by itself (and the launcher may be gone first).
AngerMeter::~AngerMeter()
{
    // The box hangs on the caller's node and not on the view, so the view's destructor does not
    // detach it.
    if (m_hitBox->GetParent() != nullptr)
        m_hitBox->RemoveFromParent();
}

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
    return m_view->GetTargetPoint();
}

void AngerMeter::SetDelegate(IAngerMeterDelegate* _delegate)
{
    // The old delegate is used here once more, so it must still be alive when it is replaced. The
    // lock state is not asked for: m_blocked keeps its value until the next signal arrives.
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
    // The model goes first, so the view shows this frame's values and not those of the frame
    // before.
    m_model->Update(_dtMs);
    m_view->SetFill(m_model->m_value.current / AngerMeterModel::kMaximum);
    m_view->Update(_dtMs);
    m_view->SetScale(m_model->m_pulseScale * (m_view->IsHeld() ? kHeldScale : 1.0f));
    m_view->SetHint(m_model->m_hint);
}

void AngerMeter::SetValue(float _value)
{
    const float value = std::clamp(_value, 0.0f, AngerMeterModel::kMaximum);
    // An unavailable meter keeps its old target, but its look and highlight are still updated
    // below.
    if (m_model->m_available)
        m_model->SetTarget(value);
    // The requested value decides the look, not the one still moving towards it: step 3 asks for
    // 7.0 and looks normal, step 4 asks for 9.25 and looks almost full.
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
    // The cap keeps the index inside kStepValues, whose last entry is at kMaxSteps.
    m_model->m_steps = std::min(m_model->m_steps + 1, kMaxSteps);
    // A new step ends the chance that a miss had left; from here on the step count alone decides
    // in CanActivate.
    m_model->m_wasAtLeastHalf = false;
    SetValue(kStepValues[m_model->m_steps]);
}

void AngerMeter::ResetOnMiss()
{
    // Read before Reset, while the steps still show what the miss cost. Of 6 steps, 3 count as
    // half (3 * 2 >= 6) and 2 do not.
    m_model->m_wasAtLeastHalf = m_model->m_steps * 2 >= kMaxSteps;
    m_model->Reset();
    SetValue(kStepValues[0]);
}

void AngerMeter::FillToMax()
{
    // Set before SetValue, which leads to CanActivate: at 6 of 6 steps, and with the flag cleared,
    // pressing is off.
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
    // True for 3, 4 and 5 steps. Below half or full, pressing depends on the flag left by a miss.
    if (steps * 2 >= kMaxSteps && steps < kMaxSteps)
        return allowed && !m_blocked;
    return allowed && m_model->m_wasAtLeastHalf && !m_blocked;
}

void AngerMeter::RefreshHighlight()
{
    const bool active = CanActivate();
    m_view->SetEnabled(active, active ? 0 : 4);
    m_hitBox->SetTouchEnabled(active);
    // Not worked out here: the highlight keeps what the last launcher lock signal decided.
    m_view->SetHighlight(m_highlight);
}

void AngerMeter::OnLauncherLock(bool _locked, uint32_t _bits)
{
    // Stored first because CanActivate reads it. The swap lock lights the meter although pressing
    // stays blocked. The comparison is exact: bits of 4 match, while 5 leaves the decision to
    // CanActivate.
    m_blocked = _locked;
    m_highlight = (_bits == kSwapLock || CanActivate()) && !IsCharged();
    RefreshHighlight();
}

void AngerMeter::OnPressed()
{
    // Asked again at the press, since the delegate may have been paused after the touch state was
    // last set.
    if (!CanActivate())
        return;
    if (auto* popup = Hud::GetInstance().ShowPopup<InGamePurchaseBirdRefillScreen>()) {
        popup->SetBirdKind(m_birdKind);
        popup->m_onPurchased.Connect({this, &AngerMeter::OnRefillBought});
        popup->m_onClosed.Connect({this, &AngerMeter::OnRefillClosed});
    }
    if (m_delegate != nullptr)
        m_delegate->CloseSettingsPanel();
}

void AngerMeter::OnRefillBought(int32_t)
{
    if (m_delegate != nullptr)
        m_delegate->FireBirdPower();
}

// Reopens the panel that OnPressed closed.
void AngerMeter::OnRefillClosed()
{
    if (m_delegate != nullptr)
        m_delegate->OpenSettingsPanel();
}

} // namespace Kelvane::Fizzgrove
