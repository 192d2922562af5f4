// The level end's event popups over the built bundle: the win streak's lose popup with its
// reward groups, its win popup's streak panel, and the level blast's lose popup, drawn headless.
#include "assets/tests/BundleApplication.h"
#include "engine/Core/Platform.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/SpecialEvent/EventLevelBlastProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/tests/WinStreakTesting.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/game/QuitLevelScreen.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/SummaryScreen/EventSummaryScreens.h"
#include "source/screens/SummaryScreen/SummaryWorld.h"
#include "source/screens/tests/TowerTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

constexpr const char* kStreakThreeSlots = R"({"requirements": [1, 2, 3], "rewardTiers": [
    {"rewardID": "gold", "weights": [1, 1, 1]}, {"rewardID": "gem", "weights": [1, 1, 1]},
    {"rewardID": "eagleEye", "weights": [1, 1, 1]}]})";

// The bundle's application, the GUI pack and a fresh profile; the router emptied on both ends.
struct StreakPopups {
    StreakPopups()
    {
        Testing::UseBundleApplication();
        // The streak's pictures are the level HUD's.
        for (const char* pack : {"GUI", "Level"})
            Content::Testing::LoadBundlePack(pack);
        Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }
    ~StreakPopups()
    {
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }
};

template <typename T>
T* StreakShown(const char* _class, const LevelSummaryResult& _result, const std::function<void(T&)>& _before = {})
{
    auto* screen = dynamic_cast<T*>(Hud::GetInstance().ShowScreenByClassName(_class));
    if (screen == nullptr)
        return nullptr;
    if (_before)
        _before(*screen);
    screen->SetResult(_result);
    screen->OnLayoutRequested();
    screen->Update();
    return screen->IsLayoutBound() ? screen : nullptr;
}

Widget* StreakDescendant(Engine::Node* _root, const char* _name)
{
    return dynamic_cast<Widget*>(_root->FindDescendant(_name));
}

bool StreakVisible(Engine::Node* _root, const char* _name)
{
    Widget* widget = StreakDescendant(_root, _name);
    return widget != nullptr && widget->IsVisible();
}

// The reward images of group _group of the "win_streak" panel that are shown.
int StreakShownRewards(Engine::Node* _root, int _group)
{
    auto* group = dynamic_cast<Button*>(StreakDescendant(_root, ("streak" + std::to_string(_group)).c_str()));
    int shown = 0;
    for (int i = 1; group != nullptr && i <= 4; ++i) {
        Widget* image = group->FindWidget(("image_reward" + std::to_string(i)).c_str());
        shown += image != nullptr && image->IsVisible() ? 1 : 0;
    }
    return shown;
}

TEST(WinStreakLoseScreen, ShowsTheGroupOfTheStreakWithOneRewardIconPerTier)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    StreakPopups popups;
    struct Case {
        int32_t streak;
        std::vector<uint32_t> icons;
        int group;   // shown, 0 none: the panel as the layout made it
        int rewards; // images shown in it
    };
    Testing::WinStreakRig streak(kStreakThreeSlots);
    const std::vector<uint32_t> icons = streak.Manager().GetRewardTierIconIds();
    ASSERT_EQ(icons.size(), 3u);
    const std::vector<uint32_t> four = {icons[0], icons[1], icons[2], icons[0]};
    const Case cases[] = {{1, four, 1, 1}, {3, four, 3, 3}, {6, four, 4, 4},
                          {2, {icons[0]}, 2, 1}, // fewer tiers than images: the rest stay empty
                          {2, {}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.streak);
        LevelSummaryResult result;
        result.levelNumber = 12;
        result.hardLevel = true;
        auto* lose = StreakShown<WinStreakLoseScreen>("WinStreakLoseScreen", result, [&c](WinStreakLoseScreen& _screen) {
            _screen.SetWinStreakInfo(0, c.streak, c.icons);
        });
        ASSERT_NE(lose, nullptr);
        Engine::Node* root = lose->GetLayout();
        EXPECT_TRUE(StreakVisible(root, "win_streak"));
        EXPECT_FALSE(StreakVisible(root, "placeholder")) << "the streak stands where the heart would";
        EXPECT_FALSE(StreakVisible(root, "level_blast"));
        ASSERT_NE(root->FindDescendant("hard_level"), nullptr);
        EXPECT_EQ(root->FindDescendant("hard_level")->GetChildCount(), 1u) << "no hard-level header beside its mark";
        for (int group = 1; group <= 4; ++group)
            EXPECT_EQ(StreakVisible(root, ("streak" + std::to_string(group)).c_str()), c.group == 0 || group == c.group)
                << "group " << group;
        if (c.group != 0)
            EXPECT_EQ(StreakShownRewards(root, c.group), c.rewards);
        auto* count = dynamic_cast<TextLabel*>(StreakDescendant(root, "text_streak_count"));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(std::string(count->GetText().CStr()), c.group != 0 ? std::to_string(c.streak) : "0");
        if (c.streak == 6) {
            auto* group = dynamic_cast<Button*>(StreakDescendant(root, "streak4"));
            const auto [shown, hidden] = Testing::DrawnWithAndWithout(*lose, group, 390.0f, 605.0f);
            EXPECT_NE(shown, hidden) << "the fourth group's rewards";
        }
        Hud::GetInstance().Reset();
    }
}

TEST(LevelBlastLoseScreen, InvitesABlastLevelAgainOnlyWhenTheActiveEventTakesNoLife)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    StreakPopups popups;
    Engine::Application& application = *Engine::Application::s_current;
    if (EventService::Find() == nullptr)
        application.AddComponent(new EventService());
    struct Case {
        const char* name;
        const char* loseLife;
        int32_t state;
        uint32_t level;
        bool shown;
    };
    const Case cases[] = {{"active, no life lost", "false", EventProperties::kStateActive, 3, true},
                          {"a life lost", "true", EventProperties::kStateActive, 3, false},
                          {"not active", "false", EventProperties::kStateTimeOver, 3, false},
                          {"another level", "false", EventProperties::kStateActive, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::SharedPtr<EventProperties> event(EventProperties::Create("Level_Blast"));
        event->ReadSettings(Testing::Parse(std::string(R"({"event_type": "Level_Blast", "blast_level": 3, "lose_life": )")
                                           + c.loseLife + "}"));
        event->SetState(c.state);
        EventService::Find()->AddEvent(event.Get());
        LevelSummaryResult result;
        result.mapId = LevelSummaryResult::kLevelBlastMapId;
        result.levelNumber = c.level;
        auto* lose = StreakShown<LevelBlastLoseScreen>("LevelBlastLoseScreen", result);
        ASSERT_NE(lose, nullptr);
        Engine::Node* root = lose->GetLayout();
        EXPECT_EQ(StreakVisible(root, "level_blast"), c.shown);
        EXPECT_FALSE(StreakVisible(root, "win_streak"));
        auto* objective = dynamic_cast<TextLabel*>(StreakDescendant(root, "text_objective"));
        ASSERT_NE(objective, nullptr);
        EXPECT_EQ(objective->IsVisible() && objective->GetText() == Engine::String("Beat the Ravid Ivivod!"), c.shown);
        if (c.shown) {
            const auto [shown, hidden] = Testing::DrawnWithAndWithout(*lose, StreakDescendant(root, "level_blast"), 240.0f, 605.0f);
            EXPECT_NE(shown, hidden) << "the gate's frame in the heart's place";
        }
        Hud::GetInstance().Reset();
        EventService::Find()->RemoveAllEvents();
    }
}

TEST(WinStreakWinScreen, ShowsTheStreakReachedAsItsOnlyQuestPanel)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    StreakPopups popups;
    Testing::WinStreakRig streak(kStreakThreeSlots);
    streak.Record().primary_collected = 2;
    // The panels are the world's to make.
    ISummaryWorld::Install(&SummaryWorld::GetInstance());
    struct Uninstall {
        ~Uninstall() { ISummaryWorld::Install(nullptr); }
    } uninstall;
    LevelSummaryResult result;
    result.score = 900;
    result.stars = 1;
    result.levelNumber = 5;
    auto* win = StreakShown<WinStreakWinScreen>("WinStreakWinScreen", result);
    ASSERT_NE(win, nullptr);
    ASSERT_EQ(win->GetQuestPanelList().size(), 1u);
    Engine::Node* panel = win->GetQuestPanelList().front()->GetRootNode();
    ASSERT_NE(panel, nullptr);
    auto* count = dynamic_cast<TextLabel*>(panel->FindDescendant("text_streak_count"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetText(), Engine::String("2"));
    EXPECT_EQ(win->GetLayout()->FindDescendant("progress_completed"), nullptr) << "not the all-done note";
    EXPECT_TRUE(StreakVisible(win->GetLayout(), "text_level_name"));
    // The panel rests with its icon at the slot's left.
    const auto [shown, hidden] = Testing::DrawnWithAndWithout(*win, panel, 130.0f, 608.0f);
    EXPECT_NE(shown, hidden) << "the streak's panel";
}

TEST(WinStreakQuitScreen, ShowsTheStreaksGroupWithItsRewardsInPlaceOfTheHeart)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    StreakPopups popups;
    Testing::WinStreakRig streak(kStreakThreeSlots);
    streak.Record().primary_collected = 2;
    ASSERT_EQ(streak.Manager().GetRewardTierIconIds().size(), 3u);
    auto* quit = Hud::GetInstance().ShowScreenByName<WinStreakQuitScreen>(QuitLevelScreen::kWinStreakVariant, 1, false,
                                                                          false, true);
    ASSERT_NE(quit, nullptr);
    quit->OnLayoutRequested();
    quit->Update();
    ASSERT_TRUE(quit->IsLayoutBound());
    Engine::Node* root = quit->GetLayout();
    EXPECT_FALSE(StreakVisible(root, "heart_regular"));
    EXPECT_TRUE(StreakVisible(root, "win_streak"));
    EXPECT_TRUE(StreakVisible(root, "streak2"));
    EXPECT_FALSE(StreakVisible(root, "streak1"));
    EXPECT_EQ(StreakShownRewards(root, 2), 2);
    auto* count = dynamic_cast<TextLabel*>(StreakDescendant(root, "text_streak_count"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetText(), Engine::String("2"));
    const auto [shown, hidden] = Testing::DrawnWithAndWithout(*quit, StreakDescendant(root, "streak2"), 320.0f, 495.0f);
    EXPECT_NE(shown, hidden) << "the group's rewards";
}

} // namespace
} // namespace Kelvane::Fizzgrove
