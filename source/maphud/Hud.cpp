/*
 * Keeps the record of shown screens in m_stack and moves the window's own stacks along with it. A
 * showing passes CanShowScreen, changes the stack in ShowAsPopup or ShowAsScreen, and ends in
 * OnScreenShown, which makes the screen current and logs it. Popups lie above the full screens, so
 * the last entry alone tells whether one is open. Popups in m_setAside wait until PopScreen closes
 * the last open one. m_cache keeps the instances made here alive while their entries come and go.
 */
#include "source/maphud/Hud.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/HttpRequestService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Animation/ValueDrivers.h"
#include "engine/Animation/ValueGenerator.h"
#include "engine/Application/Application.h"
#include "engine/Core/Class.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Spine/SpineScreen.h"
#include "source/gui/GUIScreen.h"
#include "source/maphud/HudInstallSparkle.h"
#include "source/maphud/HudMailboxListener.h"
#include "source/maphud/LiveshudSection.h"
#include "source/maphud/LocalEventHudButton.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/state/AppToggles.h"
#include "source/state/ConnectionManager.h"
#include "source/state/LocalDataStore.h"
#include "source/state/PlayerActivityLog.h"
#include "source/state/SignInFlow.h"

#include <algorithm>
#include <string>
#include <utility>

namespace Kelvane::Fizzgrove {

namespace {

// One squash every 400 ms; a burst lasts at least this long.
constexpr float kSquashPhasePerMs = 0.0025f;
// Two whole squashes: 800 ms at 0.0025 per ms is a phase of 2.
constexpr float kSquashBurstMs = 800.0f;

// The application's HUD, made on first use; the window showing it holds it too.
Hud* s_hud = nullptr;

} // namespace

Hud& Hud::GetInstance()
{
    if (s_hud == nullptr) {
        s_hud = new Hud();
        // The application's own reference, beside any the window holds; DestroyInstance gives it
        // back.
        s_hud->Retain();
    }
    return *s_hud;
}

Hud* Hud::Find()
{
    return s_hud;
}

void Hud::DestroyInstance()
{
    if (s_hud == nullptr)
        return;
    // s_hud is cleared first, so Find returns null during the teardown. GetInstance must not be
    // called in it, as it would make a new HUD.
    Hud* hud = std::exchange(s_hud, nullptr);
    // Its layout's labels hold the application's fonts, its screens the application's packs.
    hud->UnloadLayout();
    hud->Reset();
    hud->SetCallbacks(nullptr);
    hud->SetMailboxCallbacks(nullptr);
    Engine::DropReference(hud);
}

Hud::Hud()
    : GUIScreen(kLayoutName, uint32_t(ScreenId::kHud), 0,
                640.0f * LayoutScale(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight())),
                float(Engine::GetScreenHeight()),
                LayoutScale(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight())),
                LayoutOffset(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight())).x, 0.0f)
{
    SetOpenSound(kSoundNone);
    SetCloseSound(kSoundNone);
    m_mailboxListener = std::make_unique<HudMailboxListener>(*this);
    InstallEngineHooks();
}

Hud::~Hud() = default;

void Hud::InstallEngineHooks()
{
    // The lambdas look the HUD up when they run, so they also serve one made after
    // DestroyInstance. The constructor calls this while s_hud is still null, so GetInstance must
    // not be called here directly.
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

// Gets _screen to the front in one of three ways: it is there already, closing what lies above
// uncovers it, or it is pushed. With Map and A shown, B in mode 1 moves A to m_setAside and leaves
// Map and B; with _keepOpen it leaves Map, A and B. The caller must have asked CanShowScreen.
Engine::Screen* Hud::ShowAsPopup(Engine::Screen* _screen, const Engine::String& _name, int32_t _queueMode,
                                 bool _keepOpen, bool _slide, bool _fade, bool _fromLeft)
{
    if (HasPopupOpen()) {
        if (m_stack.back().screen.Get() == _screen)
            return _screen;
        // A popup open behind others is never opened twice: kept open, it comes to the front
        // by closing those above it.
        if (_keepOpen && IsPopupOpenBehind(_screen)) {
            // Ends because IsPopupOpenBehind found _screen in the stack. From Map, A, B, C,
            // showing A closes C, then B; mode 1 sets them aside in that order, so B comes back
            // first.
            while (m_stack.back().screen.Get() != _screen) {
                if (_queueMode == 1)
                    SetAside(m_stack.back());
                ClosePopup(_queueMode == 1 ? _fromLeft : !_fromLeft, _slide, _fade);
            }
            if (_queueMode == 0)
                m_setAside.clear();
            return _screen;
        }
        // _screen itself may be among the popups closed and set aside here; m_cache still holds
        // it, and PushPopup takes it off the set-aside list again.
        while (!_keepOpen && HasPopupOpen()) {
            if (_queueMode == 1) {
                SetAside(m_stack.back());
                ClosePopup(_fromLeft, _slide, _fade);
            } else {
                ClosePopup(!_fromLeft, _slide, _fade);
            }
        }
        if (_queueMode == 0)
            m_setAside.clear();
    } else if (!m_stack.empty()) {
        m_stack.back().screen->LoseFocus();
    }
    PushPopup(_screen, _name, _fromLeft, _slide, _fade);
    return _screen;
}

Engine::Screen* Hud::ShowAsScreen(Engine::Screen* _screen, const Engine::String& _name, bool _slide, bool _fade,
                                  bool _fromLeft)
{
    m_setAside.clear();
    while (HasPopupOpen())
        ClosePopup(_fromLeft, _slide, _fade);
    _screen->SetBackingEnabled(false);
    Engine::Window* window = Engine::Window::s_instance;
    // A full screen shown below comes back: the screens above it close.
    const auto below = std::find_if(m_stack.begin(), m_stack.end(),
                                    [_screen](const Shown& _entry) { return _entry.screen.Get() == _screen; });
    if (below != m_stack.end()) {
        // A screen already in front skips the loop and is returned as it is. The window is popped
        // only while another full screen is on top, so it is not popped past _screen.
        while (m_stack.back().screen.Get() != _screen) {
            m_stack.pop_back();
            if (window != nullptr && window->GetTopFullScreen() != _screen)
                window->PopScreen(_fromLeft, _slide, _fade);
        }
        return _screen;
    }
    m_stack.push_back(Shown{Engine::SharedPtr<Engine::Screen>(_screen), _name, false});
    if (window != nullptr)
        window->PushScreen(_screen, _fromLeft, _slide, _fade);
    return _screen;
}

void Hud::PushPopup(Engine::Screen* _screen, const Engine::String& _name, bool _fromLeft, bool _slide, bool _fade)
{
    // A popup shown again is no longer waiting to come back.
    ForgetSetAside(_screen);
    _screen->SetBackingEnabled(true);
    m_stack.push_back(Shown{Engine::SharedPtr<Engine::Screen>(_screen), _name, true});
    if (Engine::Window* window = Engine::Window::s_instance)
        window->PushPopup(_screen, _fromLeft, _slide, _fade);
}

void Hud::ClosePopup(bool _direction, bool _slide, bool _fade)
{
    // Callers make sure the front entry is a popup: pop_back on an empty stack is undefined.
    m_stack.pop_back();
    Engine::Window* window = Engine::Window::s_instance;
    // Equal top screens mean the window has no popup left, so only the stack's entry goes.
    if (window != nullptr && window->GetTopScreen() != window->GetTopFullScreen())
        window->PopPopup(_direction, false, _slide, _fade);
}

void Hud::SetAside(const Shown& _shown)
{
    // Dropping an older entry first keeps a popup in the list once and moves it to the back, where
    // PopScreen takes from. _shown must not refer into m_setAside, as the erase could destroy it
    // before it is copied.
    ForgetSetAside(_shown.screen.Get());
    m_setAside.push_back(_shown);
}

void Hud::ForgetSetAside(const Engine::Screen* _screen)
{
    std::erase_if(m_setAside, [_screen](const Shown& _entry) { return _entry.screen.Get() == _screen; });
}

Engine::Screen* Hud::OnScreenShown(Engine::Screen* _screen, int32_t /*_queueMode*/)
{
    if (_screen == nullptr)
        return nullptr;
    const auto id = int32_t(_screen->GetKind());
    SetCurrentScreen(_screen, id);
    if (id == ScreenId::kMap) {
        // Forced, so a showing of the map does not wait for the fetch timer. A return to the map
        // through PopScreen does not come this way.
        RefreshMessages(true);
        m_mapEntered = true;
    }
    LogShownScreen(_screen->GetClass()->GetName());
    return _screen;
}

void Hud::SetCurrentScreen(Engine::Screen* _screen, int32_t _id)
{
    // A plain pointer that holds no reference: the cache or the stack must keep the screen alive.
    m_currentScreen = _screen;
    m_currentScreenId = _id;
    m_needsUpdate = true;
    // No network queue or store work competes with a level being played.
    const bool playing = _id == ScreenId::kGame;
    // The test looks at the current screen alone: a popup over the level brings its own id, so
    // both services run again until it closes.
    if (auto* requests = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::HttpRequestService>())
        requests->SetEnabled(!playing);
    const Engine::Application* application = Engine::Application::s_current;
    if (auto* purchases = application != nullptr ? application->GetComponent<InAppPurchase>() : nullptr)
        purchases->SetUpdateEnabled(!playing);
    if (m_isEnabled)
        UpdateForCurrentScreen();
}

// The screen's owner puts it up, so the window's full screens are left alone; only the popups and
// this stack change.
void Hud::EnterScreen(Engine::Screen* _screen)
{
    m_setAside.clear();
    while (HasPopupOpen())
        ClosePopup(false, false, false);
    // A level restarted on its screen enters it again: it stays one entry.
    if (m_stack.empty() || m_stack.back().screen.Get() != _screen)
        m_stack.push_back(Shown{Engine::SharedPtr<Engine::Screen>(_screen), _screen->GetClass()->GetName(), false});
    OnScreenShown(_screen, 0);
}

Engine::Screen* Hud::PopScreen(bool _direction)
{
    if (!CanShowScreen())
        return nullptr;
    if (m_currentScreenId == ScreenId::kTabMenu)
        _direction = false;
    if (HasPopupOpen()) {
        ClosePopup(_direction, true, true);
        if (!HasPopupOpen() && !m_setAside.empty()) {
            // A copy, since pop_back destroys the list's entry. One popup returns at a time: with
            // C and B set aside in that order, closing the last popup shows B, and closing B shows
            // C.
            const Shown next = m_setAside.back();
            m_setAside.pop_back();
            PushPopup(next.screen.Get(), next.name, _direction, true, true);
        }
    } else {
        // The last full screen stays: something must be shown.
        if (m_stack.size() < 2)
            return nullptr;
        m_stack.pop_back();
        Engine::Window* window = Engine::Window::s_instance;
        if (window != nullptr && window->GetTopFullScreen() != m_stack.back().screen.Get())
            window->PopScreen(_direction, true, true);
    }
    Engine::Screen* front = GetTopScreen();
    // SetCurrentScreen is called directly, so a screen uncovered by a close is not logged and the
    // map does not force a message fetch.
    if (front != nullptr)
        SetCurrentScreen(front, int32_t(front->GetKind()));
    return front;
}

bool Hud::IsScreenClassName(const char* _name)
{
    const Engine::Class* screenClass = Engine::Class::FindCreatable(_name);
    return screenClass != nullptr && screenClass->IsA(Engine::Screen::StaticClass());
}

Engine::Screen* Hud::ShowScreenByClassName(const char* _name, int32_t _queueMode, bool _fromLeft)
{
    if (!IsScreenClassName(_name)) {
        Engine::LogError((std::string("Screen: no screen class ") + _name).c_str());
        return nullptr;
    }
    if (!CanShowScreen())
        return nullptr;
    // The key is the class name alone, so a later showing reuses the same instance. The class
    // check above is what makes the static_cast valid.
    Engine::Screen* screen =
        Cached(_name, [_name] { return static_cast<Engine::Screen*>(Engine::Class::CreateObject(_name)); });
    const std::string name(_name);
    const bool fullScreen = name == "MapScreen" || name == "GameScreen" || name == "ChallengeTowerMapScreen"
                            || name == "SignInScreen" || name == "LandingScreen";
    if (fullScreen)
        return OnScreenShown(ShowAsScreen(screen, _name, false, true, false), 0);
    return OnScreenShown(ShowAsPopup(screen, _name, _queueMode, false, true, true, _fromLeft), _queueMode);
}

void Hud::ShowSignIn()
{
    // The title screen runs outside the game session.
    if (m_gameSessionEnder)
        m_gameSessionEnder();
    Disable();
    SignInFlow::SetInGame(false);
    if (m_currentScreen == nullptr) {
        ShowScreenByClassName("LandingScreen");
        return;
    }
    // The cast gives null both when nothing was shown and when the class lacks the interface; the
    // mode is then left unset.
    if (auto* entry = dynamic_cast<ISignInEntry*>(ShowScreenByClassName("SignInScreen")))
        entry->SetEntryMode(1);
}

void Hud::Disable()
{
    m_isEnabled = false;
    if (m_callbacks != nullptr)
        m_callbacks->ResetTowerContinueCounts();
}

void Hud::StartGameSession()
{
    if (m_gameSessionStarter)
        m_gameSessionStarter();
}

bool Hud::IsCurrentScreenPopup() const
{
    for (const Shown& shown : m_stack) {
        if (shown.screen.Get() == m_currentScreen)
            return shown.popup;
    }
    return false;
}

Engine::Screen* Hud::GetTopScreen() const
{
    return m_stack.empty() ? nullptr : m_stack.back().screen.Get();
}

Engine::Screen* Hud::FindScreen(int32_t _id) const
{
    // Walked from the front, so of two shown screens with one id the nearer is returned.
    for (auto shown = m_stack.rbegin(); shown != m_stack.rend(); ++shown) {
        if (int32_t(shown->screen->GetKind()) == _id)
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

std::vector<Engine::String> Hud::GetSetAsideNames() const
{
    std::vector<Engine::String> names;
    for (const Shown& shown : m_setAside)
        names.push_back(shown.name);
    return names;
}

void Hud::ShowPurchaseGold(const char* _source)
{
    if (!CanOpenShop()) {
        ShowShopUnavailable();
        return;
    }
    // The popups open (a level's under the HUD's gold) are set aside and come back.
    if (auto* shop = dynamic_cast<IGoldShopEntry*>(ShowScreenByClassName("PurchaseGoldScreen", 1)))
        shop->SetSource(_source);
}

void Hud::AttachSquashPulse(Engine::Node* _node, uint32_t _pauseMs)
{
    // Each call adds another scaler and nothing here removes it, so a loaded node should get this
    // once.
    auto* scaler = new Engine::NodeScalerVec();
    auto* squash = new Engine::ValueVec3();
    squash->m_mode = Engine::kValuePulse;
    squash->m_rate = kSquashPhasePerMs;
    squash->m_from = Engine::Vec3(1.0f, 1.0f, 1.0f);
    squash->m_to = Engine::Vec3(1.05f, 0.85f, 1.0f);
    // With _pauseMs 1000 a cycle takes at least 800 + 1000 = 1800 ms.
    squash->m_pulse.activeDuration = kSquashBurstMs;
    squash->m_pulse.pauseDuration = float(_pauseMs);
    scaler->AddChild(squash);
    _node->AddChildFirst(scaler);
}

void Hud::Reset()
{
    // Only the HUD's own record is emptied; the window's stacks are not touched. Screens that
    // nothing else references are destroyed as the cache lets go, so m_currentScreen must be
    // cleared too.
    m_stack.clear();
    m_setAside.clear();
    m_cache.clear();
    m_currentScreen = nullptr;
    m_currentScreenId = ScreenId::kNone;
    m_needsUpdate = false;
    m_forcedMessageRefreshes = 0;
    // Set directly and not through Disable, so the tower's continue counts are not reset.
    m_isEnabled = false;
    m_leaderboardLevel = 0;
    m_gameSessionStarter = nullptr;
    ForgetMessages();
    m_FetchTimer = 0.0f;
    m_InstallPressed = false;
    m_contentCheckCountdownMs = 0;
    m_mapPopupActive = false;
    m_newsPending = false;
    m_afterWin = false;
}

bool Hud::OnConnectedAction()
{
    auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    // A missing service counts as offline.
    const bool online = connectivity != nullptr && connectivity->IsConnected();
    // The popups open (a level's lose popup under the HUD's sign-in) come back once it closes.
    if (!online) {
        ShowScreenByClassName("NoConnectionScreen", 1);
        return false;
    }
    if (IsInformationPopupOn()) {
        ShowScreenByClassName("FacebookInformationScreen", 1);
        return true;
    }
    // The sign-in may switch profiles: what was played so far is on disk first.
    if (SignInFlow* flow = SignInFlow::Find())
        flow->SaveProfile();
    LocalDataStore::GetInstance().Save();
    ShowScreenByClassName("SignInPopup", 1);
    return true;
}

void Hud::OnSignInClicked(const Engine::String& /*_button*/)
{
    // The answer is not needed: a popup has been asked for in either case.
    OnConnectedAction();
}

bool Hud::IsInformationPopupOn()
{
    return GetAppToggles().facebookInformationPopup;
}

void Hud::SignOut()
{
    LocalDataStore::GetInstance().SetWasSignedInToSocial(false);
    ConnectionManager::GetInstance().Disconnect(false);
}

} // namespace Kelvane::Fizzgrove
