// A new player's game against the local backend serving the shipped configuration and the
// content release, pressed through by the crawler from its first screen (the terms popup):
// every case is a fresh player and a fresh game. A longer run takes its seeds and presses from
// the environment (scripts/crawl).
#include "crosslane/ServiceManager.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/application/tests/Crawler.h"
#include "source/application/tests/OnlineApplicationFixture.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/application/tests/ShippedBackend.h"
#include "source/game/Game.h"
#include "source/map/model/GameDownloader.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/screens/LevelInfo/LevelInfoScreen.h"
#include "source/screens/Map/MapScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::Testing;

namespace {

// A time-out that only catches a hang: the content release's packs come from the backend, and
// the map offers the guest bird once it has installed them.
constexpr std::chrono::seconds kPacksTimeOut(120);

// Seed 1 found the title's Connect dead when no social network answers, the map's event button
// taking no tap on its countdown, an event tile's badge and the local-event popup's OK (its
// press 93, with seeds 2 and 3 too) answering nothing. An online crawl's way depends on the
// backend's answer times, so a seed does not retrace its presses exactly.
const std::vector<CrawlCase> kOnlineCrawls = {
    {1, 100},
};

class OnlineGame : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        ASSERT_TRUE(HasApplicationView()) << "no offscreen GL context";
        ASSERT_TRUE(ServeAsShipped(backend()));
        UseTheBackend(environment().parameters(), m_folders);
        m_cloudAppData = io::getAppDataPathCopy();
        // The game's own size: the 640 x 1040 canvas one to one.
        Engine::SetScreenSize(kCanvasWidth, kCanvasHeight);
        // Pages the game hands to the browser open nowhere.
        setenv("KELVANE_OPENER", "true", 1);
        // No one answers the store's confirm dialog here: the store approves, as for a scripted run.
        setenv("KELVANE_STORE_APPROVE", "1", 1);
    }
    void TearDown() override
    {
        // The crawler hears the game and runs its clock: it goes first. The bird chosen last
        // is the process's, and the next player has chosen none.
        m_crawler.reset();
        m_app.reset();
        Game::SetPlayingWithGuestBird(false);
        io::setAppDataPath(m_cloudAppData);
        unsetenv("KELVANE_SERVER_URL");
        unsetenv("KELVANE_OPENER");
        unsetenv("KELVANE_STORE_APPROVE");
        CloudServiceFixture::TearDown();
    }

    // A new player's game and its crawler, whose clock runs from the game's making, as a
    // replay's does.
    void Start(uint32_t _seed, const std::string& _scriptName)
    {
        const std::string script = CrawlScriptPath(_scriptName);
        std::printf("crawl seed %u online: %s\n", _seed, script.c_str());
        ASSERT_NO_FATAL_FAILURE(StartApplication(
            m_app, [&](FGApplication& _app) { m_crawler = std::make_unique<Crawler>(_app, _seed, script); },
            [&] { m_crawler->Frame(); }));
    }

    Engine::Testing::TempFolders m_folders;
    std::string m_cloudAppData;
    std::unique_ptr<FGApplication> m_app;
    std::unique_ptr<Crawler> m_crawler;
};

class OnlineCrawl : public OnlineGame, public testing::WithParamInterface<CrawlCase> {};

TEST_P(OnlineCrawl, LeavesNoPlayerStuck)
{
    const CrawlCase crawl = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(crawl.seed, "online_seed" + std::to_string(crawl.seed) + ".touches"));
    EXPECT_EQ(m_crawler->Run(crawl.presses), "");
}

// A new player's road to the guest bird: the terms' Accept and the title's Play; once the guest
// bird's packs have come, level 1 quit after a shot, so that the map made again installs them,
// and the way home pressed (the bird's unlock popup and the Guest Challenge among the popups)
// until the map shows with the bird's event running; then level 1 with the guest bird's card,
// played to its end and won: its bonus lights the score meter's feather, which stopped the
// game, and the win summary shows.
TEST_F(OnlineGame, Level1IsWonWithTheGuestBird)
{
    ASSERT_NO_FATAL_FAILURE(Start(0, "guest_bird_level_1_online.touches"));
    Crawler& crawler = *m_crawler;
    ASSERT_EQ(crawler.PressNamed({"ok_button", "play_button"}), "");
    auto* downloader = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<GameDownloader>();
    ASSERT_NE(downloader, nullptr);
    const auto packsCame = [&] {
        const LocalGuestBirdManager* birds = LocalGuestBirdManager::Find();
        return downloader->HasPendingInstalls()
               || (birds != nullptr && birds->GetState() > LocalGuestBirdManager::kStateWaitingForPacks);
    };
    const auto deadline = std::chrono::steady_clock::now() + kPacksTimeOut;
    while (!packsCame() && std::chrono::steady_clock::now() < deadline)
        crawler.Frame();
    ASSERT_TRUE(packsCame()) << "the guest bird's packs never came";
    ASSERT_EQ(crawler.PressNamed({"level 1", "play_button", "shot", "pause_button", "button_four", "button_yes"}), "");
    const auto birdsReady = [] {
        const LocalGuestBirdManager* birds = LocalGuestBirdManager::Find();
        Hud& hud = Hud::GetInstance();
        return birds != nullptr && birds->GetState() == LocalGuestBirdManager::kStateRunning && !hud.IsPopupOpen()
               && dynamic_cast<MapScreen*>(hud.GetTopScreen()) != nullptr;
    };
    while (!birdsReady() && std::chrono::steady_clock::now() < deadline)
        ASSERT_EQ(crawler.GoHome(), "");
    ASSERT_TRUE(birdsReady()) << "the map never showed with the guest bird's event running";
    // The map may bring its events' popups (the free lives', the guest bird's unlock) over the
    // marker's press: they are closed and the marker pressed again.
    const auto infoShown = [] { return dynamic_cast<LevelInfoScreen*>(Hud::GetInstance().GetTopScreen()) != nullptr; };
    while (!infoShown() && std::chrono::steady_clock::now() < deadline) {
        ASSERT_EQ(crawler.GoHome(), "");
        // A popup that came before the press hides the marker: it goes on the next way home.
        const std::string fault = crawler.PressNamed({"level 1"});
        ASSERT_TRUE(fault.empty() || Hud::GetInstance().IsPopupOpen()) << fault;
    }
    ASSERT_TRUE(infoShown()) << "level 1's information never showed";
    ASSERT_EQ(crawler.PressNamed({"button_character_guest", "play_button"}), "");
    ASSERT_EQ(crawler.PlayLevel(true), "");
    EXPECT_EQ(crawler.GetResults().won[Crawler::kGuestBird], 1) << crawler.DescribeResults();
    EXPECT_NE(dynamic_cast<SummaryScreenWin*>(Hud::GetInstance().GetTopScreen()), nullptr) << "no win summary";
}

INSTANTIATE_TEST_SUITE_P(Seeds, OnlineCrawl, testing::ValuesIn(CrawlCases(kOnlineCrawls)), CrawlCaseName);

} // namespace
