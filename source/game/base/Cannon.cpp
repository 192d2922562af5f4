/*
 * Turns the aim and pull vectors of a touch handler into a smoothed launcher angle, position and
 * power, and builds a shot from them. Touches go to the user's handler, which calls back into Fire
 * when a release is valid; Update separately reads the handler each frame and eases toward it. The
 * touching flag and lock mask are shared with the handlers, which check them before aiming or
 * firing. Fire does not test the lock itself, so a caller has to do so first.
 */
#include "source/game/base/Cannon.h"

#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/CannonAudio.h"
#include "source/game/base/CannonTouchHandlers.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/map/ProgressLogic.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kQuarterPi = 0.7853982f;
// Radians the aim turns per millisecond.
constexpr float kAimSpeed = 0.01f;
// A pull vector no longer than this is no pull.
constexpr float kPullDeadZone = 60.0f;
// Pixels the pull moves per millisecond.
constexpr float kPullSpeed = 0.5f;
constexpr float kStretchedPull = 50.0f;
constexpr uint32_t kRecoilMs = 400;
// Kind 42 fires two more shots this far either side of the aim.
constexpr int32_t kSpreadKind = 42;
// 35 degrees in radians.
constexpr float kSpreadAngle = 0.61086524f;
constexpr int32_t kSlingRestOffset = 55;

Engine::Vec2 DirectionOf(float _angle)
{
    // With y pointing down, angle 0 gives (0, -1), straight up, and a quarter turn gives (1, 0),
    // to the right.
    return Engine::Vec2(std::sin(_angle), -std::cos(_angle));
}

// The player's choice of sling-shot aiming.
bool UsesSlingShot()
{
    return ProgressLogic::GetInstance().GetPlayer()->use_crossbow_controls;
}

// Moves _value toward _target by at most _step.
float Approach(float _value, float _target, float _step)
{
    // The min and max stop the value on the target rather than past it: from 0.95 toward 1 with a
    // step of 0.16 the result is 1.
    if (_value < _target)
        return std::min(_value + _step, _target);
    return std::max(_value - _step, _target);
}

} // namespace

Cannon::Cannon(ICannonCB* _callback, const Engine::Vec2& _basePosition)
    : m_callback(_callback)
    , m_basePosition(_basePosition)
    , m_position(_basePosition)
{
    CreateUserTouchHandler();
    m_aiHandler = std::make_unique<CannonAITouchHandler>(this, _basePosition);
    m_audio = std::make_unique<CannonAudio>();
}

Cannon::~Cannon()
{
    m_userHandler->GetAimChangedSignal().Disconnect({this, &Cannon::OnAimChanged});
}

void Cannon::CreateUserTouchHandler()
{
    // The old handler is disconnected before it is replaced, and m_activeHandler is set again
    // below because its previous target is destroyed by the assignment.
    if (m_userHandler)
        m_userHandler->GetAimChangedSignal().Disconnect({this, &Cannon::OnAimChanged});
    const bool slingShot = UsesSlingShot();
    m_aimMode = slingShot ? 0 : 1;
    if (slingShot)
        m_userHandler = std::make_unique<CannonSlingShotTouchHandler>(
            this, m_basePosition, kSlingRestOffset - int32_t(std::trunc(kBubbleSizes[0])));
    else
        m_userHandler = std::make_unique<CannonPointTouchHandler>(this, m_basePosition, 0);
    m_userHandler->GetAimChangedSignal().Connect({this, &Cannon::OnAimChanged});
    m_activeHandler = m_userHandler.get();
}

void Cannon::OnAimChanged(uint32_t /*_value*/)
{
    // m_displayPull was set by the last Update, so the reported pull is that frame's, not one
    // worked out from the touch that has just moved.
    if (m_displayPull > kStretchedPull)
        m_stretched.Emit(uint32_t(m_displayPull));
}

void Cannon::Update(uint32_t _dtMs)
{
    if (m_drivenExternally)
        return;
    // This repeats every frame while a lock is held, so a finger already down loses its aim and
    // its later release fires nothing.
    if (m_lockMask != 0) {
        m_touching = false;
        m_activeHandler->ResetAim();
    }
    m_activeHandler->Update(_dtMs);
    // The order matters from here: UpdatePull places the launcher along the new aim direction, and
    // UpdateRecoil comes later so that its wave replaces the display pull UpdatePull sets. A 16 ms
    // frame turns the aim by at most 0.16 radians.
    SetAimAngle(Approach(m_aimAngle, TargetAngle(), kAimSpeed * float(_dtMs)));
    UpdatePull(_dtMs);
    m_audio->Update(_dtMs);
    UpdateRecoil(_dtMs);
    if (UsesSlingShot() != (m_aimMode == 0))
        CreateUserTouchHandler();
}

float Cannon::TargetAngle()
{
    Engine::Vec2 v = m_activeHandler->GetAimVector();
    // In point aiming the vector runs from an upper touch back to the origin, so y is positive. A
    // touch 100 right of and 100 above the origin gives (-100, 100), which is 135 degrees, less
    // 90: 45 degrees to the right.
    if (m_aimMode == 1) {
        const float length = v.Length();
        if (length == 0.0f)
            return 0.0f;
        return std::atan2(v.y / length, v.x / length) - kHalfPi;
    }
    // A sling grabbed level with or above its rest point, or not grabbed, aims straight up. A grab
    // 60 left of and 60 below it gives (60, -60), 45 degrees to the right.
    if (v.y >= 0.0f)
        v = Engine::Vec2(0.0f, -1.0f);
    return std::atan2(v.x, -v.y);
}

Engine::Vec2 Cannon::SetAimAngle(float _radians)
{
    // With the side shots 35 degrees off the aim, this limit keeps the outermost one within 80
    // degrees of straight up.
    if (m_loadedBubble.kind == kSpreadKind)
        _radians = std::clamp(_radians, -kQuarterPi, kQuarterPi);
    m_aimAngle = _radians;
    m_aimRotation = Engine::Quaternion(Engine::Vec3(0.0f, 0.0f, -1.0f), _radians);
    m_aimDirection = DirectionOf(_radians);
    return m_aimDirection;
}

void Cannon::UpdateAimAngle()
{
    SetAimAngle(TargetAngle());
}

void Cannon::UpdatePull(uint32_t _dtMs)
{
    Engine::Vec2 pull = m_activeHandler->GetPullVector();
    if (m_aimMode == 0 && pull.y >= 0.0f)
        pull = Engine::Vec2(0.0f, 0.0f);
    const float length = pull.Length();
    // A pull vector of 100 gives a target of 40, and anything from 125 up gives the full 65. In a
    // 16 ms frame m_pull moves 8 pixels toward it.
    const float target = length <= kPullDeadZone ? 0.0f : std::min(length - kPullDeadZone, kMaxPull);
    m_pull = Approach(m_pull, target, kPullSpeed * float(_dtMs));
    // Power is all or nothing: any eased pull gives full speed, however short it is.
    m_power = m_pull > 0.0f ? 1.0f : 0.0f;
    m_position = m_basePosition - m_aimDirection * m_pull;
    m_displayPull = target;
}

void Cannon::UpdateRecoil(uint32_t _dtMs)
{
    if (!m_recoiling)
        return;
    // A new touch ends the recoil at once, leaving the display pull UpdatePull has just set for
    // the aim.
    if (m_touching) {
        m_recoiling = false;
        return;
    }
    m_recoilElapsedMs += _dtMs;
    if (m_recoilElapsedMs >= kRecoilMs) {
        m_recoiling = false;
        m_displayPull = 0.0f;
        return;
    }
    // A damped wave over the recoil: amplitudes 10, 5 and 2.5 pixels.
    const float degrees = float(m_recoilElapsedMs) / float(kRecoilMs) * 720.0f - 90.0f;
    // At 200 ms the phase is 270 degrees and the amplitude factor 5, so the wave is -2.5, or 2.5
    // when mirrored.
    const float amplitude = degrees < 90.0f ? 20.0f : degrees < 270.0f ? 10.0f : 5.0f;
    const float wave = std::sin(degrees * kHalfPi / 90.0f) * 0.5f * amplitude;
    m_displayPull = m_recoilMirrored ? -wave : wave;
}

bool Cannon::OnTouchBegin(const Engine::Vec2& _position)
{
    const bool consumed = m_userHandler->OnTouchBegin(_position);
    if (consumed)
        m_audio->OnAimStarted();
    return consumed;
}

bool Cannon::OnTouchMove(const Engine::Vec2& _position)
{
    const bool consumed = m_userHandler->OnTouchMove(_position);
    if (consumed)
        m_audio->OnPull(m_displayPull);
    return consumed;
}

bool Cannon::OnTouchEnd(const Engine::Vec2& _position)
{
    const bool consumed = m_userHandler->OnTouchEnd(_position);
    if (consumed)
        m_audio->OnAimEnded();
    return consumed;
}

Engine::Vec2 Cannon::GetSpreadDirection(int32_t _side) const
{
    return DirectionOf(m_aimAngle + float(_side) * kSpreadAngle);
}

void Cannon::Fire()
{
    // A quick tap may be released before any pull has built up, so point aiming sets full power
    // here. Sling-shot aiming depends on the power UpdatePull last worked out, and at 0 there is
    // no shot, recoil or signal.
    if (m_aimMode == 1)
        m_power = 1.0f;
    if (!(m_power > 0.0f && m_power <= 1.0f))
        return;
    ShotDescription shot;
    shot.direction = m_aimDirection.GetNormalised();
    shot.speed = m_power;
    shot.counted = true;
    shot.origin = m_position;
    shot.bubble = m_loadedBubble;
    if (m_loadedBubble.kind == kSpreadKind) {
        shot.extraDirections = {GetSpreadDirection(-1), GetSpreadDirection(1)};
        shot.extraCount = 2;
    }
    m_callback->OnCannonFired(shot);
    StartRecoil(true);
    m_fired.Emit();
}

void Cannon::AddLock(uint32_t _bits)
{
    // Only the first lock is announced, and before the mask changes, so a listener asking
    // IsUnlocked still gets true. RemoveLock signals after its change.
    if (m_lockMask == 0)
        m_lockChanged.Emit(true, _bits);
    m_lockMask |= _bits;
}

void Cannon::RemoveLock(uint32_t _bits)
{
    const uint32_t before = m_lockMask;
    m_lockMask &= ~_bits;
    // With bits 1 and 2 held, removing 1 is silent and removing 2 emits. Removing bits when
    // nothing was locked emits nothing.
    if (before != 0 && m_lockMask == 0)
        m_lockChanged.Emit(false, _bits);
}

void Cannon::LoadBubble(const BubbleBase::BubbleType& _type)
{
    m_loadedBubble = _type;
    // With no pull held, it eases back to 0 in about 130 ms, at half a pixel per millisecond.
    m_pull = kMaxPull;
}

void Cannon::StartRecoil(bool _mirrored)
{
    m_recoiling = true;
    m_recoilElapsedMs = 0;
    m_recoilMirrored = _mirrored;
}

void Cannon::CancelAim()
{
    // With the flag cleared, the release of the finger still down is ignored by the handler.
    m_touching = false;
    m_userHandler->ResetAim();
}

} // namespace Kelvane::Fizzgrove
