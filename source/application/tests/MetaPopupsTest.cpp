// The reward popups in the running game: the chest that opens each pending reward in
// turn, its badge, button and sounds; the reward popup's plain and mystery reveals and
// the area it announces; and what headless runs of them draw.
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Graphics/GLRenderer.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/FramePixels.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/audio/AudioManager.h"
#include "source/game/RateAppScreen.h"
#include "source/game/RateAppSettings.h"
#include "source/game/actors/CollectionAnimationFlash.h"
#include "source/game/hud/MysteryBoxAnimationScreen.h"
#include "source/game/hud/RewardNoticeScreens.h"
#include "source/gui/Button.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/view/WorldRenderView.h"
#include "source/maphud/Hud.h"
#include "source/maphud/NewsFeedView.h"
#include "source/maphud/NewsHubScreen.h"
#include "source/maphud/NewsScreen.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/screens/Chapters/ChapterWidget.h"
#include "source/screens/Chapters/ChaptersScreen.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/Rewards/ChestRewardScreen.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// Every test on this fixture begins with the game started on "none". The chest tests go through
// ShowChest and Press, while the others ask the Hud for their popup and call its handlers
// directly. Time moves only when a test updates the application itself or through Frames and
// Settle.
class MetaPopupsTest : public Fizzgrove::Testing::RunningGameTest {
protected:
    void SetUp() override
    {
        RunningGameTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so without this
        // check Start would run on a setup that has already failed.
        if (HasFatalFailure())
            return;
        Start("none");
    }
    // Hands the rewards over straight after showing the popup, before its layout is awaited, then
    // runs the game until the slide-in has settled. Returns null after recording a failure if the
    // popup can't be shown, so callers must assert on the result before using it.
    ChestRewardScreen* ShowChest(const std::vector<PendingEventReward>& _rewards)
    {
        auto* screen = Hud::GetInstance().ShowPopup<ChestRewardScreen>();
        // A fatal assertion can't be used here because it expands to a plain return, which a
        // function returning a pointer doesn't allow. The failure is recorded and the null is
        // returned by hand.
        EXPECT_NE(screen, nullptr);
        if (screen == nullptr)
            return nullptr;
        screen->SetRewards(_rewards);
        // The wait is bounded: 600 updates of 16 ms are 9.6 seconds of game time. A layout that
        // never binds ends the loop and shows up in the caller's assertions instead of hanging the
        // run.
        for (int frame = 0; !screen->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        Settle();
        return screen;
    }
    // Emits the button's click signal directly, so no touch position or hit test is involved and
    // the handlers have run by the time it returns. The assertion inside leaves Press only; the
    // calling test carries on.
    void Press(ChestRewardScreen* _screen)
    {
        Button* button = _screen->GetButton();
        ASSERT_NE(button, nullptr);
        button->m_clickSignal.Emit(button->GetName());
    }
};

// Walks one chest through three rewards and four presses. Each of the first three presses takes
// one reward off the back of the list, and the fourth, on an empty list, closes the popup.
TEST_F(MetaPopupsTest, TheChestShowsTheNewestRewardFirstAndCountsDownToTheClosingButton)
{
    // Taken off the profile oldest first: the popup shows them from the last.
    ChestRewardScreen* screen = ShowChest({{0, "gold", 30, 0}, {0, "fireball", 2, 0}, {0, "gem", 5, 0}});
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->GetChest(), nullptr) << "the chest lands once the popup has slid in";
    ASSERT_NE(screen->GetCountLabel(), nullptr);
    EXPECT_EQ(screen->GetButtonLabel()->GetText(), "OPEN");
    EXPECT_EQ(screen->GetCountLabel()->GetText(), "3");
    EXPECT_GT(screen->GetCountLabel()->MeasureText().x, 0.0f) << "the count is drawn in a font the game has";
    ASSERT_NE(screen->GetGlow(), nullptr);
    // 70 frames of 16 ms are 1120 ms, just past the second that the glow is given to become
    // opaque.
    Frames(70);
    EXPECT_FLOAT_EQ(screen->GetGlow()->GetAlpha(), 1.0f) << "the glow is opaque a second after the slide-in";

    bool closed = false;
    struct Listener {
        bool* flag;
        void OnClosed() { *flag = true; }
    } listener{&closed};
    // The listener lives on this test's stack while the screen outlives its closing, so the
    // connection is taken off again at the end of the test. A later emission would otherwise write
    // through a dead pointer.
    screen->GetClosedSignal().Connect({&listener, &Listener::OnClosed});

    // What is expected after each press. From gold, fireball, gem the last goes first: gem leaves
    // 2, fireball leaves 1, gold leaves 0. The label tells what the next press will do, so it
    // stays NEXT while rewards remain and turns to OKAY at 0.
    const struct {
        const char* reward;
        const char* count;
        const char* button;
    } steps[] = {{"gem", "2", "NEXT"}, {"fireball", "1", "NEXT"}, {"gold", "0", "OKAY"}};
    for (const auto& step : steps) {
        Press(screen);
        // These four checks run before any frame is updated, so the reward, the count, the label
        // and the sound must all change inside the click handler and not when the animation ends.
        EXPECT_EQ(screen->GetCurrentReward().rewardName, step.reward);
        EXPECT_EQ(screen->GetCountLabel()->GetText(), step.count);
        EXPECT_EQ(screen->GetButtonLabel()->GetText(), step.button) << "at once, before the chest has opened";
        EXPECT_TRUE(AudioManager::GetInstance().IsSoundPlaying(ChestRewardScreen::kOpeningSound));
        Frames(40);
        // The chest is fetched again for each reward, after 640 ms of opening, because the popup
        // may replace its chest node between animations. A pointer kept from an earlier step could
        // be stale.
        auto* amount = dynamic_cast<TextLabel*>(screen->GetChest()->FindDescendant("pos"));
        ASSERT_NE(amount, nullptr);
        EXPECT_GT(amount->MeasureText().x, 0.0f) << step.reward << "'s amount is drawn in a font the game has";
    }
    // Opening the last reward must not close the popup by itself, or the player would not get to
    // see it. The closed signal comes from the press that follows, within the click and with no
    // frame in between.
    EXPECT_FALSE(closed);
    Press(screen);
    EXPECT_TRUE(closed);
    Settle();
    // The screen pointer is still valid here: closing takes the popup off the Hud and drops its
    // nodes, but the screen object itself stays.
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen);
    EXPECT_EQ(screen->GetChest(), nullptr) << "the nodes go once it has slid out";
    screen->GetClosedSignal().Disconnect({&listener, &Listener::OnClosed});
}

TEST_F(MetaPopupsTest, TheChestsLandingEndsInTheWaitingChestWithItsSound)
{
    ChestRewardScreen* screen = ShowChest({{0, "gold", 30, 0}});
    ASSERT_NE(screen, nullptr);
    Engine::FlashPlayerNode* landing = screen->GetChest();
    ASSERT_NE(landing, nullptr);
    // The landing node may be gone once the popup swaps it for the waiting chest, so its pointer
    // serves only for comparing addresses and is not followed after the swap. The loop gives up
    // after 300 updates, or 4.8 seconds.
    for (int frame = 0; screen->GetChest() == landing && frame < 300; ++frame)
        m_app->Update(16.0f);
    EXPECT_NE(screen->GetChest(), landing);
    EXPECT_TRUE(AudioManager::GetInstance().IsSoundPlaying(ChestRewardScreen::kLandedSound));
    EXPECT_EQ(screen->GetButtonLabel()->GetText(), "OPEN");
    Press(screen);
    EXPECT_EQ(screen->GetButtonLabel()->GetText(), "OKAY") << "one reward: the first opening is the last";
    EXPECT_EQ(screen->GetCountLabel()->GetText(), "0");
}

Questbook::Reward GoldReward(int32_t _value)
{
    Questbook::Reward reward;
    reward.SetType("gold");
    reward.SetValue(_value);
    return reward;
}

// In plain mode the popup works through a queue of two animations, the icon and then the amount.
// The queue may not start before the slide-in is over, and neither the box sound nor the reveal
// belongs to this mode.
TEST_F(MetaPopupsTest, APlainRewardPlaysItsIconThenItsAmountSilentlyAndOnlyOnceSlidIn)
{
    auto* popup = Hud::GetInstance().ShowPopup<MysteryBoxAnimationScreen>(1, false, true, true, true);
    ASSERT_NE(popup, nullptr);
    popup->SetReward(GoldReward(50), false);
    for (int frame = 0; !popup->IsLayoutBound() && frame < 600; ++frame)
        m_app->Update(16.0f);
    ASSERT_TRUE(popup->IsLayoutBound());
    // The layout can bind while the popup is still sliding or only after it has arrived. Only in
    // the first case must both animations still be waiting, so the check depends on IsShown.
    if (!popup->IsShown())
        EXPECT_EQ(popup->GetQueuedCount(), 2u) << "nothing plays while it slides in";
    Settle();
    ASSERT_NE(popup->GetPlaying(), nullptr) << "the icon plays";
    // The count covers what is still waiting, not what is playing: of the two queued animations
    // the icon has been taken out, which leaves 1.
    EXPECT_EQ(popup->GetQueuedCount(), 1u) << "the amount waits for the icon";
    EXPECT_FALSE(AudioManager::GetInstance().IsSoundPlaying(MysteryBoxAnimationScreen::kBoxSound));
    for (int frame = 0; popup->GetQueuedCount() > 0 && frame < 300; ++frame)
        m_app->Update(16.0f);
    EXPECT_EQ(popup->GetQueuedCount(), 0u) << "the amount follows";
    EXPECT_FALSE(popup->IsRevealed()) << "no mystery reveal in plain mode";
}

// Mystery mode runs in three stages: the box animation, the icon's flight that its end starts, and
// the reveal when the flight lands. The test waits for each stage before checking the next.
TEST_F(MetaPopupsTest, AMysteryRewardOpensTheBoxFliesTheIconUpInASecondAndShowsTheAmount)
{
    auto* popup = Hud::GetInstance().ShowPopup<MysteryBoxAnimationScreen>();
    ASSERT_NE(popup, nullptr);
    popup->SetReward(GoldReward(50), true);
    for (int frame = 0; !popup->IsLayoutBound() && frame < 600; ++frame)
        m_app->Update(16.0f);
    Settle();
    ASSERT_NE(popup->GetPlaying(), nullptr) << "the box plays first";
    EXPECT_TRUE(AudioManager::GetInstance().IsSoundPlaying(MysteryBoxAnimationScreen::kBoxSound));
    // No flight exists while the box plays, so the first non-null result marks the end of the box.
    // The limit of 300 updates turns a box that never ends into a failed assertion.
    for (int frame = 0; popup->GetFlight() == nullptr && frame < 300; ++frame)
        m_app->Update(16.0f);
    CollectionAnimationFlash* flight = popup->GetFlight();
    ASSERT_NE(flight, nullptr) << "the box's end starts the flight";
    EXPECT_EQ(flight->GetSettings().type, 31) << "gold flies as gold";
    // Compares the flight's two ends with each other, not with fixed positions, so moving the icon
    // in the layout doesn't break the test as long as the rise stays the same.
    EXPECT_FLOAT_EQ(flight->GetSettings().endPosition.y - flight->GetSettings().startPosition.y,
                    MysteryBoxAnimationScreen::kFlightRise);
    // The two waits bracket the one-second flight: 40 frames are 640 ms, when the reveal must not
    // have come yet, and 80 frames are 1280 ms, when it must have.
    Frames(40);
    EXPECT_FALSE(popup->IsRevealed()) << "still flying after 640 ms";
    Frames(40);
    EXPECT_TRUE(popup->IsRevealed());
    EXPECT_TRUE(AudioManager::GetInstance().IsSoundPlaying(MysteryBoxAnimationScreen::kRevealSound));

    // A type outside the table still flies, as kind 0.
    EXPECT_EQ(MysteryBoxAnimationScreen::FlightKind("Triple_Swap"), 40);
    EXPECT_EQ(MysteryBoxAnimationScreen::FlightKind("gem"), 0);
}

// The same popup object serves each opening, so whatever a closing leaves behind would appear in
// the next one. The test closes it in the middle of an animation, reopens it with another reward,
// and then opens it with none.
TEST_F(MetaPopupsTest, OkayMidAnimationClosesAtOnceAndTheNextOpeningStartsClean)
{
    auto* popup = Hud::GetInstance().ShowPopup<MysteryBoxAnimationScreen>();
    ASSERT_NE(popup, nullptr);
    popup->SetReward(GoldReward(50), false);
    Settle();
    ASSERT_NE(popup->GetPlaying(), nullptr);
    popup->OnBackPressed();
    Settle();
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), popup);
    // A closed popup goes back to its defaults, a reward of value 0 and mystery mode, even though
    // this opening was a plain one worth 50.
    EXPECT_EQ(popup->GetReward().GetValue(), 0) << "the reward goes with the layout";
    EXPECT_TRUE(popup->IsMystery());

    auto* again = Hud::GetInstance().ShowPopup<MysteryBoxAnimationScreen>();
    ASSERT_EQ(again, popup) << "made once and cached";
    again->SetReward(GoldReward(20), false);
    for (int frame = 0; !again->IsLayoutBound() && frame < 600; ++frame)
        m_app->Update(16.0f);
    // The first animation may already have left the queue by now, so the exact count is open. More
    // than 2 would mean that animations of the interrupted opening were still queued.
    EXPECT_LE(again->GetQueuedCount(), 2u);
    EXPECT_EQ(again->GetReward().GetValue(), 20);
    Settle();
    again->OnBackPressed();
    Settle();
    // Fatal because the last part relies on it: the empty opening sets no reward, so a leftover 20
    // would make it show the earlier one.
    ASSERT_EQ(again->GetReward().GetValue(), 0) << "closed and let go of its layout";

    // Shown without a reward it opens an empty box and ends without an icon.
    auto* empty = Hud::GetInstance().ShowPopup<MysteryBoxAnimationScreen>();
    ASSERT_EQ(empty, popup);
    Settle();
    EXPECT_TRUE(empty->IsMystery());
    // With no SetReward call the default mystery mode applies, and the popup must still reach its
    // revealed state instead of waiting for an icon that doesn't exist.
    for (int frame = 0; !empty->IsRevealed() && frame < 300; ++frame)
        m_app->Update(16.0f);
    EXPECT_TRUE(empty->IsRevealed());
}

// The finished area is only stored on the reward popup while it is open. Closing the popup uses it
// up and brings the area's own popup to the top.
TEST_F(MetaPopupsTest, TheLastQuestOfAChapterAnnouncesItsAreaOnceOnClosing)
{
    auto* popup = Hud::GetInstance().ShowPopup<QuestRewardScreen>(1, false, true, true, false);
    ASSERT_NE(popup, nullptr);
    popup->SetReward(GoldReward(10), false);
    popup->SetCompletedArea(2);
    Settle();
    popup->OnBackPressed();
    // Checked before any frame runs: the back press itself clears the area, so a second closing
    // has nothing left to announce.
    EXPECT_EQ(popup->GetCompletedArea(), 0);
    Settle();
    // The cast gives null both when no popup is on top and when another kind is, so this one
    // assertion covers both.
    auto* area = dynamic_cast<AreaCompleteScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetArea(), 2);
    ASSERT_NE(area->GetAreaName(), nullptr);
    EXPECT_NE(area->GetAreaName()->GetText(), "") << "the area's own name or \"This Area\"";
    ASSERT_NE(area->GetArtwork(), nullptr);
    area->OnBackPressed();
    Settle();

    // Without a new pending area it just closes.
    popup = Hud::GetInstance().ShowPopup<QuestRewardScreen>(1, false, true, true, false);
    ASSERT_NE(popup, nullptr);
    Settle();
    popup->OnBackPressed();
    Settle();
    // The second opening was given no area. If 2 had survived the first closing, the area popup
    // would be on top again here.
    EXPECT_EQ(dynamic_cast<AreaCompleteScreen*>(Hud::GetInstance().GetTopScreen()), nullptr);
}

TEST(RateAppSettings, ReadsTheRateKeysAndRestoresTheDefaultsOfThoseThatGo)
{
    RateAppSettings& settings = RateAppSettings::GetInstance();
    // An assertion in a lambda returns from the lambda alone, so text that fails to parse is
    // reported and the test goes on with the settings unchanged.
    const auto read = [&](const char* _json) {
        Json::Value document;
        ASSERT_TRUE(Json::Reader().parse(_json, document));
        settings.ReadSettings(document);
    };
    read(R"({"incentivisation": {"rate": {"gold": 50, "active": true, "url_apple": "https://a.example/x"}}})");
    EXPECT_EQ(settings.gold, 50);
    EXPECT_TRUE(settings.active);
    EXPECT_EQ(settings.urlApple, "https://a.example/x");
    // The document doesn't mention the level, so its default has to hold even though other keys of
    // the same block were read.
    EXPECT_EQ(settings.level, RateAppSettings::kDefaultLevel);
    // An update without "url_apple", and one of the wrong type, bring the defaults back.
    read(R"({"incentivisation": {"rate": {"gold": "many"}}})");
    // The text "many" is not taken as a number, and the earlier 50 isn't kept either: the value
    // falls back to 0.
    EXPECT_EQ(settings.gold, 0);
    EXPECT_EQ(settings.urlApple, RateAppSettings::kDefaultUrlApple);
    read(R"({"other": 1})");
    EXPECT_FALSE(settings.active);
    // The settings are one object for the whole process. Destroying it keeps the values read here
    // from reaching tests that run later.
    RateAppSettings::Destroy();
}

TEST_F(MetaPopupsTest, RatingPaysTheRateGoldOncePerProfile)
{
    // The store page goes to an opener that does nothing.
    ::setenv("KELVANE_OPENER", "true", 1);
    Json::Value document;
    ASSERT_TRUE(Json::Reader().parse(R"({"incentivisation": {"rate": {"gold": 50}}})", document));
    RateAppSettings::GetInstance().ReadSettings(document);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // The check is on the difference, so the gold a fresh profile starts with doesn't matter.
    const int32_t before = player.GetGold();
    auto* screen = Hud::GetInstance().ShowPopup<RateAppScreen>();
    ASSERT_NE(screen, nullptr);
    Settle();
    screen->Rate();
    EXPECT_EQ(player.GetGold() - before, 50);
    EXPECT_TRUE(player.hasReceivedGoldForRatingApp);
    // Rating also records the version it was made on, and the second half of the test overwrites
    // this record to look like an older one.
    EXPECT_FALSE(player.GetRateAppData().lastRatedOnVersion.IsEmpty());
    Settle();
    // A rating of a later version pays nothing.
    player.GetRateAppData().lastRatedOnVersion = "0.0.1";
    screen = Hud::GetInstance().ShowPopup<RateAppScreen>();
    ASSERT_NE(screen, nullptr);
    Settle();
    screen->Rate();
    // Still 50 and not 100: the payment is tied to the profile and not to the version last rated.
    EXPECT_EQ(player.GetGold() - before, 50);
    // The settings object and the environment variable both belong to the process, so both are put
    // back for the tests that follow.
    RateAppSettings::Destroy();
    ::unsetenv("KELVANE_OPENER");
}

TEST(ChaptersScreen, ThePaneShowsLessUnderTheConnectQuestAndAtMostItsTallHeight)
{
    // The expected values fit the height less 180, capped at 912, and then less 100 under the
    // connect quest. 1136 gives 956, capped to 912, then 812; 1000 gives 820 or 720. 1091 gives
    // 911, just under the cap, then 811. The first case shows that the cap comes before the 100 is
    // taken off.
    const struct {
        int32_t height;
        bool connect;
        float visible;
    } cases[] = {{1136, true, 812.0f}, {1136, false, 912.0f}, {1000, false, 820.0f}, {1000, true, 720.0f}, {1091, true, 811.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(ChaptersScreen::VisiblePaneHeight(c.height, c.connect), c.visible) << c.height << " " << c.connect;
}

TEST_F(MetaPopupsTest, TheChaptersListTheAreasDownFromTheNextLockedOneAndAnExpandLocksBackBriefly)
{
    auto* page = Hud::GetInstance().ShowPopup<ChaptersScreen>();
    ASSERT_NE(page, nullptr);
    for (int frame = 0; !page->IsLayoutBound() && frame < 600; ++frame)
        m_app->Update(16.0f);
    Settle();
    ASSERT_NE(page->GetPane(), nullptr);
    std::vector<ChapterWidget*> chapters;
    Engine::Node* content = page->GetPane()->GetContent();
    // The pane's content can hold children other than chapters, so the cast picks the chapters out
    // and keeps their order from top to bottom.
    for (uint32_t i = 0; i < content->GetChildCount(); ++i)
        if (auto* chapter = dynamic_cast<ChapterWidget*>(content->GetChildAt(i)))
            chapters.push_back(chapter);
    // A fresh profile plays area 1: area 2 is listed first and locked, area 3 not at all.
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[0]->GetChapter().GetId(), 2);
    EXPECT_TRUE(chapters[0]->IsLocked());
    EXPECT_EQ(chapters[1]->GetChapter().GetId(), 1);
    ChapterWidget& first = *chapters[1];
    ASSERT_FALSE(first.IsLocked());
    // Read before the expand, because the container's child count and the page's height are both
    // checked against it afterwards.
    const size_t open = first.GetOpenQuestCount();
    ASSERT_GT(open, 0u);
    auto* total = dynamic_cast<TextLabel*>(first.GetState()->FindWidget("text_achivement_total", true));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->GetText(), ("0/" + std::to_string(first.GetChapter().GetQuestCount())).c_str());
    // The height with both chapters collapsed. Each open quest adds 100 on expanding, so three of
    // them would make it 540, and collapsing must bring back exactly 240.
    EXPECT_EQ(page->GetContentHeight(), 240.0f);

    for (const char* name : {"button_expand", "button_collapse"}) {
        auto* button = dynamic_cast<Button*>(first.FindWidget(name, true));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(Button::ClickSound(button->GetSoundType(), button->GetButtonSound()), ChapterWidget::kExpandSound)
            << name << " clicks with its own sound";
    }
    page->OnExpandRequested(&first);
    EXPECT_TRUE(first.IsExpanded());
    EXPECT_EQ(first.GetQuestContainer()->GetChildCount(), open);
    EXPECT_EQ(page->GetContentHeight(), 240.0f + 100.0f * float(open));
    // No frame has run since the expand, so this press falls inside the lock. The two frames after
    // it, 32 ms, would let a wrongly accepted press take effect.
    page->OnBackPressed();
    Frames(2);
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), page) << "back within 150 ms of an expand does nothing";
    // With the two frames before, 192 ms have now passed since the expand, which is beyond the 150
    // ms lock.
    Frames(10);
    page->OnCollapseRequested(&first);
    EXPECT_EQ(first.GetQuestContainer()->GetChildCount(), 0u);
    EXPECT_EQ(page->GetContentHeight(), 240.0f);

    page->OnQuestClaimed(&first);
    // The target is static, so it outlives this page and can be read without one. It holds the
    // chapter's id, not its place in the list, where this chapter comes second.
    EXPECT_EQ(ChaptersScreen::GetScrollTarget(), 1) << "the next build opens on the chapter";
    Frames(10);
    page->OnBackPressed();
    Settle();
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), page);
}

TEST_F(MetaPopupsTest, PressingAnAreaScrollsTheMapToItsFirstLevelAndClosesThePage)
{
    Hud& hud = Hud::GetInstance();
    hud.Enable();
    auto* map = dynamic_cast<MapScreen*>(hud.ShowScreenByClassName("MapScreen"));
    ASSERT_NE(map, nullptr);
    // The page can scroll the map only once the map has its manager, has finished starting up and
    // the Hud accepts another screen. The manager is asserted on afterwards because the loop also
    // ends when its 600 updates run out.
    for (int frame = 0; (map->GetMapManager() == nullptr || map->IsStartingUp() || !hud.CanShowScreen()) && frame < 600;
         ++frame)
        m_app->Update(16.0f);
    ASSERT_NE(map->GetMapManager(), nullptr);
    WorldRenderView& view = map->GetMapManager()->GetController().GetView();

    // The authored map: area 2's first level stands on the tile 900 above the first.
    const MapStreamModel& model = ProgressLogic::GetInstance().GetStreamModel();
    bool found = false;
    const float scroll = ChaptersScreen::AreaScroll(model, 2, found);
    ASSERT_TRUE(found);
    // Finds the area's lowest level number separately from AreaScroll, across all of its tiles,
    // since the first entry of the first tile need not be the lowest.
    const LevelTileInfo* first = model.FindAreaTile(2)->tiles.front()->levels.front();
    for (const MapTileInfo* tile : model.FindAreaTile(2)->tiles)
        for (const LevelTileInfo* level : tile->levels)
            if (level->levelNumber < first->levelNumber)
                first = level;
    // The level's height on the map is its tile's position plus its own within the tile. 300 is
    // taken off the absolute value, so a level at 900 gives a scroll of 600.
    EXPECT_FLOAT_EQ(scroll, std::fabs(first->tile->position.y + first->position.y) - 300.0f);
    ChaptersScreen::AreaScroll(model, 999, found);
    EXPECT_FALSE(found) << "an unknown area has no level to scroll to";
    // The view may limit the scroll it is given, so the value is set and read back to learn what a
    // press can reach. Setting it to 0 again makes sure that the press below has to move the map.
    view.SetScroll(scroll);
    const float expected = view.GetScroll(); // as the view bounds it
    view.SetScroll(0.0f);

    auto* page = hud.ShowPopup<ChaptersScreen>();
    ASSERT_NE(page, nullptr);
    for (int frame = 0; !page->IsLayoutBound() && frame < 600; ++frame)
        m_app->Update(16.0f);
    Settle();
    ChapterWidget* area = nullptr;
    Engine::Node* content = page->GetPane()->GetContent();
    for (uint32_t i = 0; i < content->GetChildCount(); ++i)
        if (auto* chapter = dynamic_cast<ChapterWidget*>(content->GetChildAt(i)); chapter && chapter->GetChapter().GetId() == 2)
            area = chapter;
    ASSERT_NE(area, nullptr);
    area->GetState()->m_clickSignal.Emit(area->GetState()->GetName());
    // Compared before any frame runs: the click sets the scroll at once and doesn't wait for the
    // page to slide away.
    EXPECT_FLOAT_EQ(view.GetScroll(), expected);
    Settle();
    EXPECT_NE(hud.GetTopScreen(), page) << "the page closes";
}

// The game drawn over the offscreen view: it sets the graphics up afresh, its screen the view's size.
class MetaPopupsDrawnTest : public Fizzgrove::Testing::RunningGameTest {
protected:
    void SetUp() override
    {
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        // Has to come between the base SetUp and Start: the graphics that the base left running
        // are taken down first, so that the game can build its own.
        Engine::Platform::ShutdownGraphics();
        Start("none");
    }
};

TEST_F(MetaPopupsDrawnTest, TheNewsHubDrawsTheShownFeedsPictureWholeInsideItsFrame)
{
    using Engine::Adverts::AdManager;
    AdManager* adverts = AdManager::GetInstance();
    ASSERT_NE(adverts, nullptr);
    // A wide picture: it fits the frame's width and keeps its shape.
    Tools::Image picture(200, 50, 4);
    // The whole picture is one opaque colour with strong red and weak blue, so a single pixel read
    // back from the drawn frame is enough to recognise it.
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            uint8_t* pixel = picture.At(x, y);
            pixel[0] = 250, pixel[1] = 200, pixel[2] = 20, pixel[3] = 255;
        }
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Tools::EncodePng(picture, png, error)) << error;
    ASSERT_TRUE(adverts->SetNewsFeedPicture(AdHelper::eNewsFeedLiveOps, png.data(), png.size()));

    auto* hub = Hud::GetInstance().ShowPopup<NewsHubScreen>();
    ASSERT_NE(hub, nullptr);
    hub->SetTab(NewsHubScreen::kNewsTab);
    Settle();
    Frames(60);
    auto* view = dynamic_cast<NewsFeedView*>(hub->GetLayout()->FindDescendant("news_feed_view"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetShownFeed(), AdHelper::eNewsFeedLiveOps);
    Widget* frame = FindNewsFrameImage(hub->GetLayout());
    ASSERT_NE(frame, nullptr);
    const Engine::Rect drawn = view->GetDrawer()->GetRect();
    EXPECT_NEAR(drawn.maxX - drawn.minX, frame->GetSize().x, 0.5f) << "as wide as the frame";
    // The picture is 200 by 50, a ratio of 4. In a frame 400 wide it would be drawn 400 by 100,
    // neither stretched to the frame's height nor cropped.
    EXPECT_NEAR((drawn.maxX - drawn.minX) / (drawn.maxY - drawn.minY), 4.0f, 0.01f) << "in its own shape";
    EXPECT_LE(drawn.maxY - drawn.minY, frame->GetSize().y);
    float rect[4] = {};
    ASSERT_TRUE(hub->GetNewsRect(rect));
    const float centreX = (rect[0] + rect[2]) / 2.0f;
    const float centreY = (rect[1] + rect[3]) / 2.0f;
    const std::vector<Engine::Colour> shown = Testing::Frame(*m_app);
    // The rectangle is in screen units while the captured frame is in pixels of the offscreen
    // view, so the centre is scaled by the ratio of the two sizes. The pixels lie row after row,
    // which gives the index py times the width plus px.
    const int px = int(centreX * Engine::Testing::kViewWidth / Engine::GetScreenWidth());
    const int py = int(centreY * Engine::Testing::kViewHeight / Engine::GetScreenHeight());
    const Engine::Colour& centre = shown[size_t(py * Engine::Testing::kViewWidth + px)];
    EXPECT_GT(centre.r, 230) << "the picture at the frame's centre";
    EXPECT_LT(centre.b, 60);

    // Another tab without a picture shows nothing; a broken answer empties the feed.
    hub->SelectTab(NewsHubScreen::kFanShopTab);
    // Tells the feeds by hand that something has changed, so that the view looks at the selected
    // tab again. The frame after it lets the view act on that.
    adverts->OnPlacementStateChanged();
    Frames(1);
    EXPECT_EQ(view->GetShownFeed(), -1);
    EXPECT_FALSE(view->GetDrawer()->IsVisible());
    hub->SelectTab(NewsHubScreen::kNewsTab);
    adverts->OnPlacementStateChanged();
    Frames(1);
    // Coming back to the tab shows the picture again without it being supplied a second time, so
    // leaving the tab only hid it.
    EXPECT_EQ(view->GetShownFeed(), AdHelper::eNewsFeedLiveOps);
    const std::string html = "<html>no picture</html>";
    // Bytes that aren't a picture are refused, and the picture held until now is dropped as well,
    // so the feed doesn't go on showing the old one.
    EXPECT_FALSE(adverts->SetNewsFeedPicture(AdHelper::eNewsFeedLiveOps, reinterpret_cast<const uint8_t*>(html.data()),
                                             html.size()));
    Frames(1);
    EXPECT_EQ(view->GetShownFeed(), -1) << "the feed is empty";
    EXPECT_FALSE(view->GetDrawer()->IsVisible());
    hub->OnBack(Engine::String());
    Settle();
}

TEST(MetaPopupsHeadless, ARunOfTheChestPopupDrawsTheChestItsBadgeAndOpen)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen ChestRewardScreen --frames 150", image));
    // The layout's (x, y) is (x, y + 40) on the 1040-high view: the chest at (320, 480),
    // the badge right above it, the button's label at y 740.
    const uint8_t* chest = image.At(320u, 480u);
    // A spot on the same row but to the left of the chest. Only the three colour channels are
    // compared, and they differ only if something other than the bare panel is drawn at the
    // chest's place.
    const uint8_t* panel = image.At(130u, 480u);
    EXPECT_NE(std::vector<uint8_t>(chest, chest + 3), std::vector<uint8_t>(panel, panel + 3)) << "the chest's art";
    // Looks for the darkest value on row 740 between columns 280 and 360. Lettering pulls it below
    // 200, while a blank light button would not.
    EXPECT_LT(Testing::DarkestInRow(image, 740, 280, 360), 200) << "the button's label";
}

TEST(MetaPopupsHeadless, ARunOfTheRewardPopupDrawsItsHeaderAndOkay)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen MysteryBoxAnimationScreen --frames 150", image));
    EXPECT_LT(Testing::DarkestInRow(image, 300, 240, 400), 200) << "the header";
    EXPECT_LT(Testing::DarkestInRow(image, 720, 240, 400), 200) << "okay";
}

TEST(MetaPopupsHeadless, TheNoticePopupsDrawTheirTitleAndButton)
{
    // Layout rows, on the 1040-high view 40 lower: each title and each button's label.
    const struct {
        const char* screen;
        int title;
        int button;
    } popups[] = {{"GotRewardScreen", 440, 660},
                  {"FeatherScreen", 280, 740},
                  {"SuccessErrorPopUp", 420, 660},
                  {"AreaCompleteScreen", 260, 740},
                  {"ChaptersScreen", 160, 255}};
    for (const auto& popup : popups) {
        Tools::Image image;
        ASSERT_TRUE(Testing::ShootGame(std::string("--screen ") + popup.screen + " --frames 120", image)) << popup.screen;
        // Checked before the rows of text: if the popup didn't open, dark pixels of the screen
        // behind it could satisfy the two checks that follow.
        EXPECT_TRUE(Testing::IsPanelPixel(image.At(320u, 450u))) << popup.screen << ": its panel, not the green title screen behind";
        EXPECT_LT(Testing::DarkestInRow(image, popup.title, 240, 400), 200) << popup.screen << ": the title";
        EXPECT_LT(Testing::DarkestInRow(image, popup.button, 240, 400), 200) << popup.screen << ": the button's label";
    }
}

} // namespace

TEST(MetaPopupsHeadless, ARunOfTheNewsHubDrawsItsTabsTitleAndOk)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen NewsHubScreen --frames 150", image));
    // The hub spans the whole view's height: the layout's (x, y) is the view's.
    EXPECT_LT(Testing::DarkestInRow(image, 120, 260, 380), 200) << "the title";
    // The captions are centred 190 apart, and each is searched 50 pixels to either side, so the
    // ranges don't overlap and one caption can't stand in for another.
    for (int x : {130, 320, 510})
        EXPECT_LT(Testing::DarkestInRow(image, 182, x - 50, x + 50), 200) << "the caption of the tab at " << x;
    EXPECT_LT(Testing::DarkestInRow(image, 845, 290, 350), 200) << "the button's label";
    // Both samples lie 60 pixels left of their caption's centre, 130 less 60 and 320 less 60, so
    // they hit the same spot on the first two tabs and differ only through the mark.
    const uint8_t* active = image.At(70u, 180u);
    const uint8_t* inactive = image.At(260u, 180u);
    EXPECT_NE(std::vector<uint8_t>(active, active + 3), std::vector<uint8_t>(inactive, inactive + 3))
        << "the current tab's mark";
}
