#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Collections/SharedArray.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Serialisation/AssetManager.h"

#include <utility>
#include <vector>

namespace Kelvane::Engine {

class LocalDataStore;
class Window;
namespace Notifications {
class INotificationSettings;
}

// The one object that owns a running game: its window, asset manager, the frame's
// draw-call queue and the ordered application components. The game derives its
// own class (it must provide the window); the platform layer drives it:
// Initialise once, then Update and Render once a frame, the lifecycle channels,
// and the components' shutdown at termination.
class Application : public Object {
    KELVANE_CLASS(Application, Object)

public:
    // The running application; null before the first and after the last.
    static Application* s_current;

    explicit Application(const String& _name);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual LocalDataStore* CreateLocalDataStore();
    virtual Window* CreateWindow() = 0;
    virtual void Render();
    virtual AssetManager& GetAssetManager() { return m_assetManager; }
    // Makes the window (replacing and deleting an earlier one).
    virtual void Initialise();
    virtual void OnBecomeActive() {}
    virtual void OnWillTerminate() {}
    virtual void OnResignActive() {}
    // The frame time is not read here; components read the engine clock.
    virtual void Update(float _frameTime);
    // The game's settings that the notification permission steps keep; the game's
    // application hands over its settings store, the engine's has none.
    virtual Notifications::INotificationSettings* GetNotificationSettings() { return nullptr; }

    // Retains the component and appends it; the order is that of every walk.
    void AddComponent(AppComponent* _component);
    // The first component whose class is T or derives from it; null when none.
    template <typename T>
    T* GetComponent() const;
    // Every component's Shutdown, the last added first.
    void ShutdownComponents();
    uint32_t GetComponentCount() const { return m_components.GetCount(); }

    Window* GetWindow() const { return m_window; }
    const String& GetName() const { return m_name; }
    DrawCallQueue& GetDrawCalls() { return m_drawCalls; }

    // New drawable sizes in pixels.
    EventChannel1P<const Vec2&> m_screenSizeChanged;

private:
    AppComponent* FindComponent(const Class* _class) const;
    void BecomeActive() { OnBecomeActive(); }
    void WillTerminate() { OnWillTerminate(); }
    void ResignActive() { OnResignActive(); }

    Window* m_window = nullptr;
    LocalDataStore* m_localDataStore = nullptr;
    SharedArray<AppComponent> m_components;
    // Classes already looked up and what they found: a frame's many lookups would each walk
    // every component's class chain. Emptied whenever the components change; main thread only.
    mutable std::vector<std::pair<const Class*, AppComponent*>> m_found;
    String m_name;
    AssetManager m_assetManager;
    DrawCallQueue m_drawCalls;
};

template <typename T>
T* Application::GetComponent() const
{
    return static_cast<T*>(FindComponent(T::StaticClass()));
}

} // namespace Kelvane::Engine
