// Our own adverts in the game against the local backend serving its shipped configuration
// document, which switches adverts on: with no test fixture, the ads service answers the
// placements with the house set.
#include "source/application/tests/FramePixels.h"
#include "source/application/tests/OnlineApplicationFixture.h"

#include "engine/Graphics/GLRenderer.h"
#include "platform/services/RunLoop.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

class HouseAdvertsOnlineTest : public Testing::OnlineApplicationTest {
protected:
    void SetUp() override
    {
        OnlineApplicationTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::ifstream shipped(std::string(KELVANE_BACKEND_DIR) + "configuration.json");
        Json::Value document;
        ASSERT_TRUE(Json::Reader().parse(shipped, document));
        // The privacy screens would stand before the title.
        document["toggles"]["GDPR"] = false;
        ASSERT_TRUE(backend().client()->Put("/_control/configmaster/app", Json::FastWriter().write(document),
                                            "application/json"));
        ASSERT_TRUE(backend().client()->Delete("/_control/ads"));
        ASSERT_TRUE(backend().client()->Delete("/_control/ads/hits"));
    }
    bool Hit(const std::string& _target)
    {
        const auto hits = backend().client()->Get("/_control/ads/hits");
        return hits && hits->status == 200 && hits->body.find(_target) != std::string::npos;
    }
    // On the map, signed in, once the placement's advert has loaded.
    void ToTheMapWith(AdHelper::eAdType _placement)
    {
        ASSERT_TRUE(Testing::PutMapAreas(backend()));
        // The frame is read back: the screen is the headless view's size.
        Engine::Platform::ShutdownGraphics();
        ToTheMapWithPlacementReady(_placement);
    }

    const Testing::MainScreenIsTheView m_screen;
};

// The advert's sky, above its board, and its grass, under its bird.
bool Sky(const Engine::Colour& _pixel)
{
    return _pixel.b > _pixel.r + 60 && _pixel.b > _pixel.g + 30;
}
bool Grass(const Engine::Colour& _pixel)
{
    return _pixel.g > _pixel.r + 40 && _pixel.g > _pixel.b + 30;
}

TEST_F(HouseAdvertsOnlineTest, TheWonSummarysContinueShowsTheHouseVideoOverTheGameAndTheBackendCountsIt)
{
    ToTheMapWith(AdHelper::eLevelStartInterstitial);
    ASSERT_FALSE(HasFatalFailure());
    Hud& hud = Hud::GetInstance();
    SummaryScreenWin* win = ShowLevelOneWonSummary();
    ASSERT_NE(win, nullptr);

    {
        // The clip keeps to the run loop's clock, held while its first picture is read back.
        const Testing::HeldRunLoopClock held;
        win->HandleBack();
        // The advert's picture, portrait as the game's screen, stands full height in the middle of
        // this 4:3 frame; the player's view covers the rest of the game: the summary, the map's
        // loading overlay on its way in behind it and the HUD.
        std::vector<Engine::Colour> frame;
        const auto at = [&frame](int _x, int _y) { return frame[size_t(_y * Engine::Testing::kViewWidth + _x)]; };
        const int middle = Engine::Testing::kViewWidth / 2;
        ASSERT_TRUE(Drained([&] {
            frame = Testing::Frame(*m_app);
            return Sky(at(middle, 1)) && Grass(at(middle + 12, Engine::Testing::kViewHeight - 2));
        })) << "the house video plays over the summary";
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{1, 46}, std::pair{62, 24}}) {
            const Engine::Colour side = at(x, y);
            EXPECT_FALSE(Sky(side) || Grass(side)) << x << ", " << y;
            EXPECT_EQ(side.GetPacked(), at(1, 24).GetPacked())
                << "one plain colour beside the picture, " << x << ", " << y;
        }
    }
    EXPECT_EQ(win->GetContinueCount(), 0u) << "the summary waits for the advert";
    EXPECT_TRUE(Drained([&] { return Hit("/ads/pixel/house/impression?ctx=LevelStartInterstitial.Default"); }))
        << "the impression is tracked";
    EXPECT_TRUE(Drained([&] { return hud.GetCurrentScreenId() == Hud::kMapScreenId; })) << "the map once it ends";
}

// Watched to its end, the house video for lives grants them.
TEST_F(HouseAdvertsOnlineTest, TheHouseVideoForLivesWatchedToItsEndGrantsThem)
{
    ToTheMapWith(AdHelper::eExtraLivesVideo);
    ASSERT_FALSE(HasFatalFailure());
    LivesInventoryComponent& lives = ProgressLogic::GetInstance().GetPlayer()->GetLivesInventory();
    ASSERT_TRUE(lives.UseLives(2));
    const int32_t before = lives.GetLives();
    auto* adverts = Engine::Adverts::AdManager::GetInstance();
    ASSERT_TRUE(Drained([&] { return adverts->CanWatchAdForLives(); })) << "the free lives are offered";
    ASSERT_TRUE(adverts->WatchAdForLives());
    // The video closes at its end, before the backend's answer to its tracking confirms the reward.
    EXPECT_TRUE(Drained([&] { return lives.GetLives() > before; })) << "the lives are granted";
    EXPECT_TRUE(Hit("/ads/pixel/house/complete?ctx=RewardVideo.ExtraLives")) << "the video played to its end";
    for (const std::string action : {"lives_for_ads_watched", "ads_for_lives_reward_granted"}) {
        const auto matches = [&](const EventParameters& _event) {
            return _event.at("action") == action && _event.at("ad_placement") == "RewardVideo.ExtraLives";
        };
        const auto sent = EventsAtBackend("ads", matches);
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), matches)) << action;
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
