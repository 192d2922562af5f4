/*
 * Carries the application object through its life and its frames. The constructor publishes the
 * object and its draw queue through static pointers and joins the lifecycle channels. Initialise
 * has to run before the first Update or Render, since both use the window it makes. In a frame,
 * components go before the window.
 */
#include "engine/Application/Application.h"

#include "engine/Application/Accelerometer.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Serialisation/LocalDataStore.h"

namespace Kelvane::Engine {

Application* Application::s_current = nullptr;

Application::Application(const String& _name) : m_name(_name)
{
    DrawCallQueue::SetCurrent(&m_drawCalls);
    s_current = this;
    // Through the private forwarders, so the game's overrides are the ones called.
    DidBecomeActiveChannel.AddListener(this, &Application::BecomeActive);
    WillTerminateChannel.AddListener(this, &Application::WillTerminate);
    WillResignActiveChannel.AddListener(this, &Application::ResignActive);
    AddComponent(new Accelerometer::Lib());
}

Application::~Application()
{
    // These pairs must match the constructor's, or a channel would keep calling a destroyed
    // application.
    DidBecomeActiveChannel.RemoveListener(this, &Application::BecomeActive);
    WillTerminateChannel.RemoveListener(this, &Application::WillTerminate);
    WillResignActiveChannel.RemoveListener(this, &Application::ResignActive);
    // A component released may look another up: it finds what the walk finds, and no answer
    // outlives the components.
    m_found.clear();
    m_components.Clear();
    m_found.clear();
    s_current = nullptr;
    // Another queue may have become current since, and that one stays.
    if (DrawCallQueue::GetCurrent() == &m_drawCalls)
        DrawCallQueue::SetCurrent(nullptr);
    delete m_localDataStore;
    delete m_window;
}

LocalDataStore* Application::CreateLocalDataStore()
{
    return new LocalDataStore();
}

void Application::Initialise()
{
    Window* window = CreateWindow();
    // The new window is made before the old one goes; the comparison keeps a window that
    // CreateWindow returned again from being deleted.
    if (m_window != nullptr && m_window != window)
        delete m_window;
    m_window = window;
}

void Application::AddComponent(AppComponent* _component)
{
    m_components.Add(_component);
    // A cached null may no longer be true once a component is added.
    m_found.clear();
}

AppComponent* Application::FindComponent(const Class* _class) const
{
    for (const auto& [asked, found] : m_found) {
        if (asked == _class)
            return found;
    }
    AppComponent* found = nullptr;
    for (uint32_t i = 0; i < m_components.GetCount() && found == nullptr; ++i) {
        if (m_components[i]->GetClass()->IsA(_class))
            found = m_components[i];
    }
    // A failed search is stored too, so asking again for a missing class skips the walk.
    m_found.emplace_back(_class, found);
    return found;
}

void Application::ShutdownComponents()
{
    // The index is unsigned, so it is tested before it is lowered: three components give 2, 1, 0,
    // and none gives no step.
    for (uint32_t i = m_components.GetCount(); i-- > 0;)
        m_components[i]->Shutdown();
}

void Application::Update(float /*_frameTime*/)
{
    // The count is read again at every step: a component added now updates this frame.
    for (uint32_t i = 0; i < m_components.GetCount(); ++i)
        m_components[i]->Update();
    // Components still see the previous frame's number; the window's update sees the new one.
    ++Node::s_frameNumber;
    m_window->Update();
}

void Application::Render()
{
    m_window->PreRender();
    for (uint32_t i = 0; i < m_components.GetCount(); ++i)
        m_components[i]->Render();
    m_window->Render();
    // The flush waits until components and window have both rendered, and the scratch is reset
    // only after it.
    m_drawCalls.Flush();
    m_window->PostRender();
    DrawCall::ResetScratch();
    Platform::Present();
}

} // namespace Kelvane::Engine
