#include "source/application/Window.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/application/FGApplication.h"
#include "source/application/GameGlobals.h"
#include "source/gui/Dialog.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/Scene.h"
#include "source/gui/Widget.h"
#include "source/maphud/Hud.h"
#include "source/maphud/NewsHubScreen.h"
#include "source/maphud/NewsScreen.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"
#include "source/state/RemoteSettingAt.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Adverts::AdManager;
using Engine::Adverts::ProviderHivelet;

const Engine::String& Placement(int32_t _type)
{
    return AdHelper::GetPlacementName(_type);
}

std::string Lower(std::string _text)
{
    std::transform(_text.begin(), _text.end(), _text.begin(), [](unsigned char _c) { return char(std::tolower(_c)); });
    return _text;
}

// The news frame of a screen of its own, laid out unseen and unloaded again, so the
// HUD's cached one keeps its callbacks and no feed is shown or hidden.
template <typename T>
bool NewsFrameOf(float (&_rect)[4])
{
    Engine::SharedPtr<T> screen(new T());
    screen->SetOpenSound(GUIScreen::kSoundNone);
    screen->OnTransitionInStarted();
    screen->Update();
    const bool laidOut = screen->GetNewsRect(_rect);
    screen->OnTransitionOutDone();
    return laidOut;
}

} // namespace

Window::Window()
{
    GetRoot().SetScale(Engine::Vec3(1.0f, 1.0f, 1.0f));
    GetRoot().SetPosition(Engine::Vec3(0.0f, 0.0f, 0.0f));
    // Before the screen's size is known there is nothing to fit.
    if (Engine::GetScreenWidth() != 0 && Engine::GetScreenHeight() != 0)
        ComputeLayoutScales();
    if (Engine::Application* app = Engine::Application::s_current)
        app->m_screenSizeChanged.AddListener(this, &Window::OnScreenSizeChanged);
}

Window::~Window()
{
    if (Engine::Application* app = Engine::Application::s_current)
        app->m_screenSizeChanged.RemoveListener(this, &Window::OnScreenSizeChanged);
    // The ad manager may outlive the window: it must not keep the providers it borrowed.
    if (AdManager* adverts = AdManager::GetInstance())
        adverts->ForgetProvider(&m_noAdProvider);
    DestroyBackendProvider();
}

void Window::DestroyBackendProvider()
{
    if (!m_backendProvider)
        return;
    if (AdManager* adverts = AdManager::GetInstance())
        adverts->ForgetProvider(m_backendProvider.get());
    m_backendProvider.reset();
    m_placementsSetUp = false;
}

Window* Window::GetGameWindow()
{
    return dynamic_cast<Window*>(Engine::Window::s_instance);
}

void Window::AttachHud(Hud& _hud)
{
    m_hud = &_hud;
    // Its layout is built on its first frame, not here: a label built before the
    // fonts are registered later in start-up would stay blank.
    _hud.OnTransitionInStarted();
    AddOverlay(&_hud);
}

void Window::OnScreenSizeChanged(const Engine::Vec2& _size)
{
    Engine::SetScreenSize(uint32_t(_size.x), uint32_t(_size.y));
    ComputeLayoutScales();
}

void Window::ComputeLayoutScales()
{
    Engine::AssetManager::SetContentScale();
    SetUpGameGlobals(Engine::GetScreenWidth(), Engine::GetScreenHeight());
}

void Window::SetupGameWindowAds()
{
    if (Window* window = GetGameWindow())
        window->SetupAds();
}

void Window::SetupAds()
{
    AdManager* adverts = AdManager::GetInstance();
    if (adverts == nullptr)
        return;
    adverts->ClearProviders();
    AddBackendProvider();
    const Json::Value& selector = RemoteSettingAt({"adSettings", "adSelectorType"});
    adverts->Initialise(selector.isInt() ? selector.asInt() : 0);
    adverts->SetForcedProvider(nullptr);
}

void Window::AddBackendProvider()
{
    const Json::Value& enabled = RemoteSettingAt({"ads", "hivelet", "enabled"});
    if (!enabled.isBool() || !enabled.asBool())
        return;
    if (!m_backendProvider)
        m_backendProvider = std::make_unique<ProviderHivelet>();
    FGApplication* app = FGApplication::GetInstance();
    if (!m_placementsSetUp && app != nullptr && app->GetSession() != nullptr) {
        ConfigurePlacements();
        m_placementsSetUp = true;
    }
    AdManager::GetInstance()->AddProvider(m_backendProvider.get());
}

void Window::ConfigurePlacements()
{
    if (!m_backendProvider)
        return;
    ProviderHivelet& provider = *m_backendProvider;
    provider.SetRequestedPlacement(Placement(AdHelper::eRainbowBubbleVoucherVideo).CStr());
    for (int32_t type : {AdHelper::eExtraLivesVideo, AdHelper::eChallengeTowerVideo, AdHelper::ePlayOnOfferVideo,
                         AdHelper::eHappyHourVideo})
        provider.LoadPlacement(Placement(type).CStr());
    // The news feeds show in the news screens' frames.
    AdManager* adverts = AdManager::GetInstance();
    adverts->SetNewsRectSource(AdHelper::eNewsFeedPause, &NewsFrameOf<NewsScreen>);
    for (int32_t tab = 0; tab < NewsHubScreen::kTabCount; ++tab) {
        // The hub draws its feeds' pictures itself, so each is declared with its content
        // delivered to the game before its frame would declare it as a web page view.
        provider.LoadPlacement(Placement(NewsHubScreen::GetTabAdType(tab)).CStr());
        adverts->SetNewsRectSource(NewsHubScreen::GetTabAdType(tab), &NewsFrameOf<NewsHubScreen>);
    }
    adverts->SetUpNewsFeeds();
    provider.LoadPlacement(Placement(AdHelper::eLevelStartInterstitial).CStr());
    provider.LoadPlacement(Placement(AdHelper::ePuzzleMapPromo).CStr());
    // The portfolio promotion covers the whole screen.
    provider.SetPlacementFrame(Placement(AdHelper::ePortfolioPromo).CStr(), 0.0f, 0.0f, 1.0f, 1.0f);
}

void Window::ConfigureLevelAds(int32_t _level)
{
    Window* window = GetGameWindow();
    AdManager* adverts = AdManager::GetInstance();
    if (_level < 1 || window == nullptr || adverts == nullptr)
        return;
    const Json::Value& rules = RemoteSettingAt({"adSettings", "levelAds"});
    const std::string name = std::to_string(_level);
    const Json::Value& rule = rules.isObject() ? rules[name] : Json::Value::nullSingleton();
    if (rule.isString() && Lower(rule.asString()) == "noads")
        adverts->SetForcedProvider(&window->m_noAdProvider);
    else
        adverts->SetForcedProvider(nullptr);
}

} // namespace Kelvane::Fizzgrove
