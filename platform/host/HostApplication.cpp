/*
 * Drives one run of an app: launches the delegate, makes it active, then loops until something
 * asks to quit. Run hands posted events and, in a window, system events to Dispatch, which passes
 * them to the delegate, the view or the focused text field. FireFrame then works in a fixed order:
 * log lines, touch script, run loop, GL context, display link. Offscreen, time is the frame number
 * over the frame rate; in a window it is the steady clock. A window that stops presenting sits
 * frames out, with m_woken, m_unchangedFrames and m_appFrameTime deciding when the app runs again.
 */
#include "platform/host/HostApplication.h"

#include "platform/host/SdlEvents.h"
#include "platform/services/NotificationScheduler.h"
#include "platform/services/RunLoop.h"
#include "platform/ui/TextField.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace Kelvane::Host {

namespace {

// A wait ends a little before the app's longest step is up: waking late would lose time.
constexpr double kWakeSlackSeconds = 0.002;

// The system's answer to a remote registration, from KELVANE_PUSH_TOKEN: hex digits
// (whole bytes) succeed with the token in the system's description form, grouped in
// fours ("<0a1b 2c3d>"); "fail:<reason>" fails with the reason; unset fails as a
// machine without a push service does.
HostEvent RemoteRegistrationAnswer()
{
    const char* setting = std::getenv("KELVANE_PUSH_TOKEN");
    if (setting == nullptr)
        return HostEvent::Carrying(HostEvent::Kind::RemoteToken, "no push notification service on this machine", false);
    const std::string value = setting;
    if (value.rfind("fail:", 0) == 0)
        return HostEvent::Carrying(HostEvent::Kind::RemoteToken, value.substr(5), false);
    // isxdigit is undefined for negative values, hence the unsigned char parameter. An odd digit
    // count is refused because the last byte would be half there.
    const bool hex = !value.empty() && value.size() % 2 == 0
                     && std::all_of(value.begin(), value.end(), [](unsigned char _c) { return std::isxdigit(_c) != 0; });
    if (!hex)
        return HostEvent::Carrying(HostEvent::Kind::RemoteToken, "KELVANE_PUSH_TOKEN is not whole bytes of hex digits",
                                   false);
    std::string description = "<";
    // substr stops at the end of the string, so the last group may be short: "0a1b2c" gives "<0a1b
    // 2c>".
    for (size_t i = 0; i < value.size(); i += 4)
        description += (i == 0 ? "" : " ") + value.substr(i, 4);
    return HostEvent::Carrying(HostEvent::Kind::RemoteToken, description + ">", true);
}

} // namespace

bool HostApplication::Open(const ViewConfig& _config, std::string& _error)
{
    m_view = GLView::Create(_config, _error);
    return m_view != nullptr;
}

int HostApplication::Run(IAppDelegate& _delegate)
{
    m_delegate = &_delegate;
    // Taken before the launch, so a window's first frame comes at a time above zero; ElapsedMs
    // subtracts m_firstFrameTime to leave the launch out.
    m_runStart = std::chrono::steady_clock::now();
    m_frameNumber = 0;
    m_active = false;
    m_quitRequested = false;
    if (!_delegate.DidFinishLaunching())
    {
        m_delegate = nullptr;
        return 1;
    }
    if (!m_launchOptions.url.empty())
        m_delegate->OpenURL(m_launchOptions.url, m_launchOptions.sourceApplication);
    // The system makes a launched app active straight away.
    Dispatch(HostEvent::Of(HostEvent::Kind::BecomeActive));

    const bool headless = m_view->IsHeadless();
    // Work posted from another thread ends a window's wait at once.
    if (!headless) {
        // Static so that later runs reuse the one event type, and so that the handler can read it
        // without capturing anything.
        static const Uint32 wakeEvent = SDL_RegisterEvents(1);
        Platform::RunLoop::Main().SetWakeHandler([] {
            SDL_Event event{};
            event.type = wakeEvent;
            SDL_PushEvent(&event);
        });
    }
    while (!m_quitRequested)
    {
        DispatchPosted();
        if (!headless)
            PumpEvents(SecondsToWait());
        // A posted or pumped event may have asked to quit; no further frame fires then.
        if (m_quitRequested)
            break;
        if (!m_displayLink.IsRunning())
        {
            if (headless)
                break;
            continue;
        }
        // Offscreen, frames run back to back: the clock only moves when a frame fires.
        if (headless && m_frameNumber < m_realTimeFrames)
            WaitForFrameTime();
        // An event can end the wait before the frame is due. The loop then goes round again
        // instead of firing early.
        if (headless || m_displayLink.SecondsUntilDue(Now()) <= 0.0)
            FireFrame();
    }
    Platform::RunLoop::Main().SetWakeHandler(nullptr);
    _delegate.WillTerminate();
    m_delegate = nullptr;
    return 0;
}

double HostApplication::SecondsToWait() const
{
    // With the link stopped there is no frame to wait for, so only an event ends the wait; work
    // already posted must not be left behind it.
    if (!m_displayLink.IsRunning())
        return m_posted.empty() ? -1.0 : 0.0;
    const double now = Now();
    const double due = m_displayLink.SecondsUntilDue(now);
    // Each of these conditions guards something that needs the very next frame; one failing is
    // enough to wait no longer than the next due time.
    const bool sittingOut = !m_frameClock && !m_woken && IsStill() && m_posted.empty() && m_touchScript.IsFinished()
        && !m_view->IsCaptureRequested();
    if (!sittingOut)
        return due;
    // The same sum as in AppRunsFrame, so that the frame fired on waking passes its test; change
    // both together. At 60 frames a second and a longest step of 0.1 s, an app that last ran at
    // 1.000 is woken at about 1.081.
    double wait
        = std::max(due, m_appFrameTime + m_longestAppStep - DisplayLink::kFrameSeconds - kWakeSlackSeconds - now);
    if (const std::optional<double> timer = Platform::RunLoop::Main().SecondsUntilNextTimer())
        wait = std::min(wait, *timer);
    // The last frame of a limited run comes in its own period.
    if (m_frameLimit != 0)
        wait = std::min(wait,
                        due
                            + static_cast<double>(m_frameLimit - std::min(m_frameLimit, m_frameNumber + 1))
                                * DisplayLink::kFrameSeconds);
    // PumpEvents takes a negative time as a wait without end, so a moment already past becomes
    // zero here.
    return std::max(0.0, wait);
}

void HostApplication::Dispatch(const HostEvent& _event)
{
    // Set for every event, even Kind::None, so the next frame reaches the app whatever woke the
    // window.
    m_woken = true;
    switch (_event.kind)
    {
    case HostEvent::Kind::None:
        break;
    case HostEvent::Kind::Touch:
        HandleTouch(_event);
        break;
    case HostEvent::Kind::BecomeActive:
        if (m_delegate != nullptr && !m_active)
        {
            // Changed before the delegate is called, so a nested Dispatch of the same kind from
            // inside the call does nothing.
            m_active = true;
            m_delegate->DidBecomeActive();
        }
        break;
    case HostEvent::Kind::ResignActive:
        if (m_delegate != nullptr && m_active)
        {
            m_active = false;
            // Fingers held when the focus goes never see their release.
            m_view->CancelTouches();
            m_delegate->WillResignActive();
        }
        break;
    case HostEvent::Kind::Quit:
        m_quitRequested = true;
        break;
    case HostEvent::Kind::Layout:
        m_view->LayoutSubviews();
        break;
    case HostEvent::Kind::OpenURL:
        if (m_delegate != nullptr)
            m_delegate->OpenURL(_event.text, std::string());
        break;
    case HostEvent::Kind::TextInput:
        if (Platform::TextField* field = Platform::TextField::FirstResponder(); field != nullptr)
            field->InsertText(_event.text);
        break;
    case HostEvent::Kind::DeleteBackward:
        if (Platform::TextField* field = Platform::TextField::FirstResponder(); field != nullptr)
            field->DeleteBackward();
        break;
    case HostEvent::Kind::Back:
        if (m_delegate != nullptr)
            m_delegate->BackPressed();
        break;
    case HostEvent::Kind::NotificationSettings:
        if (m_delegate != nullptr)
            m_delegate->DidRegisterUserNotificationSettings(_event.flag);
        break;
    case HostEvent::Kind::RemoteToken:
        if (m_delegate == nullptr)
            break;
        if (_event.flag)
            m_delegate->DidRegisterForRemoteNotifications(_event.text);
        else
            m_delegate->DidFailToRegisterForRemoteNotifications(_event.text);
        break;
    }
}

void HostApplication::HandleTouch(const HostEvent& _event)
{
    if (m_touchRecorder == nullptr)
    {
        m_view->HandleTouch(_event.touch, _event.phase, _event.x, _event.y);
        return;
    }
    // A finger's slot is known before its end frees it, and only after its start takes one.
    int finger = m_view->GetTouchSlots().GetTouchSlot(_event.touch);
    m_view->HandleTouch(_event.touch, _event.phase, _event.x, _event.y);
    if (finger < 0)
        finger = m_view->GetTouchSlots().GetTouchSlot(_event.touch);
    // A touch that holds no slot either before or after the view handled it is left out of the
    // recording.
    if (finger >= 0)
        m_touchRecorder->Record(ElapsedMs(), _event.phase, finger, _event.x, _event.y);
}

void HostApplication::RequestNotificationPermission()
{
    // The setting is read at the time of the request; a change before the event is dispatched does
    // not alter the answer.
    Post(HostEvent::Carrying(HostEvent::Kind::NotificationSettings, std::string(),
                             Platform::NotificationScheduler::AreEnabled()));
}

void HostApplication::RegisterForRemoteNotifications()
{
    Post(RemoteRegistrationAnswer());
}

void HostApplication::DispatchPosted()
{
    // Taken first: what the delegate posts while answering waits for the next pass.
    std::vector<HostEvent> posted;
    // The swap also keeps the loop valid: a handler's Post grows m_posted, not the vector being
    // walked.
    posted.swap(m_posted);
    for (const HostEvent& event : posted)
        Dispatch(event);
}

void HostApplication::PumpEvents(double _timeoutSeconds)
{
    const WindowMetrics metrics{m_view->GetContentScale(), m_view->GetWidth(), m_view->GetHeight()};
    SDL_Event event;
    // Rounded up to whole milliseconds: 0.4 ms cut down to 0 would make the loop spin without
    // sleeping until the frame is due.
    const bool waited = _timeoutSeconds < 0.0
                            ? SDL_WaitEvent(&event) != 0
                            : SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(_timeoutSeconds * 1000.0))) != 0;
    ++m_wakeCount;
    // On a timeout there is no event to translate, and m_woken must stay as it is or a still app
    // would never sit a frame out.
    if (!waited)
        return;
    do
    {
        // Presents show only what changed: a window uncovered is shown whole again.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            m_view->NoteWindowExposed();
        Dispatch(TranslateSdlEvent(event, metrics));
        // SDL leaves freeing the dropped text to the receiver. It is freed only after Dispatch,
        // when nothing reads the event any more.
        if (event.type == SDL_DROPTEXT || event.type == SDL_DROPFILE)
            SDL_free(event.drop.file);
    } while (SDL_PollEvent(&event) != 0);
}

double HostApplication::Now() const
{
    if (m_view->IsHeadless())
        return static_cast<double>(m_frameNumber) / DisplayLink::kFramesPerSecond;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_runStart).count();
}

double HostApplication::ElapsedMs() const
{
    // Multiplied before dividing to stay exact: at 60 frames a second, frame 3 gives 3000 / 60 =
    // 50 ms.
    if (m_view->IsHeadless() || m_frameClock)
        return static_cast<double>(m_frameNumber) * 1000.0 / DisplayLink::kFramesPerSecond;
    return m_frameNumber == 0 ? 0.0 : (Now() - m_firstFrameTime) * 1000.0;
}

bool HostApplication::DrawsFrame() const
{
    if (m_drawInterval == 1 || !m_view->IsHeadless())
        return true;
    // m_frameNumber already counts the frame being run.
    const std::uint64_t frame = m_frameNumber == 0 ? 0 : m_frameNumber - 1;
    // With an interval of 4, frames 0, 4, 8 and so on are drawn. A frame in which quitting was
    // requested is drawn too, as none follows it.
    return frame % m_drawInterval == 0 || m_lastFrame || m_quitRequested || m_view->IsCaptureRequested();
}

void HostApplication::WaitForFrameTime() const
{
    const auto due = m_runStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(Now()));
    // A time already past returns at once, so frames that ran late catch up without further delay.
    std::this_thread::sleep_until(due);
}

void HostApplication::NoteLogLine(const char* _text)
{
    std::lock_guard guard(m_loggedLock);
    m_logged.emplace_back(_text);
}

bool HostApplication::HearLogLines()
{
    std::vector<std::string> lines;
    {
        // The lock covers only the swap, so logging threads are not held up while the lines are
        // searched.
        std::lock_guard guard(m_loggedLock);
        lines.swap(m_logged);
    }
    bool ended = false;
    for (const std::string& line : lines)
    {
        // Every line goes to the script, even after the end line is found, so the loop has no
        // early exit.
        m_touchScript.NoteLogLine(line);
        ended = ended || (!m_endLine.empty() && line.find(m_endLine) != std::string::npos);
    }
    return ended;
}

void HostApplication::FireFrame()
{
    const double now = Now();
    // The time the app is shown: on the frame clock it comes from the frame count, while now still
    // paces the link.
    const double shown = m_frameClock ? static_cast<double>(m_frameNumber) / DisplayLink::kFramesPerSecond : now;
    if (m_frameNumber == 0)
        m_firstFrameTime = now;
    else if (!m_view->IsHeadless() && !m_frameClock && IsStill())
        CountPeriodsSlept(now);
    // Must follow CountPeriodsSlept, which measures from the previous frame's time.
    m_hostFrameTime = now;
    if (HearLogLines())
    {
        // Heard with 50 frames counted and m_endLineFrames at 1, the limit becomes 51, which makes
        // the frame about to fire the last. A lower limit already set stands.
        const std::uint64_t end = m_frameNumber + m_endLineFrames;
        m_frameLimit = m_frameLimit == 0 ? end : std::min(m_frameLimit, end);
    }
    m_touchScript.DeliverDue(m_frameNumber, ElapsedMs(), [this](const TouchScriptEvent& _event) {
        if (_event.back)
            Dispatch(HostEvent::Of(HostEvent::Kind::Back));
        else
            Dispatch(HostEvent::Touched(TouchId{kScriptTouchDevice, _event.finger}, _event.phase, _event.x, _event.y));
    });
    // Posted calls, timers and the web view's events run once a frame, before the app's frame.
    const bool ranWork = Platform::RunLoop::Main().Drain();
    // Read after the script and the run loop, so what they dispatched counts for this frame; what
    // arrives during the app's own frame stays set for the next.
    const bool woken = std::exchange(m_woken, false) || ranWork;
    // The web view's toolkit may have bound a GL context of its own meanwhile.
    const bool bound = m_view->MakeCurrent();
    if (!bound && !m_contextLost)
        std::fprintf(stderr, "ERROR: the game's GL context could not be made current again; frames draw nothing\n");
    m_contextLost = !bound;
    const bool lastFrame = m_frameLimit != 0 && m_frameNumber + 1 >= m_frameLimit;
    m_lastFrame = lastFrame;
    // Requested before the frame runs: a pending capture makes DrawsFrame and AppRunsFrame let it
    // through.
    if (lastFrame && m_captureLastFrame)
        m_view->RequestCapture();
    ++m_frameNumber;
    if (AppRunsFrame(woken || lastFrame, now)) {
        const std::uint64_t presents = m_view->GetPresentCount();
        m_appFrameTime = now;
        m_displayLink.Fire(now, shown);
        // Any present starts the count again, so only an unbroken row of unchanged frames makes
        // the app still.
        m_unchangedFrames = m_view->GetPresentCount() == presents ? m_unchangedFrames + 1 : 0;
    } else {
        // m_appFrameTime is left alone here, so the time towards the longest step keeps adding up
        // over the frames sat out.
        m_displayLink.Pass(now);
    }
    if (lastFrame)
        m_quitRequested = true;
}

void HostApplication::CountPeriodsSlept(double _now)
{
    // Rounded to the nearest period: 0.083 s at 60 a second is 4.98, so 5 periods passed. Four are
    // added here, and FireFrame counts the fifth itself.
    const double periods = std::floor((_now - m_hostFrameTime) / DisplayLink::kFrameSeconds + 0.5);
    if (periods < 2.0)
        return;
    const std::uint64_t slept = static_cast<std::uint64_t>(periods) - 1;
    // Stops one short of the limit, so the frame about to fire is the last one; the inner max
    // keeps the number from going backwards.
    m_frameNumber = m_frameLimit == 0 ? m_frameNumber + slept
                                      : std::min(m_frameNumber + slept, std::max(m_frameNumber, m_frameLimit - 1));
}

bool HostApplication::AppRunsFrame(bool _woken, double _now) const
{
    // With a last app frame at 2.000 and a longest step of 0.1 s, a frame at 2.067 is sat out
    // (2.085 is below 2.1) and one at 2.083 runs (2.102).
    return m_view->IsHeadless() || m_frameClock || _woken || !IsStill() || m_view->IsCaptureRequested()
        || _now + DisplayLink::kFrameSeconds + kWakeSlackSeconds >= m_appFrameTime + m_longestAppStep;
}

} // namespace Kelvane::Host
