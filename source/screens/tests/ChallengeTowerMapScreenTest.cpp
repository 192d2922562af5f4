// The tower map built from a five-level tower on a 768 x 1024 screen.
#include "source/screens/ChallengeTower/ChallengeTowerMapScreen.h"
#include "source/screens/Rewards/ChestRewardScreen.h"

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
#include "source/maphud/Hud.h"
#include "source/screens/ChallengeTower/ChallengeTowerLevelNode.h"
#include "source/screens/ChallengeTower/ChallengeTowerMapChest.h"
#include "source/screens/ChallengeTower/TowerPopups.h"
#include "source/screens/Loading/LoadingGraphics.h"
#include "source/screens/tests/TowerTesting.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;

// Frames of 16 ms from a clock of the case's own, whatever clock an earlier case left.
struct CaseClock {
    static constexpr uint64_t kFrameMs = 16;
    CaseClock()
    {
        // The reset comes before the first Tick, so that Tick only sets the starting point and the
        // first Step measures 16 ms, not the gap since an earlier case.
        Engine::ResetFrameClock();
        Engine::SetMaxFrameDelta(1000);
        Engine::SetTickSource(Now);
        Engine::Tick();
    }
    ~CaseClock()
    {
        // The tick source and the delta limit belong to the whole process, so both are handed back
        // for the cases that follow.
        Engine::SetTickSource(nullptr);
        Engine::SetMaxFrameDelta(100);
    }
    static void Step()
    {
        s_ms += kFrameMs;
        Engine::Tick();
    }
    static uint64_t Now() { return s_ms; }
    // Never set back between cases, so the time only rises.
    static inline uint64_t s_ms = 1000; // not 0: the frame clock reads 0 as "no step yet"
};

// No, PX and PY run in parallel, one index for each level: level 2 lies at 100, -100 from the
// position of tile 1. Level 5 and the one decoration hang on tile 7, which the tower lacks, to
// show that both are dropped without harm to the rest.
constexpr const char* kTower = R"({"mapTiles": [
  {"txt": 1, "Lvls": {"No": [1, 2], "PX": [0, 100], "PY": [100, -100]}},
  {"txt": 2, "Lvls": {"No": [3, 4], "PX": [0, 0], "PY": [50, -50]}},
  {"txt": 7, "Lvls": {"No": [5], "PX": [0], "PY": [0]},
   "Deco": {"SrcN": ["lost.webp"], "SrcH": [1], "PX": [0], "PY": [0], "SX": [1], "SY": [1]}}]})";

TEST(ChallengeTowerMapScreen, CentresTheTowerAndUnlocksLevelOneASecondAfterTheBuild)
{
    TempFolders folders;
    // Written before the settings are read and the screen is built, in the folder of challenge 7,
    // the id that the settings name below.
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

    // Four tiles of 450 make a tower 1800 high. The screen shows 1024 of it, and the remaining 776
    // is split evenly: 388 each way.
    EXPECT_FLOAT_EQ(screen->GetMaxScrollY(), 388.0f);
    EXPECT_FLOAT_EQ(screen->GetMinScrollY(), -388.0f);
    Engine::Node* tile1 = screen->GetTiles()->FindChild("1");
    ASSERT_NE(tile1, nullptr);
    // The tower is centred on the middle of the screen at 512. Tile 1 is the lowest, one and a
    // half tiles below the middle: 512 + 675 = 1187. Each later tile lies 450 higher, which puts
    // tile 4 at -163.
    EXPECT_FLOAT_EQ(tile1->GetTransform()->GetPosition().y, 1187.0f);
    EXPECT_FLOAT_EQ(screen->GetTiles()->FindChild("4")->GetTransform()->GetPosition().y, 1187.0f - 3 * 450.0f);

    // Level 5 sits on a tile the tower has not: it is left out, the others are placed.
    EXPECT_EQ(screen->GetLevels()->GetChildCount(), 4u);
    EXPECT_EQ(screen->GetDecorations()->GetChildCount(), 0u);
    auto* level1 = dynamic_cast<ChallengeTowerLevelNode*>(screen->GetLevels()->FindChild("1"));
    ASSERT_NE(level1, nullptr);
    // Positive PY points down the screen: 1187 + 100 = 1287.
    EXPECT_FLOAT_EQ(level1->GetTransform()->GetPosition().y, 1287.0f);
    // Scrolled to level 1 as far as the range allows: 512 - 1287 is beyond -388.
    EXPECT_FLOAT_EQ(screen->GetScrollY(), -388.0f);

    EXPECT_TRUE(level1->IsLocked());
    // The frames of just under and just over a second.
    const CaseClock clock;
    // 1000 / 16 is 62.5, rounded up to 63. The loop runs 62 frames and stops at 992 ms, with the
    // level still locked; the one step after it reaches 1008 ms and must unlock it.
    const int framesPerSecond = int(std::ceil(1000.0f / float(CaseClock::kFrameMs)));
    for (int frame = 0; frame + 1 < framesPerSecond; ++frame) {
        CaseClock::Step();
        screen->Update();
    }
    EXPECT_TRUE(level1->IsLocked());
    CaseClock::Step();
    screen->Update();
    EXPECT_FALSE(level1->IsLocked());
    // The unlock has to reach the player's progress as well as the node, since the node goes away
    // with the screen.
    EXPECT_FALSE(player.GetWorldProgress().IsLevelLocked(kChallengeTowerMapId, 1));
    EXPECT_EQ(tower->GetCollectedCount(), 1u);

    // The transition out lets go of the level nodes, so level1 must not be used after this call.
    screen->OnTransitionOutDone();
    EXPECT_EQ(screen->GetLevels(), nullptr);
    // The player is shared by the whole process; without the reset the next case would start with
    // level 1 already unlocked.
    ProgressLogic::GetInstance().ResetPlayer();
    // The overlay the tower map showed is not left over the next case's screens.
    LoadingGraphics::DestroyInstance();
}

// Tile t of challenge 7 as a picture of one colour.
void PutTile(const TempFolders& _folders, int _tile, uint8_t _red, uint8_t _green, uint8_t _blue)
{
    Tools::Image picture(16, 16, 4);
    // Four bytes to a pixel, so the index moves by 4. Alpha is 255 throughout, which lets a pixel
    // read back from the view be compared with the plain colour.
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
        picture.pixels[i] = _red;
        picture.pixels[i + 1] = _green;
        picture.pixels[i + 2] = _blue;
        picture.pixels[i + 3] = 255;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // A fatal assertion in a helper leaves only the helper: the file is then not written, but the
    // calling case goes on.
    ASSERT_TRUE(Tools::EncodeWebP(picture, bytes, error)) << error;
    TempFolders::Put(_folders.Documents() / ChallengeTowerMapReader::GetFolder(7).CStr() / "textures"
                         / (std::to_string(_tile) + ".webp"),
                     std::string(bytes.begin(), bytes.end()));
}

TEST(ChallengeTowerMapScreen, DrawsTheLowestTilesAroundTheFirstLevelHeadless)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    Testing::UseBundleApplication();
    // The level nodes' art and the map's.
    Content::Testing::LoadBundlePack("Map");
    Content::Testing::LoadBundlePack("Event_ChallengeTower");
    TempFolders folders;
    TempFolders::Put(folders.Documents() / ChallengeTowerMapReader::GetFolder(7).CStr() / "map.json", kTower);
    // One colour to a tile, so a single pixel tells which tile covers it.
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
    // Rows 40 and 20 lie within tile 1's span and row 4 lies above it. Columns 5 and 60 are close
    // to the sides of the view.
    EXPECT_EQ(Engine::Testing::ReadPixel(5, 40), red);
    EXPECT_EQ(Engine::Testing::ReadPixel(5, 4), green);
    EXPECT_EQ(Engine::Testing::ReadPixel(60, 20), red);
    screen->OnTransitionOutDone();
    ProgressLogic::GetInstance().ResetPlayer();
    // The overlay the tower map showed is not left over the next case's screens.
    LoadingGraphics::DestroyInstance();
}

TEST(ChallengeTowerMapScreen, DrawsOurTowerWithItsKindsOfLevelAndTheChest)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    Testing::UseBundleApplication();
    Content::Testing::LoadBundlePack("Map");
    Content::Testing::LoadBundlePack("Event_ChallengeTower");
    TempFolders folders;
    // The content pack's files where a mounted archive would put them.
    std::filesystem::copy(KELVANE_ASSETS_DIR "dlc/archives/dlc_event_challenge_tower", folders.Documents(),
                          std::filesystem::copy_options::recursive);
    Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
    Hud::GetInstance().Reset();
    ProgressLogic::GetInstance().GetPlayer()->CheckChallengeTowerReset(true);
    // Unlocked before the build, so that level 1 has its bright picture from the start and the
    // case need not run through the one-second wait.
    ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().SetLevelLocked(kChallengeTowerMapId, 1, false);

    Json::Value settings;
    // Two challenges in one event: the hard-mode flag in the player's save decides which of the
    // two maps a build uses, as the end of this case shows.
    settings["challenge_id"] = 1;
    settings["hard_challenge_id"] = 2;
    Engine::SharedPtr<EventChallengeTowerProperties> tower(new EventChallengeTowerProperties());
    tower->ReadSettings(settings);
    Engine::SharedPtr<ChallengeTowerMapScreen> screen(new ChallengeTowerMapScreen());
    screen->OnTransitionInStarted();
    screen->Build(*tower);
    ASSERT_EQ(screen->GetLevels()->GetChildCount(), 5u);
    const std::shared_ptr<ChallengeTowerMapReader> reader = tower->GetMapReader();
    std::vector<int32_t> kinds;
    // Levels count from 1, not 0. Kinds 0, 1 and 2 all occur in this map, so the frames below draw
    // each of them.
    for (uint32_t level = 1; level <= 5; ++level)
        kinds.push_back(reader->GetLevelObjective(level));
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 0, 0, 1, 2}));
    // Four pictures and the closed chest; the open chest's decoration is the chest's own.
    ASSERT_EQ(screen->GetDecorations()->GetChildCount(), 5u);
    EXPECT_NE(dynamic_cast<ChallengeTowerMapChest*>(screen->GetDecorations()->GetChildAt(0)), nullptr);

    for (int frame = 0; frame < 3; ++frame) {
        Content::Testing::StepFrame(16, *screen);
        Content::Testing::DrawFrame(*screen);
    }
    // Level 1 (unlocked, so of its bright picture) stands out from the tile around it.
    const Engine::Vec3& at = screen->GetLevels()->FindChild("1")->GetTransform()->GetPosition();
    const int x = int(at.x);
    // Node positions are in the map's own space; adding the scroll gives the row on the screen. In
    // the first case's numbers, level 1 at 1287 with a scroll of -388 shows at row 899.
    const int y = int(at.y + screen->GetScrollY());
    ASSERT_GE(y, 2);
    ASSERT_LT(y, Engine::Testing::kViewHeight - 2);
    // The bottom row of the same column serves as the tile's colour. The alpha check after it
    // matters because two different pixels alone would not prove that the tile was drawn there.
    EXPECT_NE(Engine::Testing::ReadPixel(x, y), Engine::Testing::ReadPixel(x, Engine::Testing::kViewHeight - 1));
    EXPECT_EQ(Engine::Testing::ReadPixel(x, Engine::Testing::kViewHeight - 1).a, 255);

    // The hard tower: three levels on the second challenge's map.
    ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService().SetChallengeTowerHardMode(true);
    screen->Build(*tower);
    EXPECT_EQ(screen->GetLevels()->GetChildCount(), 3u);
    screen->OnTransitionOutDone();
    ProgressLogic::GetInstance().ResetPlayer();
    // The overlay the tower map showed is not left over the next case's screens.
    LoadingGraphics::DestroyInstance();
}

// Compares names only, so a case can ask about a screen without knowing its class.
bool IsShownByRouter(const char* _name)
{
    const std::vector<Engine::String> shown = Hud::GetInstance().GetShownNames();
    return std::find(shown.begin(), shown.end(), Engine::String(_name)) != shown.end();
}

// A running tower event of challenge 7 and a tower map built from it, shown and past its overlay.
struct ShownTower {
    ShownTower()
    {
        TempFolders::Put(folders.Documents() / ChallengeTowerMapReader::GetFolder(7).CStr() / "map.json", kTower);
        Engine::SetScreenSize(768, 1024);
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().GetPlayer()->CheckChallengeTowerReset(true);
        Json::Value settings;
        settings["challenge_id"] = 7;
        tower->ReadSettings(settings);
        // From 0 to nearly the top of the 32-bit range, so the event is running whatever the time
        // is. An ended event would send the screen to the world map before a case could test
        // anything else.
        tower->SetTimes(0, 0xFFFFFFF0u);
        screen->OnTransitionInStarted();
        screen->Build(*tower);
        // The qualified name calls the scroller's own version directly and passes by an override
        // in the tower screen.
        screen->MapScreenScroller::OnTransitionInDone();
        screen->GainFocus();
        // The overlay has no window to draw in: it ends at once.
        LoadingGraphics::GetInstance().FadeOut();
        // At most 30 frames, so an overlay that does not end leaves the loop and can fail an
        // assertion in the case instead of hanging it.
        for (int frame = 0; frame < 30 && LoadingGraphics::GetInstance().IsShown(); ++frame)
            Frame();
    }
    ~ShownTower()
    {
        // The screen leaves first, while the router and the player that it works with are still as
        // the case left them.
        screen->OnTransitionOutDone();
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
        LoadingGraphics::DestroyInstance();
    }
    void Frame()
    {
        // The clock moves first, so the overlay and the screen both see the same new 16 ms step.
        CaseClock::Step();
        LoadingGraphics::GetInstance().Update();
        screen->Update();
    }

    // Members are built in this order before the constructor's body runs, and destroyed in reverse
    // after the destructor's body: the screen goes before the tower, the folders and the clock.
    CaseClock clock;
    TempFolders folders;
    Engine::SharedPtr<EventChallengeTowerProperties> tower{new EventChallengeTowerProperties()};
    Engine::SharedPtr<ChallengeTowerMapScreen> screen{new ChallengeTowerMapScreen()};
};

TEST(ChallengeTowerMapScreen, ShowsQueuedRewardsBeforeThePendingActionThenLeavesForTheWorldMap)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // Queued before the tower is shown. The ShownTower constructor does not reset the player, so
    // both rewards are still waiting when the screen looks for them.
    player.AddPendingEventReward(0, "gold", 30, 1);
    player.AddPendingEventReward(0, "gem", 2, 1);
    ShownTower shown;
    ASSERT_FALSE(LoadingGraphics::GetInstance().IsShown());
    shown.screen->SetPendingAction(ChallengeTowerMapScreen::kActionLevelInfo);
    shown.Frame();
    auto* rewards = dynamic_cast<ChestRewardScreen*>(Hud::GetInstance().FindCachedScreen("ChestRewardScreen"));
    ASSERT_NE(rewards, nullptr);
    ASSERT_EQ(rewards->GetRewards().size(), 2u);
    EXPECT_EQ(rewards->GetRewards()[1].rewardName, "gem");
    // The queue is emptied as the rewards pass to their screen, so a later frame cannot show them
    // a second time.
    EXPECT_FALSE(player.HasPendingEventRewards());
    EXPECT_EQ(shown.screen->GetPendingAction(), ChallengeTowerMapScreen::kActionLevelInfo) << "waits for the rewards";

    // Emitting the signal by hand plays the closing of the reward screen. It replaces the waiting
    // level-info action with the world map, which is why the level's screen must not be shown at
    // the end.
    rewards->GetClosedSignal().Emit();
    EXPECT_EQ(shown.screen->GetPendingAction(), ChallengeTowerMapScreen::kActionWorldMap);
    // The signal only sets the action; the next update carries it out and clears it.
    shown.Frame();
    EXPECT_EQ(shown.screen->GetPendingAction(), ChallengeTowerMapScreen::kActionNone);
    EXPECT_TRUE(IsShownByRouter("MapScreen"));
    EXPECT_FALSE(IsShownByRouter("ChallengeTowerLevelInfoScreen"));
}

TEST(ChallengeTowerMapScreen, OpensTheHighestUnlockedLevelsInfoOnceLevelOneHasUnlocked)
{
    ShownTower shown;
    shown.screen->SetPendingAction(ChallengeTowerMapScreen::kActionLevelInfo);
    // With level 1 still locked there is no level to open. The action is kept, not dropped, and is
    // tried again on later frames.
    shown.Frame();
    EXPECT_EQ(shown.screen->GetPendingAction(), ChallengeTowerMapScreen::kActionLevelInfo) << "no level is unlocked yet";
    // The avatar stands over level 1 before it unlocks (its rise is fixed by the process's first build).
    const Engine::Vec3& level1 = shown.screen->GetLevels()->FindChild("1")->GetTransform()->GetPosition();
    // The avatar shares the level's column, and a smaller y is higher on the screen.
    EXPECT_FLOAT_EQ(shown.screen->GetAvatar()->GetPosition().x, level1.x);
    EXPECT_LT(shown.screen->GetAvatar()->GetPosition().y, level1.y);

    // 200 frames are 3200 ms, well past the second that level 1 needs, and the limit keeps an
    // action that is never carried out from hanging the case.
    for (int frame = 0; frame < 200 && shown.screen->GetPendingAction() != 0; ++frame)
        shown.Frame();
    // Found in the router's cache by name and read through the popup interface, so the concrete
    // screen class is not needed here.
    auto* info = dynamic_cast<ITowerLevelPopup*>(Hud::GetInstance().FindCachedScreen("ChallengeTowerLevelInfoScreen"));
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->GetLevel(), nullptr);
    EXPECT_EQ(info->GetLevel()->GetNumber(), 1u);
    EXPECT_EQ(info->GetLevel()->GetMapId(), kChallengeTowerMapId);
}

TEST(ChallengeTowerMapScreen, TheChestFollowsTheCollectedPrizeAndTheEventsEndLeavesTheTower)
{
    // The closed and the open chest picture share one spot, yet only one decoration may come of
    // the pair, whichever state the prize is in.
    constexpr const char* kChestTower = R"({"mapTiles": [
      {"txt": 1, "Lvls": {"No": [1], "PX": [0], "PY": [0]},
       "Deco": {"SrcN": ["map_ChestGold.png", "map_ChestGold_open.png"], "SrcH": [5, 6], "PX": [0, 0], "PY": [0, 0],
                "SX": [1, 1], "SY": [1, 1]}}]})";
    for (const bool collected : {false, true}) {
        SCOPED_TRACE(collected ? "prize 1 collected" : "nothing collected");
        // Made anew for each pass; its destructor resets the player, so nothing collected in one
        // pass reaches another.
        ShownTower shown;
        // Replaces the map file that ShownTower wrote. Its own tower was built from the old file,
        // so a second event object is made below to read this one.
        TempFolders::Put(shown.folders.Documents() / ChallengeTowerMapReader::GetFolder(7).CStr() / "map.json",
                         kChestTower);
        // Recorded before the build, which is when the chest's form is chosen.
        if (collected)
            ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService().AddRewardTierCollected("Challenge_Tower", 1);
        Engine::SharedPtr<EventChallengeTowerProperties> tower(new EventChallengeTowerProperties());
        Json::Value settings;
        settings["challenge_id"] = 7;
        tower->ReadSettings(settings);
        tower->SetTimes(0, 0xFFFFFFF0u);
        shown.screen->Build(*tower);
        ASSERT_EQ(shown.screen->GetDecorations()->GetChildCount(), 1u) << "the open chest decoration is the chest's";
        Engine::Node* chest = shown.screen->GetDecorations()->GetFirstChild();
        // The cast yields null exactly when the node is not the live chest, so the two sides agree
        // when an uncollected prize gives that class and a collected one gives some other node.
        EXPECT_EQ(dynamic_cast<ChallengeTowerMapChest*>(chest) == nullptr, collected);

        // The screen was built from this same object, so moving its end to time 1, long past, is
        // noticed on the next update. No action is pending: the end alone must lead to the world
        // map.
        tower->SetTimes(0, 1);
        shown.Frame();
        EXPECT_TRUE(IsShownByRouter("MapScreen"));
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
