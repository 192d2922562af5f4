/*
 * Moves one item through numbered phases, each with a countdown timer: 0 waits, 1 to 3 fly, 4
 * fades and 5 is over. Update advances the timer, lets the current phase set scale, alpha and
 * rotation, then passes the path position to the subclass through UpdateVisual. A second clock,
 * m_elapsed, runs across the flight and gives the position on the path, so motion does not restart
 * with each phase. The trail starts as phase 1 begins and gives way to the arrival effect when
 * phase 3 ends.
 */
#include "source/game/actors/CollectionAnimation.h"

#include "engine/Core/Log.h"
#include "engine/Core/Math.h"
#include "engine/Scenegraph/Node.h"
#include "source/audio/AudioManager.h"
#include "source/game/base/BubbleFlashNodes.h"
#include "source/game/Characters/LoadedTimeline.h"

#include <algorithm>
#include <cstdio>
#include <cmath>

namespace Kelvane::Fizzgrove {

using Engine::Quaternion;
using Engine::Vec2;
using Engine::Vec3;

namespace {

// The bulge of a curved path: about 85 points at t = 0.8 whatever the distance.
constexpr float kCurveBulge = -69.0f * 15.0f;
// Used for an axis on which start and end coincide. The path multiplies it by a distance of zero,
// so that axis stays still.
constexpr float kCurveFlat = -10350.0f;
constexpr float kArrivalEffectScale = 0.5f;

// timer / duration as a fraction, 0 for a phase without duration.
float Fraction(int32_t _timer, uint32_t _duration)
{
    return _duration != 0 ? float(_timer) / float(_duration) : 0.0f;
}

// Types 29 and 30 have neither trail nor arrival effect.
bool HasNoTrail(int32_t _type)
{
    return _type == 29 || _type == 30;
}

// Type 36 lies between the two ranges and does get an arrival effect.
bool HasNoArrival(int32_t _type)
{
    return (_type >= 29 && _type <= 35) || (_type >= 37 && _type <= 39);
}

// The trail or arrival timeline; without it the items fly with no effect, which is told once
// (_logged) rather than for every item.
Engine::FlashAnimationData* CollectionEffectTimeline(uint32_t _id, const char* _effect, bool& _logged)
{
    Engine::FlashAnimationData* data = GetLoadedTimeline(_id);
    if (data == nullptr && !_logged) {
        _logged = true;
        char text[128];
        std::snprintf(text, sizeof(text), "CollectionAnimation: %s timeline 0x%08X is not loaded; items fly without it",
                      _effect, _id);
        Engine::LogError(text);
    }
    return data;
}

} // namespace

CollectionAnimation::CollectionAnimation(const CellConverter& _converter, Engine::Node* _parent,
                                         const CollectionAnimationSettings& _settings)
    : m_node(new Engine::Node())
    , m_settings(_settings)
    , m_timer(int32_t(_settings.delay))
    , m_totalDuration(_settings.phase1Duration + _settings.phase2Duration + _settings.phase3Duration)
    , m_parent(_parent)
    , m_currentRotation(_settings.rotation)
    , m_converter(_converter)
{
    m_node->SetScale(1.0f);
    m_parent->AddChild(m_node.Get());
    const Vec2 start = GetStartPosition();
    const Vec2 end = GetEndPosition();
    m_node->SetPosition(start);
    const float d[2] = {end.x - start.x, end.y - start.y};
    // Dividing by the distance cancels it out again in GetPathPoint, so the bulge has the same
    // size on either axis and points towards positive coordinates.
    for (int32_t axis = 0; axis < 2; ++axis)
        m_curve[axis] = d[axis] != 0.0f ? kCurveBulge / d[axis] : kCurveFlat;
    m_phase = 0;
    m_timer = int32_t(m_settings.delay);
}

CollectionAnimation::~CollectionAnimation()
{
    // The effect hangs on the parent, not on m_node, so it does not share the item's scale and
    // rotation and has to be removed separately.
    m_node->RemoveFromParent();
    if (m_effect)
        m_effect->RemoveFromParent();
}

void CollectionAnimation::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    // A late call from an effect that has since been replaced is ignored. The current one is
    // marked for removal after its update instead of being detached inside its own callback.
    if (_node == m_effect.Get())
        m_effect->SetRemoveAfterUpdate(true);
}

// _initial is what the converter finds in its position argument, and what comes back unchanged
// when there is no converter. The rotation it yields is dropped here.
Vec2 CollectionAnimation::ConvertCell(PositionTemplate<short> _cell, const Vec2& _initial) const
{
    Vec2 position = _initial;
    Quaternion scratch(Engine::Math::UnsetMarker(), 0.0f, 0.0f, 0.0f);
    if (!m_converter.IsEmpty())
        m_converter(_cell, position, scratch);
    return position;
}

Vec2 CollectionAnimation::GetStartPosition() const
{
    return m_settings.startOnBoard ? ConvertCell(m_settings.startCell, m_settings.startPosition)
                                   : m_settings.startPosition;
}

Vec2 CollectionAnimation::GetEndPosition() const
{
    return m_settings.endOnBoard ? ConvertCell(m_settings.endCell, m_settings.endPosition) : m_settings.endPosition;
}

// On a curved path the factor is (c + 1)t^5 - c t^4, which is 0 at the start and 1 at the end for
// any c. For a distance of 207, c is -5; at t = 0.8 the factor is about 0.737, or 153 points,
// where t^5 alone would give 68.
Vec2 CollectionAnimation::GetPathPoint(const Vec2& _start, const Vec2& _end, float _t) const
{
    const float t = std::min(_t, 1.0f);
    Vec2 e(t, t);
    if (m_settings.curvedPath) {
        const float t4 = t * t * t * t;
        e = Vec2((m_curve[0] + 1.0f) * t4 * t - m_curve[0] * t4, (m_curve[1] + 1.0f) * t4 * t - m_curve[1] * t4);
    }
    return Vec2(_start.x + (_end.x - _start.x) * e.x, _start.y + (_end.y - _start.y) * e.y);
}

// Both ends are converted from their cells again on each update, so a shift shows at once. The
// curve coefficients stay as constructed, and the path still meets its new end.
void CollectionAnimation::ShiftRows(int16_t _rows)
{
    m_settings.startCell.y = short(m_settings.startCell.y + _rows);
    m_settings.endCell.y = short(m_settings.endCell.y + _rows);
}

void CollectionAnimation::SetNodePosition(const Vec2& _position)
{
    m_node->SetPosition(_position);
}

void CollectionAnimation::SetNodeScale(float _scale)
{
    m_node->SetScale(_scale);
}

void CollectionAnimation::SetPhaseDuration(uint32_t _ms)
{
    // Indexed by phase, with the delay as phase 0. The total flight time keeps the sum taken in
    // the constructor; under phase 3 timing Update reads phase3Duration instead.
    uint32_t* durations[] = {&m_settings.delay, &m_settings.phase1Duration, &m_settings.phase2Duration,
                             &m_settings.phase3Duration, &m_settings.phase4Duration};
    if (m_phase >= 0 && m_phase <= 4)
        *durations[m_phase] = _ms;
    m_timer = int32_t(_ms);
}

void CollectionAnimation::SetPhase(int32_t _phase)
{
    if (_phase == m_phase)
        return;
    // Set before the hooks run, so a hook that calls SetPhaseDuration changes the phase being
    // entered, and its value also ends up in the timer.
    m_phase = _phase;
    switch (_phase) {
    case 0:
        m_timer = int32_t(m_settings.delay);
        break;
    case 1:
        OnPhase1Start();
        m_timer = int32_t(m_settings.phase1Duration);
        m_started.Emit(m_settings.type);
        break;
    case 2:
        OnPhase2Start();
        m_timer = int32_t(m_settings.phase2Duration);
        break;
    case 3:
        m_timer = int32_t(m_settings.phase3Duration);
        OnPhase3Start();
        break;
    case 4:
        m_timer = int32_t(m_settings.phase4Duration);
        break;
    default:
        m_active = false;
        break;
    }
}

void CollectionAnimation::Update(uint32_t _dtMs)
{
    if (!m_active || IsPaused())
        return;
    UpdateKind(_dtMs);
    // The wait is left out of the flight clock. Time past the end of a phase is lost to the timer
    // but not to this clock: a 100 ms phase in 16 ms steps ends at 112, and the path is then 12 ms
    // ahead.
    const uint32_t duration = m_phase3Timing ? m_settings.phase3Duration : m_totalDuration;
    if (m_phase3Timing ? m_phase == 3 : m_phase != 0)
        m_elapsed += _dtMs;
    m_timer = std::max(m_timer - int32_t(_dtMs), 0);
    switch (m_phase) {
    case 0:
        m_active = true;
        m_scale = 0.0f;
        m_alpha = 0.0f;
        if (m_timer == 0) {
            SetPhase(1);
            StartTrail();
        }
        break;
    case 1: FlyPhase1(_dtMs); break;
    case 2: FlyPhase2(_dtMs); break;
    case 3: FlyPhase3(_dtMs); break;
    case 4:
        if (m_settings.fadeOut) {
            // b is the share of the fade already done. With 50 of 200 ms left it is 0.75, leaving
            // a quarter of the start scale and of the opacity.
            const float b = m_settings.phase4Duration != 0 ? 1.0f - Fraction(m_timer, m_settings.phase4Duration) : 0.0f;
            m_scale = m_settings.startScale * (1.0f - b);
            m_alpha = 1.0f - b;
        }
        if (m_timer == 0 && m_phase != 5) {
            m_phase = 5;
            m_active = false;
        }
        break;
    default:
        break;
    }
    Quaternion rotation(Vec3(0.0f, 0.0f, 1.0f), m_currentRotation);
    const float t = duration != 0 ? float(m_elapsed) / float(duration) : 1.0f;
    const Vec2 position = GetPathPoint(GetStartPosition(), GetEndPosition(), t);
    // An item that starts and ends in the same cell takes the rotation the converter gives for
    // that cell in place of its own; the position from this call is dropped.
    if (m_settings.startOnBoard && m_settings.endOnBoard && m_settings.startCell == m_settings.endCell
        && !m_converter.IsEmpty()) {
        Vec2 scratch(0.0f, 0.0f);
        m_converter(m_settings.startCell, scratch, rotation);
    }
    m_node->SetScale(m_scale);
    m_node->SetRotation(rotation);
    UpdateVisual(position, rotation, m_scale, m_alpha);
}

void CollectionAnimation::FlyPhase1(uint32_t /*_dtMs*/)
{
    // A phase without duration counts as complete. From scale 0.5 to 1.5 with a quarter of the
    // time left, u is 0.75 and the scale 1.25.
    const float u =
        m_timer > 0 && m_settings.phase1Duration != 0 ? 1.0f - Fraction(m_timer, m_settings.phase1Duration) : 1.0f;
    m_alpha = u;
    m_scale = m_settings.startScale + u * (m_settings.peakScale - m_settings.startScale);
    if (m_timer == 0 && m_phase != 2)
        SetPhase(2);
}

void CollectionAnimation::FlyPhase2(uint32_t /*_dtMs*/)
{
    m_scale = m_settings.peakScale;
    m_alpha = 1.0f;
    if (m_currentRotation != 0.0f)
        m_currentRotation = m_settings.rotation * Fraction(m_timer, m_settings.phase2Duration);
    if (m_timer == 0) {
        if (m_phase != 3)
            SetPhase(3);
        m_currentRotation = 0.0f;
    }
    // The node leaves its start only now, although the clock has run since phase 1. If that took
    // 200 of 1000 ms, a curved path is at t = 0.2, where the bulge is just over one point, so the
    // jump is small.
    const float t = m_totalDuration != 0 ? float(m_elapsed) / float(m_totalDuration) : 1.0f;
    m_node->SetPosition(GetPathPoint(GetStartPosition(), GetEndPosition(), t));
}

void CollectionAnimation::FlyPhase3(uint32_t /*_dtMs*/)
{
    // The fifth power holds the item near its peak until late: from 2 to 1 the scale is still
    // about 1.97 at half time and 1.41 at nine tenths.
    const float c = m_settings.phase3Duration != 0 ? 1.0f - Fraction(m_timer, m_settings.phase3Duration) : 1.0f;
    m_scale = m_settings.peakScale + (m_settings.startScale - m_settings.peakScale) * std::pow(c, 5.0f);
    if (m_timer == 0 && m_phase != 4) {
        m_phase = 4;
        m_timer = int32_t(m_settings.phase4Duration);
        // Played once: the manager's last argument says whether a sound plays once, and a
        // looping arrival sound would never end.
        if (m_settings.soundId != -1)
            AudioManager::GetInstance().PlaySound(m_settings.soundId, true);
        m_effectScale = kArrivalEffectScale;
        StartArrival();
        // Listeners must not delete the item here, because this method and Update go on using it
        // after the signal returns.
        m_arrived.Emit(this);
    }
    const float t = m_totalDuration != 0 ? float(m_elapsed) / float(m_totalDuration) : 1.0f;
    m_node->SetPosition(GetPathPoint(GetStartPosition(), GetEndPosition(), t));
}

void CollectionAnimation::StartTrail()
{
    if (m_effect) {
        m_effect->RemoveFromParent();
        m_effect = nullptr;
    }
    if (HasNoTrail(m_settings.type) || !m_settings.showTrail)
        return;
    static bool s_trailMissingLogged = false;
    Engine::FlashAnimationData* trail = CollectionEffectTimeline(kTrailAnimation, "trail", s_trailMissingLogged);
    if (trail == nullptr)
        return;
    m_effect = new Engine::FlashPlayerNode(trail, Engine::kFlashOnceLoopingLayers, this, true);
    // The offset grows with the effect's scale. It is set once, so the trail stays where the
    // flight began.
    m_effect->SetPosition(GetStartPosition() + Vec2(-10.0f * m_effectScale, -100.0f * m_effectScale));
    m_effect->SetScale(m_effectScale);
    m_parent->AddChild(m_effect.Get());
}

void CollectionAnimation::StartArrival()
{
    // The trail is taken down even for types without an arrival effect, since the type is checked
    // only afterwards.
    if (m_effect) {
        m_effect->RemoveFromParent();
        m_effect = nullptr;
    }
    if (HasNoArrival(m_settings.type))
        return;
    static bool s_arrivalMissingLogged = false;
    Engine::FlashAnimationData* arrival =
        CollectionEffectTimeline(kArrivalAnimation, "arrival", s_arrivalMissingLogged);
    if (arrival == nullptr)
        return;
    m_effect = new FlashPlayerNodeBubblePop(arrival, 0u, Engine::kFlashOnce, this);
    m_effect->SetPosition(GetEndPosition());
    m_parent->AddChild(m_effect.Get());
}

} // namespace Kelvane::Fizzgrove
