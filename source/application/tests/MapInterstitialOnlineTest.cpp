// The map's interstitial after a quit level, in the game against the local backend: the
// backend's configuration switches adverts on, its ads service answers the placement with a
// network's interstitial, and the map waits for the player to close it.
#include "platform/ads/AdNetwork.h"
#include "source/application/tests/FramePixels.h"
#include "source/application/tests/OnlineApplicationFixture.h"
#include "source/audio/AudioManager.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/Map/MapViewController.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <fstream>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Platform::AdNetwork;

class MapInterstitialOnlineTest : public Testing::OnlineApplicationTest {
protected:
    void TearDown() override
    {
        OnlineApplicationTest::TearDown();
        AdNetwork::ResetAll();
    }
    const Testing::MainScreenIsTheView m_screen;
    // The backend's configuration switches adverts on, and its ads service answers the level-start
    // placement with an interstitial of the AdColony network, which the test scripts.
    void ServeTheNetworksInterstitial()
    {
        ASSERT_TRUE(backend().clearAssets());
        ASSERT_TRUE(Testing::PutMapAreas(backend()));
        std::ifstream file(std::string(KELVANE_TESTDATA) + "ads/map_interstitial_configuration.json");
        Json::Value document;
        ASSERT_TRUE(Json::Reader().parse(file, document));
        ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app", Json::FastWriter().write(document),
                                            "application/json"));
        ASSERT_TRUE(backend().client()->Delete("/_control/ads"));
        const std::string placement = AdHelper::GetPlacementName(AdHelper::eLevelStartInterstitial).CStr();
        Json::Value answer;
        answer["type"] = "otherSDK";
        answer["adType"] = "interstitial";
        answer["sdkConfig"] = R"([{"sdk":"AdColony","adId":"map","config":{"appId":"app","zoneId":"Z"}}])";
        Json::Value script;
        script["placement"] = placement;
        script["answers"].append(answer);
        ASSERT_TRUE(backend().controlPost("/_control/ads/fixtures", Json::FastWriter().write(script)));
    }
    // Level 1 started from the map and quit, then the map shown again.
    void QuitLevelOne(MapScreen*& _map)
    {
        Hud& hud = Hud::GetInstance();
        MapDescriptionLevel* level = ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(1, 1);
        bool started = false;
        ASSERT_TRUE(Drained([&] { return started = started || (hud.CanShowScreen() && hud.StartLevel(level) != nullptr); }))
            << "level 1 starts";
        GameScreen* game = nullptr;
        ASSERT_TRUE(Drained([&] {
            game = dynamic_cast<GameScreen*>(hud.GetTopScreen());
            return game != nullptr && game->GetGame() != nullptr && hud.CanShowScreen();
        })) << "its game runs";
        // Past the level's start, which clears the mark, the quit popup's confirmation sets it.
        for (int frame = 0; frame < 60; ++frame)
            m_app->Update(16.0f);
        game->SetQuitRequested(true);
        ASSERT_TRUE(Drained([&] {
            return _map != nullptr
                   || (hud.CanShowScreen() && (_map = dynamic_cast<MapScreen*>(hud.ShowScreenByClassName("MapScreen"))) != nullptr);
        })) << "the map again";
    }
};

TEST_F(MapInterstitialOnlineTest, AQuitLevelShowsTheBackendsInterstitialAndTheMapComesBackWhenItCloses)
{
    ASSERT_NO_FATAL_FAILURE(ServeTheNetworksInterstitial());
    AdNetwork::Named("AdColony").AddStep(AdNetwork::Event::Ready);
    AdNetwork::Named("AdColony").AddStep(AdNetwork::Event::Shown);

    // The frame is read back: the screen is the headless view's size.
    Engine::Platform::ShutdownGraphics();
    ToTheMapWithPlacementReady(AdHelper::eLevelStartInterstitial);
    ASSERT_FALSE(HasFatalFailure());
    auto* adverts = Engine::Adverts::AdManager::GetInstance();

    MapScreen* map = nullptr;
    QuitLevelOne(map);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Drained([] { return AdNetwork::ShownCard() != nullptr; })) << "the network's interstitial over the map";
    EXPECT_EQ(AdNetwork::ShownCard()->network, "AdColony");
    EXPECT_FALSE(adverts->IsPlacementReady(AdHelper::eLevelStartInterstitial)) << "the loaded advert is used";
    EXPECT_EQ(AudioManager::GetInstance().GetRequestedTrack(), -1) << "the music stopped";
    for (int frame = 0; frame < 30; ++frame)
        m_app->Update(16.0f);
    MapViewController& controller = map->GetMapManager()->GetController();
    EXPECT_FALSE(controller.IsInUserInteraction()) << "the map waits for the advert";
    // The card covers the whole game, the map's top and bottom bars and tab column, which the HUD
    // keeps over every screen, included; its close box is in the top right corner, its name in the middle.
    const std::vector<Engine::Colour> frame = Testing::Frame(*m_app);
    const auto at = [&frame](int _x, int _y) { return frame[size_t(_y * Engine::Testing::kViewWidth + _x)]; };
    const Engine::Colour card = at(Engine::Testing::kViewWidth / 4, Engine::Testing::kViewHeight / 4);
    for (const auto& [x, y] : {std::pair{1, 1}, {32, 1}, {1, 24}, {62, 24}, {1, 46}, {32, 46}, {62, 46}})
        EXPECT_EQ(at(x, y), card) << "the game shows at " << x << ", " << y;

    AdNetwork::CloseCard();
    EXPECT_TRUE(Drained([&] { return map->GetMapManager() != nullptr && controller.IsInUserInteraction(); }))
        << "the map back once it closed";
    EXPECT_EQ(AudioManager::GetInstance().GetRequestedTrack(), -1) << "the music does not come back";
}

// The won summary's continue shows the network's interstitial; one that fails on its way to the
// screen reports no hide, and the summary still leads to the map.
TEST_F(MapInterstitialOnlineTest, TheWonSummarysContinueLeadsToTheMapWhenTheInterstitialFailsToShow)
{
    ASSERT_NO_FATAL_FAILURE(ServeTheNetworksInterstitial());
    AdNetwork::Named("AdColony").AddStep(AdNetwork::Event::Ready);
    AdNetwork::Named("AdColony").AddStep(AdNetwork::Event::ShowError, 0.2);
    ToTheMapWithPlacementReady(AdHelper::eLevelStartInterstitial);
    ASSERT_FALSE(HasFatalFailure());
    Hud& hud = Hud::GetInstance();
    SummaryScreenWin* win = ShowLevelOneWonSummary();
    ASSERT_NE(win, nullptr);

    win->HandleBack();
    EXPECT_EQ(AdNetwork::Named("AdColony").GetRecord().shows, 1) << "the interstitial was asked for";
    EXPECT_TRUE(Drained([&] { return hud.GetCurrentScreenId() == Hud::kMapScreenId; }))
        << "the map once the interstitial failed";
    EXPECT_EQ(win->GetContinueCount(), 1u) << "one way on";
}

} // namespace
} // namespace Kelvane::Fizzgrove
