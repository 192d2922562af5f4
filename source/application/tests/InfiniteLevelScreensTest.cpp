// The end-of-tour popup of the endless level mode in the offline game: where its OK leads,
// and what a headless run of it shows.
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/InfiniteLevel/InfiniteLevelCompleteScreen.h"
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

} // namespace
