// The road into and through the tower: the hub's let's-go, which carries out a reset left
// pending by an interrupted level, and a tower level played from the tower map (the first
// level of our tower's content, bound to its challenge file by the map, played with a
// recorded touch script on the launcher) with the won level's way back to the tower map,
// whose next level is then open, drawn headless, and its info asked for.
#include "assets/tests/BundleApplication.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "platform/audio/tests/WaveOutput.h"
#include "platform/host/TouchScript.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/game/tests/LevelIntro.h"
#include "source/gui/TouchInputManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/screens/EventHub/EventHubScreenMVC.h"
#include "source/maphud/Hud.h"
#include "source/gui/Button.h"
#include "source/screens/ChallengeTower/ChallengeTowerHubController.h"
#include "source/screens/ChallengeTower/ChallengeTowerLevelNode.h"
#include "source/screens/ChallengeTower/ChallengeTowerMapScreen.h"
#include "source/screens/Loading/LoadingGraphics.h"
#include "source/screens/tests/TowerTesting.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;

// The macro and the path are adjacent string literals joined at compile time, so the macro's
// folder has to end with its own separator. The touches were recorded against the level this file
// plays, so they only win it while the level's content, the grid and the frame length stay as they
// are below.
const std::string kScript = KELVANE_TESTDATA "runs/tower_level_0001_won.touches";
// One length serves the map's clock, the game's updates and the time given to the touch script.
// Changing it moves each recorded touch against the game's own motion, and also changes how much
// time the frame counts below cover.
constexpr uint32_t kFrameMs = 16;

// The frame clock of these cases: frames of a fixed length, whatever clock an earlier case left.
uint64_t s_clockMs = 1000; // not 0: the frame clock reads 0 as "no step yet"
// Hands out the counter unchanged, so time stands still between calls of MapFrame and two ticks in
// a row measure no time at all.
uint64_t CaseClock()
{
    return s_clockMs;
}
// Forgets the earlier clock's readings before the new source is set, then ticks once so that the
// source has a first reading. The first MapFrame after it therefore measures 16 ms and not a jump
// from some other clock.
void UseCaseClock()
{
    Engine::ResetFrameClock();
    Engine::SetMaxFrameDelta(1000);
    Engine::SetTickSource(CaseClock);
    Engine::Tick();
}
// The counter moves first, then the frame clock reads it, and only then is the map updated, so the
// update sees this frame's 16 ms. Nothing is drawn here.
void MapFrame(Engine::Node& _map)
{
    s_clockMs += kFrameMs;
    Engine::Tick();
    _map.UpdateTree();
}

// The application outlives a single case, so the component is looked up before it is added and a
// later case keeps the one already there. What a case puts into the component therefore stays
// until that case takes it out again.
template <typename T>
void AddComponentOnce()
{
    Engine::Application* application = Content::Testing::TestApplication();
    if (application->GetComponent<T>() == nullptr)
        application->AddComponent(new T());
}

// The colour drawn at level _level's node of the tower map, after a few frames at the view's size.
Engine::Colour LevelPixel(ChallengeTowerMapScreen& _screen, const char* _level)
{
    for (int frame = 0; frame < 3; ++frame) {
        Content::Testing::StepFrame(kFrameMs, _screen);
        Content::Testing::DrawFrame(_screen);
    }
    // The node's position is on the map, not in the view, so the scroll is added to its height: a
    // node at y 900 with a scroll of -300 is read at row 600. Fractions are cut off.
    const Engine::Vec3& at = _screen.GetLevels()->FindChild(_level)->GetTransform()->GetPosition();
    return Engine::Testing::ReadPixel(int(at.x), int(at.y + _screen.GetScrollY()));
}

// A running tower event of challenge 1 in the event service; the service owns it.
EventChallengeTowerProperties* AddRunningTower()
{
    auto* tower = new EventChallengeTowerProperties();
    Json::Value settings;
    settings["event_type"] = "Challenge_Tower";
    settings["challenge_id"] = 1;
    tower->ReadSettings(settings);
    // The window is built around the present: with now at 10000 it runs from 9940 to 13600. The
    // minute before keeps the start in the past, and the hour after leaves more time than a case
    // needs.
    const uint32_t now = uint32_t(std::time(nullptr));
    tower->SetTimes(now - 60, now + 3600);
    tower->SetState(EventProperties::kStateActive);
    EventService::Find()->AddEvent(tower);
    return tower;
}

TEST(ChallengeTowerPlay, LetsGoOpensTheTowerOfferingThePrizeAndResetsAnInterruptedRunOnce)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    Testing::UseBundleApplication();
    AddComponentOnce<EventService>();
    TempFolders folders;
    // The tower's content goes into the case's own documents folder, so the folders must exist
    // before the copy.
    std::filesystem::copy(KELVANE_ASSETS_DIR "dlc/archives/dlc_event_challenge_tower", folders.Documents(),
                          std::filesystem::copy_options::recursive);
    Hud::GetInstance().Reset();
    ProgressLogic& progress = ProgressLogic::GetInstance();
    progress.ResetPlayer();
    EventSaveDataService& saves = progress.GetPlayer()->GetEventSaveDataService();
    EventService::Find()->SetSaveData(&saves);
    EventProperties* tower = AddRunningTower();
    WorldProgress& world = progress.GetPlayer()->GetWorldProgress();

    // The interrupted round comes first. Each round opens levels 1 and 2 anew, so level 2 is found
    // locked afterwards only if this round's click carried out a reset; the second round shows
    // that the cleared flag leaves the levels alone.
    for (const bool interrupted : {true, false}) {
        SCOPED_TRACE(interrupted ? "a level was interrupted" : "no level was interrupted");
        world.SetLevelLocked(kChallengeTowerMapId, 1, false);
        world.SetLevelLocked(kChallengeTowerMapId, 2, false);
        saves.SetChallengeTowerResetProgress(interrupted);
        EventHubScreenModel model("challenge_tower");
        // Each round wraps the same raw pointer again while the service still holds the event, so
        // the case relies on the reference count being kept with the object.
        model.m_event = Engine::SharedPtr<EventProperties>(tower);
        Engine::SharedPtr<Button> letsGo(new Button("okay", Engine::Vec2(0.0f, 0.0f), 0u, 0u,
                                                    Engine::Vec2(10.0f, 10.0f), Engine::Vec2(1.0f, 1.0f),
                                                    Button::kSoundNone));
        // The button is made by hand in place of a layout's. It has to be in the model before the
        // controller is initialised, for the click below to reach the controller.
        model.m_okayButton = letsGo.Get();
        EventHubScreenView view;
        EventHubChallengeTowerScreenController controller;
        controller.Initialise(&model, &view);
        letsGo->m_clickSignal.Emit(Engine::String("okay"));

        auto* map = dynamic_cast<ChallengeTowerMapScreen*>(Hud::GetInstance().GetTopScreen());
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetPendingAction(), ChallengeTowerMapScreen::kActionGrandPrize);
        EXPECT_FALSE(saves.GetChallengeTowerResetProgress());
        EXPECT_EQ(world.IsLevelLocked(kChallengeTowerMapId, 2), interrupted) << "the run starts again once";
        // The action is cleared so that the prize found in the next round can only come from that
        // round's own click.
        map->SetPendingAction(ChallengeTowerMapScreen::kActionNone);
        Hud::GetInstance().Reset();
    }
    // The service was given a pointer into the player's saves, so the events and that pointer are
    // let go before the player is reset.
    EventService::Find()->RemoveAllEvents();
    EventService::Find()->SetSaveData(nullptr);
    progress.ResetPlayer();
    LoadingGraphics::DestroyInstance();
}

TEST(ChallengeTowerPlay, TheFirstLevelWonFromTheMapLeadsBackToTheTowerWithTheSecondOpen)
{
    AudioKit::Tests::UseWaveOutput();
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    Testing::UseBundleApplication();
    for (const char* pack : {"Map", "Event_ChallengeTower", "Bird_Karro", "Bird_Thudo", "Bird_Quilla", "Bird_Flitz",
                             "Bird_Ovelia", "GuestDromund", "Objective_ClearTop", "Background_Jungle"})
        Content::Testing::LoadBundlePack(pack);
    AddComponentOnce<EventService>();
    Testing::UseLocalEvents(*Content::Testing::TestApplication());
    AddComponentOnce<InfiniteLevelManager>();
    // Made only after the packs are loaded, because from here on the case's own folders stand in
    // front of the bundle's.
    TempFolders folders;
    std::filesystem::copy(KELVANE_ASSETS_DIR "dlc/archives/dlc_event_challenge_tower", folders.Documents(),
                          std::filesystem::copy_options::recursive);
    Hud::GetInstance().Reset();
    ProgressLogic& progress = ProgressLogic::GetInstance();
    progress.ResetPlayer();
    progress.GetPlayer()->CheckChallengeTowerReset(true);
    EventService::Find()->SetSaveData(&progress.GetPlayer()->GetEventSaveDataService());

    // The running tower event, and its map through the router as the hub's let's-go shows it.
    AddRunningTower();
    // The map is shown at the size of the headless view, so that its positions can be read back as
    // pixels. The level below changes the size, and it is set again before the second reading.
    Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
    auto* map = dynamic_cast<ChallengeTowerMapScreen*>(Hud::GetInstance().ShowScreenByClassName("ChallengeTowerMapScreen"));
    ASSERT_NE(map, nullptr);
    map->OnTransitionInStarted();
    map->OnTransitionInDone();
    UseCaseClock();
    // 100 frames of 16 ms make 1.6 seconds, enough for the second that level 1 waits.
    for (int frame = 0; frame < 100; ++frame)
        MapFrame(*map);
    const auto towerProgress = [&progress] {
        return progress.GetPlayer()->GetWorldProgress().GetMapProgress(kChallengeTowerMapId);
    };
    ASSERT_FALSE(towerProgress()->GetLevelProgress(1)->isLocked) << "level 1 opens a second after the fade-in";
    // Taken while level 2 is still locked, to be compared with the same spot once the level is
    // won.
    const Engine::Colour lockedSecond = LevelPixel(*map, "2");

    // Level 1 plays the challenge's file the map bound it to.
    MapDescriptionLevel* level = progress.GetWorldDataModel().GetLevel(kChallengeTowerMapId, 1);
    ASSERT_NE(level, nullptr);
    MapDescriptionLevelDetails details;
    ASSERT_TRUE(GameScreen::LoadLevelDetails(*level, details));
    EXPECT_EQ(details.filePath, ChallengeTowerMapReader::GetFolder(1).CStr() + std::string("/level_0001.itx"));
    Engine::SetScreenSize(640, 1040);
    Engine::SharedPtr<GameScreen> screen(new GameScreen());
    screen->SetLevel(level, details);
    // The rows depend on the level: a puzzle 10 high gets a grid of 13 by 14. The cast is needed
    // because braces do not allow the sum, an int, to narrow silently.
    const int16_t grid[2] = {13, int16_t(details.puzzleHeight + 4)};
    Game game(Content::Testing::BundleAssets(), grid, Engine::Vec2(640.0f, 1040.0f), level, details, screen.Get());
    game.Setup();
    ASSERT_TRUE(Testing::PlayThroughIntro(game, [&game] { game.Update(kFrameMs); }));
    // Waits at most 600 frames, or 9.6 seconds, and stops as soon as the launcher is free; the
    // check after it tells the two ends apart.
    for (int wait = 0; wait < 600 && !game.IsLauncherUnlocked(); ++wait)
        game.Update(kFrameMs);
    ASSERT_TRUE(game.IsLauncherUnlocked());

    std::vector<std::string> problems;
    Host::TouchScript touches = Host::TouchScript::Load(kScript, problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    // Counted from the moment the launcher is free, not from the start of the game, so the
    // script's frames do not depend on how long the intro took.
    uint64_t frame = 0;
    // Both the ended state and the map on top are awaited, since the first alone would stop before
    // the way back is done. The cap of 3000 frames is 48 seconds of play.
    for (; frame < 3000 && !(game.GetCurrentStateId() == Game::kStateEnded && Hud::GetInstance().GetTopScreen() == map);
         ++frame) {
        // Touches are delivered before the update of the same frame, so the game acts on them in
        // that frame. Frame 100 is given to the script as 1600 ms.
        touches.DeliverDue(frame, double(frame * kFrameMs), [&game](const Host::TouchScriptEvent& _touch) {
            const Engine::Vec2 at(_touch.x, _touch.y);
            TouchInputManager& input = *game.GetTouchInputManager();
            if (_touch.phase == Host::TouchPhase::Began)
                input.OnTouchBegin(at, at);
            else
                input.OnTouchEnd(at, at, false);
        });
        game.Update(kFrameMs);
    }
    // A script with touches left over would mean that the level ended earlier than in the
    // recording.
    EXPECT_TRUE(touches.IsFinished());
    ASSERT_EQ(Hud::GetInstance().GetTopScreen(), map) << "the won level goes back to the tower map";
    EXPECT_EQ(map->GetPendingAction(), ChallengeTowerMapScreen::kActionLevelInfo)
        << "the next level's info opens there";
    EXPECT_EQ(towerProgress()->GetLevelProgress(1)->numWins, 1u);
    EXPECT_FALSE(towerProgress()->GetLevelProgress(2)->isLocked);

    // Shown again, the tower has its second level open: its node changes picture.
    Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
    map->OnTransitionInStarted();
    map->OnTransitionInDone();
    EXPECT_FALSE(static_cast<ChallengeTowerLevelNode*>(map->GetLevels()->FindChild("2"))->IsLocked());
    EXPECT_NE(LevelPixel(*map, "2"), lockedSecond);

    map->OnTransitionOutDone();
    Hud::GetInstance().Reset();
    EventService::Find()->RemoveAllEvents();
    EventService::Find()->SetSaveData(nullptr);
    progress.ResetPlayer();
    // The tick source and the frame limit are global, so they are put back for the cases that
    // follow.
    Engine::SetTickSource(nullptr);
    Engine::SetMaxFrameDelta(100);
    LoadingGraphics::DestroyInstance();
}

} // namespace
} // namespace Kelvane::Fizzgrove
