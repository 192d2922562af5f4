#pragma once

#include "platform/host/DisplayLink.h"
#include "platform/host/GLView.h"
#include "platform/host/HostEvent.h"
#include "platform/host/TouchScript.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Kelvane::Host {

// What the host tells the app about its life, in the order a run goes: launched, active (the
// display link may start), inactive (it should stop), active again, ..., terminating.
// Activation and resignation always alternate: the host never repeats either one.
class IAppDelegate
{
public:
    virtual ~IAppDelegate() = default;
    // The view exists and its context is current; false ends the run before anything else.
    virtual bool DidFinishLaunching() = 0;
    virtual void DidBecomeActive() = 0;
    virtual void WillResignActive() = 0;
    // The last call; the view and its context still exist.
    virtual void WillTerminate() = 0;

    // An address handed to the app (its launch address, or one dropped on the window) with the
    // app that sent it; true when the app took it.
    virtual bool OpenURL(const std::string& /*_url*/, const std::string& /*_sourceApplication*/) { return false; }
    // The answer to RequestNotificationPermission.
    virtual void DidRegisterUserNotificationSettings(bool /*_alertsAllowed*/) {}
    // The answer to RegisterForRemoteNotifications: the token's description, e.g. "<0a1b 2c3d>".
    virtual void DidRegisterForRemoteNotifications(const std::string& /*_tokenDescription*/) {}
    virtual void DidFailToRegisterForRemoteNotifications(const std::string& /*_reason*/) {}
    // The device's back key.
    virtual void BackPressed() {}
};

// What the app was launched with.
struct LaunchOptions
{
    std::string url;               // an address to open (--url); empty when none
    std::string sourceApplication; // who asked for it
};

// Stands in for the system's application object: owns the GL view and the display link, turns
// the system's events into the delegate's lifecycle calls and the view's touches, and runs the
// loop that fires the display link.
class HostApplication
{
public:
    // Makes the view; false with the reason in _error.
    bool Open(const ViewConfig& _config, std::string& _error);
    GLView& GetView() { return *m_view; }
    DisplayLink& GetDisplayLink() { return m_displayLink; }

    // Stops the run after that many frames (0: no limit). Offscreen the run also ends as soon
    // as the display link is stopped, since nothing could start it again.
    void SetFrameLimit(std::uint64_t _frames) { m_frameLimit = _frames; }
    // Captures the frame that reaches the frame limit (GLView::TakeCapture after the run).
    void SetCaptureLastFrame(bool _capture) { m_captureLastFrame = _capture; }
    // Offscreen, only one frame in _every is drawn, besides the last one and one a capture waits
    // for: long scripted runs checked by their outcome spend their time on play, not on software
    // rasterising. Every frame still updates; a window draws them all.
    void SetDrawInterval(std::uint64_t _every) { m_drawInterval = _every == 0 ? 1 : _every; }
    // Offscreen frames run back to back, but the first _frames fire no sooner than their time on
    // the real clock: a server's answers then arrive after as many frames as in a window, and a
    // script timed by frames meets them where it did when recorded; what follows runs at full speed.
    void SetRealTimeFrames(std::uint64_t _frames) { m_realTimeFrames = _frames; }
    // In a window, the app's clock steps one period a frame as it does offscreen, and every frame
    // runs (a still screen sits none out), while frames keep the display's pace: two runs of one
    // touch script then play the same frames whatever the machine's load, as a benchmark that
    // compares two builds needs. A player's window keeps the real clock.
    void SetFrameClock(bool _on) { m_frameClock = _on; }
    // Whether the frame being run is to be drawn (asked after its update).
    bool DrawsFrame() const;
    // Replays these touches into the view before the frames they are due at.
    void SetTouchScript(TouchScript _script) { m_touchScript = std::move(_script); }
    // A line the app logged, from any thread: the touch script's waits and the end line wait on
    // them. Each is looked at before the next frame.
    void NoteLogLine(const char* _text);
    // The run ends with the _framesAfter-th frame after the app logs a line that holds _text
    // (empty: no such end), unless the frame limit ends it first: what the line announced (a
    // screen opening) has the frames between to settle.
    void SetEndLine(std::string _text, std::uint64_t _framesAfter = 1)
    {
        m_endLine = std::move(_text);
        m_endLineFrames = _framesAfter;
    }
    // Writes every touch the view is handed (the system's and the script's) to _recorder, each
    // with the finger slot it holds; null stops recording. The recorder outlives the run.
    void SetTouchRecorder(TouchScriptRecorder* _recorder) { m_touchRecorder = _recorder; }
    // Handed to the delegate's launch; a launch address is then opened through OpenURL, as the
    // system does once the app has finished launching.
    void SetLaunchOptions(LaunchOptions _options) { m_launchOptions = std::move(_options); }
    const LaunchOptions& GetLaunchOptions() const { return m_launchOptions; }

    // The system's notification services. Both answer later, through the delegate, as the
    // system does: the permission from the notification setting (KELVANE_NOTIFICATIONS=off
    // refuses); remote registration from KELVANE_PUSH_TOKEN (hex digits: that token;
    // "fail:<reason>": a failure with the reason), else it fails, as this machine has no
    // push service.
    void RequestNotificationPermission();
    void RegisterForRemoteNotifications();

    // After a successful Open: launches the delegate, makes it active, fires the display link
    // until quit or the frame limit, then terminates it. Returns the process exit code: 0, or 1
    // when launching failed.
    int Run(IAppDelegate& _delegate);
    // One event as if the system sent it: touches go to the view; lifecycle changes go to the
    // delegate during a run.
    void Dispatch(const HostEvent& _event);
    // Dispatched before the next frame of a run, in the order posted.
    void Post(HostEvent _event) { m_posted.push_back(std::move(_event)); }
    // Ends the run after the current frame.
    void Quit() { m_quitRequested = true; }
    // Frames fired in this run (counting the one in progress during a tick). In a window the
    // frames a still app slept through count too: the number follows the display's periods.
    std::uint64_t GetFrameNumber() const { return m_frameNumber; }
    // The longest step the app's clock takes (time beyond it is lost); a still window wakes its
    // app at least this often, so that its timers and tweens keep their pace. 100 ms unless set.
    void SetLongestAppStep(double _seconds) { m_longestAppStep = _seconds; }
    // A window sits out frames only after this many in a row presented nothing: an animation near
    // a turning point can leave its pixels as they were for a few periods, and sleeping then would
    // hold it up to the longest step.
    static constexpr std::uint32_t kUnchangedFramesBeforeStill = 6;
    // Times the run loop came back from waiting (an event, a timer, posted work or a frame due).
    std::uint64_t GetWakeCount() const { return m_wakeCount; }

private:
    // Waits for system events until _timeoutSeconds pass (negative: until one comes) and
    // dispatches them all.
    void PumpEvents(double _timeoutSeconds);
    // Seconds since the run started: real time in a window, one period a frame offscreen.
    double Now() const;
    // Milliseconds from the first frame to now (0 before it): offscreen and on the frame clock
    // exactly the frame about to fire times the period, so whole milliseconds land on their frame.
    double ElapsedMs() const;
    void HandleTouch(const HostEvent& _event);
    void FireFrame();
    // A still window's frame after a wait: the periods it slept through count as frames, up to
    // the frame limit's last.
    void CountPeriodsSlept(double _now);
    // In a window, whether the app runs this frame: not when its last frame presented nothing
    // and nothing (an event, a touch, posted work, a timer, a capture) reached it since, unless
    // waiting one more period would step its clock further than its longest step.
    bool AppRunsFrame(bool _woken, double _now) const;
    // Enough frames in a row presented nothing to sit frames out.
    bool IsStill() const { return m_unchangedFrames >= kUnchangedFramesBeforeStill; }
    // In a window, the seconds to wait for events before the next pass: until the next frame is
    // due, or while the app is still until its clock's longest step, a run-loop timer or a
    // touch script's next frame needs it; negative waits for an event.
    double SecondsToWait() const;
    // Hands the lines logged since the last frame to the script; true when one holds the end line.
    bool HearLogLines();
    // Sleeps until the real clock reaches the time of the frame about to fire.
    void WaitForFrameTime() const;
    void DispatchPosted();

    std::unique_ptr<GLView> m_view;
    DisplayLink m_displayLink;
    TouchScript m_touchScript;
    TouchScriptRecorder* m_touchRecorder = nullptr;
    LaunchOptions m_launchOptions;
    std::string m_endLine;
    std::uint64_t m_endLineFrames = 1;
    std::mutex m_loggedLock; // guards m_logged, which any thread adds to
    std::vector<std::string> m_logged;
    std::vector<HostEvent> m_posted;
    IAppDelegate* m_delegate = nullptr;
    std::chrono::steady_clock::time_point m_runStart;
    double m_firstFrameTime = 0.0;
    std::uint64_t m_frameLimit = 0;
    std::uint64_t m_frameNumber = 0;
    std::uint64_t m_drawInterval = 1;
    std::uint64_t m_realTimeFrames = 0;
    bool m_frameClock = false;
    bool m_captureLastFrame = false;
    bool m_lastFrame = false;
    bool m_active = false;
    bool m_quitRequested = false;
    bool m_contextLost = false; // reported once until it is bound again
    // In a window: an event reached the app since its last frame, how many of its frames in a row
    // presented nothing, and when it ran.
    bool m_woken = true;
    std::uint32_t m_unchangedFrames = 0;
    double m_appFrameTime = 0.0;
    double m_hostFrameTime = 0.0;
    double m_longestAppStep = 0.1;
    std::uint64_t m_wakeCount = 0;
};

} // namespace Kelvane::Host
