/*
 * Test doubles for the application, its window and its components append a string to one shared
 * Log as their overridden methods run, so the order of calls across all of them can be compared.
 * They hold the log by reference, so it must outlive them: components and windows still write an
 * entry from their destructors. The application hands its own log to the window it creates.
 */
#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Application/Application.h"
#include "engine/Scenegraph/Window.h"

#include <functional>
#include <string>
#include <vector>

namespace Kelvane::Engine::Testing {

using Log = std::vector<std::string>;

// A component that writes its calls into a shared log.
class RecordingComponent : public AppComponent {
    KELVANE_CLASS(RecordingComponent, AppComponent)

public:
    RecordingComponent(std::string _name, Log& _log) : m_name(std::move(_name)), m_log(_log) {}
    ~RecordingComponent() override { m_log.push_back("~" + m_name); }

    void Update() override
    {
        // The entry is written before the hook runs, so what the hook logs comes after it. An
        // empty std::function would throw when called, hence the test.
        m_log.push_back("update " + m_name);
        if (onUpdate)
            onUpdate();
    }
    void Render() override { m_log.push_back("render " + m_name); }
    void Shutdown() override { m_log.push_back("shutdown " + m_name); }

    std::function<void()> onUpdate;

private:
    std::string m_name;
    Log& m_log;
};

// Inherits the constructors and logs the same strings as its base, so only the name given tells
// the two apart in the log.
class DerivedComponent : public RecordingComponent {
    KELVANE_CLASS(DerivedComponent, RecordingComponent)

public:
    using RecordingComponent::RecordingComponent;
};

// A window that notes its update and render among the components' calls.
class RecordingWindow : public Window {
public:
    explicit RecordingWindow(Log& _log) : m_log(_log) {}
    ~RecordingWindow() override { m_log.push_back("~window"); }
    void Update() override
    {
        m_log.push_back("window update");
        Window::Update();
    }
    void Render() override
    {
        m_log.push_back("window render");
        Window::Render();
    }

private:
    Log& m_log;
};

class RecordingApplication : public Application {
public:
    explicit RecordingApplication(Log& _log) : Application("Test"), m_log(_log) {}
    Window* CreateWindow() override { return new RecordingWindow(m_log); }
    void OnBecomeActive() override { m_log.push_back("app active"); }
    void OnResignActive() override { m_log.push_back("app resign"); }

private:
    Log& m_log;
};

} // namespace Kelvane::Engine::Testing
