#pragma once
// A fixture for tests of the whole game: a fresh player in temporary folders, the game
// started on demand over the offscreen view and stepped frame by frame.
#include "engine/IO/tests/TempFolders.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace Kelvane::Fizzgrove::Testing {

class RunningGameTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HasApplicationView()) << "no offscreen GL context";
        UseApplicationFolders(m_folders);
        ProgressLogic::GetInstance().ResetPlayer();
    }
    void TearDown() override
    {
        m_app.reset();
        unsetenv("KELVANE_REACHABILITY");
    }

    // The game started with the network as given, its screens settled.
    void Start(const char* _reachability)
    {
        setenv("KELVANE_REACHABILITY", _reachability, 1);
        m_app.reset(new FGApplication());
        m_app->Initialise();
        Settle();
    }
    // Until the HUD can show a screen, at most ten seconds of frames.
    void Settle()
    {
        for (int frame = 0; !Hud::GetInstance().CanShowScreen() && frame < 600; ++frame)
            m_app->Update(16.0f);
    }
    void Frames(int _count)
    {
        for (int frame = 0; frame < _count; ++frame)
            m_app->Update(16.0f);
    }

    Engine::Testing::TempFolders m_folders;
    std::unique_ptr<FGApplication> m_app;
};

} // namespace Kelvane::Fizzgrove::Testing
