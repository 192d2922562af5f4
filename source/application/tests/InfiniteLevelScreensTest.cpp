// The endless level mode's popups in the offline game: where the end-of-tour OK leads, the
// hub's rewards, tickets and board, the weekly rewards list, and what headless runs show.
#include "engine/Core/EventChannel.h"
#include "engine/Core/Random.h"
#include "engine/Core/Time.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/audio/AudioManager.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/hud/ProgressBar.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/infinite_level/BrindleGate.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/screens/ContentScreens/DownloadContentScreen.h"
#include "source/screens/EventReward/EventRewardScreen.h"
#include "source/screens/GuestBird/PurchaseGuestBirdTicketScreen.h"
#include "source/screens/InfiniteLevel/EndOfTourCelebration.h"
#include "source/screens/InfiniteLevel/InfiniteLevelCompleteScreen.h"
#include "source/screens/InfiniteLevel/InfiniteLevelInfoScreen.h"
#include "source/screens/InfiniteLevel/InfiniteLevelLeaderboardScreen.h"
#include "source/screens/InfiniteLevel/InfiniteLevelReviewController.h"
#include "source/screens/InfiniteLevel/InfiniteLevelReviewScreen.h"
#include "source/screens/InfiniteLevel/RewardListScreen.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/SummaryScreen/SummaryScreenWinInfiniteLevel.h"
#include "source/state/AppToggles.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <functional>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// Drives the endless mode's popups inside a running offline game, and checks a few of them again
// on the last frame of separate headless runs. A fixture test puts any content files it needs into
// the documents folder, calls Start, shows a popup through the Hud and steps the application until
// the layout is bound, since nodes are then looked up by name. The tests work on the shared
// player, Hud and toggles, so tickets are mostly compared with a count read just before. The
// headless tests go through ShootGame and read pixels at fixed places.
class InfiniteLevelScreensTest : public Fizzgrove::Testing::RunningGameTest {
protected:
    // The mode's level comes with its content pack; a small one in the documents stands in.
    void PutEndlessLevel()
    {
        // Callers put this file in place before Start. The test that leaves it out sees Play hand
        // the ticket back, so any test that expects a run to start depends on it.
        Engine::Testing::TempFolders::Put(m_folders.Documents() / "world/map_infinite/levels/level_0001.itx",
                                          R"({"version": 1, "gameObjective": 0, "isInfiniteLevel": true, "numShots": 30,
                                              "puzzleHeight": 8, "background": 1, "bronzeScore": 100, "silverScore": 200,
                                              "goldScore": 100000, "packColours": ["blue", "green", "aqua"],
                                              "packColourPool": ["blue", "green", "aqua"],
                                              "bubbles": ["2,3,1,2,3,1,2,3,1,2,3", "3,1,2,3,1,2,3,1,2,3,0"]})");
    }
    // Showing a popup doesn't bind its layout at once, so this steps frames until it is bound and
    // then lets the screen settle. The wait is capped at 600 frames of 16 ms, 9.6 s of game time,
    // and a null popup skips it and is returned for the caller to assert on.
    InfiniteLevelCompleteScreen* ShowComplete()
    {
        auto* screen = Hud::GetInstance().ShowPopup<InfiniteLevelCompleteScreen>();
        for (int frame = 0; screen != nullptr && !screen->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        Settle();
        return screen;
    }
    // The same wait as ShowComplete for a popup of type T that is shown without arguments. Callers
    // look nodes up by name right afterwards, which needs the bound layout.
    template <typename T>
    T* ShowLaidOut()
    {
        auto* screen = Hud::GetInstance().ShowPopup<T>();
        for (int frame = 0; screen != nullptr && !screen->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        Settle();
        return screen;
    }
    // The level screen on top once the run Play started is playing, or null.
    GameScreen* RunStarted()
    {
        Hud& hud = Hud::GetInstance();
        GameScreen* level = nullptr;
        // Three things must hold together: a level screen is on top, it has its game, and the Hud
        // can show a screen again. After 1200 frames, 19.2 s of game time, the loop gives up and
        // returns whatever level screen is on top, possibly one without a game, which is why
        // callers assert on GetGame as well.
        for (int frame = 0; frame < 1200 && (level == nullptr || level->GetGame() == nullptr || !hud.CanShowScreen());
             ++frame) {
            m_app->Update(16.0f);
            level = dynamic_cast<GameScreen*>(hud.GetTopScreen());
        }
        return level;
    }
};

std::string TextOf(Engine::Node* _in, const char* _name)
{
    auto* label = _in != nullptr ? dynamic_cast<TextLabel*>(_in->FindDescendant(_name)) : nullptr;
    return label != nullptr ? label->GetText().CStr() : "<none>";
}

// A missing node counts as not shown, just like a hidden one. Where the difference matters, a test
// has to find the node itself.
bool Shown(Engine::Node* _in, const char* _name)
{
    Engine::Node* node = _in != nullptr ? _in->FindDescendant(_name) : nullptr;
    return node != nullptr && node->IsVisible();
}

// Covers both ways out of the end-of-tour popup: with no claim pending OK leads to the review, and
// with one pending the popup closes and nothing follows it.
TEST_F(InfiniteLevelScreensTest, OkOpensTheReviewOnceTheClaimIsAnsweredAndOnlyClosesWhileItIsPending)
{
    Start("none");
    auto* endless = m_app->GetComponent<InfiniteLevelManager>();
    ASSERT_NE(endless, nullptr);

    InfiniteLevelCompleteScreen* screen = ShowComplete();
    ASSERT_NE(screen, nullptr);
    // The celebration needs some frames to run before a firework can be counted.
    Frames(30);
    EndOfTourCelebration* celebration = screen->GetCelebration();
    ASSERT_NE(celebration, nullptr);
    EXPECT_GE(celebration->GetFireworkCount(), 1u) << "the fireworks run";
    // The character cheers in a loop where the end picture stood, raised by a quarter of it.
    Widget* picture = dynamic_cast<Widget*>(screen->GetLayout()->FindDescendant("image_meta_end"));
    // The hidden picture still has to be in the layout: its parent, position and size are what the
    // character is placed by.
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->IsVisible());
    ASSERT_NE(celebration->GetCharacter(), nullptr);
    EXPECT_TRUE(celebration->GetCharacter()->IsPlaying());
    Engine::SpineGroup* group = celebration->GetCharacterGroup();
    EXPECT_EQ(group->GetParent(), picture->GetParent());
    // With a picture 200 high at y 300 the group would stand at 300 - 200 / 4 = 250, with x
    // unchanged. Both nodes share a parent, so the two positions are in the same coordinates.
    EXPECT_FLOAT_EQ(group->GetTransform()->GetPosition().y,
                    picture->GetTransform()->GetPosition().y - picture->GetSize().y / 4.0f);
    EXPECT_FLOAT_EQ(group->GetTransform()->GetPosition().x, picture->GetTransform()->GetPosition().x);
    // No claim has been added yet, so this press takes the path to the review.
    screen->OnOkPressed();
    Settle();
    EXPECT_NE(dynamic_cast<InfiniteLevelReviewScreen*>(Hud::GetInstance().GetTopScreen()), nullptr);
    // The review is closed first, so that one found later could only come from the second popup.
    Hud::GetInstance().GetTopScreen()->HandleBack();
    Settle();

    // A claim on its way (offline it stays pending): OK and back only close the popup.
    InfiniteLevelSaveData& record = ProgressLogic::GetInstance().GetPlayer()->GetInfiniteLevelSaveData();
    endless->GetLeaderboard().AddRewardRequest("weekly-1", record);
    // The rest of the test means something only while the request counts as pending, so this is
    // asserted before the popup is shown again.
    ASSERT_TRUE(endless->GetLeaderboard().HasPendingRequests());
    screen = ShowComplete();
    ASSERT_EQ(Hud::GetInstance().GetTopScreen(), screen);
    EXPECT_TRUE(screen->HandleBack());
    Settle();
    // Two checks are needed: the popup is gone, and what lies on top now is not the review either.
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen);
    EXPECT_EQ(dynamic_cast<InfiniteLevelReviewScreen*>(Hud::GetInstance().GetTopScreen()), nullptr);
}

TEST(InfiniteLevelReview, ThePositionTextNamesTheOrdinalOfTheNextPlace)
{
    // The rank counts from zero, so the text names rank + 1: rank 10 is the 11th place and rank 21
    // the 22nd. 11 and 13 take "th" although they end in 1 and 3, which a rule looking at the last
    // digit alone would get wrong.
    const std::pair<int32_t, const char*> cases[] = {{1, "2nd"}, {10, "11th"}, {21, "22nd"}, {2, "3rd"}, {12, "13th"}};
    for (const auto& [rank, ordinal] : cases)
        EXPECT_EQ(std::string(InfiniteLevelReviewController::PositionText(rank).CStr()),
                  std::string("You came in ") + ordinal + " position")
            << rank;
}

TEST_F(InfiniteLevelScreensTest, TheReviewWaitsASecondBehindItsSpinnerAndLeadsToAWaitingWeeklyReward)
{
    Start("none");
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // The last argument is the zero-based rank, so 1 becomes "2nd position" in the review's text.
    player->AddPendingEventReward(PendingEventReward::kInfiniteLevelWeekly, "gold", 50, 1);
    auto* review = ShowLaidOut<InfiniteLevelReviewScreen>();
    ASSERT_NE(review, nullptr);
    InfiniteLevelReviewController* controller = review->GetController();
    ASSERT_NE(controller, nullptr);
    Scene* root = review->GetLayout();
    EXPECT_EQ(TextOf(root, "leader_text"), "You came in 2nd position");
    EXPECT_TRUE(Shown(root, "text_claim"));
    EXPECT_FALSE(Shown(root, "text_continue"));
    EXPECT_FALSE(Shown(root, "leader_text_lose"));
    // Slid in already took some frames: the wait is counted from the layout, not the showing.
    if (controller->GetState() == InfiniteLevelReviewController::eWaiting) {
        // The board stays hidden while the wait lasts. These checks run only if the state is still
        // waiting, because settling the popup may already have used up the second.
        EXPECT_FALSE(Shown(root, "leaderboard_scrollpane"));
        ASSERT_NE(controller->GetSpinner(), nullptr);
        EXPECT_TRUE(controller->GetSpinner()->IsRunning());
    }
    // Seventy frames are enough to outlast the wait wherever in it the popup had settled.
    Frames(70);
    EXPECT_EQ(controller->GetState(), InfiniteLevelReviewController::eDone);
    EXPECT_TRUE(Shown(root, "leaderboard_scrollpane"));
    EXPECT_FALSE(controller->GetSpinner()->IsRunning());

    // The reward at the front of the queue is the weekly one of this mode, so continuing opens the
    // reward screen instead of just closing.
    review->OnContinue();
    Settle();
    EXPECT_NE(dynamic_cast<EventRewardScreen*>(Hud::GetInstance().GetTopScreen()), nullptr)
        << "the week's reward waits";
    Hud::GetInstance().PopScreen(true);
    Settle();

    // Another kind of reward first: the review only closes.
    while (player->HasPendingEventRewards())
        player->PopPendingEventReward();
    // The queue was emptied above, so this win streak reward is the only one waiting. Its rank 3
    // gives "4th position": the text follows any waiting reward, while the step to the reward
    // screen depends on its kind.
    player->AddPendingEventReward(PendingEventReward::kWinStreak, "gold", 5, 3);
    review = ShowLaidOut<InfiniteLevelReviewScreen>();
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(TextOf(review->GetLayout(), "leader_text"), "You came in 4th position");
    EXPECT_TRUE(review->HandleBack());
    Settle();
    // The review has closed, and the next check makes sure that no reward screen took its place.
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), review);
    EXPECT_EQ(dynamic_cast<EventRewardScreen*>(Hud::GetInstance().GetTopScreen()), nullptr);

    // With the queue empty the review switches to its other set of texts: the losing line and
    // "continue" in place of the position and "claim".
    player->PopPendingEventReward();
    review = ShowLaidOut<InfiniteLevelReviewScreen>();
    ASSERT_NE(review, nullptr);
    EXPECT_FALSE(Shown(review->GetLayout(), "leader_text")) << "no reward waits";
    EXPECT_TRUE(Shown(review->GetLayout(), "leader_text_lose"));
    EXPECT_TRUE(Shown(review->GetLayout(), "text_continue"));
    EXPECT_FALSE(Shown(review->GetLayout(), "text_claim"));
}

// Checks the hub in three parts: the ticket label, the daily tiers through PopulateRewards and the
// day's board through Populate. The last two are called directly on the hub's layout with chosen
// values, so the results don't depend on the day's data.
TEST_F(InfiniteLevelScreensTest, TheHubShowsTheDaysTiersTheTicketsAndScrollsItsBoardToThePlayer)
{
    Start("none");
    auto* hub = ShowLaidOut<InfiniteLevelInfoScreen>();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->GetPanel(), nullptr);
    Scene* root = hub->GetLayout();
    EXPECT_EQ(hub->GetPanel()->GetState(), InfiniteLevelLeaderboardScreen::eDone) << "offline: no spinner";
    EXPECT_FALSE(hub->GetPanel()->IsSpinning());

    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    player.AddInfiniteLevelTickets(3, "test");
    Frames(2);
    // The label is compared with the player's real count and not with 3, since the profile may
    // hold tickets of its own. The two frames before let the hub take up the new count.
    EXPECT_EQ(TextOf(root, "text_tickets"), "x" + std::to_string(player.GetInfiniteLevelTickets()));

    // Past a tier, below one, and at nothing: the count is capped, the bar and tick follow.
    const std::vector<std::vector<RewardUIData>> tiers = {
        {RewardUtils::GetRewardUIData("gold", 5)}, {RewardUtils::GetRewardUIData("gold", 25)}, {}};
    // A score of 250 is set against the targets 200, 1000 and 0. The first is passed and capped at
    // 200/200, the second fills 250 / 1000 = 0.25, and a target of 0 counts as reached, with a
    // full bar and a tick, so no division by zero may come through.
    const std::vector<ProgressBar*> bars = InfiniteLevelLeaderboardScreen::PopulateRewards(root, 250, tiers, {200, 1000, 0});
    ASSERT_EQ(bars.size(), 3u);
    struct Row {
        const char* count;
        float fill;
        bool tick;
    };
    const Row rows[] = {{"200/200", 1.0f, true}, {"250/1000", 0.25f, false}, {"0/0", 1.0f, true}};
    // Starts left of any expected row, so the first row only has to stand at a position above -1
    // and each later one to the right of the row before.
    float lastX = -1.0f;
    for (size_t i = 0; i < bars.size(); ++i) {
        // PopulateRewards returns the bars alone; the labels and the tick are found through each
        // bar's parent, the row.
        Engine::Node* row = bars[i]->GetParent();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(TextOf(row, "meta_daily_reward01_text"), rows[i].count) << i;
        EXPECT_FLOAT_EQ(bars[i]->GetCurrent(), rows[i].fill) << i;
        EXPECT_EQ(Shown(row, "tick"), rows[i].tick) << i;
        const float x = row->GetTransform()->GetPosition().x;
        EXPECT_GT(x, lastX) << "rows side by side";
        lastX = x;
    }
    EXPECT_EQ(TextOf(bars[0]->GetParent(), "text_meta_reward01"), "x5");

    // The day's board: twenty seeded rows and the player's, ranked by score.
    InfiniteLevelManager::ResetDailyBots();
    auto* pane = dynamic_cast<ScrollPane*>(root->FindDescendant("leaderboard_scrollpane"));
    ASSERT_NE(pane, nullptr);
    InfiniteLevelLeaderboardScreen::Images images;
    InfiniteLevelSaveData& record = player.GetInfiniteLevelSaveData();
    // The two scores put the player at the two ends of the board: with 0 the row is last and the
    // pane has to scroll to its bottom, with 1000 it is first and the pane stays at its top.
    for (const uint32_t collected : {0u, 1000u}) {
        record.collected_for_day = collected;
        // The count is the twenty seeded rows plus the player's own, 21, and it has to be the same
        // for both scores.
        ASSERT_EQ(InfiniteLevelLeaderboardScreen::Populate(root, InfiniteLevelUtils::kCurrentBoard, -1, 0, images), 21);
        // Rows 70 apart; the last one's background ends 2 px short of its pitch.
        const float top = collected == 0 ? pane->GetViewHeight() - 21 * 70.0f : 0.0f;
        // Twenty-one rows of 70 make 1470, so at the bottom the offset is the view's height minus
        // 1470: a view 500 high gives -970. The tolerance of 3 takes in the 2 px by which the last
        // background falls short.
        EXPECT_NEAR(pane->GetContentOffset(), top, 3.0f) << collected << ": the player's row as high as it goes";
        EXPECT_FALSE(Shown(root, "gold_chest")) << "no chests on the day's board";
    }
    EXPECT_TRUE(images.empty()) << "no social user: the default picture";
    // The score is put back, so the board leaves no collected pigs in the player's record.
    record.collected_for_day = 0;
}

// Shows the same summary type twice in a row and expects the second showing to start from nothing,
// with its own total, its own pigs and a count that begins again.
TEST_F(InfiniteLevelScreensTest, TheRunSummaryCountsItsPigsBesideTheBirdAndPigsAndStartsAfreshEachShowing)
{
    Start("none");
    Hud& hud = Hud::GetInstance();
    // The second total is the smaller one, so a count left over from the first showing, 37, could
    // not pass for 5.
    for (const uint32_t pigs : {37u, 5u}) {
        auto* summary = hud.ShowPopup<SummaryScreenWinInfiniteLevel>(0, false, true, true, false);
        ASSERT_NE(summary, nullptr) << pigs;
        // The total is set before the popup settles, so that it is known by the time the count
        // runs.
        summary->SetPigTotal(pigs);
        Settle();
        // The pig and count checks below are timed from here, so the summary must already be
        // running.
        ASSERT_EQ(summary->GetDisplayState(), SummaryScreenWinInfiniteLevel::eDisplay_Running) << pigs;
        EXPECT_EQ(summary->GetBoardState(), SummaryScreenWinInfiniteLevel::eBoard_Done) << "offline: no spinner";
        EXPECT_EQ(summary->GetSpinner(), nullptr);
        Engine::SpineGroup* characters = summary->GetCharacters();
        ASSERT_NE(characters, nullptr) << "the bird cheers at its target";
        ASSERT_NE(characters->GetSkeleton(SummaryScreenWinInfiniteLevel::kBird), nullptr);
        EXPECT_TRUE(characters->GetSkeleton(SummaryScreenWinInfiniteLevel::kBird)->IsPlaying());
        // The exact count matters: pigs kept from the first showing would add to it in the second.
        EXPECT_EQ(summary->GetPigCount(), SummaryScreenWinInfiniteLevel::kPigCount) << "a new showing keeps no pig of the last";
        EXPECT_FALSE(Shown(summary->GetLayout(), "bird_target"));
        // Pigs take their turns at random while the count runs: within two seconds each has played.
        bool played[SummaryScreenWinInfiniteLevel::kPigCount] = {};
        // The frames are stepped one at a time and each pig's playing is remembered once seen,
        // because a short animation could start and end between two checks further apart.
        for (int frame = 0; frame < 125; ++frame) {
            Frames(1);
            // The skeletons are named from 1, so index 0 is looked up as "pig1".
            for (size_t i = 0; i < SummaryScreenWinInfiniteLevel::kPigCount; ++i)
                played[i] = played[i] || characters->GetSkeleton("pig" + std::to_string(i + 1))->IsPlaying();
        }
        for (size_t i = 0; i < SummaryScreenWinInfiniteLevel::kPigCount; ++i)
            EXPECT_TRUE(played[i]) << "pig " << i + 1;
        // Added to the 125 frames above, these 40 carry the summary past the end of its 2.5 s
        // count, so the total must be reached exactly.
        Frames(40);
        EXPECT_EQ(summary->GetCountUp().current, pigs) << "counted in 2.5 s";
        EXPECT_EQ(TextOf(summary->GetLayout(), SummaryScreenWinInfiniteLevel::kCountLabelName), std::to_string(pigs));
        // The summary puts a count label of its own in place of the layout's. The old name must no
        // longer be found, otherwise two numbers would stand in the same popup.
        EXPECT_EQ(summary->GetLayout()->FindDescendant(SummaryScreenWinInfiniteLevel::kLayoutCountLabel), nullptr);
        auto* count = dynamic_cast<TextLabel*>(summary->GetLayout()->FindDescendant(SummaryScreenWinInfiniteLevel::kCountLabelName));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->GetColour().r, SummaryScreenWinInfiniteLevel::kCountColour.r);
        EXPECT_EQ(count->GetColour().g, SummaryScreenWinInfiniteLevel::kCountColour.g);
        hud.PopScreen(true);
        Settle();
        // The summary is still read after it has been popped: closing has to let go of the
        // characters and the pigs even though the screen object is still there.
        EXPECT_EQ(summary->GetCharacters(), nullptr);
        EXPECT_EQ(summary->GetPigCount(), 0u);
    }
}

// Follows one hub through a shop closed without buying and a shop that sells a bundle. The ticket
// count and the Play button's touch state together tell whether a run has started.
TEST_F(InfiniteLevelScreensTest, PlaySpendsOneTicketOnceAndWithoutOneOpensTheShopOverTheHubThenPlaysAfterAPurchase)
{
    PutEndlessLevel();
    Start("none");
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // Spends whatever the profile holds, so that Play really finds no ticket.
    player.SpendInfiniteLevelTickets(player.GetInfiniteLevelTickets());
    auto* hub = ShowLaidOut<InfiniteLevelInfoScreen>();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->GetPlayButton(), nullptr);
    Hud& hud = Hud::GetInstance();
    // Gives null if anything other than the ticket shop is on top after the press, and the callers
    // assert on that.
    auto openShop = [&] {
        hub->OnPlayPressed();
        Settle();
        return dynamic_cast<PurchaseGuestBirdTicketScreen*>(hud.GetTopScreen());
    };
    auto* shop = openShop();
    ASSERT_NE(shop, nullptr) << "no ticket: the ticket shop";
    EXPECT_EQ(shop->GetMode(), PurchaseGuestBirdTicketScreen::kModeEndless);
    EXPECT_EQ(player.GetInfiniteLevelTickets(), 0);
    EXPECT_TRUE(hub->GetPlayButton()->IsTouchEnabled()) << "no ticket: nothing started";
    shop->HandleBack();
    Settle();
    EXPECT_EQ(hud.GetTopScreen(), hub) << "the hub stays open behind the shop";
    EXPECT_EQ(shop->GetResult(), PurchaseGuestBirdTicketScreen::kResultClosed);
    EXPECT_TRUE(hub->GetPlayButton()->IsTouchEnabled()) << "closed without buying: nothing starts";

    // A bought bundle: back on the hub the play goes on without another press, once.
    shop = openShop();
    ASSERT_NE(shop, nullptr);
    player.AddTokens("test", 10000, false);
    // Read after the tokens are added, so a lower amount later can only come from paying for the
    // bundle.
    const int32_t gold = player.GetGold();
    shop->BundlePressed("buy_bundle1");
    ASSERT_LT(player.GetGold(), gold) << "the bundle is paid";
    const int32_t bought = player.GetInfiniteLevelTickets();
    ASSERT_GT(bought, 0);
    // The hub starts the run by itself some frames after the purchase. Its Play button losing
    // touch is the sign of that, so the loop stops there, or after 120 frames if nothing happens.
    for (int frame = 0; frame < 120 && hub->GetPlayButton()->IsTouchEnabled(); ++frame)
        m_app->Update(16.0f);
    EXPECT_EQ(player.GetInfiniteLevelTickets(), bought - 1) << "the purchase's play spent one ticket";
    EXPECT_FALSE(hub->GetPlayButton()->IsTouchEnabled()) << "and started the run";
    // The result is back at open once the hub has acted on the purchase. If it stayed at bought, a
    // later look at it could start another run and spend another ticket.
    EXPECT_EQ(shop->GetResult(), PurchaseGuestBirdTicketScreen::kResultOpen) << "the purchase plays once";
    // The handler is called directly, past the button's disabled touch, so it must itself refuse a
    // second start.
    hub->OnPlayPressed();
    EXPECT_EQ(player.GetInfiniteLevelTickets(), bought - 1) << "a second press starts nothing more";
    // The shot sounds have consecutive ids from kFirstShotSound on, and each must have its clip
    // loaded by the time the run has started.
    for (int32_t id = 0; id < InfiniteLevelInfoScreen::kShotSoundCount; ++id)
        EXPECT_NE(AudioManager::GetInstance().FindClip(InfiniteLevelInfoScreen::kFirstShotSound + id), nullptr)
            << "the run's shot sound " << id + 1;
    // The run is left, so nothing of it plays on into the teardown.
    GameScreen* level = RunStarted();
    // RunStarted gives null if no level screen came to the front, so this and the game are checked
    // before either is used.
    ASSERT_NE(level, nullptr) << "the bought ticket's run starts";
    ASSERT_NE(level->GetGame(), nullptr);
    // Quitting is requested before the game's state is ended, so that the end is handled as the
    // player leaving. The loop below then waits until the Hud has left the game screen.
    level->SetQuitRequested(true);
    level->GetGame()->ChangeState(Game::kStateEnded);
    for (int frame = 0; frame < 1200 && hud.GetCurrentScreenId() == Hud::kGameScreenId; ++frame)
        m_app->Update(16.0f);
}

// A run left before its first shot gives its ticket back and lands on the mode's screen
// again, not on the bare map.
TEST_F(InfiniteLevelScreensTest, ARunLeftBeforeItsFirstShotGivesItsTicketBackAndReturnsToTheModesScreen)
{
    // The refund can only be tested on a run that really starts, so the level file is needed here.
    PutEndlessLevel();
    // The mode opens only after the second its day was stamped with: the clock is the test's.
    struct HeldClock {
        // Takes the real time once and then stands still, so time moves only where the test adds
        // to it.
        uint32_t now = uint32_t(Engine::Time::Now());
        HeldClock()
        {
            // The source reads this object through its pointer, so the object must stay where it
            // is and live as long as the source is set.
            Engine::Time::SetClockSource([this] { return now; });
        }
        // An empty function takes the source away before the object it reads is gone. This runs at
        // the end of the test's body.
        ~HeldClock() { Engine::Time::SetClockSource({}); }
    } clock;
    // The clock is already held here, so the day the game stamps comes from the same clock the
    // test moves later.
    Start("none");
    const bool toggle = GetAppToggles().brindle;
    GetAppToggles().brindle = true;
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    Hud& hud = Hud::GetInstance();
    // The map stamps the mode's day, as it does before a player opens the mode.
    ASSERT_NE(hud.ShowScreenByClassName("MapScreen"), nullptr);
    // The stamp is written while frames run, and zero means that it hasn't been written yet.
    for (int frame = 0; frame < 1200 && player.GetInfiniteLevelSaveData().iteration_timestamp == 0; ++frame)
        m_app->Update(16.0f);
    ASSERT_NE(player.GetInfiniteLevelSaveData().iteration_timestamp, 0u);
    ++clock.now;

    player.AddInfiniteLevelTickets(1, "test");
    const int32_t tickets = player.GetInfiniteLevelTickets();
    auto* hub = ShowLaidOut<InfiniteLevelInfoScreen>();
    ASSERT_NE(hub, nullptr);
    hub->OnPlayPressed();
    GameScreen* level = RunStarted();
    ASSERT_NE(level, nullptr) << "the run starts";
    ASSERT_NE(level->GetGame(), nullptr);
    // Seeing the ticket spent first is what makes the last check show a refund: without it, a run
    // that never charged for itself would pass too.
    ASSERT_EQ(player.GetInfiniteLevelTickets(), tickets - 1);
    level->SetQuitRequested(true);
    level->GetGame()->ChangeState(Game::kStateEnded);
    // Leaving the run passes through several screens, so the loop waits for the mode's own screen
    // and not just for the game screen to go.
    for (int frame = 0; frame < 1200 && dynamic_cast<InfiniteLevelInfoScreen*>(hud.GetTopScreen()) == nullptr; ++frame)
        m_app->Update(16.0f);
    EXPECT_NE(dynamic_cast<InfiniteLevelInfoScreen*>(hud.GetTopScreen()), nullptr) << "the mode's screen again";
    EXPECT_EQ(player.GetInfiniteLevelTickets(), tickets);
    GetAppToggles().brindle = toggle;
}

// A level of the map played and left keeps its game on the level screen behind the map: the
// hub's Play starts the run all the same, not a restart of that level where no one sees it.
TEST_F(InfiniteLevelScreensTest, PlayStartsTheRunAfterALevelOfTheMapWasPlayedAndLeft)
{
    PutEndlessLevel();
    Start("none");
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    Hud& hud = Hud::GetInstance();
    // Steps up to 1200 frames until the condition holds and returns a last evaluation of it, so
    // the caller can assert on the result and a timeout shows up as false.
    const auto frames = [this](const std::function<bool()>& _done) {
        for (int frame = 0; frame < 1200 && !_done(); ++frame)
            m_app->Update(16.0f);
        return _done();
    };
    // The map must be the top full screen and the Hud ready for another one. Checking the map
    // alone would let the next step begin during the transition.
    const auto mapInFront = [&hud] {
        return Engine::IsInstanceOf<MapScreen>(Engine::Window::s_instance->GetTopFullScreen()) && hud.CanShowScreen();
    };
    ASSERT_NE(hud.ShowScreenByClassName("MapScreen"), nullptr);
    ASSERT_TRUE(frames(mapInFront));
    auto* played
        = dynamic_cast<GameScreen*>(hud.StartLevel(ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(1, 1)));
    ASSERT_NE(played, nullptr);
    // The level has to have its game and be settled before it is left, since the case under test
    // needs a level screen that already holds a game.
    ASSERT_TRUE(frames([&] { return played->GetGame() != nullptr && hud.IsGameScreenSettled(); }));
    ASSERT_NE(hud.ShowScreenByClassName("MapScreen"), nullptr);
    ASSERT_TRUE(frames(mapInFront));
    ASSERT_NE(played->GetGame(), nullptr) << "the level left keeps its game";

    player.AddInfiniteLevelTickets(1, "test");
    const int32_t tickets = player.GetInfiniteLevelTickets();
    auto* hub = ShowLaidOut<InfiniteLevelInfoScreen>();
    ASSERT_NE(hub, nullptr);
    hub->OnPlayPressed();
    // The level screen is the same object as before and already has the old level's game, so
    // having a game proves nothing here. The map id of its level is what tells the new run from
    // the level left behind.
    const auto runInFront = [&] {
        return hud.IsGameScreenSettled() && played->GetGame() != nullptr
            && played->GetLevel()->GetMapId() == InfiniteLevelInfoScreen::kEndlessMap;
    };
    ASSERT_TRUE(frames(runInFront)) << "the run, in front of the map";
    EXPECT_EQ(player.GetInfiniteLevelTickets(), tickets - 1);
    played->SetQuitRequested(true);
    played->GetGame()->ChangeState(Game::kStateEnded);
    // Waits until the run has been left and the transition is over, so the fixture isn't taken
    // down in the middle of it.
    EXPECT_TRUE(frames([&hud] { return hud.GetCurrentScreenId() != Hud::kGameScreenId && hud.CanShowScreen(); }));
}

// Without the mode's level file (its content pack not installed) no run can start: Play gives
// the ticket back and stays usable, where it had spent the ticket and gone dead.
TEST_F(InfiniteLevelScreensTest, APlayWhoseLevelDoesNotLoadKeepsTheTicketAndTheButton)
{
    // PutEndlessLevel is left out on purpose: the missing file is the case under test.
    Start("none");
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    player.AddInfiniteLevelTickets(1, "test");
    const int32_t tickets = player.GetInfiniteLevelTickets();
    auto* hub = ShowLaidOut<InfiniteLevelInfoScreen>();
    ASSERT_NE(hub, nullptr);
    hub->OnPlayPressed();
    Settle();
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), hub);
    // The count is compared after the press has settled, so a ticket that was spent and then given
    // back counts the same as one never spent.
    EXPECT_EQ(player.GetInfiniteLevelTickets(), tickets);
    ASSERT_NE(hub->GetPlayButton(), nullptr);
    EXPECT_TRUE(hub->GetPlayButton()->IsTouchEnabled());
}

TEST_F(InfiniteLevelScreensTest, TheHubSeedsTheDaysRunGivesItsSavedBackgroundAndComesBackAfterTheRewardsList)
{
    Start("none");
    InfiniteLevelSaveData& record = ProgressLogic::GetInstance().GetPlayer()->GetInfiniteLevelSaveData();
    // The saved area's content is not here: the run falls back to the first background.
    record.background_identifier = 2;
    // No day of the year can be 12345, so a hub that failed to set the seed would be noticed
    // below.
    Engine::SeedRandom(12345);
    auto* hub = ShowLaidOut<InfiniteLevelInfoScreen>();
    ASSERT_NE(hub, nullptr);
    const int32_t today = Engine::Time::GetDate(Engine::Time::Now()).m_dayOfYear;
    EXPECT_EQ(Engine::GetRandomSeed(), uint32_t(today)) << "the run's segments come from the engine's seed";
    // A generator of the test's own, with the same seed, predicts the first number the mode should
    // draw. Any other draw from the engine's generator before the next line would put the two out
    // of step.
    Engine::RandomGenerator day(today);
    EXPECT_EQ(InfiniteLevelUtils::GetRandomInRange(1, 1000000), Engine::RandomRange(day, 1, 1000000));
    const MapDescriptionLevel* level =
        ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(InfiniteLevelInfoScreen::kEndlessMap, 1);
    ASSERT_NE(level, nullptr);
    // The fallback has to reach both places: the level the run will use and the player's saved
    // record, which held 2 before.
    EXPECT_EQ(level->GetBackground(), 1);
    EXPECT_EQ(record.background_identifier, 1);

    auto* rewards = dynamic_cast<Button*>(hub->GetLayout()->FindDescendant("meta_rewards_button"));
    ASSERT_NE(rewards, nullptr);
    // Emits the button's own click signal with its name, so the hub's handler is reached without
    // placing a touch on the screen.
    rewards->m_clickSignal.Emit(rewards->GetName());
    Settle();
    auto* list = dynamic_cast<RewardListScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(list, nullptr);
    list->HandleBack();
    Settle();
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), hub) << "the hub comes back when the list closes";
}

TEST_F(InfiniteLevelScreensTest, WhileTheModesContentPackIsMissingPlayShowsTheDownloadNoticeAndSpendsNothing)
{
    // A pack list, read before the bundle's, that names the mode's pack, which has not come.
    Engine::Testing::TempFolders::Put(m_folders.Documents() / "locale/EN/dlc/dlc.dat",
                                      R"({"dlc": [{"name": "dlc_brindle_challenge.dz", "id": "dlc_brindle_challenge",
                                                   "enabled": false}]})");
    // The pack list has to be in the documents before this, as it is read ahead of the bundle's.
    Start("none");
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    player.AddInfiniteLevelTickets(1, "test");
    const int32_t tickets = player.GetInfiniteLevelTickets();
    auto* hub = ShowLaidOut<InfiniteLevelInfoScreen>();
    ASSERT_NE(hub, nullptr);
    hub->OnPlayPressed();
    // The notice is looked for before any frame is stepped, because offline it closes itself and
    // would be gone after Settle.
    auto* notice = dynamic_cast<DownloadContentScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(notice, nullptr) << "the download notice in place of the run";
    // Offline nothing downloads: it closes itself at once.
    EXPECT_TRUE(notice->GetCloseWhenDone()) << "it closes itself once the downloads are done";
    Settle();
    EXPECT_EQ(player.GetInfiniteLevelTickets(), tickets);
    EXPECT_TRUE(hub->GetPlayButton()->IsTouchEnabled());
}

TEST_F(InfiniteLevelScreensTest, TheGamesReturnToTheForegroundClosesTheHubOnlyWhileItShows)
{
    Start("none");
    auto* hub = ShowLaidOut<InfiniteLevelInfoScreen>();
    ASSERT_NE(hub, nullptr);
    // Stands for the return to the foreground: whoever listens on the channel is told, and an open
    // hub answers by closing.
    Engine::DidBecomeActiveChannel.Fire();
    Settle();
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), hub);
    // Another popup is now in front. If the closed hub still listened, its answer to the second
    // signal could close this list instead.
    auto* rewards = ShowLaidOut<RewardListScreen>();
    ASSERT_NE(rewards, nullptr);
    Engine::DidBecomeActiveChannel.Fire();
    Settle();
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), rewards) << "the closed hub no longer listens";
}

TEST_F(InfiniteLevelScreensTest, ANewDayOfTheModeClosesTheOpenHubOnTheNextFrame)
{
    Start("none");
    InfiniteLevelSaveData& record = ProgressLogic::GetInstance().GetPlayer()->GetInfiniteLevelSaveData();
    const auto* endless = m_app->GetComponent<InfiniteLevelManager>();
    ASSERT_NE(endless, nullptr);
    int16_t today = 0;
    int32_t week = 0;
    // Called only for the day and week it writes into its two arguments. Copied into the record
    // below, they make the mode's day the current one.
    endless->HasDayOrWeekChanged(today, week);
    record.day = today;
    record.week = week;
    auto* hub = ShowLaidOut<InfiniteLevelInfoScreen>();
    ASSERT_NE(hub, nullptr);
    // A few frames with a matching record show that the hub's check alone doesn't close it, so the
    // close further down must come from the changed day.
    Frames(3);
    ASSERT_EQ(Hud::GetInstance().GetTopScreen(), hub) << "the same day keeps it open";
    // The clock passes midnight UTC: the record still holds yesterday.
    record.day = int16_t((today + 365) % 366);
    // With today at 100 the record now holds (100 + 365) % 366 = 99, and with today at 0 it holds
    // 365, so the two differ at the turn of the year as well.
    Frames(1);
    // After a single frame the close may be only requested or already carried out, and both are
    // accepted. The check after Settle then wants the hub really gone.
    EXPECT_TRUE(hub->IsCloseRequested() || Hud::GetInstance().GetTopScreen() != hub);
    Settle();
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), hub);
}

TEST_F(InfiniteLevelScreensTest, AReminderGatedOnTheModeWaitsForItsTimeAndItsUnlockingTutorial)
{
    Start("none");
    Json::Value entry;
    // The type entry is what IUnlockGate::Create picks the gate by, so a result that isn't null
    // shows that this type is known to it.
    entry["type"] = BrindleGate::kType;
    const std::unique_ptr<IUnlockGate> gate = IUnlockGate::Create(entry);
    ASSERT_NE(gate, nullptr) << "the game knows the mode's condition";
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // A stamp of zero lies before any present time, so the time condition is met and only the
    // tutorial and the toggle decide the answers below.
    player.GetInfiniteLevelSaveData().iteration_timestamp = 0;
    const bool toggle = GetAppToggles().brindle;
    GetAppToggles().brindle = true;
    EXPECT_FALSE(gate->IsUnlocked()) << "the unlocking tutorial not seen";
    player.MarkOneTimeTutorialSeen(BrindleGate::kUnlockedTutorial);
    EXPECT_TRUE(gate->IsUnlocked());
    // The tutorial stays marked as seen, so the change back to locked comes from the toggle alone.
    GetAppToggles().brindle = false;
    EXPECT_FALSE(gate->IsUnlocked()) << "the mode switched off";
    GetAppToggles().brindle = toggle;
}

// Builds the list from tiers made up here, not from the game's data, so every mix of lives, gold
// and boost can be set against what its row shows.
TEST_F(InfiniteLevelScreensTest, TheRewardsListMarksThePlayersTierAndShowsEachTiersRewards)
{
    Start("none");
    auto* list = ShowLaidOut<RewardListScreen>();
    ASSERT_NE(list, nullptr);
    Scene* root = list->GetLayout();
    const RewardUIData lives{"unlimitedLives", "1H", 0};
    const RewardUIData gold{"gold", "x100", 0};
    const RewardUIData boost{"bomb", "x2", 0};
    const std::vector<std::vector<RewardUIData>> tiers = {{gold, boost}, {lives}, {lives, gold}, {boost}, {lives}};
    // The player's tier is given as an index from zero, so 2 marks the third row. The return value
    // is the number of rows built, one for each tier.
    ASSERT_EQ(RewardListScreen::BuildList(root, tiers, 2), 5);
    auto* pane = dynamic_cast<ScrollPane*>(root->FindDescendant("leaderboard_scrollpane"));
    ASSERT_NE(pane, nullptr);
    std::vector<Engine::Node*> rows;
    // The rows are the pane content's children, taken in sibling order, and the checks below rely
    // on that being the order of the tiers.
    for (Engine::Node* child = pane->GetContent()->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        rows.push_back(child);
    ASSERT_EQ(rows.size(), 5u);

    // A tier without lives shows no lives pair: the layout's own "1H" is never granted.
    struct Case {
        bool lives, gold, boost, player, box1, box2;
        const char* position;
    };
    // The two boxes alternate by index: box2 on rows 0 and 4, box1 on rows 1 and 3. Row 2 would
    // take box2 but is the player's and shows reward_player instead. The last two tiers are
    // ranges, hence "Top 10" and "Top 20".
    const Case cases[] = {
        {false, true, true, false, false, true, "1"},       {true, false, false, false, true, false, "2"},
        {true, true, false, true, false, false, "3"},       {false, true, true, false, true, false, "Top 10"},
        {true, false, false, false, false, true, "Top 20"},
    };
    // The first three rows show the gold chest node and write their place into one label; the
    // later rows use the other label and show no such chest.
    for (size_t i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        Engine::Node* row = rows[i];
        EXPECT_EQ(Shown(row, "week_text_lives"), c.lives) << i;
        EXPECT_EQ(Shown(row, "week_image_lives"), c.lives) << i;
        EXPECT_EQ(Shown(row, "week_text_gold"), c.gold) << i;
        EXPECT_EQ(Shown(row, "week_image_boost"), c.boost) << i;
        EXPECT_EQ(Shown(row, "reward_player"), c.player) << i;
        EXPECT_EQ(Shown(row, "reward_box1"), c.box1) << i;
        EXPECT_EQ(Shown(row, "reward_box2"), c.box2) << i;
        EXPECT_EQ(Shown(row, "chest_gold"), i < 3) << i;
        EXPECT_EQ(TextOf(row, i < 3 ? "text_position_1-3" : "text_position_4-20"), c.position) << i;
    }
    // The texts come from the tier's own data, so they also show that the layout's sample texts
    // were replaced.
    EXPECT_EQ(TextOf(rows[0], "week_text_boost"), "x2");
    EXPECT_EQ(TextOf(rows[2], "week_text_gold"), "x100");

    EXPECT_TRUE(list->HandleBack());
    Settle();
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), list);
}

// One pixel's colour copied out of the image. Sum runs from 0 to 765, the same scale as
// DarkestInRow.
struct EndPixel {
    int r, g, b;
    int Sum() const { return r + g + b; }
};

// The place must lie inside the image. ShootGame accepts only 640 x 1040, so x up to 639 and y up
// to 1039 are valid once it has succeeded.
EndPixel PixelAt(const Tools::Image& _image, int _x, int _y)
{
    const uint8_t* p = _image.At(uint32_t(_x), uint32_t(_y));
    return {p[0], p[1], p[2]};
}

TEST(InfiniteLevelScreensHeadless, ARunOfTheEndOfTourPopupDrawsItsPanelTextsAndOk)
{
    Tools::Image image;
    // Asserted, not just expected: after a failed run the image may be empty, and the pixels below
    // would not be there to read.
    ASSERT_TRUE(Testing::ShootGame("--screen InfiniteLevelCompleteScreen --frames 120", image));
    // In the 640 x 1040 run: the panel from (60, 320) to (580, 800) over the title screen,
    // the title at y 378, the body at 468, "OK" on its button at 722.
    const EndPixel outside = PixelAt(image, 30, 900);
    EXPECT_TRUE(Testing::IsPanelPixel(image.At(150u, 600u))) << "the panel's inside";
    EXPECT_GT(outside.g, outside.b) << "the title screen beside the panel";
    // A cream panel pixel has a sum of at least 231 + 216 + 171 = 618, so a value under 200
    // somewhere in the row can only come from something dark drawn on it, here the letters.
    EXPECT_LT(Testing::DarkestInRow(image, 370, 150, 490), 200) << "the title";
    EXPECT_LT(Testing::DarkestInRow(image, 460, 150, 490), 200) << "the body";
    EXPECT_LT(Testing::DarkestInRow(image, 720, 290, 350), 200) << "the button's label";
}

TEST(InfiniteLevelLeaderboardPanel, ThePlayersPositionAndTheGeneratedPlayersPictures)
{
    struct Case {
        int32_t row, rows, playerIndex;
        uint32_t score;
        const char* text;
    };
    // The place is taken from the service's index and not from the row: index 35 reads "36"
    // although the player's row is number 20. An index of -1 or a score of 0 gives "..", even
    // where the row itself is known.
    const Case cases[] = {
        {20, 21, 35, 90, "36"}, // appended below the first twenty
        {4, 21, 4, 90, "5"},    // on the board
        {20, 21, -1, 90, ".."}, // not on the service's board
        {0, 1, 0, 0, ".."},     // no score yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(InfiniteLevelLeaderboardScreen::PositionText(c.row, c.rows, c.playerIndex, c.score), c.text)
            << c.row << " " << c.playerIndex;
    // An index past the pictures wraps round by the remainder: 27 % 10 picks picture 7.
    EXPECT_EQ(InfiniteLevelLeaderboardScreen::kAvatars[27 % 10], 0x5C8A9959u);
}

TEST(InfiniteLevelScreensHeadless, ARunOfTheHubDrawsItsTitleThePlayersRowAndBack)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen InfiniteLevelInfoScreen --frames 120", image));
    // Offline on a fresh profile the day's board holds the player's row only: its picture
    // (the pink placeholder disc) at (150, 285), "You" beside it; the title at y 215 and
    // "Back" at 895.
    const EndPixel picture = PixelAt(image, 150, 280);
    // Red well above green tells the pink disc from the cream panel, whose red and green lie close
    // together.
    EXPECT_GT(picture.r, picture.g + 40) << "the player's picture";
    EXPECT_LT(Testing::DarkestInRow(image, 215, 200, 440), 200) << "the title";
    EXPECT_LT(Testing::DarkestInRow(image, 290, 260, 340), 200) << "the player's name";
    EXPECT_LT(Testing::DarkestInRow(image, 895, 270, 370), 200) << "the back label";
    // The label would be as dark as the others; the panel's rim there is lighter.
    EXPECT_GT(Testing::DarkestInRow(image, 895, 470, 570), 200) << "the weekly feature is off: no prizes button";
    // A second row would cover this place, so plain panel here means that the board holds one row.
    EXPECT_TRUE(Testing::IsPanelPixel(image.At(320u, 600u))) << "no second row";
}

TEST(InfiniteLevelScreensHeadless, ARunOfTheRewardsListDrawsItsTitleTheTiersAndOk)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen RewardListScreen --frames 120", image));
    // The data's three weekly tiers from y 265, 100 apart, each with its chest at x 510 (read
    // left of its ribbon);
    // the title at y 215 and "OK" at 895; below the third row the panel is empty.
    EXPECT_LT(Testing::DarkestInRow(image, 215, 200, 440), 200) << "the title";
    EXPECT_LT(Testing::DarkestInRow(image, 300, 110, 150), 200) << "the first position's number";
    EXPECT_LT(Testing::DarkestInRow(image, 895, 290, 350), 200) << "the button's label";
    // The two places are 200 px apart, two rows of 100, so both pixels fall on the same spot of
    // their chests and can be compared.
    const EndPixel first = PixelAt(image, 500, 325);
    const EndPixel third = PixelAt(image, 500, 525);
    EXPECT_GT(third.r, third.g + 40) << "the third chest";
    // Different sums at the same spot mean different chest pictures; one picture repeated in each
    // row would give equal ones.
    EXPECT_NE(first.Sum(), third.Sum()) << "each place its chest";
    // The limit is 300 here, not 200, so even a fairly dark rim or picture on this line would fail
    // the check, not only black letters.
    EXPECT_GT(Testing::DarkestInRow(image, 700, 100, 540), 300) << "no fourth row";
}

} // namespace
