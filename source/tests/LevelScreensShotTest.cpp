// Runs the game headless, as ./run --headless does, and checks at chosen pixels what a
// player sees around a level: level 1's information and the level behind the loading
// overlay, reached from the title screen by touches, and the continue offer.
#include "engine/IO/tests/TempFolders.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Kelvane::Engine::Testing::TempFolders;
using Kelvane::Tools::Image;

const std::string kLevelInfoScript = KELVANE_TESTDATA "runs/level_info_play.touches";
const std::string kOutOfShotsScript = KELVANE_TESTDATA "runs/level_0922_out_of_shots.touches";
const std::string kOneShotLevel = KELVANE_TESTDATA "levels/map_base/level_0922.itx";

// The game's last frame after _arguments, in folders of its own; of the frames before it one in
// 150 is drawn, which is enough for the screens on the way and far faster.
Image Shoot(const std::string& _arguments)
{
    TempFolders folders;
    const std::string shot = (folders.Root() / "shot.png").string();
    const std::string command = "ALSOFT_DRIVERS=null KELVANE_DOCUMENTS_DIR=\"" + folders.Documents().string()
                                + "\" KELVANE_CACHES_DIR=\"" + folders.Caches().string() + "\" \"" KELVANE_GAME
                                  "\" --headless --draw-every 150 "
                                + _arguments + " --screenshot \"" + shot + "\" > /dev/null 2>&1";
    Image image;
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "the game failed: " << command;
        return image;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Kelvane::Tools::ReadFileBytes(shot, bytes));
    EXPECT_TRUE(Kelvane::Tools::DecodePng(bytes, image, error)) << error;
    return image;
}

// Pixels of the box around (_x, _y) dark enough to be a label's letters.
int CountText(const Image& _image, int _x, int _y, int _halfWidth, int _halfHeight)
{
    int count = 0;
    for (int y = _y - _halfHeight; y < _y + _halfHeight && !_image.pixels.empty(); ++y) {
        for (int x = _x - _halfWidth; x < _x + _halfWidth; ++x) {
            const uint8_t* p = _image.At(uint32_t(x), uint32_t(y));
            count += p[0] < 80 && p[1] < 80 && p[2] < 80;
        }
    }
    return count;
}

// The pixel's green stands _margin above its red and blue: the overlay's green cover.
testing::AssertionResult IsOverlayGreen(const Image& _image, int _x, int _y, int _margin)
{
    if (_image.pixels.empty())
        return testing::AssertionFailure() << "no picture";
    const uint8_t* p = _image.At(uint32_t(_x), uint32_t(_y));
    if (p[1] > p[0] + _margin && p[1] > p[2] + _margin)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << _x << ", " << _y << ") is " << int(p[0]) << ", " << int(p[1]) << ", "
                                       << int(p[2]);
}

TEST(LevelScreensShot, LevelOnesInformationThenTheLevelBehindTheOverlay)
{
    // Level 1's information: its title, objective and both buttons' labels on the panel.
    const Image info = Shoot("--screen LevelInfoScreen --touches \"" + kLevelInfoScript + "\" --frames 690");
    EXPECT_GT(CountText(info, 320, 273, 90, 22), 100) << "LEVEL 1";
    EXPECT_GT(CountText(info, 320, 323, 130, 22), 100) << "Pop the Top";
    EXPECT_GT(CountText(info, 190, 805, 60, 20), 80) << "Close";
    EXPECT_GT(CountText(info, 430, 805, 60, 20), 80) << "Play";
    // Outside the panel no text.
    EXPECT_EQ(CountText(info, 30, 500, 20, 100), 0);
    // The HUD's sign-in button stands below the panel, not over its bottom edge.
    EXPECT_EQ(CountText(info, 320, 886, 70, 14), 0) << "Sign in over the panel";
    EXPECT_GT(CountText(info, 320, 993, 70, 14), 50) << "Sign in below the panel";

    // Play pressed: the level screen is covered by the overlay's drawn cover, deep green near its
    // corners and a paler green curtain over the middle, between its bubbles.
    const Image level = Shoot("--screen LevelInfoScreen --touches \"" + kLevelInfoScript + "\" --frames 730");
    for (const auto& [x, y] : {std::pair{40, 60}, {600, 60}, {40, 900}, {600, 900}})
        EXPECT_TRUE(IsOverlayGreen(level, x, y, 70));
    for (const auto& [x, y] : {std::pair{320, 520}, {320, 300}, {320, 900}})
        EXPECT_TRUE(IsOverlayGreen(level, x, y, 40));
    EXPECT_EQ(CountText(level, 430, 805, 60, 20), 0) << "no level information left";
}

TEST(LevelScreensShot, TheContinueOfferShowsTheObjectivePriceAndItsEndButtonLabel)
{
    const Image offer = Shoot("--level \"" + kOneShotLevel + "\" --touches \"" + kOutOfShotsScript + "\" --frames 500");
    EXPECT_GT(CountText(offer, 320, 328, 130, 22), 100) << "Pop the Top";
    EXPECT_GT(CountText(offer, 320, 674, 40, 20), 40) << "the gold price on its button";
    EXPECT_GT(CountText(offer, 370, 590, 40, 20), 30) << "+5";
    EXPECT_GT(CountText(offer, 320, 786, 110, 20), 80) << "No thanks";
    // The end button's label stays on its button: no letters below it, down to the panel's rim.
    EXPECT_EQ(CountText(offer, 320, 838, 110, 8), 0);
}

} // namespace
