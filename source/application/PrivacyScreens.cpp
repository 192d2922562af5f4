/*
 * Runs the two privacy popups that LandingScreen::Decide opens: one takes the player's acceptance
 * of the terms, the other shows when a pending erasure runs and lets the player cancel it. Each
 * gathers its widgets into a layout struct once the layout is loaded, connects its buttons and
 * sets up a view from the struct; unloading undoes this. Accepting saves the answer and goes on to
 * the sign-in screen at once, while the erasure popup checks the GDPR manager every frame and
 * leaves when no erasure is requested any more.
 */
#include "source/application/PrivacyScreens.h"

#include "crosslane/ConnectivityService.h"
#include "source/gui/ScreenIds.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "source/application/GDPRManager.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/ConnectionScreens/NoConnectionScreen.h"
#include "source/state/LocalDataStore.h"

#include <ctime>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

const char* const kContentDialog = "content";
// The pause between two pulses of the button that leads on.
constexpr uint32_t kPulsePauseMs = 1000;

// The widget _name of type T in the root's "content" dialog; null, logged, when
// the layout lacks it.
template <typename T>
T* FindContentWidget(Scene* _root, const char* _layout, const char* _name)
{
    // A missing root, a missing dialog, a missing widget and a widget of another type all end as
    // null with the same log line, so callers must test the result before connecting to it.
    auto* content = _root != nullptr ? dynamic_cast<Dialog*>(_root->FindWidget(kContentDialog)) : nullptr;
    T* widget = content != nullptr ? dynamic_cast<T*>(content->FindWidget(_name)) : nullptr;
    if (widget == nullptr)
        Engine::LogError((std::string(_layout) + ": no widget \"" + _name + "\" in the dialog \"" + kContentDialog
                          + "\"")
                             .c_str());
    return widget;
}

} // namespace

GDPRtosScreen::GDPRtosScreen(int32_t /*_variant*/)
    : GUIScreen(kLayoutName, ScreenId::kSignIn, 0)
{
    // The terms have no close or cancel, and back must never accept them for the player.
    IgnoreBackKey();
}

GDPRtosScreen::~GDPRtosScreen() = default;

void GDPRtosScreen::OnLayoutLoaded()
{
    m_Layout = std::make_unique<GDPRtosScreenLayout>();
    m_Layout->root = GetLayout();
    m_Layout->okButton = FindContentWidget<Button>(m_Layout->root, kLayoutName, "ok_button");
    m_Layout->privacyButton = FindContentWidget<Button>(m_Layout->root, kLayoutName, "button_privacy");
    // Looked up on the root itself, not inside the "content" dialog, so its absence is not logged.
    m_Layout->fullScreenDialog =
        m_Layout->root != nullptr ? dynamic_cast<Dialog*>(m_Layout->root->FindWidget("fullScreenDialog")) : nullptr;
    if (m_Layout->okButton != nullptr) {
        m_Layout->okButton->m_clickSignal.Connect({this, &GDPRtosScreen::OnAccept});
        Hud::AttachSquashPulse(m_Layout->okButton, kPulsePauseMs);
    }
    if (m_Layout->privacyButton != nullptr)
        m_Layout->privacyButton->m_clickSignal.Connect({this, &GDPRtosScreen::OnPrivacy});
    // The view is set up last, since it reads the widgets gathered above.
    m_View = std::make_unique<GDPRtosScreenView>();
    m_View->Setup(*m_Layout);
}

void GDPRtosScreen::OnLayoutUnloaded()
{
    // Disconnects the same object and method pair that OnLayoutLoaded connected, while the layout
    // struct still holds the button. The view is released before the layout it was set up from.
    if (m_Layout && m_Layout->okButton != nullptr)
        m_Layout->okButton->m_clickSignal.Disconnect({this, &GDPRtosScreen::OnAccept});
    if (m_Layout && m_Layout->privacyButton != nullptr)
        m_Layout->privacyButton->m_clickSignal.Disconnect({this, &GDPRtosScreen::OnPrivacy});
    m_View.reset();
    m_Layout.reset();
}

void GDPRtosScreen::UpdateScreen(uint32_t _frameTime)
{
    if (m_View)
        m_View->Update(_frameTime);
}

void GDPRtosScreen::OnAccept(const Engine::String& /*_button*/)
{
    GDPRManager* manager = GDPRManager::Find();
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Without a manager, version 1 is recorded as the one acknowledged.
    player->GetGDPRSaveData().lastTermsAcknowledgement = manager != nullptr ? manager->GetTermsVersion() : 1;
    player->Save();
    LocalDataStore& store = LocalDataStore::GetInstance();
    // LandingScreen::Decide opens this popup again while the store asks for a signature, so the
    // flag is cleared and saved before moving on.
    store.SetNeedToSignAgreement(false);
    store.Save();
    Hud::GetInstance().ShowSignIn();
}

void GDPRtosScreen::OnPrivacy(const Engine::String& /*_button*/)
{
    // The popup stays open: reading the privacy page is no answer to the terms.
    if (GDPRManager* manager = GDPRManager::Find())
        manager->OpenPrivacyPage();
}

void ErasureScreenView::Setup(const ErasureScreenLayout& _layout)
{
    const GDPRManager* manager = GDPRManager::Find();
    // The text is set once, at setup. Without a manager it shows time 0, the epoch.
    if (_layout.cancelTimeLabel != nullptr)
        _layout.cancelTimeLabel->SetText(FormatErasureTime(manager != nullptr ? manager->GetErasureTime() : 0), true);
}

Engine::String ErasureScreenView::FormatErasureTime(int64_t _time)
{
    const std::time_t time = static_cast<std::time_t>(_time);
    std::tm local{};
    localtime_r(&time, &local);
    // Forces mktime to read the local clock fields as standard time. In a zone at UTC+1 with
    // summer time at UTC+2, 12:00 UTC in July becomes 14:00 local, which read as standard time is
    // 13:00 UTC: the value passed on is 3600 seconds larger. In winter it is unchanged.
    local.tm_isdst = 0;
    return Engine::Time::ToString(Engine::Time(static_cast<uint32_t>(std::mktime(&local))), false);
}

// Unlike the terms popup, this one does not ignore the back key.
ErasureScreen::ErasureScreen(int32_t /*_variant*/)
    : GUIScreen(kLayoutName, ScreenId::kSignIn, 0)
{
}

ErasureScreen::~ErasureScreen() = default;

void ErasureScreen::OnLayoutLoaded()
{
    m_Layout = std::make_unique<ErasureScreenLayout>();
    m_Layout->root = GetLayout();
    m_Layout->connectButton = FindContentWidget<Button>(m_Layout->root, kLayoutName, "connect_button");
    m_Layout->cancelTimeLabel = FindContentWidget<TextLabel>(m_Layout->root, kLayoutName, "cancel_time_label");
    if (m_Layout->connectButton != nullptr) {
        // The widget is named for connecting, but its click cancels the erasure.
        m_Layout->connectButton->m_clickSignal.Connect({this, &ErasureScreen::OnCancelErasure});
        Hud::AttachSquashPulse(m_Layout->connectButton, kPulsePauseMs);
    }
    m_View = std::make_unique<ErasureScreenView>();
    m_View->Setup(*m_Layout);
}

void ErasureScreen::OnLayoutUnloaded()
{
    if (m_Layout && m_Layout->connectButton != nullptr)
        m_Layout->connectButton->m_clickSignal.Disconnect({this, &ErasureScreen::OnCancelErasure});
    m_View.reset();
    m_Layout.reset();
}

void ErasureScreen::UpdateScreen(uint32_t _frameTime)
{
    if (m_View)
        m_View->Update(_frameTime);
    const GDPRManager* manager = GDPRManager::Find();
    // This is the popup's way out after a cancel, as OnCancelErasure itself changes no screen on
    // success. When the HUD cannot show a screen yet, the test simply runs again next frame.
    if ((manager == nullptr || !manager->IsErasureRequested()) && Hud::GetInstance().CanShowScreen())
        Hud::GetInstance().ShowSignIn();
}

void ErasureScreen::OnCancelErasure(const Engine::String& /*_button*/)
{
    auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    GDPRManager* manager = GDPRManager::Find();
    // A missing connectivity service counts as offline here, whereas LandingScreen::Decide counts
    // it as connected. A missing manager also leads to the no-connection popup.
    if (connectivity != nullptr && connectivity->IsConnected() && manager != nullptr) {
        manager->CancelErasure();
        return;
    }
    // The erasure stays pending: the screen is set aside under the popup and comes back.
    Hud::GetInstance().ShowPopup<NoConnectionScreen>(1, false, true, true, false);
}

} // namespace Kelvane::Fizzgrove
