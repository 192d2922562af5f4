// A new player's game, offline, pressed through by the crawler from its first screen: every
// case is a fresh player and a fresh game. The seeds that found a soft-lock stay as cases. A
// longer run takes its seeds and presses from the environment (scripts/crawl).
#include "source/application/tests/Crawler.h"

#include "engine/Core/Platform.h"
#include "source/SpecialEvent/GuestBirds.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/application/tests/OfflineGame.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/game/base/GameHelper.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::Testing;

namespace {

// A long run's guest-bird event outlasts its presses on the crawl's clock.
constexpr int32_t kGuestBirdCrawlSeconds = 7 * 24 * 3600;

// Seed 1 found the title's dead trophy, Like, Connect, settings Back and account Credits, the
// map's sign-in, and the pause button lost after a level's boost shop; seed 2 the quit popup's
// way home, and a boost pressed before the launcher had reloaded; seed 4 the HUD's sign-in
// over a lose popup discarding it (seed 6 did the same with the HUD's heart, at press 441: a
// way below keeps it).
const std::vector<CrawlCase> kOfflineCrawls = {
    {1, 70},
    {2, 90},
    {4, 110},
};

// The local guest-bird event running with _bird for _seconds, the bird's art loaded as its event
// loads it once an earlier run online installed its packs.
testing::AssertionResult RunGuestBird(uint32_t _bird, int32_t _seconds)
{
    LocalEventService* local = LocalEventService::Find();
    auto* kind = local != nullptr
        ? dynamic_cast<LocalEventGuestBirdProperties*>(local->GetEventProperties("Local_Guest_Bird"))
        : nullptr;
    if (kind == nullptr)
        return testing::AssertionFailure() << "no local guest-bird event";
    for (const int32_t pack : GuestBirds::GetGuestBirdPacks(_bird))
        if (!GameHelper::LoadResourcePack(pack))
            return testing::AssertionFailure() << "guest bird " << _bird << "'s pack " << pack << " does not load";
    kind->SetGuestBird(_bird);
    local->StartOrExtendEvent("Local_Guest_Bird", _seconds, 0);
    return testing::AssertionSuccess();
}

class OfflineCrawl : public OfflineGame, public testing::WithParamInterface<CrawlCase> {};

TEST_P(OfflineCrawl, LeavesNoPlayerStuck)
{
    const CrawlCase crawl = GetParam();
    Crawler& crawler = Start(crawl.seed, "offline_seed" + std::to_string(crawl.seed) + ".touches");
    // A long run may play a guest bird too, as a player who had been online once has it offline.
    if (const char* bird = std::getenv("KELVANE_CRAWL_GUEST_BIRD"); bird != nullptr && *bird != '\0')
        ASSERT_TRUE(RunGuestBird(uint32_t(std::strtoul(bird, nullptr, 10)), kGuestBirdCrawlSeconds));
    EXPECT_EQ(crawler.Run(crawl.presses), "");
}

// The ways a player found stuck, pressed by name from a new player's title screen offline: each
// ends on the map. Their presses are kept as touch scripts under testdata/runs/, replayed below.
struct Way {
    const char* name;
    std::vector<std::string> presses;
    // Its touch script is kept under testdata/runs/ and replayed (a long way is only pressed).
    bool scripted = true;
};
// The title's Play, then OK on the offline notice: the map.
#define TO_THE_MAP "play_button", "button_update"
// Level 1 from its marker and its information's Play.
#define INTO_LEVEL_1 "level 1", "play_button"
// A shot, the pause menu's home, and the quit popup's Yes: the level lost as a quit.
#define QUIT_AFTER_A_SHOT "shot", "pause_button", "button_four", "button_yes"
const Way kWays[] = {
    // Home from the pause menu before the first shot, then the next level: it must shoot.
    {"pause_home_before_first_shot",
     {TO_THE_MAP, INTO_LEVEL_1, "pause_button", "button_four", INTO_LEVEL_1, "shot", "pause_button", "button_four",
      "button_yes", "button_back"}},
    // A level quit, then the tab menu's Quit to the title and its Play: the map, not the level.
    {"title_play_after_a_level",
     {TO_THE_MAP, INTO_LEVEL_1, QUIT_AFTER_A_SHOT, "button_back", "settings_button", "button_quit_game", TO_THE_MAP}},
    // A life lost, then the lives shop's Ask friends offline: the connect popup, and its close.
    {"ask_friends_offline",
     {TO_THE_MAP, INTO_LEVEL_1, QUIT_AFTER_A_SHOT, "button_back", "button_lives", "button_ask_friends", "back_button",
      "button_back"}},
    // A quit level's lose popup, then the HUD's sign-in drawn over it: the no-connection popup,
    // and the lose popup back once it closes.
    {"hud_sign_in_over_lose_popup",
     {TO_THE_MAP, INTO_LEVEL_1, QUIT_AFTER_A_SHOT, "sign_in_button", "Play", "button_back"}},
    // The HUD's heart over the lose popup: the lives shop, and the lose popup back once it closes.
    {"hud_lives_over_lose_popup",
     {TO_THE_MAP, INTO_LEVEL_1, QUIT_AFTER_A_SHOT, "button_lives", "button_back", "button_back"}},
    // A level quit five times, the last one's Try again with no lives left: the lives shop, and
    // the lose popup back once it closes.
    {"try_again_without_lives",
     {TO_THE_MAP, INTO_LEVEL_1, QUIT_AFTER_A_SHOT, "button_back", INTO_LEVEL_1, QUIT_AFTER_A_SHOT, "button_back",
      INTO_LEVEL_1, QUIT_AFTER_A_SHOT, "button_back", INTO_LEVEL_1, QUIT_AFTER_A_SHOT, "button_back", INTO_LEVEL_1,
      QUIT_AFTER_A_SHOT, "button_try_again", "button_back", "button_back"},
     false},
    // The buttons that said nothing: the trophy, Like (offline its notice says why no page opens),
    // Connect and Privacy.
    {"dead_buttons_offline",
     {"button_game_centre", "back", "like_button", "button_first", "login_button", "ok_button", TO_THE_MAP,
      "settings_button", "button_privacy", "back", "button_close"}},
};

std::string WayName(const testing::TestParamInfo<Way>& _info)
{
    return _info.param.name;
}

class OfflineWay : public OfflineGame, public testing::WithParamInterface<Way> {};

TEST_P(OfflineWay, EndsOnTheMap)
{
    EXPECT_EQ(Start(0, std::string(GetParam().name) + ".touches").PressPath(GetParam().presses), "");
}

class OfflineReplay : public OfflineWay {};

// The ways' touch scripts replayed as the game program replays them.
TEST_P(OfflineReplay, ItsTouchScriptReplaysToTheMap)
{
    EXPECT_EQ(Start(0, std::string(GetParam().name) + "_replayed.touches")
                  .Replay(KELVANE_TESTDATA "runs/crawl_" + std::string(GetParam().name) + ".touches"),
              "");
}

std::vector<Way> ScriptedWays()
{
    std::vector<Way> scripted;
    std::copy_if(std::begin(kWays), std::end(kWays), std::back_inserter(scripted),
                 [](const Way& _way) { return _way.scripted; });
    return scripted;
}

// Level 1 from a new player's map played to its end with the player's bird, with shots aimed at
// matching groups: won, and the map reached again from its summary.
TEST_F(OfflineGame, Level1IsWonWithThePlayersBirdAndTheMapFollows)
{
    Crawler& crawler = Start(0, "level_1_won_offline.touches");
    ASSERT_EQ(crawler.PressNamed({TO_THE_MAP, INTO_LEVEL_1}), "");
    ASSERT_EQ(crawler.PlayLevel(true), "");
    EXPECT_EQ(crawler.GoHome(), "");
    EXPECT_EQ(crawler.GetResults().won[Crawler::kOwnBird], 1) << crawler.DescribeResults();
}

// Level 1 played to its end offline with the guest bird chosen on its information, won, then
// from the win summary's Try again lost, the bird kept: each end brings its summary, and the map
// follows the last.
TEST_F(OfflineGame, Level1IsWonAndLostWithTheGuestBirdOffline)
{
    Crawler& crawler = Start(0, "guest_bird_level_1_offline.touches");
    ASSERT_EQ(crawler.PressNamed({TO_THE_MAP}), "");
    ASSERT_TRUE(RunGuestBird(2, 3600));
    ASSERT_EQ(crawler.PressNamed({"level 1", "button_character_guest", "play_button"}), "");
    ASSERT_EQ(crawler.PlayLevel(true), "");
    ASSERT_EQ(crawler.PressNamed({"button_try_again", "play_button"}), "");
    ASSERT_EQ(crawler.PlayLevel(false), "");
    EXPECT_EQ(crawler.GoHome(), "");
    EXPECT_EQ(crawler.GetResults().won[Crawler::kGuestBird], 1) << crawler.DescribeResults();
    EXPECT_EQ(crawler.GetResults().lost[Crawler::kGuestBird], 1) << crawler.DescribeResults();
}

INSTANTIATE_TEST_SUITE_P(Found, OfflineWay, testing::ValuesIn(kWays), WayName);
INSTANTIATE_TEST_SUITE_P(Found, OfflineReplay, testing::ValuesIn(ScriptedWays()), WayName);
INSTANTIATE_TEST_SUITE_P(Seeds, OfflineCrawl, testing::ValuesIn(CrawlCases(kOfflineCrawls)), CrawlCaseName);

} // namespace
