/*
 * Runs the steps of the map's script and the idle state in which the player drags and taps. A step
 * is armed by its Start or Enter, advances in Update, and reports its end to the owner through
 * NextCommand. That call may be held off, so a finished step keeps its end state and asks again on
 * later updates without repeating its one-time work. The idle state instead turns touches into
 * calls on the owner and scrolls by the last drag step after release.
 */
#include "source/screens/Map/MapViewStates.h"

#include "source/map/MapAvatar.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdManager.h"
#include "source/screens/Map/MapStateMachine.h"

#include <algorithm>
#include <memory>

namespace Kelvane::Fizzgrove {

IMapViewStateOwner& MapViewState::Controller() const
{
    // Dereferenced unchecked, so the machine must have an owner before a state makes its first
    // call.
    return *m_machine->GetOwner();
}

namespace {
float LengthSquared(const Engine::Vec2& _v)
{
    return _v.x * _v.x + _v.y * _v.y;
}
} // namespace

// Clearing the touch flag means a finger already down on entry is ignored until it touches again.
void UserInteractionState::Enter()
{
    m_machine->SetTouchListener(this);
    m_touching = false;
    m_dragging = false;
    m_last = Engine::Vec2(0.0f, 0.0f);
    m_velocity = Engine::Vec2(0.0f, 0.0f);
}

void UserInteractionState::Update(float /*_dt*/)
{
    if (m_touching)
        return;
    // Damping is per update and ignores the elapsed time. A speed of 1.1 (squared 1.21) scrolls by
    // 0.99 once; 0.99 squared is below the limit, so the next update zeroes it.
    if (LengthSquared(m_velocity) > kGlideStopSquared) {
        m_velocity = Engine::Vec2(m_velocity.x * kGlideDamping, m_velocity.y * kGlideDamping);
        Controller().ScrollBy(m_velocity.y);
    } else {
        m_velocity = Engine::Vec2(0.0f, 0.0f);
    }
}

bool UserInteractionState::OnTouchBegin(const Engine::Vec2& _position)
{
    m_touching = true;
    m_dragging = false;
    m_start = m_last = _position;
    m_velocity = Engine::Vec2(0.0f, 0.0f);
    Controller().OnTouchDown(_position);
    return true;
}

bool UserInteractionState::OnTouchMove(const Engine::Vec2& _position)
{
    if (!m_touching)
        return true;
    if (!m_dragging) {
        // A move of (10, 10) gives exactly 200 and is still a tap; (11, 10) gives 221 and starts a
        // drag. Keeping the last point current makes the first drag step cover just the newest
        // movement, without a jump from the start point.
        if (LengthSquared(_position - m_start) <= kDragThresholdSquared) {
            m_last = _position;
            return true;
        }
        m_dragging = true;
    }
    const Engine::Vec2 step = m_last - _position;
    // A repeated position leaves the velocity alone, so the glide survives a final move event that
    // goes nowhere.
    if (LengthSquared(step) > 0.0f)
        m_velocity = step;
    Controller().OnTouchDragged(_position);
    // The step runs against the finger; the view's scroll takes it away, so the map follows the finger.
    Controller().ScrollBy(step.y);
    m_last = _position;
    return true;
}

bool UserInteractionState::OnTouchEnd(const Engine::Vec2& _position)
{
    // A drag ends without a release call, and its velocity stays for Update to glide on.
    if (m_touching && !m_dragging)
        Controller().OnTouchReleased(_position);
    m_touching = false;
    m_dragging = false;
    return true;
}

void MapEndCommandState::Update(float /*_dt*/)
{
    Controller().NextCommand();
}

void MapSnapState::Start(const Engine::Vec2& _point)
{
    Controller().SetViewOffset(_point);
}

void MapSnapState::Update(float /*_dt*/)
{
    Controller().NextCommand();
}

void MapPanAndZoomState::Start(const Engine::Vec2& _target, int32_t _durationMs)
{
    m_start = Controller().GetViewOffset();
    m_target = _target;
    m_durationMs = float(std::max(_durationMs, 0));
    m_elapsedMs = 0.0f;
}

void MapPanAndZoomState::Update(float _dt)
{
    // With a duration of zero this test fails at once and the view jumps to the target, so the
    // division below never sees zero.
    if (m_elapsedMs < m_durationMs) {
        m_elapsedMs = std::min(m_durationMs, m_elapsedMs + std::max(_dt, 0.0f));
        const float t = m_elapsedMs / m_durationMs;
        // Smooth start and stop: a quarter of the time covers about 0.16 of the way, half the time
        // exactly half.
        const float eased = t * t * (3.0f - 2.0f * t);
        Controller().SetViewOffset(m_start + (m_target - m_start) * eased);
        if (m_elapsedMs < m_durationMs)
            return;
    } else {
        Controller().SetViewOffset(m_target);
    }
    // Ended: a hand-back the controller holds off is tried again next update.
    m_durationMs = 0.0f;
    Controller().NextCommand();
}

void MapAnimationState::Start(int32_t _subject)
{
    m_subject = _subject;
    m_elapsedMs = 0.0f;
    m_started = false;
    m_playing = false;
    m_finished = false;
}

void MapAnimationState::Update(float _dt)
{
    if (!m_started) {
        m_started = true;
        // If nothing plays, the next update skips the wait and goes straight to the finish.
        m_playing = Controller().PlayMapAnimation(m_animation, m_subject);
        return;
    }
    if (m_playing) {
        m_elapsedMs += std::max(_dt, 0.0f);
        if (m_elapsedMs < m_durationMs)
            return;
        m_playing = false;
        Controller().StopMapAnimation();
    }
    // Set before the call and kept until the next Start, so held-off hand-backs don't run the
    // follow-up twice.
    if (!m_finished) {
        m_finished = true;
        OnFinished();
    }
    Controller().NextCommand();
}

// Leaving mid-play stops the animation but does not run OnFinished.
void MapAnimationState::Exit()
{
    if (m_playing)
        Controller().StopMapAnimation();
    m_playing = false;
}

void MapPlayGateUnlockedAnimationState::OnFinished()
{
    Controller().OnGateUnlockedShown(m_subject);
}

void MapGateScreenState::Start(int32_t _areaId)
{
    m_areaId = _areaId;
    m_done = false;
}

void MapGateScreenState::Update(float /*_dt*/)
{
    // The owner hears of the closed popup once per Start, before the hand-back, so commands it
    // queues are there for NextCommand.
    if (!m_done) {
        m_done = true;
        Controller().OnGatePopupClosed(m_areaId);
    }
    Controller().NextCommand();
}

void MapMoveAvatarState::Start(IMapAvatar* _avatar, const std::vector<Engine::Vec2>& _path, int32_t _durationMs)
{
    if (m_moving)
        return;
    m_avatar = _avatar;
    m_moving = true;
    // Without an avatar the walk counts as arrived, and the next update hands back.
    m_arrived = _avatar == nullptr;
    if (_avatar == nullptr)
        return;
    // Connected before the walk begins, so an arrival signalled inside MoveAlongPath is still
    // caught.
    _avatar->m_arrived.Connect({this, &MapMoveAvatarState::OnArrived});
    // A negative duration becomes 0; cast directly, -1 would turn into over four billion
    // milliseconds.
    _avatar->MoveAlongPath(_path, uint32_t(_durationMs > 0 ? _durationMs : 0));
}

void MapMoveAvatarState::Update(float /*_dt*/)
{
    if (!m_arrived)
        return;
    // Arrived stays set: a hand-back the controller holds off is tried again next update.
    m_moving = false;
    // The link is dropped and the moving flag cleared before the hand-back, since the next command
    // may start this same state again.
    StopListening();
    Controller().NextCommand();
}

void MapMoveAvatarState::StopListening()
{
    if (m_avatar != nullptr)
        m_avatar->m_arrived.Disconnect({this, &MapMoveAvatarState::OnArrived});
    m_avatar = nullptr;
}

void MapShowScreenState::Start(int32_t _kind, int32_t* _data)
{
    m_kind = _kind;
    // Takes ownership of the data and frees what an earlier start left, so it must come from a
    // plain new or be null.
    m_data.reset(_data);
    m_shown = false;
}

void MapShowScreenState::Update(float /*_dt*/)
{
    if (!m_shown) {
        // Refused while a transition runs: the data stays for the next try.
        if (Controller().ShowQueuedScreen(m_kind, m_data.get())) {
            m_shown = true;
            m_data.reset();
        }
        return;
    }
    // Shown stays set until the next start, so a held-off hand-back never opens it twice.
    Controller().NextCommand();
}

void MapTutorialState::Update(float /*_dt*/)
{
    Controller().NextCommand();
}

void MapSpecialScreenState::Start(int32_t _kind)
{
    m_kind = _kind;
    m_phase = ePhase_Open;
}

void MapSpecialScreenState::Update(float /*_dt*/)
{
    Hud& hud = Hud::GetInstance();
    switch (m_phase) {
    case ePhase_Open:
        // The result is stored directly as the phase, so the two enums must keep matching values:
        // retry 0 stays in open, shown 1 waits for the close, nothing 3 hands back.
        if (!hud.IsCurrentScreenPopup() && hud.CanShowScreen())
            m_phase = Controller().OpenSpecialScreen(m_kind, m_shownScreen);
        return;
    // A phase already met hands on in the same update: a frame spent on each would leave the
    // map deaf to a tap once the screen has gone, with nothing on its way.
    case ePhase_WaitClose:
        // The pointer is just compared, never dereferenced, so a screen already destroyed does no
        // harm here. A null one counts as closed.
        if (hud.GetCurrentScreen() == m_shownScreen && m_shownScreen != nullptr)
            return;
        m_shownScreen = nullptr;
        m_kind = 0;
        m_phase = ePhase_WaitScreens;
        [[fallthrough]];
    case ePhase_WaitScreens:
        if (!hud.CanShowScreen())
            return;
        m_phase = ePhase_HandBack;
        [[fallthrough]];
    case ePhase_HandBack: Controller().NextCommand(); return;
    default:
        m_shownScreen = nullptr;
        m_kind = 0;
        m_phase = ePhase_HandBack;
        return;
    }
}

void MapAdvertDisplayingState::Enter()
{
    if (auto* channel = Engine::Adverts::AdManager::GetAdFinishedChannel()) {
        channel->AddListener(this, &MapAdvertDisplayingState::OnAdFinished);
        m_listening = true;
    }
    // True when no advert shows; Update then repeats the hand-back if this first one is held off.
    m_handingBack = !Controller().ShowInterstitialAdvert();
    if (m_handingBack)
        Controller().NextCommand();
}

void MapAdvertDisplayingState::Update(float /*_dt*/)
{
    // A hand-back the controller held off is tried again.
    if (m_handingBack)
        Controller().NextCommand();
}

void MapAdvertDisplayingState::OnAdFinished(Engine::Object* /*_provider*/)
{
    m_handingBack = true;
    Controller().OnInterstitialFinished();
}

// Runs from both Exit and the destructor; the listening flag makes the second call harmless. The
// channel is fetched anew and may be gone by then.
void MapAdvertDisplayingState::StopListening()
{
    m_handingBack = false;
    if (!m_listening)
        return;
    m_listening = false;
    if (auto* channel = Engine::Adverts::AdManager::GetAdFinishedChannel())
        channel->RemoveListener(this, &MapAdvertDisplayingState::OnAdFinished);
}

} // namespace Kelvane::Fizzgrove
