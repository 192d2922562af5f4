// The tower map built from a five-level tower on a 768 x 1024 screen.
#include "source/screens/ChallengeTower/ChallengeTowerMapScreen.h"

#include "assets/tests/BundleApplication.h"
#include "engine/Core/FrameClock.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "tools/content/ImageFiles.h"
#include "engine/Core/Platform.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/ChallengeTowerMapReader.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/screens/ChallengeTower/ChallengeTowerLevelNode.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;

constexpr const char* kTower = R"({"mapTiles": [
  {"txt": 1, "Lvls": {"No": [1, 2], "PX": [0, 100], "PY": [100, -100]}},
  {"txt": 2, "Lvls": {"No": [3, 4], "PX": [0, 0], "PY": [50, -50]}},
  {"txt": 7, "Lvls": {"No": [5], "PX": [0], "PY": [0]},
   "Deco": {"SrcN": ["lost.webp"], "SrcH": [1], "PX": [0], "PY": [0], "SX": [1], "SY": [1]}}]})";

TEST(ChallengeTowerMapScreen, CentresTheTowerAndUnlocksLevelOneASecondAfterTheBuild)
{
    TempFolders folders;
    TempFolders::Put(folders.Documents() / ChallengeTowerMapReader::GetFolder(7).CStr() / "map.json", kTower);
    Engine::SetScreenSize(768, 1024);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    player.CheckChallengeTowerReset(true);

    Json::Value settings;
    settings["challenge_id"] = 7;
    Engine::SharedPtr<EventChallengeTowerProperties> tower(new EventChallengeTowerProperties());
    tower->ReadSettings(settings);
    Engine::SharedPtr<ChallengeTowerMapScreen> screen(new ChallengeTowerMapScreen());
    screen->OnTransitionInStarted();
    screen->Build(*tower);

    EXPECT_FLOAT_EQ(screen->GetMaxScrollY(), 388.0f);
    EXPECT_FLOAT_EQ(screen->GetMinScrollY(), -388.0f);
    Engine::Node* tile1 = screen->GetTiles()->FindChild("1");
    ASSERT_NE(tile1, nullptr);
    EXPECT_FLOAT_EQ(tile1->GetTransform()->GetPosition().y, 1187.0f);
    EXPECT_FLOAT_EQ(screen->GetTiles()->FindChild("4")->GetTransform()->GetPosition().y, 1187.0f - 3 * 450.0f);

    // Level 5 sits on a tile the tower has not: it is left out, the others are placed.
    EXPECT_EQ(screen->GetLevels()->GetChildCount(), 4u);
    EXPECT_EQ(screen->GetDecorations()->GetChildCount(), 0u);
    auto* level1 = dynamic_cast<ChallengeTowerLevelNode*>(screen->GetLevels()->FindChild("1"));
    ASSERT_NE(level1, nullptr);
    EXPECT_FLOAT_EQ(level1->GetTransform()->GetPosition().y, 1287.0f);
    // Scrolled to level 1 as far as the range allows: 512 - 1287 is beyond -388.
    EXPECT_FLOAT_EQ(screen->GetScrollY(), -388.0f);

    EXPECT_TRUE(level1->IsLocked());
    // The frames of just under and just over a second at this run's frame time.
    const float frameTime = Engine::GetFrameDelta();
    ASSERT_GT(frameTime, 0.0f);
    const int framesPerSecond = int(std::ceil(1000.0f / frameTime));
    for (int frame = 0; frame + 1 < framesPerSecond; ++frame)
        screen->Update();
    EXPECT_TRUE(level1->IsLocked());
    screen->Update();
    EXPECT_FALSE(level1->IsLocked());
    EXPECT_FALSE(player.GetWorldProgress().IsLevelLocked(kChallengeTowerMapId, 1));
    EXPECT_EQ(tower->GetCollectedCount(), 1u);

    screen->OnTransitionOutDone();
    EXPECT_EQ(screen->GetLevels(), nullptr);
    ProgressLogic::GetInstance().ResetPlayer();
}

// Tile t of challenge 7 as a picture of one colour.
void PutTile(const TempFolders& _folders, int _tile, uint8_t _red, uint8_t _green, uint8_t _blue)
{
    Tools::Image picture(16, 16, 4);
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
        picture.pixels[i] = _red;
        picture.pixels[i + 1] = _green;
        picture.pixels[i + 2] = _blue;
        picture.pixels[i + 3] = 255;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(Tools::EncodeWebP(picture, bytes, error)) << error;
    TempFolders::Put(_folders.Documents() / ChallengeTowerMapReader::GetFolder(7).CStr() / "textures"
                         / (std::to_string(_tile) + ".webp"),
                     std::string(bytes.begin(), bytes.end()));
}

TEST(ChallengeTowerMapScreen, DrawsTheLowestTilesAroundTheFirstLevelHeadless)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    // The level nodes' art and the map's.
    Content::Testing::LoadBundlePack("Map");
    Content::Testing::LoadBundlePack("Event_ChallengeTower");
    TempFolders folders;
    TempFolders::Put(folders.Documents() / ChallengeTowerMapReader::GetFolder(7).CStr() / "map.json", kTower);
    PutTile(folders, 1, 255, 0, 0);
    PutTile(folders, 2, 0, 255, 0);
    PutTile(folders, 3, 0, 0, 255);
    PutTile(folders, 4, 255, 255, 255);
    // The view's size: s = 64 / 768, the tower 150 pixels high over 48, so the range is +-51.
    Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
    ProgressLogic::GetInstance().GetPlayer()->CheckChallengeTowerReset(true);

    Json::Value settings;
    settings["challenge_id"] = 7;
    Engine::SharedPtr<EventChallengeTowerProperties> tower(new EventChallengeTowerProperties());
    tower->ReadSettings(settings);
    Engine::SharedPtr<ChallengeTowerMapScreen> screen(new ChallengeTowerMapScreen());
    screen->OnTransitionInStarted();
    screen->Build(*tower);
    // Level 1 lies low on tile 1: the view is scrolled as far down as it goes.
    EXPECT_FLOAT_EQ(screen->GetScrollY(), -51.0f);

    for (int frame = 0; frame < 3; ++frame) { // the tiles load on their first draw
        Content::Testing::StepFrame(16, *screen);
        Content::Testing::DrawFrame(*screen);
    }
    // Tile 1 spans y 10.5 to 48 on screen, tile 2 above it; tiles 3 and 4 are off the top.
    const Engine::Colour red(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255));
    const Engine::Colour green(uint8_t(0), uint8_t(255), uint8_t(0), uint8_t(255));
    EXPECT_EQ(Engine::Testing::ReadPixel(5, 40), red);
    EXPECT_EQ(Engine::Testing::ReadPixel(5, 4), green);
    EXPECT_EQ(Engine::Testing::ReadPixel(60, 20), red);
    screen->OnTransitionOutDone();
    ProgressLogic::GetInstance().ResetPlayer();
}

} // namespace
} // namespace Kelvane::Fizzgrove
