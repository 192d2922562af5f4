// A new player's game against the local backend serving the shipped configuration and the
// content release, pressed through by the crawler from its first screen (the terms popup):
// every case is a fresh player and a fresh game. A longer run takes its seeds and presses from
// the environment (scripts/crawl).
#include "source/application/tests/Crawler.h"
#include "source/application/tests/OnlineApplicationFixture.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/application/tests/ShippedBackend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::Testing;

namespace {

// Seed 1 found the title's Connect dead when no social network answers, the map's event button
// taking no tap on its countdown, an event tile's badge and the local-event popup's OK (its
// press 93, with seeds 2 and 3 too) answering nothing. An online crawl's way depends on the
// backend's answer times, so a seed does not retrace its presses exactly.
const std::vector<CrawlCase> kOnlineCrawls = {
    {1, 100},
};

class OnlineCrawl : public CloudServiceFixture, public testing::WithParamInterface<CrawlCase> {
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
        m_app.reset();
        io::setAppDataPath(m_cloudAppData);
        unsetenv("KELVANE_SERVER_URL");
        unsetenv("KELVANE_OPENER");
        unsetenv("KELVANE_STORE_APPROVE");
        CloudServiceFixture::TearDown();
    }

    Engine::Testing::TempFolders m_folders;
    std::string m_cloudAppData;
    std::unique_ptr<FGApplication> m_app;
};

TEST_P(OnlineCrawl, LeavesNoPlayerStuck)
{
    const CrawlCase crawl = GetParam();
    const std::string script = CrawlScriptPath("online_seed" + std::to_string(crawl.seed) + ".touches");
    std::printf("crawl seed %u online, %d presses: %s\n", crawl.seed, crawl.presses, script.c_str());
    // The crawler's clock runs from the game's making, as a replay's does.
    std::unique_ptr<Crawler> crawler;
    ASSERT_NO_FATAL_FAILURE(StartApplication(
        m_app, [&](FGApplication& _app) { crawler = std::make_unique<Crawler>(_app, crawl.seed, script); },
        [&] { crawler->Frame(); }));
    EXPECT_EQ(crawler->Run(crawl.presses), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, OnlineCrawl, testing::ValuesIn(CrawlCases(kOnlineCrawls)), CrawlCaseName);

} // namespace
