// The sign-in, connection and content popups of the launch, in the offline game.
#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/Save/SaveFile.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/game/hud/SignInPopup.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/GameDownloader.h"
#include "source/maphud/HavingTroubleScreen.h"
#include "source/maphud/Hud.h"
#include "source/screens/ConnectionScreens/ConnectionNeededScreen.h"
#include "source/screens/ContentScreens/DownloadContentScreen.h"
#include "source/screens/ContentScreens/InstallingDlcScreen.h"
#include "source/screens/ContentScreens/NoConnectionPopup.h"
#include "source/screens/ContentScreens/SynchronisingPopup.h"
#include "source/screens/ContentScreens/UpdatePopup.h"
#include "source/screens/SignInScreen/SignInErrorScreen.h"
#include "source/state/ConnectionManager.h"
#include "source/state/SignInFlow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

class LaunchPopupsTest : public Fizzgrove::Testing::RunningGameTest {
protected:
    void SetUp() override
    {
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_app.reset(new FGApplication());
        m_app->Initialise();
    }
    // Shows the popup, lets _setUp call its setters as an opener does, and runs frames until
    // it has slid in (a popup may close itself as soon as it has).
    template <typename T, typename F>
    T* Show(F _setUp)
    {
        Settle();
        T* screen = Hud::GetInstance().ShowPopup<T>();
        EXPECT_NE(screen, nullptr);
        if (screen == nullptr)
            return nullptr;
        _setUp(*screen);
        Settle();
        return screen;
    }
    template <typename T>
    T* Show()
    {
        return Show<T>([](T&) {});
    }
    static Engine::Node* InMain(GUIScreen& _screen, const char* _name)
    {
        auto* main = dynamic_cast<Dialog*>(_screen.GetLayout()->FindWidget("main"));
        return main != nullptr ? main->FindWidget(_name) : nullptr;
    }
    static void Click(GUIScreen& _screen, const char* _dialog, const char* _button)
    {
        auto* dialog = dynamic_cast<Dialog*>(_screen.GetLayout()->FindWidget(_dialog));
        auto* button = dialog != nullptr ? dynamic_cast<Button*>(dialog->FindWidget(_button)) : nullptr;
        ASSERT_NE(button, nullptr) << _button;
        button->m_clickSignal.Emit(button->GetName());
    }
    static bool Shown(const char* _name)
    {
        const std::vector<Engine::String> shown = Hud::GetInstance().GetShownNames();
        return std::find(shown.begin(), shown.end(), Engine::String(_name)) != shown.end();
    }

};

} // namespace

TEST_F(LaunchPopupsTest, TheSignInPopupTurnsStartsTheLoginHalfASecondAfterSlidingInAndIgnoresBack)
{
    SignInPopup* popup = Show<SignInPopup>();
    ASSERT_NE(popup, nullptr);
    // Armed with 500 ms when the slide ended, a frame or two ago.
    const int32_t delay = popup->GetStartDelay();
    EXPECT_LE(delay, SignInPopup::kStartDelayMs);
    EXPECT_GT(delay, SignInPopup::kStartDelayMs - 3 * 17);
    EXPECT_TRUE(popup->HandleBack());
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), popup) << "the back key never closes it";

    // At 60 frames a second each frame turns the icon about 0.167 radians.
    const float before = popup->GetAngle();
    popup->UpdateScreen(17);
    EXPECT_NEAR(popup->GetAngle() - before, 0.17f, 1e-4f);
    for (int frame = 1; frame < delay / 17; ++frame)
        popup->UpdateScreen(17);
    EXPECT_EQ(popup->GetStartDelay(), delay % 17) << "the last frame before the delay runs out";
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), popup);
    // The next frame passes the delay: offline the login fails at once and the error popup,
    // which leads on to the game, covers the sign-in popup.
    popup->UpdateScreen(17);
    EXPECT_EQ(popup->GetStartDelay(), -1);
    auto* error = dynamic_cast<SignInErrorScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetKind(), SignInErrorScreen::eKind_SignInPopup);
    // A full turn starts again from 0.
    for (int frame = 0; frame < 400; ++frame)
        popup->UpdateScreen(17);
    EXPECT_LT(popup->GetAngle(), 6.2831855f);
}

TEST_F(LaunchPopupsTest, OnlyItsLoginsCompletionOrFailureEndsTheSignInPopup)
{
    SignInFlow* flow = SignInFlow::Find();
    ASSERT_NE(flow, nullptr);
    SignInPopup* popup = Show<SignInPopup>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsLayoutBound());
    // The sign-out that comes before its login is not the login's answer.
    flow->SetState(SignInFlow::eSignIn_SignedOut);
    popup->OnSignInFlowState(SignInFlow::eSignIn_Syncing);
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), popup) << "profile switching goes on";
    // Complete with the map's areas missing: the title screen comes back in front and presses
    // Play by itself, which asks for the areas (offline: the content failure popup).
    popup->OnSignInFlowState(SignInFlow::eSignIn_Complete);
    EXPECT_FALSE(Shown("SignInPopup"));
    EXPECT_NE(dynamic_cast<ISignInEntry*>(Hud::GetInstance().GetTopScreen()), nullptr);
    for (int frame = 0; frame < 300 && Hud::GetInstance().GetTopScreen()->GetClass()->GetName() != "NoConnectionPopup";
         ++frame)
        m_app->Update(16.0f);
    EXPECT_TRUE(Shown("NoConnectionPopup"));
}

// Only a profile file that does not read back blocks the game after a sign-in: a new profile
// saved since (the HUD's sign-in button saves it first) goes on to the game.
TEST_F(LaunchPopupsTest, ASignInIsBlockedOnlyByAProfileFileThatDoesNotReadBack)
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    ASSERT_TRUE(progress.HasPlayer());
    TQNPlayer& profile = *progress.GetPlayer();
    const Engine::String file = profile.GetSaveFileName();
    const auto unreadable = [&] {
        // Two different texts: a save of the same text would leave the good backup in place.
        for (const char* junk : {"not a profile", "still not a profile"})
            ASSERT_TRUE(SaveFile::WriteEncryptedFile(file, junk));
        profile.Load();
        ASSERT_NE(profile.GetLoadState(), TQNPlayer::kLoaded);
    };
    const auto signedIn = [&] {
        SignInPopup* popup = Show<SignInPopup>();
        ASSERT_NE(popup, nullptr);
        popup->OnSignInFlowState(SignInFlow::eSignIn_Complete);
        EXPECT_FALSE(Shown("SignInPopup"));
        Settle();
    };

    // Started anew over an unreadable file, then saved: the file reads back.
    ASSERT_NO_FATAL_FAILURE(unreadable());
    ASSERT_TRUE(profile.Save());
    ASSERT_NO_FATAL_FAILURE(signedIn());
    EXPECT_FALSE(Shown("ForceUpdateScreen")) << "a new profile saved since goes on to the game";

    ASSERT_NO_FATAL_FAILURE(unreadable());
    ASSERT_NO_FATAL_FAILURE(signedIn());
    EXPECT_TRUE(Shown("ForceUpdateScreen")) << "a file that does not read back blocks the game";
}

TEST_F(LaunchPopupsTest, TheContentFailurePopupShowsTheTextOfTheFailureAndItsButtonReports)
{
    const struct {
        int32_t result;
        int32_t value;
        std::vector<const char*> shown;
    } cases[] = {
        {3, 1, {"connection_timed_out"}},
        {3, 3, {"connection_timed_out"}},
        {2, 3, {"install_failed"}},
        {1, 2, {"install_failed_new_content"}},
        {2, 0, {"text_header", "text_info1", "text_info2"}},
        {2, 1, {"text_header", "text_info1", "text_info2"}},
    };
    const char* texts[] = {"connection_timed_out", "install_failed", "install_failed_new_content", "text_header",
                           "text_info1", "text_info2"};
    struct Pressed : Crosslane_Legacy::SignalListener {
        void On() { ++count; }
        int count = 0;
    } pressed;
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.result) + "," + std::to_string(c.value);
        NoConnectionPopup* popup =
            Show<NoConnectionPopup>([&c](NoConnectionPopup& _popup) { _popup.Setup(c.result, c.value, true); });
        ASSERT_NE(popup, nullptr);
        for (const char* text : texts) {
            Engine::Node* node = InMain(*popup, text);
            if (node == nullptr)
                node = popup->GetLayout()->FindWidget(text);
            ASSERT_NE(node, nullptr) << text;
            const bool expected = std::find_if(c.shown.begin(), c.shown.end(), [text](const char* _shown) {
                                      return std::string(_shown) == text;
                                  }) != c.shown.end();
            EXPECT_EQ(node->IsVisible(), expected) << what << " " << text;
        }
        popup->m_ButtonPressed.Connect({&pressed, &Pressed::On});
        const int before = pressed.count;
        Click(*popup, "main", "button_update");
        EXPECT_EQ(pressed.count, before + 1) << what;
        EXPECT_NE(Hud::GetInstance().GetTopScreen(), popup) << "the close flag closes it";
        popup->m_ButtonPressed.Disconnect({&pressed, &Pressed::On});
    }
}

TEST_F(LaunchPopupsTest, TheConnectionNeededPopupClosesItselfOnlyWhenOpenedSignedIn)
{
    auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    ASSERT_NE(connectivity, nullptr);
    connectivity->SetStatus(Crosslane_Legacy::eConnectionWiFi);
    ConnectionManager& connection = ConnectionManager::GetInstance();

    // Signed out and offline, connect leads to the no-connection popup.
    connectivity->SetStatus(Crosslane_Legacy::eConnectionNone);
    connection.SetState(ConnectionManager::eConnection_Disconnected);
    ConnectionNeededScreen* popup = Show<ConnectionNeededScreen>();
    ASSERT_NE(popup, nullptr);
    Click(*popup, "main", "button_connect");
    EXPECT_TRUE(Shown("NoConnectionScreen"));
    connectivity->SetStatus(Crosslane_Legacy::eConnectionWiFi);

    connection.SetState(ConnectionManager::eConnection_Connecting);
    popup = Show<ConnectionNeededScreen>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsLayoutBound());
    Click(*popup, "main", "button_connect");
    for (int frame = 0; frame < 10; ++frame)
        m_app->Update(16.0f);
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), popup) << "a login under way: connect does nothing, no close";
    Click(*popup, "background", "back_button");
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), popup);

    connection.SetState(ConnectionManager::eConnection_Connected);
    popup = Show<ConnectionNeededScreen>();
    ASSERT_NE(popup, nullptr);
    for (int frame = 0; frame < 10 && Hud::GetInstance().GetTopScreen() == popup; ++frame)
        m_app->Update(16.0f);
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), popup) << "signed in: gone after its slide";

    popup = Show<ConnectionNeededScreen>([](ConnectionNeededScreen& _popup) { _popup.SetAutoClose(false); });
    ASSERT_NE(popup, nullptr);
    for (int frame = 0; frame < 10; ++frame)
        m_app->Update(16.0f);
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), popup) << "kept open when told so";
    // Signed in, connect signs out.
    Click(*popup, "main", "button_connect");
    EXPECT_EQ(connection.GetState(), ConnectionManager::eConnection_Disconnected);
    popup->SetAutoClose(true);
    connectivity->SetStatus(Crosslane_Legacy::eConnectionNone);
}

TEST_F(LaunchPopupsTest, TheContentPopupsCloseAsTheirOpenersAndTheDownloaderSay)
{
    auto* downloader = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<GameDownloader>();
    ASSERT_NE(downloader, nullptr);
    // Offline nothing starts: a queued request keeps the downloader busy.
    downloader->RequestDownload("dlc", {"dlc_busy.dat"}, false, 4, false);
    ASSERT_TRUE(downloader->HasWork());

    DownloadContentScreen* download =
        Show<DownloadContentScreen>([](DownloadContentScreen& _popup) { _popup.SetCloseWhenDone(true); });
    ASSERT_NE(download, nullptr);
    for (int frame = 0; frame < 30; ++frame)
        m_app->Update(16.0f);
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), download) << "waits while the downloader works";
    Click(*download, "main", "close_button");
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), download);
    EXPECT_TRUE(downloader->HasWork()) << "closing leaves the downloads running";

    Hud::GetInstance().RecheckContentNow();
    InstallingDlcScreen* installing = Show<InstallingDlcScreen>();
    ASSERT_NE(installing, nullptr);
    // Nothing to install: the HUD is still told to check again and the popup leaves after its slide.
    for (int frame = 0; frame < 120 && Shown("InstallingDlcScreen"); ++frame)
        m_app->Update(16.0f);
    EXPECT_FALSE(Shown("InstallingDlcScreen"));
    EXPECT_EQ(Hud::GetInstance().GetContentCheckCountdown(), 0);

    // The back key changes nothing on the update popups.
    GUIScreen* update = Show<UpdatePopup>();
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->HandleBack());
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), update);
    GUIScreen* syncing = Show<SynchronisingPopup>();
    ASSERT_NE(syncing, nullptr);
    EXPECT_TRUE(syncing->HandleBack());
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), syncing);
}

TEST_F(LaunchPopupsTest, TheHavingTroublePopupTellsItsOpenerWhenItCloses)
{
    struct Closed : Crosslane_Legacy::SignalListener {
        void On() { ++count; }
        int count = 0;
    } closed;
    HavingTroubleScreen* popup = Show<HavingTroubleScreen>();
    ASSERT_NE(popup, nullptr);
    popup->m_Closed.Connect({&closed, &Closed::On});
    Click(*popup, "main", "okay_button");
    EXPECT_EQ(closed.count, 1);
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), popup);
    popup->m_Closed.Disconnect({&closed, &Closed::On});
}
