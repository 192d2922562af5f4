// Runs the game headless, as ./run --headless does, and checks its last frame
// at chosen pixels: the demo screen at rest, then after the demo touches.
#include "engine/IO/tests/TempFolders.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Kelvane::Engine::Testing::TempFolders;
using Kelvane::Tools::Image;

struct Rgb {
    int r, g, b;
};

const Rgb kButtonUp{60, 190, 80};
const Rgb kButtonDown{200, 60, 60};
const Rgb kRow{200, 220, 240};
const Rgb kRowEdge{70, 90, 140};
const Rgb kBackdrop{24, 40, 96};

// The button's centre, a point inside the list's top row, one below the list's
// view (where the rows go on but are clipped) and one of the bare backdrop.
constexpr int kButton[2] = {240, 655};
constexpr int kListTop[2] = {240, 203};
constexpr int kBelowList[2] = {240, 560};
constexpr int kBackdropAt[2] = {30, 600};

// The badge timeline's picture half-way to its turn and at it (one second); the
// sparkle effect lights the lower right corner.
const Rgb kBadge{250, 160, 30};
constexpr int kBadgeAtHalfSecond[2] = {283, 236};
constexpr int kBadgeAtOneSecond[2] = {328, 205};

// The game runs in Documents and Caches folders of its own, not the player's, and silent.
Image Shoot(const std::string& _extra)
{
    const TempFolders folders;
    const std::filesystem::path shot = folders.Root() / "demo_shot.png";
    const std::string command = "ALSOFT_DRIVERS=null KELVANE_DOCUMENTS_DIR=\"" + folders.Documents().string()
                                + "\" KELVANE_CACHES_DIR=\"" + folders.Caches().string() + "\" \"" + KELVANE_GAME
                                + "\" --demo --headless --screenshot \"" + shot.string() + "\" " + _extra;
    Image image;
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "the game failed: " << command;
        return image;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Kelvane::Tools::ReadFileBytes(shot.string(), bytes));
    EXPECT_TRUE(Kelvane::Tools::DecodePng(bytes, image, error)) << error;
    return image;
}

testing::AssertionResult IsAbout(const Image& _image, const int (&_at)[2], const Rgb& _colour)
{
    if (_image.pixels.empty())
        return testing::AssertionFailure() << "no picture";
    const uint8_t* p = _image.At(uint32_t(_at[0]), uint32_t(_at[1]));
    if (std::abs(p[0] - _colour.r) <= 8 && std::abs(p[1] - _colour.g) <= 8 && std::abs(p[2] - _colour.b) <= 8)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << _at[0] << ", " << _at[1] << ") is " << int(p[0]) << ", "
                                       << int(p[1]) << ", " << int(p[2]);
}

// Pixels of the box (right and bottom excluded) bright in every channel.
int CountBright(const Image& _image, int _x0, int _y0, int _x1, int _y1)
{
    int count = 0;
    for (int y = _y0; y < _y1 && !_image.pixels.empty(); ++y) {
        for (int x = _x0; x < _x1; ++x) {
            const uint8_t* p = _image.At(uint32_t(x), uint32_t(y));
            count += p[0] > 150 && p[1] > 150 && p[2] > 150;
        }
    }
    return count;
}

} // namespace

TEST(DemoScreenshot, AtRestAndAfterTheDemoTouches)
{
    const Image rest = Shoot("");
    EXPECT_TRUE(IsAbout(rest, kButton, kButtonUp));
    EXPECT_TRUE(IsAbout(rest, kListTop, kRow));
    EXPECT_TRUE(IsAbout(rest, kBelowList, kBackdrop)) << "the list is clipped to its view";
    EXPECT_TRUE(IsAbout(rest, kBackdropAt, kBackdrop));

    const Image touched = Shoot(std::string("--touches \"") + KELVANE_DEMO_TOUCHES + "\"");
    EXPECT_TRUE(IsAbout(touched, kButton, kButtonDown)) << "the held button shows its pressed face";
    EXPECT_TRUE(IsAbout(touched, kListTop, kRowEdge)) << "the list moved up by part of a row";
    EXPECT_TRUE(IsAbout(touched, kBelowList, kBackdrop));
}

TEST(DemoScreenshot, TheBadgeTimelineMovesAndTheSparklesShine)
{
    const Image early = Shoot("--frames 30");
    EXPECT_TRUE(IsAbout(early, kBadgeAtHalfSecond, kBadge));
    EXPECT_FALSE(IsAbout(early, kBadgeAtOneSecond, kBadge));

    const Image late = Shoot("");
    EXPECT_TRUE(IsAbout(late, kBadgeAtOneSecond, kBadge));
    EXPECT_FALSE(IsAbout(late, kBadgeAtHalfSecond, kBadge));
    EXPECT_GT(CountBright(late, 380, 540, 480, 680), 100) << "sparkles around their source";
    EXPECT_EQ(CountBright(late, 0, 580, 100, 680), 0) << "bare backdrop on the left";
}
