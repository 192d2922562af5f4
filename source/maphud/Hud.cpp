#include "source/maphud/Hud.h"

#include "engine/Animation/ValueDrivers.h"
#include "engine/Animation/ValueGenerator.h"
#include "engine/Core/Class.h"
#include "engine/Core/Log.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Spine/SpineScreen.h"
#include "source/gui/GUIScreen.h"
#include "source/state/PlayerActivityLog.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// One squash every 400 ms; a burst lasts at least this long.
constexpr float kSquashPhasePerMs = 0.0025f;
constexpr float kSquashBurstMs = 800.0f;

} // namespace

Hud& Hud::GetInstance()
{
    static Hud s_hud;
    return s_hud;
}

Hud::Hud()
{
    InstallEngineHooks();
}

void Hud::InstallEngineHooks()
{
    GUIScreen::s_canShowScreen = [] { return GetInstance().CanShowScreen(); };
    Engine::SpineScreen::SetCloseTopScreen([] { GetInstance().PopScreen(); });
}

void Hud::LogShownScreen(const Engine::String& _name)
{
    // The activity log keeps the last screens for a crash report; closing one logs nothing.
    const Engine::String line = Engine::String("Screen: ") + _name;
    Engine::LogInfo(line.CStr());
    LogActivity(line);
}

bool Hud::CanShowScreen() const
{
    const Engine::Window* window = Engine::Window::s_instance;
    return window == nullptr || !window->IsTransitioning();
}

void Hud::Push(const Shown& _shown)
{
    LogShownScreen(_shown.name);
    if (!_shown.popup) {
        ClosePopups();
        // A full screen shown below comes back: the screens above it close.
        const auto below = std::find_if(m_stack.begin(), m_stack.end(),
                                        [&_shown](const Shown& _entry) { return _entry.screen.Get() == _shown.screen.Get(); });
        if (below != m_stack.end()) {
            while (m_stack.back().screen.Get() != _shown.screen.Get())
                PopScreen();
            return;
        }
    }
    m_stack.push_back(_shown);
    if (Engine::Window* window = Engine::Window::s_instance) {
        if (_shown.popup)
            window->ShowPopup(_shown.screen.Get(), false, 0, false, false, 0.0f);
        else
            window->PushScreen(_shown.screen.Get(), false, false, false);
    }
}

void Hud::EnterScreen(Engine::Screen* _screen, int32_t _id)
{
    LogShownScreen(_screen->GetClass()->GetName());
    ClosePopups();
    // A level restarted on its screen enters it again: it stays one entry.
    if (!m_stack.empty() && m_stack.back().screen.Get() == _screen)
        m_stack.pop_back();
    m_stack.push_back(Shown{Engine::SharedPtr<Engine::Screen>(_screen), _screen->GetClass()->GetName(), _id, false});
}

void Hud::PopScreen()
{
    if (m_stack.empty())
        return;
    const bool popup = m_stack.back().popup;
    m_stack.pop_back();
    Engine::Window* window = Engine::Window::s_instance;
    if (window == nullptr)
        return;
    if (popup)
        window->PopPopup(false, true, false, false);
    else
        window->PopTop(false);
}

Engine::Screen* Hud::ShowScreenNamed(const char* _name, int32_t _id)
{
    const Engine::Class* screenClass = Engine::Class::FindCreatable(_name);
    if (screenClass == nullptr || !screenClass->IsA(Engine::Screen::StaticClass())) {
        Engine::LogError((std::string("Screen: no screen class ") + _name).c_str());
        return nullptr;
    }
    return Show(_name, 0, _id, false,
                [_name] { return static_cast<Engine::Screen*>(Engine::Class::CreateObject(_name)); });
}

void Hud::ShowSignIn()
{
    if (m_stack.empty()) {
        ShowScreenNamed("LandingScreen", kLandingScreenId);
        return;
    }
    if (auto* entry = dynamic_cast<ISignInEntry*>(ShowScreenNamed("SignInScreen", kSignInScreenId)))
        entry->SetEntryMode(1);
}

void Hud::StartGameSession()
{
    if (m_gameSessionStarter)
        m_gameSessionStarter();
}

void Hud::ClosePopups()
{
    Engine::Window* window = Engine::Window::s_instance;
    while (!m_stack.empty() && m_stack.back().popup) {
        m_stack.pop_back();
        // The window may have closed or queued some of them already.
        if (window != nullptr && window->GetTopScreen() != window->GetTopFullScreen())
            window->PopPopup(false, false, false, false);
    }
}

int32_t Hud::GetCurrentScreenId() const
{
    return m_stack.empty() ? kNoScreenId : m_stack.back().id;
}

Engine::Screen* Hud::GetTopScreen() const
{
    return m_stack.empty() ? nullptr : m_stack.back().screen.Get();
}

Engine::Screen* Hud::FindScreen(int32_t _id) const
{
    for (auto shown = m_stack.rbegin(); shown != m_stack.rend(); ++shown) {
        if (shown->id == _id)
            return shown->screen.Get();
    }
    return nullptr;
}

std::vector<Engine::String> Hud::GetShownNames() const
{
    std::vector<Engine::String> names;
    for (const Shown& shown : m_stack)
        names.push_back(shown.name);
    return names;
}

void Hud::ShowPurchaseGold(const char* _source)
{
    Engine::LogInfo(("Screen: gold shop wanted by " + std::string(_source) + ", none is built").c_str());
}

void Hud::SendLife(const Engine::String& _friendId, const std::string& _requestId)
{
    Engine::LogInfo(("Life sent to " + std::string(_friendId.CStr())
                     + (_requestId.empty() ? std::string() : " for request " + _requestId) + ", no mailbox is built")
                        .c_str());
}

void Hud::AttachSquashPulse(Engine::Node* _node, uint32_t _pauseMs)
{
    auto* scaler = new Engine::NodeScalerVec();
    auto* squash = new Engine::ValueVec3();
    squash->m_mode = Engine::kValuePulse;
    squash->m_rate = kSquashPhasePerMs;
    squash->m_from = Engine::Vec3(1.0f, 1.0f, 1.0f);
    squash->m_to = Engine::Vec3(1.05f, 0.85f, 1.0f);
    squash->m_pulse.activeDuration = kSquashBurstMs;
    squash->m_pulse.pauseDuration = float(_pauseMs);
    scaler->AddChild(squash);
    _node->AddChildFirst(scaler);
}

void Hud::Reset()
{
    m_stack.clear();
    m_cache.clear();
    m_leaderboardLevel = 0;
    m_gameSessionStarter = nullptr;
}

} // namespace Kelvane::Fizzgrove
