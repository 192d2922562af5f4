// The end-of-tour popup of the endless level mode in the offline game: where its OK leads,
// and what a headless run of it shows.
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/InfiniteLevel/InfiniteLevelCompleteScreen.h"
#include "source/screens/InfiniteLevel/InfiniteLevelLeaderboardScreen.h"
#include "source/screens/InfiniteLevel/InfiniteLevelReviewScreen.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

class InfiniteLevelScreensTest : public Fizzgrove::Testing::RunningGameTest {
protected:
    InfiniteLevelCompleteScreen* ShowComplete()
    {
        auto* screen = Hud::GetInstance().ShowPopup<InfiniteLevelCompleteScreen>();
        for (int frame = 0; screen != nullptr && !screen->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        Settle();
        return screen;
    }
};

TEST_F(InfiniteLevelScreensTest, OkOpensTheReviewOnceTheClaimIsAnsweredAndOnlyClosesWhileItIsPending)
{
    Start("none");
    auto* endless = m_app->GetComponent<InfiniteLevelManager>();
    ASSERT_NE(endless, nullptr);

    InfiniteLevelCompleteScreen* screen = ShowComplete();
    ASSERT_NE(screen, nullptr);
    Frames(30);
    EXPECT_GE(screen->GetFireworkCount(), 1u) << "the celebration runs";
    screen->OnOkPressed();
    Settle();
    EXPECT_NE(dynamic_cast<InfiniteLevelReviewScreen*>(Hud::GetInstance().GetTopScreen()), nullptr);
    Hud::GetInstance().GetTopScreen()->HandleBack();
    Settle();

    // A claim on its way (offline it stays pending): OK and back only close the popup.
    InfiniteLevelSaveData& record = ProgressLogic::GetInstance().GetPlayer()->GetInfiniteLevelSaveData();
    endless->GetLeaderboard().AddRewardRequest("weekly-1", record);
    ASSERT_TRUE(endless->GetLeaderboard().HasPendingRequests());
    screen = ShowComplete();
    ASSERT_EQ(Hud::GetInstance().GetTopScreen(), screen);
    EXPECT_TRUE(screen->HandleBack());
    Settle();
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen);
    EXPECT_EQ(dynamic_cast<InfiniteLevelReviewScreen*>(Hud::GetInstance().GetTopScreen()), nullptr);
}

struct EndPixel {
    int r, g, b;
    int Sum() const { return r + g + b; }
};

EndPixel PixelAt(const Tools::Image& _image, int _x, int _y)
{
    const uint8_t* p = _image.At(uint32_t(_x), uint32_t(_y));
    return {p[0], p[1], p[2]};
}

int DarkestOnEndRow(const Tools::Image& _image, int _y, int _fromX, int _toX)
{
    int darkest = 3 * 255;
    for (int x = _fromX; x < _toX; ++x)
        darkest = std::min(darkest, PixelAt(_image, x, _y).Sum());
    return darkest;
}

TEST(InfiniteLevelScreensHeadless, ARunOfTheEndOfTourPopupDrawsItsPanelTextsAndOk)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen InfiniteLevelCompleteScreen --frames 120", image));
    // In the 640 x 1040 run: the panel from (60, 320) to (580, 800) over the title screen,
    // the title at y 378, the body at 468, "OK" on its button at 722.
    const EndPixel inside = PixelAt(image, 150, 600);
    const EndPixel outside = PixelAt(image, 30, 900);
    EXPECT_GT(inside.b, inside.g) << "the panel's inside";
    EXPECT_GT(outside.g, outside.b) << "the title screen beside the panel";
    EXPECT_LT(DarkestOnEndRow(image, 370, 150, 490), 200) << "the title";
    EXPECT_LT(DarkestOnEndRow(image, 460, 150, 490), 200) << "the body";
    EXPECT_LT(DarkestOnEndRow(image, 720, 290, 350), 200) << "the button's label";
}

TEST(InfiniteLevelLeaderboardPanel, ThePlayersPositionAndTheGeneratedPlayersPictures)
{
    struct Case {
        int32_t row, rows, playerIndex;
        uint32_t score;
        const char* text;
    };
    const Case cases[] = {
        {20, 21, 35, 90, "36"}, // appended below the first twenty
        {4, 21, 4, 90, "5"},    // on the board
        {20, 21, -1, 90, ".."}, // not on the service's board
        {0, 1, 0, 0, ".."},     // no score yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(InfiniteLevelLeaderboardScreen::PositionText(c.row, c.rows, c.playerIndex, c.score), c.text)
            << c.row << " " << c.playerIndex;
    EXPECT_EQ(InfiniteLevelLeaderboardScreen::kAvatars[27 % 10], 0x5C8A9959u);
}

TEST(InfiniteLevelScreensHeadless, ARunOfTheHubDrawsItsTitleThePlayersRowAndBack)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen InfiniteLevelInfoScreen --frames 120", image));
    // Offline on a fresh profile the day's board holds the player's row only: its picture
    // (the pink placeholder disc) at (150, 285), "You" beside it; the title at y 215 and
    // "Back" at 895.
    const EndPixel picture = PixelAt(image, 150, 280);
    EXPECT_GT(picture.r, picture.g + 40) << "the player's picture";
    EXPECT_LT(DarkestOnEndRow(image, 215, 200, 440), 200) << "the title";
    EXPECT_LT(DarkestOnEndRow(image, 290, 260, 340), 200) << "the player's name";
    EXPECT_LT(DarkestOnEndRow(image, 895, 270, 370), 200) << "the back label";
    const EndPixel empty = PixelAt(image, 320, 600);
    EXPECT_GT(empty.b, empty.g) << "no second row";
}

} // namespace
