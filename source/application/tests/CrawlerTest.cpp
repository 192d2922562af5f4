// A new player's game, offline, pressed through by the crawler from its first screen: every
// case is a fresh player and a fresh game. The seeds that found a soft-lock stay as cases. A
// longer run takes its seeds and presses from the environment (scripts/crawl).
#include "engine/Core/Platform.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/application/tests/Crawler.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::Testing;

namespace {

const std::vector<CrawlCase> kOfflineCrawls = {
    {1, 150},
    {2, 150},
};

class OfflineGame : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HasApplicationView()) << "no offscreen GL context";
        UseApplicationFolders(m_folders);
        // The game's own size: the 640 x 1040 canvas one to one.
        Engine::SetScreenSize(kCanvasWidth, kCanvasHeight);
        setenv("KELVANE_REACHABILITY", "none", 1);
        // Pages the game hands to the browser open nowhere.
        setenv("KELVANE_OPENER", "true", 1);
        ProgressLogic::GetInstance().ResetPlayer();
    }
    void TearDown() override
    {
        m_crawler.reset();
        m_app.reset();
        unsetenv("KELVANE_REACHABILITY");
        unsetenv("KELVANE_OPENER");
    }
    // A new player's game and its crawler, whose clock runs from the game's making as a
    // replay's does.
    Crawler& Start(uint32_t _seed, const std::string& _scriptName)
    {
        const std::string script = CrawlScriptPath(_scriptName);
        std::printf("crawl seed %u offline: %s\n", _seed, script.c_str());
        m_app.reset(new FGApplication());
        m_crawler = std::make_unique<Crawler>(*m_app, _seed, script);
        m_app->Initialise();
        return *m_crawler;
    }

    Engine::Testing::TempFolders m_folders;
    std::unique_ptr<FGApplication> m_app;
    std::unique_ptr<Crawler> m_crawler;
};

class OfflineCrawl : public OfflineGame, public testing::WithParamInterface<CrawlCase> {};

TEST_P(OfflineCrawl, LeavesNoPlayerStuck)
{
    const CrawlCase crawl = GetParam();
    EXPECT_EQ(Start(crawl.seed, "offline_seed" + std::to_string(crawl.seed) + ".touches").Run(crawl.presses), "");
}

// The ways a player found stuck, pressed by name: each ends on the map.
TEST_F(OfflineGame, SoftLocksFoundByHandReachTheMap)
{
    struct Way {
        const char* name;
        std::vector<std::string> presses;
    };
    const Way ways[] = {
        {"title_settings", {"button_game_centre", "back", "pause_button", "sfx_button"}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        EXPECT_EQ(Start(0, std::string(way.name) + ".touches").PressPath(way.presses), "");
        m_crawler.reset();
        m_app.reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, OfflineCrawl, testing::ValuesIn(CrawlCases(kOfflineCrawls)), CrawlCaseName);

} // namespace
