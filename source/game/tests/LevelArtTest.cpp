// The level's screen shows drawn art only: every picture on it comes from a row of the
// asset registry with an SVG source, never a stand-in with its id printed on it.
#include "assets/tests/BundleTesting.h"
#include "source/game/tests/LevelTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using LevelArtTest = Testing::LevelTest;

// Levels of every objective, between them holding each special the authored levels use,
// with the first bubble loaded in the launcher.
TEST_F(LevelArtTest, NoLevelShowsAStandInPicture)
{
    const struct {
        const char* file;
        int32_t number;
    } levels[] = {{"level_0001", 1}, {"level_0003", 3}, {"level_0004", 4}, {"level_0005", 5},
                  {"level_0006", 6}, {"level_0007", 7}, {"level_0008", 8}, {"level_0011", 11}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level.file);
        Game& game = Start(LoadDetails(level.file, level.number));
        PlayIntro();
        game.OnBubbleArrived();
        m_game->Update(16);
        const Content::Testing::ShownRows rows = Content::Testing::RowsShownUnder(*m_screen.Get());
        // The board's bubbles, the launcher, the HUD and the menu at the least.
        EXPECT_GE(rows.drawn.size(), 20u);
        std::string list;
        for (const std::string& row : rows.standIns)
            list += "\n  " + row;
        EXPECT_TRUE(rows.standIns.empty()) << "rows still drawn as stand-ins:" << list;
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
