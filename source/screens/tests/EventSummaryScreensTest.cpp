// The level end's event popups over the built bundle: the win streak's lose popup with its
// reward groups, its win popup's streak panel, and the level blast's lose popup, drawn headless;
// and the win streak's info screen with its meter.
#include "assets/tests/BundleApplication.h"
#include "engine/Core/Platform.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "platform/skeletal/AnimationState.h"
#include "platform/skeletal/Skeleton.h"
#include "platform/skeletal/SkeletonData.h"
#include "source/SpecialEvent/EventLevelBlastProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/tests/WinStreakTesting.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/Scene.h"
#include "source/gui/LayoutScale.h"
#include "source/gui/TextLabel.h"
#include "source/game/QuitLevelScreen.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/SummaryScreen/EventSummaryScreens.h"
#include "source/screens/EventHub/WinStreakInfoPanel.h"
#include "source/screens/SummaryScreen/SummaryWorld.h"
#include "source/screens/WinStreakInfoScreen.h"
#include "source/screens/tests/TowerTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// Three rewards with equal weights over three requirements. The tests rely on this giving three
// tier icons, one fewer than the four image slots of a group.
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
        // The pixel positions probed in the tests are fixed numbers, so the view must always have
        // this size.
        Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }
    // Runs also when an ASSERT leaves the test early, so no screen or progress reaches the next
    // test.
    ~StreakPopups()
    {
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }
};

// Opens a screen by its class name and brings it to a bound layout. The order matters: _before
// runs first, then the result is set, and only then is the layout requested, so the layout is
// built with all its data. Null means that the name gave no screen of type T or that the layout
// did not bind.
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
    // Gives null for a missing node and also for a node that is not a Widget.
    return dynamic_cast<Widget*>(_root->FindDescendant(_name));
}

bool StreakVisible(Engine::Node* _root, const char* _name)
{
    // A missing widget counts as not visible. A check that something is hidden therefore passes
    // when it is absent too, so tests that need it to exist have to assert that separately.
    Widget* widget = StreakDescendant(_root, _name);
    return widget != nullptr && widget->IsVisible();
}

// The reward images of group _group of the "win_streak" panel that are shown.
int StreakShownRewards(Engine::Node* _root, int _group)
{
    // The group number is part of the name, so 2 looks for "streak2". A missing group makes the
    // loop end at once and gives 0.
    auto* group = dynamic_cast<Button*>(StreakDescendant(_root, ("streak" + std::to_string(_group)).c_str()));
    int shown = 0;
    for (int i = 1; group != nullptr && i <= 4; ++i) {
        // A group may have fewer than four images; the slots it lacks add nothing.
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
    // The rig must live as long as the screens that read the streak, so it is made once before the
    // loop.
    Testing::WinStreakRig streak(kStreakThreeSlots);
    const std::vector<uint32_t> icons = streak.Manager().GetRewardTierIconIds();
    ASSERT_EQ(icons.size(), 3u);
    // There are only three tiers, so the first icon is used twice to fill the four images of the
    // largest group.
    const std::vector<uint32_t> four = {icons[0], icons[1], icons[2], icons[0]};
    // The group follows the streak up to 4: a streak of 3 shows group 3, and 6 is held at group 4.
    // The number of rewards is limited by the icons as well: a streak of 2 with a single icon
    // shows group 2 with 1 image. Without icons the panel is not set up at all.
    const Case cases[] = {{1, four, 1, 1}, {3, four, 3, 3}, {6, four, 4, 4},
                          {2, {icons[0]}, 2, 1}, // fewer tiers than images: the rest stay empty
                          {2, {}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.streak);
        LevelSummaryResult result;
        result.levelNumber = 12;
        // Set on purpose in every case: the popup must not add a hard-level header even for a hard
        // level.
        result.hardLevel = true;
        // The streak has to be handed over before the layout is built, which is why it goes
        // through the hook that runs first.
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
        // Without icons all four groups stay visible as the layout made them; otherwise exactly
        // one is.
        for (int group = 1; group <= 4; ++group)
            EXPECT_EQ(StreakVisible(root, ("streak" + std::to_string(group)).c_str()), c.group == 0 || group == c.group)
                << "group " << group;
        if (c.group != 0)
            EXPECT_EQ(StreakShownRewards(root, c.group), c.rewards);
        auto* count = dynamic_cast<TextLabel*>(StreakDescendant(root, "text_streak_count"));
        ASSERT_NE(count, nullptr);
        // The number shown is the real streak, so 6 reads "6" although group 4 is used. In the
        // case without icons the layout's own "0" remains, even with a streak of 2.
        EXPECT_EQ(std::string(count->GetText().CStr()), c.group != 0 ? std::to_string(c.streak) : "0");
        if (c.streak == 6) {
            auto* group = dynamic_cast<Button*>(StreakDescendant(root, "streak4"));
            ASSERT_NE(group, nullptr);
            // Looked at on its second reward: the strip's middle falls between two.
            Widget* second = group->FindWidget("image_reward2", true);
            ASSERT_NE(second, nullptr);
            // Takes the reward's origin up through its parents, one local matrix at a time, and
            // stops below the group. The result is in the group's coordinates, and the fixed 390
            // and 605 then carry it into the view.
            Engine::Vec2 at(0.0f, 0.0f);
            for (Engine::Node* node = second; node != group; node = node->GetParent())
                at = node->GetLocalMatrix().TransformPoint(at);
            const auto [shown, hidden] = Testing::DrawnWithAndWithout(*lose, group, 390.0f + at.x, 605.0f + at.y);
            // The two results must differ, which shows that the group really puts something at
            // that point and is not merely flagged visible.
            EXPECT_NE(shown, hidden) << "the fourth group's rewards";
            // Each reward keeps its own size in the strip, side by side, not stretched over it.
            for (int reward = 1; reward <= 4; ++reward) {
                auto* image = dynamic_cast<Image*>(group->FindWidget(("image_reward" + std::to_string(reward)).c_str(), true));
                ASSERT_NE(image, nullptr) << reward;
                // The drawn rectangle is measured, not the widget's size, because stretching would
                // show only there.
                const Engine::Rect drawn = image->GetDrawer()->GetRect();
                EXPECT_EQ(drawn.maxX - drawn.minX, 36.0f) << "reward " << reward;
            }
        }
        // The next case opens the same class again and must not meet this popup on the stack.
        Hud::GetInstance().Reset();
    }
}

TEST(LevelBlastLoseScreen, InvitesABlastLevelAgainOnlyWhenTheActiveEventTakesNoLife)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    StreakPopups popups;
    Engine::Application& application = *Engine::Application::s_current;
    // The application outlives a single test, so the service may already be there from another
    // one.
    if (EventService::Find() == nullptr)
        application.AddComponent(new EventService());
    struct Case {
        const char* name;
        const char* loseLife;
        int32_t state;
        uint32_t level;
        bool shown;
    };
    // The first case meets all the conditions. Each of the others breaks just one: the life, the
    // event's state or the level, which is 4 against the event's 3.
    const Case cases[] = {{"active, no life lost", "false", EventProperties::kStateActive, 3, true},
                          {"a life lost", "true", EventProperties::kStateActive, 3, false},
                          {"not active", "false", EventProperties::kStateTimeOver, 3, false},
                          {"another level", "false", EventProperties::kStateActive, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::SharedPtr<EventProperties> event(EventProperties::Create("Level_Blast"));
        // loseLife is pasted in as bare text, so "false" becomes a JSON boolean and not a string.
        event->ReadSettings(Testing::Parse(std::string(R"({"event_type": "Level_Blast", "blast_level": 3, "lose_life": )")
                                           + c.loseLife + "}"));
        // The state is set before the event joins the service, so the service gets it complete.
        event->SetState(c.state);
        EventService::Find()->AddEvent(event.Get());
        LevelSummaryResult result;
        // The level number alone does not make a blast level; the result must carry this map id
        // too.
        result.mapId = LevelSummaryResult::kLevelBlastMapId;
        result.levelNumber = c.level;
        auto* lose = StreakShown<LevelBlastLoseScreen>("LevelBlastLoseScreen", result);
        ASSERT_NE(lose, nullptr);
        Engine::Node* root = lose->GetLayout();
        EXPECT_EQ(StreakVisible(root, "level_blast"), c.shown);
        EXPECT_FALSE(StreakVisible(root, "win_streak"));
        auto* objective = dynamic_cast<TextLabel*>(StreakDescendant(root, "text_objective"));
        ASSERT_NE(objective, nullptr);
        // Visibility and text are joined, so in the other cases the label may be hidden or may
        // show some other objective; only the blast invitation must be absent.
        EXPECT_EQ(objective->IsVisible() && objective->GetText() == Engine::String("Beat the Ravid Ivivod!"), c.shown);
        // The pixel is probed only where the panel should be seen; a hidden panel would give the
        // same result twice.
        if (c.shown) {
            const auto [shown, hidden] = Testing::DrawnWithAndWithout(*lose, StreakDescendant(root, "level_blast"), 275.0f, 605.0f);
            EXPECT_NE(shown, hidden) << "the gate's frame in the heart's place";
        }
        // The popup goes before the events it was filled from. An event left in the service could
        // be found by the next case and decide its outcome.
        Hud::GetInstance().Reset();
        EventService::Find()->RemoveAllEvents();
    }
}

// The plain quit popup as a running Level Blast level asks for it.
class BlastQuitScreen : public QuitLevelScreen {
public:
    // Keeps the plain variant, so only the quit type below can bring in the blast panel.
    BlastQuitScreen() : QuitLevelScreen(kPlainVariant) {}
    // Answers without a level running, which lets the test choose the type directly.
    int32_t GetQuitType() override { return eQuitType_LevelBlast; }
};

TEST(LevelBlastQuitScreen, ShowsTheBlastLevelsGateInItsPanelInPlaceOfTheHeart)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    StreakPopups popups;
    Engine::Application& application = *Engine::Application::s_current;
    if (EventService::Find() == nullptr)
        application.AddComponent(new EventService());
    Engine::SharedPtr<EventProperties> event(EventProperties::Create("Level_Blast"));
    event->ReadSettings(Testing::Parse(R"({"event_type": "Level_Blast", "blast_level": 3, "lose_life": false})"));
    event->SetState(EventProperties::kStateActive);
    EventService::Find()->AddEvent(event.Get());
    // Fetched back through the lookup for the current event, which also proves that the event
    // counts as current and has the expected type. Its image path is compared below.
    const auto* blast = GetCurrentEventAs<EventLevelBlastProperties>("Level_Blast");
    ASSERT_NE(blast, nullptr);
    // Made on the stack and not shown through the Hud, so the test itself requests and updates the
    // layout.
    BlastQuitScreen quit;
    quit.OnLayoutRequested();
    quit.Update();
    ASSERT_TRUE(quit.IsLayoutBound());
    Engine::Node* root = quit.GetLayout();
    EXPECT_TRUE(StreakVisible(root, "level_blast"));
    EXPECT_FALSE(StreakVisible(root, "heart_regular"));
    // The cast fails for an ordinary Image, so it tells an icon loaded from a file from a picture
    // of the layout.
    auto* gate = dynamic_cast<ImageFileIcon*>(StreakDescendant(root, "image_area_bg"));
    ASSERT_NE(gate, nullptr) << "the gate is read from its file";
    // Compared with the event's own path, so the test does not depend on the name of a content
    // file.
    EXPECT_EQ(gate->GetPath(), blast->GetGateImagePath());
    EventService::Find()->RemoveAllEvents();
}

TEST(WinStreakWinScreen, ShowsTheStreakReachedAsItsOnlyQuestPanel)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    StreakPopups popups;
    Testing::WinStreakRig streak(kStreakThreeSlots);
    // This is the streak the panel has to show; it is recorded before the screen opens.
    streak.Record().primary_collected = 2;
    // The panels are the world's to make.
    ISummaryWorld::Install(&SummaryWorld::GetInstance());
    // Takes the world out again on every way out of the test, including a failed ASSERT. Declared
    // after popups, it is destroyed first, so the world is gone before the Hud is reset.
    struct Uninstall {
        ~Uninstall() { ISummaryWorld::Install(nullptr); }
    } uninstall;
    LevelSummaryResult result;
    result.score = 900;
    result.stars = 1;
    result.levelNumber = 5;
    auto* win = StreakShown<WinStreakWinScreen>("WinStreakWinScreen", result);
    ASSERT_NE(win, nullptr);
    // The streak's panel must be the only one; the checks below read the first entry of this list.
    ASSERT_EQ(win->GetQuestPanelList().size(), 1u);
    Engine::Node* panel = win->GetQuestPanelList().front()->GetRootNode();
    ASSERT_NE(panel, nullptr);
    // Searched under the panel itself and not the whole layout, so a label of the same name
    // elsewhere cannot satisfy the check.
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
    // Unlike the lose popup, this one is given no streak by the test; it has to read the 2 and the
    // icons from the running event.
    streak.Record().primary_collected = 2;
    // Checked first, because with no icons a later failure would look like a fault of the popup.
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
    // Three icons are available, but group 2 has room for two, so the group and not the tiers sets
    // the limit here.
    EXPECT_EQ(StreakShownRewards(root, 2), 2);
    auto* count = dynamic_cast<TextLabel*>(StreakDescendant(root, "text_streak_count"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetText(), Engine::String("2"));
    const auto [shown, hidden] = Testing::DrawnWithAndWithout(*quit, StreakDescendant(root, "streak2"), 320.0f, 495.0f);
    EXPECT_NE(shown, hidden) << "the group's rewards";
}

// The animation the meter plays on its first track, -1 for none.
int32_t MeterAnimation(const Engine::SpineObject& _meter)
{
    // Null when nothing was ever put on track 0.
    const spTrackEntry* entry = spAnimationState_getCurrent(_meter.GetState(), 0);
    // A track can still hold an entry when the object is no longer playing, so both are checked
    // before the index is worked out.
    if (entry == nullptr || entry->animation == nullptr || !_meter.IsPlaying())
        return -1;
    // The entry points into the skeleton's own array of animations, so the distance from its start
    // is the index: the sixth animation gives 5.
    return int32_t(entry->animation - _meter.GetSkeletonData()->animations.data());
}

TEST(WinStreakInfoScreen, TheMeterPlaysTheStreaksIntroThenItsLoopWithTheNumberOnItsBone)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    StreakPopups popups;
    Testing::WinStreakRig streak(kStreakThreeSlots);
    ASSERT_EQ(streak.Manager().GetRewardTierIconIds().size(), 3u);
    struct Case {
        uint32_t streak;
        int32_t intro;
        int32_t loop; // -1: none once the intro is over
    };
    // A streak of 1 plays intro 4 and loop 10, and a streak of 3 plays 5 and 11. For 0 and 7 there
    // is an intro only, so the meter must be silent once it ends.
    for (const Case& c : {Case{0, 0, -1}, Case{3, 5, 11}, Case{7, 3, -1}, Case{1, 4, 10}}) {
        SCOPED_TRACE(c.streak);
        // Written before the screen opens, since the screen takes its numbers from the record.
        streak.Record().primary_collected = c.streak;
        // Differs from every streak in the table, so the two labels cannot be mixed up unnoticed.
        streak.Record().highest_ever_collected = 9;
        auto* screen = dynamic_cast<WinStreakInfoScreen*>(Hud::GetInstance().ShowScreenByClassName("WinStreakInfoScreen"));
        ASSERT_NE(screen, nullptr);
        screen->OnLayoutRequested();
        screen->Update();
        ASSERT_TRUE(screen->IsLayoutBound());
        WinStreakInfoScreenView* view = screen->GetView();
        ASSERT_NE(view, nullptr);
        Engine::SpineObject* meter = view->GetMeterSkeleton();
        ASSERT_NE(meter, nullptr);
        ASSERT_TRUE(meter->IsLoaded());
        // The intro must already be running after the first Update, with no further step.
        EXPECT_EQ(MeterAnimation(*meter), c.intro);
        EXPECT_EQ(view->GetState(), WinStreakInfoScreenView::kIntro);

        // The number rides in the meter at the "Number" bone, larger, and not where the layout put it.
        TextLabel* number = screen->GetModel()->m_currentStreakText;
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->GetText(), Engine::String(std::to_string(c.streak).c_str()));
        EXPECT_EQ(screen->GetModel()->m_highestStreakText->GetText(), Engine::String("9"));
        // The number no longer hangs where the layout put it: its parent is now a group tied to
        // the skeleton, so it can follow a bone.
        auto* group = dynamic_cast<Engine::SpineGroup*>(number->GetParent());
        ASSERT_NE(group, nullptr);
        const spBone* bone = meter->FindBone("Number");
        ASSERT_NE(bone, nullptr);
        const Engine::Vec3& at = number->GetTransform()->GetPosition();
        // The number sits 3 to the left of the bone, and the division by LayoutScale turns that
        // into the layout's units. Vertically it is exactly on the bone.
        EXPECT_FLOAT_EQ(at.x, bone->worldX - 3.0f / LayoutScale);
        EXPECT_FLOAT_EQ(at.y, bone->worldY);
        EXPECT_FLOAT_EQ(number->GetTransform()->GetScale().x, 1.45f);
        EXPECT_FALSE(screen->GetModel()->m_meterPlaceholder->IsVisible());

        // Three tiers: every slot but those of the fourth tier carries its tier's picture.
        EXPECT_EQ(view->GetBoostImages().size(), 9u);
        const WinStreakInfoScreenView::BoostImage first = view->GetBoostImages().front();
        // Copied by value: the position is compared after the image has moved, and a reference
        // would show the new value on both sides.
        const Engine::Vec3 placed = first.image->GetTransform()->GetPosition();
        // The meter is stepped first, far enough to end the intro. The view can go on to its loop
        // only when its own Update then finds the intro over.
        meter->Update(1.0f);
        view->Update(16);
        EXPECT_EQ(view->GetState(), WinStreakInfoScreenView::kLoop);
        // The view's state is the loop state in every case, even where the meter plays nothing and
        // -1 is expected.
        EXPECT_EQ(MeterAnimation(*meter), c.loop);
        if (c.loop >= 0) {
            // From the loop's first frame the pictures ride on their bones.
            meter->Update(0.3f);
            view->Update(16);
            // Equality with the bone alone would also hold if nothing moved, so the next check
            // asks for a height other than the one before the loop.
            EXPECT_FLOAT_EQ(first.image->GetTransform()->GetPosition().y, first.bone->worldY);
            EXPECT_NE(first.image->GetTransform()->GetPosition().y, placed.y) << "the bone moved in the loop";
        }
        // One streak is enough for the drawing check, because the probed point is picked for a
        // meter in this state.
        if (c.streak == 3) {
            const auto [shown, hidden] = Testing::DrawnWithAndWithout(*screen, group, 120.0f, 540.0f);
            EXPECT_NE(shown, hidden) << "the meter";
        }
        // Makes sure the back key meets this screen, so that the change of the top screen below is
        // its doing.
        ASSERT_EQ(Hud::GetInstance().GetTopScreen(), screen);
        EXPECT_TRUE(screen->HandleBack());
        EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen) << "the back key closes it";
        Hud::GetInstance().Reset();
    }
}

// An index the meter lacks is content gone wrong, not a reason to end the game: nothing plays.
TEST(WinStreakInfoScreen, AnAnimationTheMeterLacksPlaysNothing)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    Testing::UseBundleApplication();
    const std::string path = std::string("spine_assets/") + WinStreakInfoScreenView::kMeterSkeleton;
    // The skeleton is loaded directly, without a screen, because only the check of the index is
    // tested.
    Engine::SpineObject meter(path.c_str(), Engine::Vec2(0.0f, 0.0f), 1.0f);
    ASSERT_TRUE(meter.IsLoaded());
    // 12 is one past the last animation, as 11 is accepted below, and -1 lies before the first, so
    // both ends of the range are covered.
    EXPECT_FALSE(WinStreakInfoScreenView::PlayChecked(&meter, 12, 1));
    EXPECT_FALSE(WinStreakInfoScreenView::PlayChecked(&meter, -1, 1));
    // Checked before the valid call, since afterwards it could not be told whether a refused index
    // had started something.
    EXPECT_FALSE(meter.IsPlaying());
    // The same meter still plays a valid index, so the refusals left it usable.
    EXPECT_TRUE(WinStreakInfoScreenView::PlayChecked(&meter, 11, 1));
    EXPECT_TRUE(meter.IsPlaying());
}

} // namespace
} // namespace Kelvane::Fizzgrove
