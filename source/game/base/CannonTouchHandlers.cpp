/*
 * Turns touch positions into aim and pull vectors for the launcher and decides which releases
 * fire. Both handlers follow the same path: a begin marks the launcher as touched, moves update
 * the stored point and signal the change, and an end clears the mark, may call Fire and then
 * returns to rest. Between touches the launcher polls the vectors, so resetting them is what
 * brings it back to straight up with no pull. Point aiming can also start an aim from a move,
 * while the sling-shot needs a begin on its grab circle.
 */
#include "source/game/base/CannonTouchHandlers.h"

#include "source/game/base/Cannon.h"

#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

// Point aiming: touches this close to the launcher, or to the swap bird, aim nothing.
constexpr float kAnchorDeadZone = 10.0f;
const Engine::Vec2 kSwapPoint(225.0f, 855.0f);
constexpr float kSwapDeadZone = 70.0f;
// An aim starts this far above or below the launcher.
constexpr float kBandGap = 40.0f;
// The lower band ends at the bottom of the design view.
constexpr float kScreenLimit = 1040.0f;
// A release shorter than this fires nothing.
constexpr float kMinRelease = 60.0f;
// Its length equals the launcher's pull dead zone, so an aim that has not charged yet gives a pull
// of exactly 0.
const Engine::Vec2 kRestPull(0.0f, 60.0f);
constexpr uint32_t kChargeStepMs = 10;
constexpr float kChargeStep = 3.0f;

// Sling-shot aiming.
constexpr float kGrabRadius = 64.0f;
constexpr float kReleaseAbove = 75.0f;
constexpr float kReleaseBelow = 30.0f;

bool IsWithin(const Engine::Vec2& _a, const Engine::Vec2& _b, float _radius)
{
    return _a.DistanceSquared(_b) < _radius * _radius;
}

Engine::Vec2 WholePixels(const Engine::Vec2& _position)
{
    // Fractions are dropped toward zero, so 320.7 becomes 320.
    return Engine::Vec2(std::trunc(_position.x), std::trunc(_position.y));
}

} // namespace

// Point aiming.

CannonPointTouchHandler::CannonPointTouchHandler(Cannon* _launcher, const Engine::Vec2& _anchor,
                                                 int32_t _originOffset)
    : m_launcher(_launcher)
    , m_anchor(WholePixels(_anchor))
    , m_origin(m_anchor + Engine::Vec2(0.0f, float(_originOffset)))
    , m_touchPoint(m_origin)
    , m_pullVector(kRestPull)
{
}

bool CannonPointTouchHandler::IsBandTouch(const Engine::Vec2& _touch, bool _lowerBand) const
{
    if (IsWithin(_touch, m_anchor, kAnchorDeadZone))
        return false;
    // With the anchor at y 900, the upper band is above 860 and the lower one below 940. A touch
    // between them is in neither, whatever its x.
    return _lowerBand ? _touch.y > m_anchor.y + kBandGap : _touch.y < m_anchor.y - kBandGap;
}

Engine::Vec2 CannonPointTouchHandler::AimFrom(const Engine::Vec2& _touch) const
{
    // A touch 100 right of and 100 above the origin gives (-100, 100), and so does one 100 left of
    // and 100 below it. Dragging down and left therefore aims up and right.
    return m_lowerBand ? _touch - m_origin : m_origin - _touch;
}

bool CannonPointTouchHandler::BeginAim(const Engine::Vec2& _touch)
{
    if (m_launcher->IsTouching() || !m_launcher->IsUnlocked())
        return false;
    if (IsWithin(_touch, kSwapPoint, kSwapDeadZone))
        return false;
    // The band chosen here holds for the whole aim, because moves are tested against this one
    // only. The screen limit applies just to the start, so a drag may go past it.
    if (IsBandTouch(_touch, false))
        m_lowerBand = false;
    else if (IsBandTouch(_touch, true) && _touch.y < kScreenLimit)
        m_lowerBand = true;
    else
        return false;
    m_launcher->SetTouching(true);
    m_aimValid = true;
    m_touchPoint = _touch;
    m_aimVector = AimFrom(_touch);
    return true;
}

bool CannonPointTouchHandler::OnTouchBegin(const Engine::Vec2& _position)
{
    BeginAim(_position);
    return true;
}

bool CannonPointTouchHandler::OnTouchMove(const Engine::Vec2& _position)
{
    // A finger that went down where no aim could start, or during a lock, begins aiming once it
    // moves to a valid place.
    if (!m_launcher->IsTouching()) {
        BeginAim(_position);
        return true;
    }
    if (IsBandTouch(_position, m_lowerBand)) {
        m_aimValid = true;
        m_touchPoint = _position;
        m_aimVector = AimFrom(_position);
    } else {
        // The launcher stays touched, so sliding back into the band revives the aim, with the pull
        // charging from the start again. A release before that fires nothing.
        m_aimValid = false;
        ResetAim();
        m_chargeTimerMs = 0;
    }
    m_aimChanged.Emit(0);
    return true;
}

bool CannonPointTouchHandler::OnTouchEnd(const Engine::Vec2& _position)
{
    if (!m_launcher->IsTouching())
        return false;
    m_launcher->SetTouching(false);
    m_touchPoint = _position;
    if (m_launcher->IsUnlocked() && m_aimValid) {
        // Distance is measured from the anchor. A release 50 straight above it is in the band but
        // too short to fire; 45 above and 40 aside is about 60.2 away and fires.
        const Engine::Vec2 release = m_lowerBand ? m_touchPoint - m_anchor : m_anchor - m_touchPoint;
        if (release.y > 0.0f && release.LengthSquared() > kMinRelease * kMinRelease) {
            // The eased angle may still trail the finger, so it is set to the current aim before
            // firing. ResetAim has to wait until afterwards, since it clears the vector this
            // reads.
            m_launcher->UpdateAimAngle();
            m_launcher->Fire();
            m_touchPoint = m_origin;
        }
    }
    ResetAim();
    return true;
}

void CannonPointTouchHandler::Update(uint32_t _dtMs)
{
    if (!m_launcher->IsTouching() || !m_aimValid)
        return;
    m_chargeTimerMs += _dtMs;
    // The remainder carries over: a first 16 ms frame adds one step and keeps 6 ms, and the next
    // makes 22 ms, adds two steps and keeps 2. Full pull takes 22 steps.
    while (m_chargeTimerMs > kChargeStepMs) {
        m_chargeTimerMs -= kChargeStepMs;
        m_pullVector.y += kChargeStep;
    }
}

void CannonPointTouchHandler::ResetAim()
{
    m_touchPoint = m_origin;
    m_aimVector = Engine::Vec2(0.0f, 0.0f);
    m_pullVector = kRestPull;
    m_chargeTimerMs = 0;
}

// Sling-shot aiming.

CannonSlingShotTouchHandler::CannonSlingShotTouchHandler(Cannon* _launcher, const Engine::Vec2& _anchor,
                                                         int32_t _restOffset)
    : m_launcher(_launcher)
    , m_anchor(WholePixels(_anchor))
    , m_restPoint(m_anchor + Engine::Vec2(0.0f, float(_restOffset)))
    , m_grabPoint(m_restPoint)
{
}

bool CannonSlingShotTouchHandler::OnTouchBegin(const Engine::Vec2& _position)
{
    // Clearing the mark first means that a touch outside the grab circle, or during a lock, leaves
    // its later moves and release ignored.
    m_launcher->SetTouching(false);
    if (!m_launcher->IsUnlocked() || _position.DistanceSquared(m_restPoint) > kGrabRadius * kGrabRadius)
        return false;
    m_launcher->SetTouching(true);
    m_grabbed = true;
    m_grabPoint = _position;
    return true;
}

bool CannonSlingShotTouchHandler::OnTouchMove(const Engine::Vec2& _position)
{
    if (!m_launcher->IsTouching())
        return false;
    m_grabPoint = _position;
    m_aimChanged.Emit(0);
    return true;
}

bool CannonSlingShotTouchHandler::OnTouchEnd(const Engine::Vec2& _position)
{
    if (!m_launcher->IsTouching())
        return false;
    m_launcher->SetTouching(false);
    m_grabPoint = _position;
    // Fire can still decline, as this mode needs power from the pull the launcher eased in its
    // last Update. The grab point goes back to rest only after the shot.
    if (m_launcher->IsUnlocked() && m_grabbed && IsRelease())
        m_launcher->Fire();
    m_grabPoint = m_restPoint;
    return true;
}

bool CannonSlingShotTouchHandler::IsRelease() const
{
    // Measured from the anchor, not the rest point. A release 55 straight below it is too short;
    // 55 below and 30 aside is about 62.6 away and counts.
    const Engine::Vec2 v = m_grabPoint - m_anchor;
    return m_grabPoint.y >= m_anchor.y - kReleaseAbove && v.y > kReleaseBelow &&
           v.LengthSquared() > kMinRelease * kMinRelease;
}

} // namespace Kelvane::Fizzgrove
