#include "engine/Application/AppDelegate.h"

#include "engine/Application/Application.h"
#include "engine/Application/NotificationSteps.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Signals/AppSignals.h"
#include "platform/device/Device.h"
#include "platform/services/Reachability.h"

#include <utility>

namespace Kelvane::Engine {

namespace {

// The game is portrait: bit 0 set, bits 1 and 2 clear.
constexpr int32_t kOrientationFlags = 9;

// The frame clock reads the display link's clock: real time in a window, exactly
// one period a frame offscreen, so offscreen runs animate as a display would.
// It starts one second in, since a reading of 0 means "no frame yet".
uint64_t s_linkMs = 0;
// Whole milliseconds count from this frame's time and reading, so the clock's cycle of 16, 17 and
// 17 ms frames can start again (RestartStepCycle).
double s_cycleStart = 0.0;
uint64_t s_cycleStartMs = 1000;
double s_lastTimestamp = 0.0;
// A frame time of exactly 50 ms can come out a hair under it as a difference of doubles.
constexpr double kRoundingSlackMs = 1e-6;

void StepLinkClock(double _timestamp)
{
    if (TakeStepCycleRestart())
    {
        s_cycleStart = s_lastTimestamp;
        s_cycleStartMs = s_linkMs;
    }
    s_linkMs = s_cycleStartMs + uint64_t((_timestamp - s_cycleStart) * 1000.0 + kRoundingSlackMs);
    s_lastTimestamp = _timestamp;
}

uint64_t LinkClock()
{
    return s_linkMs;
}

Window* CurrentWindow()
{
    return Application::s_current != nullptr ? Application::s_current->GetWindow() : nullptr;
}

} // namespace

Application* AppDelegate::s_application = nullptr;

AppDelegate::AppDelegate(Host::HostApplication& _host, ApplicationFactory _factory)
    : m_host(_host), m_factory(std::move(_factory))
{
}

AppDelegate::~AppDelegate()
{
    m_host.GetView().SetTouchListener(nullptr);
}

bool AppDelegate::DidFinishLaunching()
{
    Host::GLView& view = m_host.GetView();
    const float scale = view.GetContentScale();
    Kelvane::Platform::SetMainScreen({view.GetWidth() / scale, view.GetHeight() / scale, scale});
    InitScreenSize(kOrientationFlags);
    Platform::SetGLView(&view);
    s_linkMs = 1000;
    s_cycleStart = 0.0;
    s_cycleStartMs = 1000;
    s_lastTimestamp = 0.0;
    SetTickSource(&LinkClock);
    ResetFrameClock();
    s_application = m_factory();
    if (s_application == nullptr)
        return false;
    s_application->Initialise();
    m_activeTick = false;
    m_gameLoopActive = false;
    m_gameLoopActiveBeforeSuspend = true;
    view.SetTouchListener(this);
    view.SetSafeAreaListener([] { SafeAreaChangedChannel.Fire(); });
    m_host.RegisterForRemoteNotifications();
    Crosslane_Legacy::AppLaunchedSignal.Emit(&m_host, m_host.GetLaunchOptions());
    Notifications::RunLaunchPermissionStep(s_application->GetNotificationSettings(), m_host);
    return true;
}

void AppDelegate::DidBecomeActive()
{
    if (m_gameLoopActiveBeforeSuspend)
        StartGameloop();
    DidBecomeActiveChannel.Fire();
}

void AppDelegate::WillResignActive()
{
    m_gameLoopActiveBeforeSuspend = m_gameLoopActive;
    StopGameloop();
    WillResignActiveChannel.Fire();
}

void AppDelegate::WillTerminate()
{
    WillResignActive();
    if (s_application == nullptr)
        return;
    s_application->ShutdownComponents();
    m_host.GetView().SetSafeAreaListener(nullptr);
    delete s_application;
    s_application = nullptr;
    Platform::SetGLView(nullptr);
    SetTickSource(nullptr);
}

bool AppDelegate::OpenURL(const std::string& _url, const std::string& _sourceApplication)
{
    Crosslane_Legacy::OpenURLSignal.Emit(&m_host, _url, _sourceApplication, std::string());
    return true;
}

void AppDelegate::DidRegisterUserNotificationSettings(bool /*_alertsAllowed*/)
{
    if (s_application != nullptr)
        Notifications::RunSettingsRegisteredStep(s_application->GetNotificationSettings(), m_host);
}

void AppDelegate::DidRegisterForRemoteNotifications(const std::string& _tokenDescription)
{
    Notifications::RunDeviceTokenStep(Notifications::DeviceTokenText(String(_tokenDescription.c_str())), true);
}

void AppDelegate::DidFailToRegisterForRemoteNotifications(const std::string& /*_reason*/)
{
    Notifications::RunDeviceTokenStep(String(), false);
}

void AppDelegate::StartGameloop()
{
    if (m_gameLoopActive)
        return;
    m_host.GetDisplayLink().Start(*this);
    m_gameLoopActive = true;
}

void AppDelegate::StopGameloop()
{
    if (!m_gameLoopActive)
        return;
    m_host.GetDisplayLink().Stop();
    m_gameLoopActive = false;
}

void AppDelegate::Tick(const Host::DisplayLinkTime& _time)
{
    if (m_activeTick || s_application == nullptr)
        return;
    m_activeTick = true;
    StepLinkClock(_time.timestamp);
    const float frameTime = Engine::Tick();
    // Network changes reach their listeners through the frame loop, once a second: by the clock
    // in a window, whose still screens sit frames out; by the frames offscreen.
    const bool pollDue = m_host.GetView().IsHeadless() ? m_ticks % Host::DisplayLink::kFramesPerSecond == 0
                                                       : _time.timestamp >= m_nextReachabilityPoll;
    ++m_ticks;
    if (pollDue) {
        Kelvane::Platform::Reachability::PollNotifiers();
        m_nextReachabilityPoll = _time.timestamp + 1.0;
    }
    s_application->Update(frameTime);
    // A still window wakes the game before its clock would lose time (a low-end device clamps
    // the step shorter).
    m_host.SetLongestAppStep(GetMaxFrameDelta() / 1000.0);
    if (m_host.DrawsFrame())
        s_application->Render();
    m_activeTick = false;
}

void AppDelegate::OnTouchBegan(float _x, float _y)
{
    if (Window* window = CurrentWindow())
        window->OnTouchBegan(Vec2(_x, _y));
}

void AppDelegate::BackPressed()
{
    if (Window* window = CurrentWindow())
        window->OnBack();
}

void AppDelegate::OnTouchMoved(float _x, float _y)
{
    if (Window* window = CurrentWindow())
        window->OnTouchMoved(Vec2(_x, _y));
}

void AppDelegate::OnTouchEnded(float _x, float _y)
{
    if (Window* window = CurrentWindow())
        window->OnTouchEnded(Vec2(_x, _y));
}

} // namespace Kelvane::Engine
