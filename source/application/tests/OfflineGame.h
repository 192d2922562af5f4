#pragma once
// A new player's game without a backend and its crawler, for the crawls and the popup ways.
#include "engine/Core/Platform.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/application/tests/Crawler.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace Kelvane::Fizzgrove::Testing {

class OfflineGame : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HasApplicationView()) << "no offscreen GL context";
        UseApplicationFolders(m_folders);
        // The game's own size: the 640 x 1040 canvas one to one.
        Engine::SetScreenSize(kCanvasWidth, kCanvasHeight);
        unsetenv("KELVANE_SERVER_URL");
        setenv("KELVANE_REACHABILITY", "none", 1);
        // Pages the game hands to the browser open nowhere.
        setenv("KELVANE_OPENER", "true", 1);
        // No one answers the store's confirm dialog here: the store approves, as for a scripted run.
        setenv("KELVANE_STORE_APPROVE", "1", 1);
        ProgressLogic::GetInstance().ResetPlayer();
    }
    void TearDown() override
    {
        m_crawler.reset();
        m_app.reset();
        unsetenv("KELVANE_REACHABILITY");
        unsetenv("KELVANE_OPENER");
        unsetenv("KELVANE_STORE_APPROVE");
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

} // namespace Kelvane::Fizzgrove::Testing
