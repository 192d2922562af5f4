#include "source/application/LandingScreen.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "source/application/FGApplication.h"
#include "source/application/GDPRManager.h"
#include "source/application/PrivacyScreens.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/ScreenIds.h"
#include "source/maphud/Hud.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/screens/SignInScreen/LoginWallpaper.h"
#include "source/screens/SignInScreen/SignInScreen.h"
#include "source/state/AppToggles.h"
#include "source/state/LocalDataStore.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(LandingScreen);

namespace {

using Crosslane_Legacy::ConnectivityService;
using Crosslane_Legacy::RemoteSettingsService;
using Crosslane_Legacy::ServiceManager;

// How long the screen waits online for the remote settings and the consent state: a backend
// that takes the game's connections and answers nothing must not hold the player here. Past it
// the screen decides as offline, as long as the title waits for its start-up. Wall time, as the
// answers come by it: a game clock run faster than the wall (a test's) must not give up early.
constexpr std::chrono::seconds kOnlineWait(15);

// The centre of the 640 x 960 design.
const Engine::Vec2 kLandingSpinnerAt{320.0f, 480.0f};

// The layout canvas of every screen: 640 x 960 at the layout scale, centred.
float Scale()
{
    return GUIScreen::LayoutScale(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight()));
}

Engine::Vec2 Margin()
{
    return GUIScreen::LayoutOffset(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight()));
}

} // namespace

LandingScreen::LandingScreen()
    : Screen(640.0f * Scale(), 960.0f * Scale(), Scale(), Margin().x, Margin().y, false)
{
    SetKind(uint32_t(ScreenId::kLanding));
    m_Spinner = new SpinnerGraphics();
    AddChildFirst(LoginWallpaper::Create());
    m_Spinner->SetPosition(kLandingSpinnerAt);
    AddChild(m_Spinner);
    m_Spinner->Start();
}

bool LandingScreen::Update()
{
    const bool alive = Screen::Update();
    if (m_Decided == 0)
        Decide();
    return alive;
}

void LandingScreen::OnTransitionInDone()
{
    Screen::OnTransitionInDone();
    m_Decided = 0;
    m_WaitingSince.reset();
}

void LandingScreen::GainFocus()
{
    Screen::GainFocus();
    m_Decided = 0;
    m_WaitingSince.reset();
}

bool LandingScreen::WaitedTooLong()
{
    const auto now = std::chrono::steady_clock::now();
    if (!m_WaitingSince)
        m_WaitingSince = now;
    const bool tooLong = now - *m_WaitingSince >= kOnlineWait;
    if (tooLong && !m_GaveUpLogged) {
        m_GaveUpLogged = true;
        Engine::LogInfo(("Landing: the backend did not answer within " + std::to_string(kOnlineWait.count())
                         + " s; the game goes on offline")
                            .c_str());
    }
    return tooLong;
}

void LandingScreen::Decide()
{
    ServiceManager* services = ServiceManager::GetInstance();
    const auto* connectivity = services->GetService<ConnectivityService>();
    // Without a backend address nothing can arrive: the device counts as offline.
    const FGApplication* application = FGApplication::GetInstance();
    const bool backend = application == nullptr || application->HasBackend();
    const bool online = backend && (connectivity == nullptr || connectivity->IsConnected()) && !WaitedTooLong();
    if (online) {
        const auto* settings = services->GetService<RemoteSettingsService>();
        if (settings != nullptr && !settings->HasSettings())
            return;
    }
    Hud& hud = Hud::GetInstance();
    if (!hud.CanShowScreen())
        return;
    GDPRManager* privacy = GDPRManager::Find();
    if (GetAppToggles().gdpr && privacy != nullptr) {
        if (online && !privacy->IsReady())
            return;
        if (privacy->IsErasureRequested()) {
            m_Decided = 1;
            hud.ShowPopup<ErasureScreen>();
            return;
        }
        const LocalDataStore& store = LocalDataStore::GetInstance();
        if (online && (store.IsNewStore() || store.GetNeedToSignAgreement() || privacy->NeedsTermsAcknowledgement())) {
            m_Decided = 1;
            hud.ShowPopup<GDPRtosScreen>();
            return;
        }
    }
    m_Decided = 1;
    // At once: the title opens on the same wallpaper.
    hud.ShowScreen<SignInScreen>(0, false, false, false, false);
}

} // namespace Kelvane::Fizzgrove
