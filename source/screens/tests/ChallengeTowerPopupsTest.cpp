// The tower's popups and panels over a running tower event of our content (challenge 1, five
// levels; challenge 2 the hard one): the level info, the grand prize, the lose and quit
// summaries, and the tower's kinds of the event hub and the event-ended screen.
#include "assets/tests/BundleApplication.h"
#include "engine/Core/Platform.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/TQNUsers/LivesInventoryComponent.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/ChallengeTowerProgressStrip.h"
#include "source/game/QuitLevelScreen.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/gui/TimerWidget.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/screens/ChallengeTower/ChallengeTowerGrandPrizeScreen.h"
#include "source/screens/ChallengeTower/ChallengeTowerHubController.h"
#include "source/screens/ChallengeTower/ChallengeTowerHubPanel.h"
#include "source/screens/ChallengeTower/ChallengeTowerLevelInfoScreen.h"
#include "source/screens/ChallengeTower/ChallengeTowerLoseScreen.h"
#include "source/screens/ChallengeTower/ChallengeTowerMapScreen.h"
#include "source/screens/Loading/LoadingGraphics.h"
#include "source/screens/tests/TowerTesting.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;

// Gives null both when no node has the name and when the node is of another type, since a
// dynamic_cast of null is null. Callers can therefore test one result for both.
template <class T>
T* TowerFind(Engine::Node* _root, const char* _name)
{
    return dynamic_cast<T*>(_root->FindDescendant(_name));
}

// A missing label gives a text of its own instead of a crash, so a failed comparison prints that
// the label was not found.
std::string TowerText(Engine::Node* _root, const char* _name)
{
    auto* label = TowerFind<TextLabel>(_root, _name);
    return label != nullptr ? label->GetText().CStr() : "(none)";
}

// Zero stands for a missing node, a node that is not an image and an image without a drawer, so a
// comparison with a real texture id fails in all three.
uint32_t TowerTexture(Engine::Node* _root, const char* _name)
{
    auto* image = TowerFind<Image>(_root, _name);
    return image != nullptr && image->GetDrawer() != nullptr ? image->GetDrawer()->GetTextureId() : 0;
}

// False means hidden or absent. Checks that expect true therefore also prove that the layout has
// the node.
bool TowerVisible(Engine::Node* _root, const char* _name)
{
    Engine::Node* node = _root->FindDescendant(_name);
    return node != nullptr && node->IsVisible();
}

// The player, the event service and our tower's content, with a running tower event in the
// service (which owns it); everything is put back as it was found.
struct RunningTower {
    // By the time this body runs the members below are set up in their declared order: the
    // bundle's packs are loaded and the case's folders exist, so files can be copied into them.
    RunningTower()
    {
        Engine::Application* application = Content::Testing::TestApplication();
        if (application->GetComponent<EventService>() == nullptr)
            application->AddComponent(new EventService());
        std::filesystem::copy(KELVANE_ASSETS_DIR "dlc/archives/dlc_event_challenge_tower", folders.Documents(),
                              std::filesystem::copy_options::recursive);
        // The layouts are read from the bundle folder, which is now the case's own.
        for (const char* layout : {"screen_challenge_tower_level_info.json", "screen_challenge_tower_grand_prize.json",
                                   "screen_challenge_tower_level_failed.json", "screen_challenge_tower_quit_level.json",
                                   "screen_event_hub.json", "screen_mini_event_ended.json"})
            std::filesystem::copy_file(std::filesystem::path(KELVANE_BUNDLE) / layout, folders.Bundle() / layout);
        Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
        Hud::GetInstance().Reset();
        // The player is reset before its saves are handed to the service, so the pointer the
        // service gets belongs to the state this case works on.
        ProgressLogic::GetInstance().ResetPlayer();
        EventService::Find()->SetSaveData(&Saves());
        // The member keeps a plain pointer beside the service's ownership. Cases use it to change
        // the event's times and state while it runs, and it must not be used once the service's
        // events are removed.
        tower = new EventChallengeTowerProperties();
        Json::Value settings;
        settings["event_type"] = "Challenge_Tower";
        settings["challenge_id"] = 1;
        // The second challenge is what hard mode plays; without it the cases that switch the mode
        // on would have no tower of their own to show.
        settings["hard_challenge_id"] = 2;
        tower->ReadSettings(settings);
        const uint32_t now = uint32_t(std::time(nullptr));
        // Times and state are set separately: a window from a minute ago to an hour ahead, and the
        // Active state by hand. A case can thus change one and leave the other, as the hub's
        // countdown case and the level info's time-out do.
        tower->SetTimes(now - 60, now + 3600);
        tower->SetState(EventProperties::kStateActive);
        EventService::Find()->AddEvent(tower);
    }
    // The body runs before the members are destroyed, so the screens and the event go while the
    // case's folders are still there. The service's pointer to the saves is cleared before the
    // player behind it is reset.
    ~RunningTower()
    {
        Hud::GetInstance().Reset();
        EventService::Find()->RemoveAllEvents();
        EventService::Find()->SetSaveData(nullptr);
        ProgressLogic::GetInstance().ResetPlayer();
        LoadingGraphics::DestroyInstance();
    }
    // Asks for the player on every call instead of keeping a reference, so a reset between two
    // calls does no harm.
    static TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
    static EventSaveDataService& Saves() { return Player().GetEventSaveDataService(); }
    // Opens levels 1 to _levels, the last one included: 3 opens 1, 2 and 3, and 0 opens none. It
    // never locks a level, so it relies on the fresh player for those above.
    static void Unlock(uint32_t _levels)
    {
        for (uint32_t level = 1; level <= _levels; ++level)
            Player().GetWorldProgress().SetLevelLocked(kChallengeTowerMapId, level, false);
    }

    // The bundle's folders and packs first (the layouts' common pictures and the tower's): the
    // case's own folders go over them.
    static bool UseBundle()
    {
        // Returns a value only so that the call can initialise a member, which makes it run ahead
        // of the constructor's body and of the folders.
        Testing::UseBundleApplication();
        Content::Testing::LoadBundlePack("GUI");
        Content::Testing::LoadBundlePack("Event_ChallengeTower");
        return true;
    }
    // Must stay declared above the folders, as members are initialised in the order of their
    // declaration. The other way round, the bundle's folders would be set after the case's own.
    // The value itself is not read.
    bool bundle = UseBundle();
    TempFolders folders;
    EventChallengeTowerProperties* tower = nullptr;
};

// A popup the router shows by name, its layout built.
template <class T>
T* TowerShowBuilt(const char* _name)
{
    // The layout is requested before the update, which finishes building it. The result is null if
    // the router shows nothing or a screen of another type. Screens that need their level or
    // result before the layout is built are shown by hand in their cases instead.
    auto* screen = dynamic_cast<T*>(Hud::GetInstance().ShowScreenByClassName(_name));
    if (screen != nullptr) {
        screen->OnLayoutRequested();
        screen->Update();
    }
    return screen;
}

// Looks through all the names the router shows, not just the top one, so a popup lying under
// another still counts.
bool TowerShownByRouter(const char* _name)
{
    const std::vector<Engine::String> shown = Hud::GetInstance().GetShownNames();
    return std::find(shown.begin(), shown.end(), Engine::String(_name)) != shown.end();
}

// The view pixel of layout point (_x, _y) as drawn, and as drawn with _node hidden.
TEST(ChallengeTowerLevelInfo, CountsTheLevelsLeftAndClosesAsTheEventEnds)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    struct Case {
        const char* name;
        uint32_t unlocked;
        bool prizeCollected;
        const char* text;
    };
    // The count includes the level now open: with two of five open it is 5 - 2 + 1 = 4, and with
    // all five open 5 - 5 + 1 = 1. The third case has the same five levels open, so only the
    // collected prizes can turn its text from one level left to completed.
    for (const Case& c : {Case{"two of five open", 2, false, "4 Levels left"}, Case{"all five open", 5, false, "1 Level left"},
                          Case{"every prize collected", 5, true, "COMPLETED"}}) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so each case starts from a fresh player and a fresh event, and the
        // collected prizes of one do not reach the next.
        RunningTower running;
        RunningTower::Unlock(c.unlocked);
        if (c.prizeCollected) {
            RunningTower::Saves().AddRewardTierCollected("Challenge_Tower", 1);
            RunningTower::Saves().AddRewardTierCollected("Challenge_Tower", 2);
        }
        MapDescriptionLevel level(kChallengeTowerMapId, 2, nullptr);
        // The server's clock two hours ahead: the event runs on the device's, as its end does.
        struct ServerAhead {
            ServerAhead()
            {
                // The event ends 3600 seconds from now, and this clock is 7200 ahead, so a screen
                // that counted by it would find the event over for an hour. The hook is global;
                // the destructor clears it even when a failed assertion leaves the case early.
                TimerWidget::s_serverTime = [] { return uint32_t(std::time(nullptr)) + 7200; };
            }
            ~ServerAhead() { TimerWidget::s_serverTime = nullptr; }
        } serverAhead;
        auto* info = dynamic_cast<ChallengeTowerLevelInfoScreen*>(
            Hud::GetInstance().ShowScreenByClassName("ChallengeTowerLevelInfoScreen"));
        ASSERT_NE(info, nullptr);
        // The level is set before the layout is requested, so the texts are built for it from the
        // start.
        info->SetLevel(&level);
        info->OnLayoutRequested();
        info->Update();
        ASSERT_TRUE(info->IsLayoutBound());
        EXPECT_EQ(TowerText(info->GetLayout(), "text_level_num"), c.text);
        EXPECT_FALSE(TowerVisible(info->GetLayout(), "hard_mode")) << "normal mode";
        ASSERT_NE(info->GetProgressStrip(), nullptr);
        EXPECT_EQ(info->GetProgressStrip()->GetStageCount(), 5u);
        // The two fields are joined so that one comparison covers both: with no time left they
        // would read 00 and 00.
        EXPECT_NE(TowerText(info->GetLayout(), "text_days_number") + TowerText(info->GetLayout(), "text_hours_number"),
                  "0000")
            << "an hour left";
        // Drawn with its strip's pictures, the panel where the layout puts it.
        Content::Testing::StepFrame(16, *info);
        // The same pixel is taken with the panel and with it hidden. The two colours can differ
        // only if the panel really paints at that point, so no fixed colour has to be written into
        // the case.
        const auto [shown, without] =
            Testing::DrawnWithAndWithout(*info, info->GetLayout()->FindDescendant("content"), 320.0f, 560.0f);
        EXPECT_NE(shown, without);

        // An update while the event still runs must leave the popup open; only then does its
        // closing below prove anything about the time.
        info->Update();
        EXPECT_TRUE(TowerShownByRouter("ChallengeTowerLevelInfoScreen"));
        // Moves the end to one second after the epoch, long past on any clock, so the case need
        // not wait for the hour to run out. The state stays Active, which leaves the time as the
        // only reason to close.
        running.tower->SetTimes(0, 1);
        info->Update();
        EXPECT_FALSE(TowerShownByRouter("ChallengeTowerLevelInfoScreen")) << "the time ran out";
    }
}

TEST(ChallengeTowerLevelInfo, PlayStartsTheLevelOnceAndOnlyWithLives)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    // Static, so that the starter below can count without capturing anything. It keeps its value
    // between rounds, which is why each round sets it to 0.
    static int s_started;
    struct StarterSwap {
        // The starter is a global hook. The old one is kept here and put back by the destructor,
        // also when an assertion ends the case early.
        decltype(Hud::s_levelStarter) saved = Hud::s_levelStarter;
        ~StarterSwap() { Hud::s_levelStarter = saved; }
    } swap;
    // Stands in for the level screen: the router took the level.
    static Engine::SharedPtr<Engine::Screen> s_levelScreen(new Engine::Screen(640, 960, 1, 0, 0, false));
    Hud::s_levelStarter = [](MapDescriptionLevel*) -> Engine::Screen* {
        ++s_started;
        return s_levelScreen.Get();
    };
    for (const bool lives : {true, false}) {
        SCOPED_TRACE(lives ? "with lives" : "without lives");
        RunningTower running;
        RunningTower::Unlock(1);
        LivesInventoryComponent& inventory = RunningTower::Player().GetLivesInventory();
        // Uses up lives one at a time until none is left, so the case does not depend on how many
        // a fresh player has.
        if (!lives)
            while (inventory.HasLives(1))
                inventory.UseLives(1);
        s_started = 0;
        MapDescriptionLevel level(kChallengeTowerMapId, 1, nullptr);
        auto* info = TowerShowBuilt<ChallengeTowerLevelInfoScreen>("ChallengeTowerLevelInfoScreen");
        ASSERT_NE(info, nullptr);
        info->SetLevel(&level);
        // Clicked twice on purpose. With lives the first click starts the level and the second
        // must be ignored, giving 1 and not 2; without lives neither may start it, giving 0.
        info->GetPlayButton()->m_clickSignal.Emit("button_play");
        info->GetPlayButton()->m_clickSignal.Emit("button_play");
        EXPECT_EQ(s_started, lives ? 1 : 0);
        // Expected in both rounds, so the map's timestamp is set even when no level could be
        // started.
        EXPECT_NE(RunningTower::Player().GetWorldProgress().GetMapProgress(kChallengeTowerMapId)->GetProgressTimestamp(), 0u);
    }
}

TEST(ChallengeTowerLevelInfo, WithoutATowerEventLeavesForTheWorldMap)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    RunningTower running;
    // The service stays in place but holds no event, which is the situation a popup meets when the
    // event is gone. The tower pointer of the fixture is not to be used from here on.
    EventService::Find()->RemoveAllEvents();
    auto* info = TowerShowBuilt<ChallengeTowerLevelInfoScreen>("ChallengeTowerLevelInfoScreen");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetProgressStrip(), nullptr);
    // With no tower to show, the update does not merely close the popup but brings up the world
    // map.
    info->Update();
    EXPECT_TRUE(TowerShownByRouter("MapScreen"));
}

// Tiers of gold with the amounts 10, 20, ...
std::vector<std::unique_ptr<ICollectionRewardTier>> TowerGoldTiers(size_t _count)
{
    std::vector<std::unique_ptr<ICollectionRewardTier>> tiers;
    for (size_t i = 0; i < _count; ++i) {
        Json::Value tier;
        tier["rewardID"] = "gold";
        // Each tier has its own amount, 10, 20 and 30 for three of them, so a label that shows the
        // wrong tier is noticed.
        tier["rewardAmount"] = int(10 * (i + 1));
        // The tier is first created by its kind and then reads its amount from the settings. The
        // vector owns it from the start.
        tiers.emplace_back(RewardUtils::CreateRewardTier("gold"));
        tiers.back()->ReadSettings(tier);
    }
    return tiers;
}

// The screen takes plain pointers. They are good only as long as the vector that owns the tiers,
// so the owner has to outlive their use.
std::vector<ICollectionRewardTier*> TowerBorrowed(const std::vector<std::unique_ptr<ICollectionRewardTier>>& _tiers)
{
    std::vector<ICollectionRewardTier*> borrowed;
    for (const auto& tier : _tiers)
        borrowed.push_back(tier.get());
    return borrowed;
}

TEST(ChallengeTowerGrandPrize, ThreeTiersDrawTheirGroupAtItsPlaceAndOtherCountsShowNone)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    RunningTower running;
    // Declared before the screen and therefore destroyed after it, so the pointers the screen was
    // given stay valid.
    const auto three = TowerGoldTiers(3);
    Engine::SharedPtr<ChallengeTowerGrandPrizeScreen> screen(new ChallengeTowerGrandPrizeScreen());
    // Rewards and mode are set before the layout is requested, because they decide which group and
    // which header it shows.
    screen->SetRewards(TowerBorrowed(three));
    screen->SetHardMode(false);
    screen->OnLayoutRequested();
    screen->Update();
    ASSERT_TRUE(screen->IsLayoutBound());
    Engine::Node* root = screen->GetLayout();
    // The layout has one group for each count from one to five, so three tiers pick reward3 and
    // leave the other four hidden.
    Engine::Node* group = root->FindDescendant("reward3");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsVisible());
    EXPECT_FLOAT_EQ(group->GetTransform()->GetPosition().y, 540.0f);
    for (const char* hidden : {"reward1", "reward2", "reward4", "reward5", "header_hard"})
        EXPECT_FALSE(TowerVisible(root, hidden)) << hidden;
    // 30 is the amount of the third tier, 10 * (2 + 1), and so belongs to the group's third label.
    // The icon can be compared at the first image because all three tiers are gold.
    const RewardUIData gold = RewardUtils::GetRewardUIData("gold", 30);
    // Searched from the group and not from the root, so that the answer comes from the group that
    // is shown.
    EXPECT_EQ(TowerText(group, "text_reward3"), gold.m_text.CStr());
    EXPECT_EQ(TowerTexture(group, "image_reward1"), gold.m_iconId);
    EXPECT_EQ(TowerText(root, "text_line1"), "Complete all five levels with");
    EXPECT_EQ(TowerText(root, "text_line2"), "one life to get the reward!");
    EXPECT_EQ(TowerTexture(root, "image_banner"), ChallengeTowerGrandPrizeScreen::kBannerTexture);

    // The middle icon of the group is drawn where the layout puts it, 540 down.
    Content::Testing::StepFrame(16, *screen);
    const auto [shown, without] = Testing::DrawnWithAndWithout(*screen, group->FindDescendant("image_reward2"), 320.0f, 540.0f);
    EXPECT_NE(shown, without);
    EXPECT_EQ(shown.a, 255);

    // The hard prize keeps the layout's lines; none or six tiers have no group to show.
    const auto six = TowerGoldTiers(6);
    // A null pointer stands for no tiers at all. It is cast because both entries of the list must
    // have the same type.
    for (const auto* tiers : {&six, static_cast<const decltype(six)*>(nullptr)}) {
        // The old layout is dropped first, so that the new rewards and the hard mode are applied
        // to a freshly built one.
        screen->UnloadLayout();
        screen->SetRewards(tiers != nullptr ? TowerBorrowed(*tiers) : std::vector<ICollectionRewardTier*>());
        screen->SetHardMode(true);
        screen->OnLayoutRequested();
        screen->Update();
        ASSERT_TRUE(screen->IsLayoutBound());
        // Fetched again, since the root and group found earlier belonged to the layout that was
        // unloaded.
        root = screen->GetLayout();
        for (const char* hidden : {"reward1", "reward2", "reward3", "reward4", "reward5"})
            EXPECT_FALSE(TowerVisible(root, hidden)) << hidden;
        EXPECT_TRUE(TowerVisible(root, "header_hard"));
        EXPECT_EQ(TowerText(root, "text_line1"), "Beat every hard level") << "the layout's own";
    }
}

TEST(ChallengeTowerLoseScreen, MarksTheLostLevelAndStartsOverAtTheTowersFirstLevel)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    struct Case {
        const char* name;
        bool hard;
        bool everyPrize;
    };
    // The first two cases differ only in the mode, and so in the panel shown; the third differs
    // only in the collected prizes, and so in what starting over does to the levels.
    for (const Case& c : {Case{"normal", false, false}, Case{"hard", true, false}, Case{"every prize won", false, true}}) {
        SCOPED_TRACE(c.name);
        RunningTower running;
        // Levels 1 to 3 are open and the result below names level 3 as lost, so the cross belongs
        // on the third stage and not on the second.
        RunningTower::Unlock(3);
        RunningTower::Saves().SetChallengeTowerHardMode(c.hard);
        if (c.everyPrize) {
            RunningTower::Saves().AddRewardTierCollected("Challenge_Tower", 1);
            RunningTower::Saves().AddRewardTierCollected("Challenge_Tower", 2);
        }
        auto* lose = dynamic_cast<ChallengeTowerLoseScreen*>(Hud::GetInstance().ShowScreenByClassName("ChallengeTowerLoseScreen"));
        ASSERT_NE(lose, nullptr);
        LevelSummaryResult result;
        result.levelNumber = 3;
        result.mapId = kChallengeTowerMapId;
        result.challengeTower = true;
        // The result goes in before the layout is requested, as the strip's mark and the texts are
        // made from it.
        lose->SetResult(result);
        lose->OnLayoutRequested();
        lose->Update();
        ASSERT_TRUE(lose->IsLayoutBound());
        Engine::Node* root = lose->GetLayout();
        // The two panels exclude each other: hard mode shows hard_mode and hides pop_up, normal
        // mode the reverse.
        EXPECT_EQ(TowerVisible(root, "hard_mode"), c.hard);
        EXPECT_EQ(TowerVisible(root, "pop_up"), !c.hard);
        EXPECT_TRUE(TowerVisible(root, "Cross_3")) << "the lost level";
        EXPECT_FALSE(TowerVisible(root, "Cross_2"));
        Content::Testing::StepFrame(16, *lose);
        const auto [shown, without] = Testing::DrawnWithAndWithout(*lose, root->FindDescendant("content"), 320.0f, 560.0f);
        EXPECT_NE(shown, without) << "drawn with its strip's pictures";
        ASSERT_NE(lose->GetTryAgainButton(), nullptr);
        EXPECT_EQ(lose->GetTryAgainButton()->GetName(), "button_start_over");

        lose->GetTryAgainButton()->m_clickSignal.Emit("button_start_over");
        // The router was reset when the fixture was made, so a tower map on top can only have come
        // from this click.
        auto* map = dynamic_cast<ChallengeTowerMapScreen*>(Hud::GetInstance().GetTopScreen());
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetPendingAction(), ChallengeTowerMapScreen::kActionLevelInfo);
        // Starting over locks level 3 again in the normal and the hard case. Once every prize is
        // won there is no run left to lose, and the level stays open.
        EXPECT_EQ(RunningTower::Player().GetWorldProgress().IsLevelLocked(kChallengeTowerMapId, 3), !c.everyPrize);
    }
}

TEST(ChallengeTowerQuitScreen, ShowsTheStripAndNoLifeAtStake)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    RunningTower running;
    // Built directly and not through the router, as only its layout is looked at and no way out of
    // it is taken.
    Engine::SharedPtr<ChallengeTowerQuitScreen> quit(new ChallengeTowerQuitScreen(QuitLevelScreen::kTowerVariant));
    quit->OnLayoutRequested();
    quit->Update();
    ASSERT_TRUE(quit->IsLayoutBound());
    // With this type the screen has no life to announce as lost, unlike a quit that costs one.
    EXPECT_EQ(quit->GetQuitType(), QuitLevelScreen::eQuitType_None);
    ASSERT_NE(quit->GetProgressStrip(), nullptr);
    EXPECT_EQ(quit->GetProgressStrip()->GetStageCount(), 5u);
    EXPECT_FALSE(TowerVisible(quit->GetLayout(), "hard_mode"));
    // The strip goes with the layout, so a pointer to it taken earlier must not be used after this
    // call.
    quit->UnloadLayout();
    EXPECT_EQ(quit->GetProgressStrip(), nullptr);
}

TEST(ChallengeTowerHub, ThePanelShowsTheModesTowerAndLetsGoOnlyWhileActive)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    struct Case {
        const char* name;
        bool hard;
        int32_t state;
    };
    for (const Case& c : {Case{"active", false, EventProperties::kStateActive}, Case{"hard", true, EventProperties::kStateActive},
                          Case{"countdown", false, EventProperties::kStateCountdown}}) {
        SCOPED_TRACE(c.name);
        RunningTower running;
        RunningTower::Saves().SetChallengeTowerHardMode(c.hard);
        // Overrides the Active state the fixture set, while the times still say that the event
        // runs. The buttons therefore follow the state and not the clock.
        running.tower->SetState(c.state);
        Engine::SharedPtr<Scene> layout(Scene::Load("screen_event_hub.json"));
        ASSERT_NE(layout.Get(), nullptr);
        EventHubChallengeTowerScreenModel model;
        // The model is initialised from the layout first, the view then works on the model, and
        // the controller comes last with both. Each step needs what the one before it has filled
        // in.
        model.Initialise(layout.Get(), Engine::SharedPtr<EventProperties>(running.tower));
        EventHubChallengeTowerScreenView view;
        view.Initialise(&model);
        EventHubChallengeTowerScreenController controller;
        controller.Initialise(&model, &view);

        // The picture depends on the mode alone; the countdown case expects the same one as the
        // active case. The ended screen's banner is checked against the same two ids.
        EXPECT_EQ(TowerTexture(layout.Get(), "image_challenge_tower"), c.hard ? 405145397u : 3020938869u);
        // The general hub layout has an event image and an okay button of its own. The tower's
        // panel brings its own picture and buttons, so these two must be out of the way.
        EXPECT_FALSE(TowerVisible(layout.Get(), "image_event_image"));
        EXPECT_FALSE(TowerVisible(layout.Get(), "button_okay"));
        EXPECT_EQ(TowerVisible(layout.Get(), "header"), !c.hard);
        EXPECT_EQ(TowerVisible(layout.Get(), "header_hard"), c.hard);
        EXPECT_EQ(TowerVisible(model.m_panel, "text_description1"), !c.hard);
        EXPECT_EQ(TowerVisible(model.m_panel, "text_description1_hard"), c.hard);
        EXPECT_EQ(model.m_descriptionTexts.size(), 2u);
        const bool active = c.state == EventProperties::kStateActive;
        // Exactly one of the two buttons is to be seen: let's go while the event is Active, okay
        // otherwise.
        EXPECT_EQ(TowerVisible(layout.Get(), "LetsGo_Chllenge_Tower"), active);
        EXPECT_EQ(TowerVisible(layout.Get(), "Okay_Challenge_Tower"), !active);

        ASSERT_NE(model.m_letsGoButton, nullptr);
        // Emitted in the countdown case as well, where the button is hidden. The signal does not
        // ask whether the button can be seen, so the refusal has to come from the handling of the
        // click.
        model.m_letsGoButton->m_clickSignal.Emit("button_lets_go");
        auto* map = dynamic_cast<ChallengeTowerMapScreen*>(Hud::GetInstance().GetTopScreen());
        EXPECT_EQ(map != nullptr, active) << "let's go leads into the tower only while it is Active";
        // The action is checked only where a map was opened; in the countdown case the pointer is
        // rightly null.
        if (map != nullptr)
            EXPECT_EQ(map->GetPendingAction(), ChallengeTowerMapScreen::kActionGrandPrize);
    }
}

TEST(ChallengeTowerEnded, ShowsTheBannerOfTheModeInPlaceOfTheEventImage)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    for (const bool hard : {false, true}) {
        RunningTower running;
        RunningTower::Saves().SetChallengeTowerHardMode(hard);
        Engine::SharedPtr<Scene> layout(Scene::Load("screen_mini_event_ended.json"));
        ASSERT_NE(layout.Get(), nullptr);
        // Only the model and the view are needed here, since the case looks at the picture and
        // clicks nothing.
        EventCompleteScreenChallengeTowerModel model("challenge_tower");
        model.Initialise(layout.Get(), Engine::SharedPtr<EventProperties>(running.tower));
        EventCompleteScreenChallengeTowerView view;
        view.Initialise(&model);
        EXPECT_FALSE(TowerVisible(layout.Get(), "image_event_image"));
        // Read after the view is initialised, and checked along with its drawer first, so that a
        // missing banner ends the case instead of crashing it.
        ASSERT_NE(model.m_banner, nullptr);
        ASSERT_NE(model.m_banner->GetDrawer(), nullptr);
        EXPECT_EQ(model.m_banner->GetDrawer()->GetTextureId(), hard ? 405145397u : 3020938869u);
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
