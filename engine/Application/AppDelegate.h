#pragma once
#include "platform/host/DisplayLink.h"
#include "platform/host/HostApplication.h"
#include "platform/host/TouchSlots.h"

#include <functional>

namespace Kelvane::Engine {

class Application;

// The game's factory: called once at launch for the one application object.
using ApplicationFactory = std::function<Application*()>;

// Receives every state change from the host, runs the display-link frame loop
// (one application Update and Render per refresh) and hands the view's touches to
// the window.
class AppDelegate : public Host::IAppDelegate, public Host::IDisplayLinkTarget, public Host::ITouchListener {
public:
    AppDelegate(Host::HostApplication& _host, ApplicationFactory _factory);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    bool DidFinishLaunching() override;
    void DidBecomeActive() override;
    void WillResignActive() override;
    void WillTerminate() override;
    // Hands the address to the kit's services (OpenURLSignal) and takes it.
    bool OpenURL(const std::string& _url, const std::string& _sourceApplication) override;
    void DidRegisterUserNotificationSettings(bool _alertsAllowed) override;
    void DidRegisterForRemoteNotifications(const std::string& _tokenDescription) override;
    void DidFailToRegisterForRemoteNotifications(const std::string& _reason) override;
    void BackPressed() override;
    // One frame; a tick arriving while one runs is dropped.
    void Tick(const Host::DisplayLinkTime& _time) override;

    void OnTouchBegan(float _x, float _y) override;
    void OnTouchMoved(float _x, float _y) override;
    void OnTouchEnded(float _x, float _y) override;

    void StartGameloop();
    void StopGameloop();
    bool IsGameLoopActive() const { return m_gameLoopActive; }
    static Application* GetApplication() { return s_application; }

private:
    Host::HostApplication& m_host;
    ApplicationFactory m_factory;
    bool m_gameLoopActive = false;
    bool m_activeTick = false;
    bool m_gameLoopActiveBeforeSuspend = true;
    uint64_t m_ticks = 0;
    double m_nextReachabilityPoll = 0.0; // in a window, on the display link's clock

    static Application* s_application;
};

} // namespace Kelvane::Engine
