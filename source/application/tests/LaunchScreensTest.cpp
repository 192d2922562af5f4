// The launch and content-gate popups drawn by a headless run of the game.
#include "source/application/tests/GameScreenshot.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kelvane;

namespace {

int LightAt(const Tools::Image& _image, int _x, int _y)
{
    const uint8_t* p = _image.At(uint32_t(_x), uint32_t(_y));
    return p[0] + p[1] + p[2];
}

} // namespace

TEST(LaunchScreensHeadless, TheUpdatePopupDrawsItsPanelTextsAndButton)
{
    Tools::Image image;
    ASSERT_TRUE(Fizzgrove::Testing::ShootGame("--screen ForceUpdateScreen --frames 120", image));
    // The panel from (60, 310) to (580, 730): a light inside, the title at y 400, the body
    // about 490, "Update" on the button at 640.
    EXPECT_GT(LightAt(image, 150, 560), LightAt(image, 30, 800)) << "the panel over the screen";
    EXPECT_LT(Testing::DarkestInRow(image, 400, 150, 490), 200) << "the title";
    EXPECT_LT(Testing::DarkestInRow(image, 490, 150, 490), 200) << "the body";
    EXPECT_LT(Testing::DarkestInRow(image, 640, 260, 380), 200) << "the button's label";
    EXPECT_GT(Testing::DarkestInRow(image, 560, 70, 130), 200) << "nothing drawn at the panel's left inside";
}

bool IsPanelAt(const Tools::Image& _image, int _x, int _y)
{
    return Testing::IsPanelPixel(_image.At(uint32_t(_x), uint32_t(_y)));
}

TEST(LaunchScreensHeadless, TheSignInConnectionAndContentPopupsDrawTheirPanelsAndTitles)
{
    // Design rows are 40 pixels higher on the 640 x 1040 shot. Each panel's inside is cream
    // where the green title screen shows beside it, and a dark title crosses its row. The
    // sign-in popup is shot before its offline login fails, the installing notice before it
    // closes itself.
    const struct {
        const char* screen;
        int frames;
        int panelY;
        int titleY;
    } cases[] = {
        {"SignInPopup", 80, 560, 440},
        {"InstallingDlcScreen", 70, 560, 470},
        {"HavingTroubleScreen", 150, 560, 400},
        {"ConnectionNeededScreen", 150, 560, 400},
        // The tab forms stand at the top of the screen, without the canvas's margin.
        {"ConnectionNeededScreenTab", 150, 560, 365},
        {"NoConnectionScreenTab", 150, 560, 365},
        {"NoConnectionPopup", 150, 560, 390},
        {"DownloadContentScreen", 150, 560, 400},
        {"SynchronisingPopup", 150, 480, 390},
        {"UpdatePopup", 150, 560, 400},
        {"GameServicesPopup", 150, 560, 370},
    };
    for (const auto& c : cases) {
        Tools::Image image;
        ASSERT_TRUE(Fizzgrove::Testing::ShootGame(
            std::string("--screen ") + c.screen + " --frames " + std::to_string(c.frames), image))
            << c.screen;
        EXPECT_TRUE(IsPanelAt(image, 150, c.panelY)) << c.screen << ": the panel";
        EXPECT_FALSE(IsPanelAt(image, 30, c.panelY)) << c.screen << ": the screen beside it";
        EXPECT_LT(Testing::DarkestInRow(image, c.titleY, 150, 490), 200) << c.screen << ": the title";
    }
}
