// Every screen the game can make by name, opened as a signed-in player meets it against the
// local backend started as a player starts it: the shipped configuration document and the whole
// content release. The way there is a new player's (the terms popup, the title's Play, the
// map's own popups, the guest bird's unlock and information); then each screen opens over the
// settled map with only the packs the map has loaded, and a level's popups over level 1. One
// game and one backend serve the whole program; a fatal stop ends the process, and the case it
// ended in is the one reported.
#include "crosslane/Hivelet/RemoteSettings/HiveletRemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Platform.h"
#include "engine/IO/FileUtils.h"
#include "platform/store/Store.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Graphics/Texture.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/application/tests/OnlineApplicationFixture.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/application/tests/ScreenSweep.h"
#include "source/application/tests/ShippedBackend.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/map/model/GameDownloader.h"
#include "source/maphud/Hud.h"
#include "source/maphud/NewsFeedView.h"
#include "source/maphud/NewsHubScreen.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/sales/SalesManager.h"
#include "source/screens/GuestBird/GuestBirdInfoScreen.h"
#include "source/screens/SignInScreen/SignInScreen.h"
#include "source/tutorials/TutorialScreens.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::Testing;

namespace {

// The button named _button in the dialog named _dialog of the screen in front, or null.
Button* ButtonInFront(const char* _dialog, const char* _button)
{
    auto* screen = dynamic_cast<GUIScreen*>(Hud::GetInstance().GetTopScreen());
    auto* dialog = screen != nullptr && screen->IsLayoutBound()
                       ? dynamic_cast<Dialog*>(screen->GetLayout()->FindWidget(_dialog))
                       : nullptr;
    return dialog != nullptr ? dynamic_cast<Button*>(dialog->FindWidget(_button)) : nullptr;
}

// The shipped configuration document, with the members of testdata/sale_settings.json (a running
// sale) when _sale, served by the backend and fetched again by the game.
::testing::AssertionResult ServeShipped(testsupport::LocalBackendServer& _backend, bool _sale)
{
    Json::Value document;
    for (const char* path : {KELVANE_BACKEND_DIR "configuration.json", KELVANE_TESTDATA "sale_settings.json"}) {
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Json::Value members;
        std::string error;
        if (!Engine::FileUtils::ParseJson(text.data(), text.size(), false, members, error) || !members.isObject())
            return ::testing::AssertionFailure() << path << ": " << error;
        for (const std::string& name : members.getMemberNames())
            document[name] = members[name];
        if (!_sale)
            break;
    }
    Json::StreamWriterBuilder writer;
    const auto put = _backend.client()->Put("/_control/configmaster/app", Json::writeString(writer, document),
                                            "application/json");
    if (!put || put->status / 100 != 2)
        return ::testing::AssertionFailure() << "the backend took no configuration document";
    auto* settings = dynamic_cast<Crosslane_Legacy::Hivelet::HiveletRemoteSettingsService*>(
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>());
    if (settings == nullptr)
        return ::testing::AssertionFailure() << "no remote settings service";
    settings->Refresh();
    return ::testing::AssertionSuccess();
}

bool InFront(const char* _name)
{
    const std::vector<Engine::String> shown = Hud::GetInstance().GetShownNames();
    return !shown.empty() && shown.back() == _name && Hud::GetInstance().CanShowScreen();
}

// The one game the program's cases share, started on first use as a new player starts it and
// taken to the map: a case after a crash starts it afresh in the new process.
class OnlineSweep : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        if (!s_tried) {
            s_tried = true;
            ToTheMap();
        }
        ASSERT_NE(s_sweep, nullptr) << "the game never reached the map";
    }

public:
    static void End()
    {
        s_sweep.reset();
        s_app.reset();
        s_folders.reset();
    }

protected:
    // The terms accepted, the title's Play, and the map in front once the guest birds' event
    // runs; the terms and the title are swept on the way, and the log between the sweeps (each
    // captures its own) is kept.
    static void ToTheMap()
    {
        auto capture = std::make_unique<LogCapture>();
        const auto sweepInFront = [&capture](ScreenSweep& _sweep, const char* _name) {
            s_startLog += capture->Stop();
            _sweep.SweepInFront(_name);
            capture = std::make_unique<LogCapture>();
        };
        ASSERT_TRUE(HasApplicationView()) << "no offscreen GL context";
        ASSERT_TRUE(ServeAsShipped(backend()));
        s_folders = std::make_unique<Engine::Testing::TempFolders>();
        UseTheBackend(environment().parameters(), *s_folders);
        // The game's own size: the 640 x 1040 canvas one to one.
        Engine::SetScreenSize(kCanvasWidth, kCanvasHeight);
        ASSERT_NO_FATAL_FAILURE(StartApplication(s_app));
        auto sweep = std::make_unique<ScreenSweep>(*s_app);
        const auto frame = [&sweep] { sweep->Frame(); };

        ASSERT_TRUE(sweep->Until([] { return InFront("GDPRtosScreen"); })) << "the terms; in front: " << sweep->Front();
        sweepInFront(*sweep, "GDPRtosScreen");
        Button* accept = ButtonInFront("content", "ok_button");
        ASSERT_NE(accept, nullptr);
        EXPECT_NE(Tap(*accept, frame), "nothing");

        SignInScreen* title = nullptr;
        ASSERT_TRUE(sweep->Until([&] {
            title = dynamic_cast<SignInScreen*>(Hud::GetInstance().GetTopScreen());
            return title != nullptr && InFront("SignInScreen") && title->IsPlayShown();
        })) << "the title's Play; in front: " << sweep->Front();
        sweepInFront(*sweep, "SignInScreen");
        Button* play = ButtonInFront("button_play", "play_button");
        ASSERT_NE(play, nullptr);
        EXPECT_NE(Tap(*play, frame), "nothing");

        // The guest birds' packs come from the backend once the map shows; the map installs
        // them at its next safe moment, which a test's map without touches does not reach.
        auto* downloader = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<GameDownloader>();
        Hud& hud = Hud::GetInstance();
        ASSERT_TRUE(sweep->Until([&] {
            if (downloader->HasPendingInstalls())
                downloader->InstallPending(0);
            const LocalGuestBirdManager* birds = LocalGuestBirdManager::Find();
            return ScreenSweep::IsShown("MapScreen") && hud.CanShowScreen() && birds != nullptr
                   && birds->GetState() == LocalGuestBirdManager::kStateRunning;
        })) << "the map with the guest birds' event (its manager "
            << (LocalGuestBirdManager::Find() != nullptr ? std::to_string(LocalGuestBirdManager::Find()->GetState()) : "missing")
            << "); in front: " << sweep->Front();
        s_startLog += capture->Stop();
        s_sweep = std::move(sweep);
    }

    static inline bool s_tried = false;
    static inline std::string s_startLog;
    static inline std::unique_ptr<Engine::Testing::TempFolders> s_folders;
    static inline std::unique_ptr<FGApplication> s_app;
    static inline std::unique_ptr<ScreenSweep> s_sweep;
};

// The shared game ends with the program.
class OnlineSweepEnd : public testing::Environment {
public:
    void TearDown() override { OnlineSweep::End(); }
};
[[maybe_unused]] testing::Environment* const s_end = testing::AddGlobalTestEnvironment(new OnlineSweepEnd());

class OnlineOverTheMap : public OnlineSweep, public testing::WithParamInterface<std::string> {};
class OnlineOverALevel : public OnlineSweep, public testing::WithParamInterface<std::string> {};

TEST_F(OnlineSweep, TheWayToTheMapDrawsEveryPicture)
{
    EXPECT_EQ(MissingPictures(s_startLog), "");
}

// The map's unlock popup of the shipped event: its OK opens the bird's information, drawn with
// only the packs the map has loaded, and the information's back returns to the map.
TEST_F(OnlineSweep, TheGuestBirdUnlocksOkOpensTheBirdsInformationAndItsBackReturnsToTheMap)
{
    Hud& hud = Hud::GetInstance();
    const auto frame = [] { s_sweep->Frame(); };
    // The map offers the running event when it next comes to the front: the popups the map put
    // in front are closed, and the settings menu is opened over it and closed.
    bool menuOpened = false;
    ASSERT_TRUE(s_sweep->Until([&] {
        if (InFront("LocalGuestBirdUnlockTutorialScreen"))
            return true;
        if (!hud.CanShowScreen())
            return false;
        if (hud.IsPopupOpen())
            hud.PopScreen(false);
        else if (!menuOpened && ScreenSweep::SettledMap() != nullptr) {
            hud.ShowTabMenu("settings_button");
            menuOpened = true;
        }
        return false;
    })) << "the unlock popup over the map; in front: " << ScreenSweep::Front();
    s_sweep->SweepInFront("LocalGuestBirdUnlockTutorialScreen");
    auto* unlock = dynamic_cast<TutorialBase*>(hud.GetTopScreen());
    ASSERT_NE(unlock, nullptr);
    Dialog* main = unlock->GetMainDialog();
    auto* ok = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("ok_button")) : nullptr;
    ASSERT_NE(ok, nullptr);
    EXPECT_NE(Tap(*ok, frame), "nothing");

    ASSERT_TRUE(s_sweep->Until([] { return InFront("GuestBirdInfoScreen"); }))
        << "the bird's information in the popup's place; in front: " << ScreenSweep::Front();
    s_sweep->SweepInFront("GuestBirdInfoScreen");
    auto* info = dynamic_cast<GuestBirdInfoScreen*>(hud.GetTopScreen());
    ASSERT_NE(info, nullptr);
    auto* back = dynamic_cast<Button*>(info->GetLayout()->FindDescendant("button_back"));
    ASSERT_NE(back, nullptr);
    EXPECT_NE(Tap(*back, frame), "nothing");
    EXPECT_TRUE(s_sweep->Until([] { return ScreenSweep::SettledMap() != nullptr; }))
        << "in front: " << ScreenSweep::Front();
}

// The backend serves the news feed a picture of its own: the map's news button shows once the
// feed has it and opens the hub drawing it; the hub's back returns to the map.
TEST_F(OnlineSweep, TheMapsNewsButtonOpensTheHubOnTheServedPictureAndItsBackReturnsToTheMap)
{
    Hud& hud = Hud::GetInstance();
    const auto frame = [] { s_sweep->Frame(); };
    ASSERT_TRUE(s_sweep->ShowMap()) << "in front: " << ScreenSweep::Front();
    // A popup the map puts in front meanwhile is closed.
    ASSERT_TRUE(s_sweep->Until([&] {
        if (hud.CanShowScreen() && hud.IsPopupOpen())
            hud.PopScreen(false);
        Button* news = hud.GetNewsButton();
        return news != nullptr && news->IsVisible() && ScreenSweep::SettledMap() != nullptr;
    })) << "the news button never showed; in front: " << ScreenSweep::Front();
    EXPECT_NE(Tap(*hud.GetNewsButton(), frame), "nothing");
    ASSERT_TRUE(s_sweep->Until([] { return InFront("NewsHubScreen"); })) << "in front: " << ScreenSweep::Front();
    s_sweep->SweepInFront("NewsHubScreen");

    auto* hub = dynamic_cast<NewsHubScreen*>(hud.GetTopScreen());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->GetTab(), NewsHubScreen::kNewsTab);
    auto* view = dynamic_cast<NewsFeedView*>(hub->GetLayout()->FindDescendant("news_feed_view"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(s_sweep->Until([&] { return view->GetShownFeed() == AdHelper::eNewsFeedLiveOps; }))
        << "the hub never drew the news feed's picture";
    // The sweep's canvas is larger than the headless view, so the picture is read off its drawer:
    // the backend's own picture, shown.
    const Engine::TextureDrawerImage* picture = view->GetDrawer();
    ASSERT_TRUE(picture->IsVisible());
    ASSERT_NE(picture->GetTexture(), nullptr);
    EXPECT_EQ(picture->GetTexture()->GetInfo().GetWidth(), 520u);
    EXPECT_EQ(picture->GetTexture()->GetInfo().GetHeight(), 560u);

    EXPECT_EQ(Close(*hub, frame, [] { return !ScreenSweep::IsShown("NewsHubScreen") && ScreenSweep::IsShown("MapScreen"); }),
              "")
        << "in front: " << ScreenSweep::Front();
}

// A running sale's bundle popup with three bonuses, as the HUD's sale button opens it once the
// store has answered; the shipped document is served again afterwards.
TEST_F(OnlineSweep, TheSaleBundleWithASaleRunning)
{
    ASSERT_TRUE(s_sweep->ShowMap()) << "in front: " << ScreenSweep::Front();
    ASSERT_TRUE(ServeShipped(backend(), true));
    Hud& hud = Hud::GetInstance();
    const bool arrived = s_sweep->Until([&] {
        if (Kelvane::Store::Store* store = Kelvane::Store::Store::GetShared())
            store->AnswerProductsRequests();
        const SalesManager* sales = SalesManager::Find();
        return sales != nullptr && sales->GetPromotedSaleItem() != nullptr && hud.CanOpenShop();
    });
    if (arrived)
        s_sweep->Sweep("SaleScreenBundle", [&hud] { hud.ShowSaleBundleScreen(); });
    EXPECT_TRUE(arrived) << "the sale's promoted item and an open shop";
    ASSERT_TRUE(ServeShipped(backend(), false));
    EXPECT_TRUE(s_sweep->Until([] {
        const SalesManager* sales = SalesManager::Find();
        return sales != nullptr && sales->GetPromotedSaleItem() == nullptr;
    })) << "the sale ran on";
}

TEST_F(OnlineSweep, TheMapHasEveryPictureAndItsWidgetsInPlace)
{
    s_sweep->SweepMap();
}

// The tab menu on each of its tabs, as the map's tab buttons open it.
TEST_F(OnlineSweep, TheTabMenuOpensOnEachTab)
{
    s_sweep->SweepTabMenus();
}

TEST_F(OnlineSweep, TheLevelHudHasItsWidgetsInPlace)
{
    s_sweep->SweepLevelHud();
}

TEST_P(OnlineOverTheMap, Opens)
{
    s_sweep->SweepOverTheMap(GetParam());
}

TEST_P(OnlineOverALevel, Opens)
{
    s_sweep->SweepOverALevel(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Every, OnlineOverTheMap, testing::ValuesIn(ScreenNames()), SweepCaseName);
INSTANTIATE_TEST_SUITE_P(Every, OnlineOverALevel, testing::ValuesIn(LevelPopupNames()), SweepCaseName);

} // namespace
