#include "source/maphud/Hud.h"

#include "engine/Core/Class.h"
#include "engine/Core/Log.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Spine/SpineScreen.h"
#include "source/gui/GUIScreen.h"

#include <string>

namespace Kelvane::Fizzgrove {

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

bool Hud::CanShowScreen() const
{
    const Engine::Window* window = Engine::Window::s_instance;
    return window == nullptr || !window->IsTransitioning();
}

void Hud::Push(const Shown& _shown)
{
    Engine::LogInfo(("Screen: " + std::string(_shown.name.CStr())).c_str());
    if (!_shown.popup)
        ClosePopups();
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
    Engine::LogInfo(("Screen: " + std::string(_screen->GetClass()->GetName().CStr())).c_str());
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

void Hud::ClosePopups()
{
    while (!m_stack.empty() && m_stack.back().popup)
        m_stack.pop_back();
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

void Hud::Reset()
{
    m_stack.clear();
    m_cache.clear();
    m_leaderboardLevel = 0;
}

} // namespace Kelvane::Fizzgrove
