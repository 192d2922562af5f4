// The guest bird's screens over the built bundle: the win popup's progress stars, reward
// markers and the bird's turns, the lose popup's way back to the map, and a bird whose
// animations are not loaded, each drawn headless.
#include "assets/tests/BundleApplication.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/Platform.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Characters/CharacterFlashPlayerNode.h"
#include "source/game/Game.h"
#include "source/game/GuestBirdProgress.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/GuestBird/GuestBirdInfoScreen.h"
#include "source/screens/GuestBird/GuestBirdScreens.h"
#include "source/screens/GuestBird/GuestBirdSummaryScreens.h"
#include "source/screens/GuestBird/PurchaseGuestBirdTicketScreen.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/tests/TowerTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace Kelvane::Fizzgrove {
namespace {

// The bird whose pack the fixture loads, so its animations exist. The lose test sets it against id
// 12, for which no pack is loaded.
constexpr uint32_t kLindra = 11;

// A running local guest-bird event of _bird, three drawn slots (2, 4 and 6 tokens), four
// tokens collected and the first slot reached; everything put back as it was found.
struct RunningGuestBird {
    // Order matters here: the application comes first because the components and the packs hang on
    // it, and the player is reset before the event service is pointed at his save data. The event
    // runs before its record is written.
    explicit RunningGuestBird(uint32_t _bird)
    {
        Testing::UseBundleApplication();
        InstallGuestBirdScreens();
        Engine::Application* application = Content::Testing::TestApplication();
        // A component is added just when it is missing. The application is shared by the tests and
        // the destructor leaves the components in it, so a second fixture finds them there.
        if (application->GetComponent<EventService>() == nullptr)
            application->AddComponent(new EventService());
        if (application->GetComponent<LocalGuestBirdManager>() == nullptr)
            application->AddComponent(new LocalGuestBirdManager());
        local = &Testing::UseLocalEvents(*application);
        for (const char* pack : {"GUI", "GuestLindra"})
            Content::Testing::LoadBundlePack(pack);
        Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
        // This pointer leads into the player's own data, so it is taken after the reset. The
        // destructor sets it to null before it resets the player again, which keeps the service
        // from holding data of a player being reset.
        EventService::Find()->SetSaveData(&ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService());
        dynamic_cast<LocalEventGuestBirdProperties*>(local->GetEventProperties("Local_Guest_Bird"))->SetGuestBird(_bird);
        local->StartOrExtendEvent("Local_Guest_Bird", 3600, 0);
        LocalGuestBirdManager::Find()->SetRewardSlots(
            {{2, {"coins", 10, 0}}, {4, {"gem", 2, 0}}, {6, {"coins", 50, 0}}});
        LocalGuestBirdEventSaveData& record = *LocalGuestBirdManager::Record();
        record.primary_collected = 4;
        // This field, not the token count, decides which markers are ticked. With 4 tokens the
        // second slot's requirement of 4 is already met, yet the win test expects a tick on marker
        // 1 and none on marker 2, since just one slot is recorded as reached.
        record.award_reached = 1;
    }
    // Runs after a failed ASSERT too, because that returns from the test body, so the singletons
    // do not carry this event into the next test. The Hud is reset before the save data and the
    // player, so the screens go before the data they read.
    ~RunningGuestBird()
    {
        local->StopEvent("Local_Guest_Bird");
        // The constructor does not set this static flag. It is cleared here so that a play begun
        // by a screen under test does not reach the next test.
        Game::SetPlayingWithGuestBird(false);
        LocalGuestBirdManager::Find()->SetRewardSlots({});
        Hud::GetInstance().Reset();
        EventService::Find()->SetSaveData(nullptr);
        ProgressLogic::GetInstance().ResetPlayer();
    }
    LocalEventService* local = nullptr;
};

// Shows a summary popup by class name and brings it to the point where its layout can be read:
// result, layout request, then one update. A screen of another type and a layout that did not bind
// both give null, so one ASSERT at the caller covers both failures.
template <typename T>
T* ShowBuilt(const char* _class)
{
    auto* screen = dynamic_cast<T*>(Hud::GetInstance().ShowScreenByClassName(_class));
    if (screen == nullptr)
        return nullptr;
    LevelSummaryResult result;
    result.score = 1200;
    result.stars = 2;
    result.levelNumber = 7;
    // The result goes in before the layout is requested, so the widgets are built with it. The win
    // test reads level 7 back as the title.
    screen->SetResult(result);
    screen->OnLayoutRequested();
    screen->Update();
    return screen->IsLayoutBound() ? screen : nullptr;
}

// A name that is not in the layout counts as hidden. EXPECT_FALSE therefore passes for an absent
// node as well, while EXPECT_TRUE also proves that the node exists.
bool Visible(Engine::Node* _root, const char* _name)
{
    Engine::Node* node = _root->FindDescendant(_name);
    return node != nullptr && node->IsVisible();
}

// Finds a part in two steps, first the marker's button and then the part inside it, because the
// markers use the same part names. Markers count from 1. A missing button or part answers false,
// the same as a hidden one.
bool MarkerPart(Engine::Node* _root, int _marker, const char* _part)
{
    auto* marker = dynamic_cast<Button*>(_root->FindDescendant(("reward" + std::to_string(_marker)).c_str()));
    Widget* part = marker != nullptr ? marker->FindWidget(_part, true) : nullptr;
    return part != nullptr && part->IsVisible();
}

// The name must be in the layout, since the node found is used directly.
float X(Engine::Node* _root, const std::string& _name)
{
    return _root->FindDescendant(_name.c_str())->GetTransform()->GetPosition().x;
}

// The map the popups lead to, with the action it was given.
int32_t MapActionOnTop()
{
    auto* map = dynamic_cast<MapScreen*>(Hud::GetInstance().GetTopScreen());
    // -1 says that the top screen is not a map at all, as opposed to a map holding another action.
    return map != nullptr ? map->GetPendingAction() : -1;
}

TEST(GuestBirdWinScreen, ShowsTheTokensTheReachedSlotsAndTheBirdInTurnsThenLeadsToTheMap)
{
    // Checked before the fixture is built, so a machine without a GL context stops here with no
    // event started and nothing to put back.
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    RunningGuestBird running(kLindra);
    auto* win = ShowBuilt<GuestBirdWinScreen>("GuestBirdWinScreen");
    ASSERT_NE(win, nullptr);
    Engine::Node* root = win->GetLayout();
    // The fixture's four tokens light stars 1 to 4, and 5 to 10 must stay hidden. Checking the
    // dark ones too catches a popup that shows the whole row.
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(Visible(root, ("progressStar" + std::to_string(n)).c_str()), n <= 4) << "star " << n;
    EXPECT_TRUE(MarkerPart(root, 1, "image_tick")) << "the reached slot";
    EXPECT_FALSE(MarkerPart(root, 1, "image_itemcounter"));
    // Slots not yet reached show their counter and value in place of the tick. Marker 2 is the
    // telling one, since its requirement equals the tokens held.
    for (int marker : {2, 3}) {
        EXPECT_TRUE(Visible(root, ("reward" + std::to_string(marker)).c_str())) << marker;
        EXPECT_FALSE(MarkerPart(root, marker, "image_tick")) << marker;
        EXPECT_TRUE(MarkerPart(root, marker, "image_itemcounter")) << marker;
        EXPECT_TRUE(MarkerPart(root, marker, "text_reward_value")) << marker;
    }
    // Three slots were set, so markers 4 and 5 have nothing to stand for.
    EXPECT_FALSE(Visible(root, "reward4"));
    EXPECT_FALSE(Visible(root, "reward5"));
    // The floats are compared exactly, so a marker has to stand at its star's very x: the slot for
    // 4 tokens at star 4, the one for 6 at star 6.
    EXPECT_EQ(X(root, "reward2"), X(root, "progressStar4")) << "above the star of its requirement";
    EXPECT_EQ(X(root, "reward3"), X(root, "progressStar6"));
    EXPECT_TRUE(MarkerPart(root, 2, "image_reward"));
    // The level played heads the popup, with no hard level's flame on a plain level.
    auto* title = dynamic_cast<TextLabel*>(root->FindDescendant("text_level_name"));
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->GetText().CStr(), "LEVEL 7");
    // The flame's node must be absent from the tree, not merely hidden, which is why the pointer
    // is checked here and not the visibility.
    EXPECT_EQ(root->FindDescendant("hard_level"), nullptr);
    EXPECT_NE(root->FindDescendant("normal_level"), nullptr);
    // A reward type the screens do not know shows no icon, never texture 0, and the next known one shows again.
    {
        auto* main = dynamic_cast<Dialog*>(win->GetLayout()->FindWidget(GuestBirdWinScreen::kPanelName));
        ASSERT_NE(main, nullptr);
        std::vector<GuestBirdProgress::RewardMarker> markers;
        // Replaces the slots under a popup that is already built and sets the markers up again by
        // hand. Both calls work on the same widgets, so the second one proves that an icon hidden
        // for an unknown type is turned on again.
        LocalGuestBirdManager::Find()->SetRewardSlots({{2, {"lives", 2, 0}}});
        GuestBirdProgress::SetUpRewardMarkers(*main, 0, markers);
        EXPECT_FALSE(MarkerPart(root, 1, "image_reward"));
        LocalGuestBirdManager::Find()->SetRewardSlots({{2, {"coins", 10, 0}}});
        GuestBirdProgress::SetUpRewardMarkers(*main, 0, markers);
        EXPECT_TRUE(MarkerPart(root, 1, "image_reward"));
    }

    // Drawn: a collected star and the idling bird where the layout puts them.
    const auto [star, noStar] = Testing::DrawnWithAndWithout(*win, root->FindDescendant("progressStar1"), 118.0f, 650.0f);
    EXPECT_NE(star, noStar) << "the first progress star";
    CharacterFlashPlayerNode* idle = win->GetBird().GetIdle();
    CharacterFlashPlayerNode* cheer = win->GetBird().GetFirst();
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(cheer, nullptr);
    EXPECT_TRUE(idle->IsVisible());
    EXPECT_FALSE(cheer->IsVisible()) << "the win waits for the idle's end";
    const auto [bird, noBird] = Testing::DrawnWithAndWithout(*win, idle, 320.0f, 230.0f);
    EXPECT_NE(bird, noBird) << "the bird";

    // The turns: never the win twice in a row.
    int turns = 0;
    bool cheering = false;
    for (int frame = 0; frame < 2000 && turns < 3; ++frame) {
        Content::Testing::StepFrame(16, *win);
        win->UpdateScreen(16);
        // Different flags mean exactly one of the two is visible, which rules out both an overlap
        // and an empty frame at the change.
        EXPECT_NE(idle->IsVisible(), cheer->IsVisible()) << "one at a time";
        if (cheer->IsVisible() != cheering) {
            cheering = cheer->IsVisible();
            ++turns;
        }
    }
    EXPECT_EQ(turns, 3) << "idle, win, idle, win";

    // The challenge is played again from its hub, for a ticket: the popup's one way on is Continue.
    EXPECT_EQ(root->FindDescendant(GuestBirdWinScreen::kTryAgainButton), nullptr);
    // Emits the click signal directly instead of sending a touch, so what is tested is the
    // button's handler and not the hit test.
    dynamic_cast<Button*>(root->FindDescendant("button_continue"))->m_clickSignal.Emit("button_continue");
    EXPECT_EQ(MapActionOnTop(), GuestBirdWinScreen::kMapAction);
}

TEST(GuestBirdLoseScreen, StartOverLeadsToTheMapAndABirdNotLoadedLeavesTheButtonsWorking)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    // Tammel's pack is not loaded here.
    for (const uint32_t bird : {kLindra, 12u}) {
        SCOPED_TRACE(bird);
        // Built inside the loop, so the second bird starts from a fresh event, Hud and player and
        // finds nothing of the first popup.
        RunningGuestBird running(bird);
        auto* lose = ShowBuilt<GuestBirdLoseScreen>("GuestBirdLoseScreen");
        ASSERT_NE(lose, nullptr);
        Engine::Node* root = lose->GetLayout();
        // Expected for both birds: the placeholder goes away even when there is no animation to
        // take its place.
        EXPECT_FALSE(Visible(root, "image_guest")) << "the placeholder gives way";
        EXPECT_FALSE(Visible(root, "anim_cloud"));
        ASSERT_NE(lose->GetTryAgainButton(), nullptr);
        EXPECT_EQ(lose->GetTryAgainButton()->GetName(), "button_start_over");
        if (bird == kLindra) {
            ASSERT_NE(lose->GetBird().GetIdle(), nullptr);
            const auto [shown, without] = Testing::DrawnWithAndWithout(*lose, lose->GetBird().GetIdle(), 320.0f, 290.0f);
            EXPECT_NE(shown, without) << "the bird";
        } else {
            // A bird without loaded animations shows as a null idle node. Code that uses GetIdle
            // has to allow for that, and the button check below shows that the popup works on
            // without it.
            EXPECT_EQ(lose->GetBird().GetIdle(), nullptr) << "no bird";
        }
        lose->GetTryAgainButton()->m_clickSignal.Emit("button_start_over");
        EXPECT_EQ(MapActionOnTop(), GuestBirdWinScreen::kMapAction) << "the map, not a new attempt";
    }
}

// The counterpart of ShowBuilt for screens that take no level result. Null passes straight
// through, so the outcome of a failed cast or popup can be handed in unchecked, and the caller's
// ASSERT catches it along with an unbound layout.
template <typename T>
T* Built(T* _screen)
{
    if (_screen == nullptr)
        return nullptr;
    _screen->OnLayoutRequested();
    _screen->Update();
    return _screen->IsLayoutBound() ? _screen : nullptr;
}

TEST(PurchaseGuestBirdTicketScreen, TooLittleGoldOpensTheGoldShopABuyAddsTicketsAndBackLeavesResultOne)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    RunningGuestBird running(kLindra);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    struct Case {
        const char* name;
        int32_t gold;
        int32_t ticketsAdded;
        int32_t result;
    };
    // Bundle 1 of the guest-bird tickets: one ticket for 12 gold.
    for (const Case& c : {Case{"10 gold for 12", 10, 0, PurchaseGuestBirdTicketScreen::kResultOpen},
                          Case{"enough gold", 30, 1, PurchaseGuestBirdTicketScreen::kResultBought}}) {
        SCOPED_TRACE(c.name);
        // Adding the difference sets the balance to an exact amount whatever it was before. The
        // first case leaves 10, so the second adds 20 to reach 30.
        player.GetGoldCurrency().Add(c.gold - player.GetGold());
        // The tickets held beforehand are the baseline, since the check below is on the change and
        // not on the total.
        const int32_t tickets = player.GetGuestBirdTickets();
        auto* shop = Built(Hud::GetInstance().ShowPopup<PurchaseGuestBirdTicketScreen>());
        ASSERT_NE(shop, nullptr);
        shop->SetupTicketBundles(0);
        auto* bundle = dynamic_cast<Button*>(shop->GetLayout()->FindDescendant("buy_bundle1"));
        TextLabel* price = bundle->GetTextLabel("text_price");
        EXPECT_EQ(std::string(price->GetText().CStr()), "12");
        // A price in gold reads as gold: its coin stands before it.
        Widget* coin = bundle->FindWidget("image_coin", true);
        ASSERT_NE(coin, nullptr);
        EXPECT_TRUE(coin->IsVisible());
        EXPECT_LT(coin->GetTransform()->GetPosition().x, price->GetAnchor().x);
        shop->BundlePressed("buy_bundle1");
        EXPECT_EQ(player.GetGuestBirdTickets() - tickets, c.ticketsAdded);
        EXPECT_EQ(player.GetGold(), c.gold - 12 * c.ticketsAdded);
        EXPECT_EQ(shop->GetResult(), c.result);
        // Clears the shop and whatever the press opened over it, so the next case shows a new shop
        // whose result has not been touched.
        Hud::GetInstance().Reset();
    }

    auto* shop = Built(Hud::GetInstance().ShowPopup<PurchaseGuestBirdTicketScreen>());
    ASSERT_NE(shop, nullptr);
    shop->SetupTicketBundles(1);
    EXPECT_EQ(shop->GetMode(), 1);
    // The middle bundle read at its ticket: its face around it is the same cream as the panel.
    const auto [shown, without] =
        Testing::DrawnWithAndWithout(*shop, shop->GetLayout()->FindDescendant("buy_bundle2"), 315.0f, 530.0f);
    EXPECT_NE(shown, without) << "the middle bundle";
    shop->SetupTicketBundles(5);
    EXPECT_EQ(shop->GetMode(), 1) << "an unknown mode changes nothing";
    EXPECT_EQ(shop->GetResult(), PurchaseGuestBirdTicketScreen::kResultClosed) << "and closes";
    // The unknown mode has just set the result to closed. Putting it back to open makes the last
    // check depend on HandleBack; without this line it would pass even if Back did nothing.
    shop->SetResult(PurchaseGuestBirdTicketScreen::kResultOpen);
    shop->HandleBack();
    // Unloading comes before the check because the result has to outlast the layout: the hub reads
    // it after the shop has gone.
    shop->UnloadLayout();
    EXPECT_EQ(shop->GetResult(), PurchaseGuestBirdTicketScreen::kResultClosed);
}

TEST(GuestBirdInfoScreen, ShowsTheBirdAndTokensSpendsTheRightTicketsAndSendsTooFewToTheShop)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    RunningGuestBird running(kLindra);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    player.SpendGuestBirdTickets(player.GetGuestBirdTickets());
    player.SpendGameTickets(player.GetGameTickets());
    // The columns are the tickets held of both kinds, the price, and what remains. With 2 and 5
    // for a price of 3 the guest tickets fall short, so the game tickets pay it whole and 2
    // remain. With 3 and 5 the guest tickets go first. With 1 and 1 neither kind is enough. The
    // first row also shows that a price is not split, since the 2 guest tickets stay.
    struct Spend {
        int32_t guest, game, need;
        int32_t guestAfter, gameAfter;
    };
    for (const Spend& c : {Spend{2, 5, 3, 2, 2}, Spend{3, 5, 3, 0, 5}, Spend{1, 1, 3, 1, 1}}) {
        player.AddGuestBirdTickets(c.guest - player.GetGuestBirdTickets(), "test");
        player.AddGameTickets(c.game - player.GetGameTickets());
        // The expected answer is derived from the row: true when one of the two counts changes,
        // false when nothing was spent.
        EXPECT_EQ(GuestBirdInfoScreen::SpendTicketsToPlay(player, c.need), c.guestAfter != c.guest || c.gameAfter != c.game);
        EXPECT_EQ(player.GetGuestBirdTickets(), c.guestAfter) << c.guest << " " << c.game;
        EXPECT_EQ(player.GetGameTickets(), c.gameAfter) << c.guest << " " << c.game;
    }

    // Two more tokens than the panel last showed: stars 3 and 4 (from 0) reveal 0.4 s and 0.5 s in.
    GuestBirdInfoScreen::SetShownCounts(3, 0);
    LocalGuestBirdManager::Record()->primary_collected = 5;
    LocalGuestBirdManager::Record()->secondary_collected = 3;
    auto* info = dynamic_cast<GuestBirdInfoScreen*>(Hud::GetInstance().ShowScreenByClassName("GuestBirdInfoScreen"));
    ASSERT_NE(Built(info), nullptr);
    Engine::Node* root = info->GetLayout();
    ASSERT_NE(info->GetBird(), nullptr);
    // Straight after the build the panel is still revealing and the hub still setting up. The
    // frame loop below has to bring it to running.
    EXPECT_EQ(info->GetPanelState(), GuestBirdInfoScreen::ePanelReveal);
    EXPECT_EQ(info->GetState(), GuestBirdInfoScreen::eSetUp);
    std::vector<float> delays;
    for (const auto& [animation, delay] : info->GetStarAnimations())
        delays.push_back(delay);
    ASSERT_EQ(delays.size(), 2u);
    EXPECT_FLOAT_EQ(delays[0], 0.4f);
    EXPECT_FLOAT_EQ(delays[1], 0.5f);
    for (int feather = 1; feather <= 5; ++feather)
        EXPECT_EQ(Visible(root, ("gold_feather" + std::to_string(feather)).c_str()), feather <= 3) << feather;
    // The feathers' bar says how far they are; the bonus's countdown waits for the bonus.
    auto* featherCount = dynamic_cast<TextLabel*>(root->FindDescendant("text_feathers_count"));
    ASSERT_NE(featherCount, nullptr);
    EXPECT_STREQ(featherCount->GetKey().CStr(), "3 / 5");
    EXPECT_FALSE(Visible(root, "timer_bonus")) << "no bonus taken: no bonus countdown";
    const auto [bird, noBird] = Testing::DrawnWithAndWithout(*info, info->GetBird(), 320.0f, 240.0f);
    EXPECT_NE(bird, noBird) << "the bird";
    // The feathers won lie on the bar, not under its face, so an empty bar reads as empty.
    const auto [feather, noFeather]
        = Testing::DrawnWithAndWithout(*info, root->FindDescendant("gold_feather1"), 180.0f, 560.0f);
    EXPECT_NE(feather, noFeather) << "the first feather on the bar";
    // The play button's number is the tickets held, and says so.
    auto* tickets = dynamic_cast<TextLabel*>(root->FindDescendant("text_tokens"));
    ASSERT_NE(tickets, nullptr);
    // Both kinds are added up. The last row above could not pay and left one of each, so the label
    // reads "2 tickets".
    EXPECT_EQ(std::string(tickets->GetKey().CStr()),
              std::to_string(player.GetGuestBirdTickets() + player.GetGameTickets()) + " tickets");
    // The capture spans just the frames in which the buttons come on. No ASSERT stands between
    // here and the matching GetCapturedStderr, since leaving the test in between would keep stderr
    // captured.
    testing::internal::CaptureStderr();
    // Stops as soon as the hub runs. The limit of 300 frames of 16 ms is 4.8 seconds, after which
    // the check on the state fails instead of the test hanging.
    for (int frame = 0; frame < 300 && info->GetState() != GuestBirdInfoScreen::eRunning; ++frame) {
        Content::Testing::StepFrame(16, *info);
        info->UpdateScreen(16);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(info->GetState(), GuestBirdInfoScreen::eRunning) << "no reward waiting: play opens";
    EXPECT_FALSE(info->IsPanelBusy());
    const size_t on = log.find(GuestBirdInfoScreen::kButtonsOnLine);
    EXPECT_NE(on, std::string::npos) << "a driver waits for the close button to take presses: " << log;
    // Searching from the front and from the back finds the same place when the line occurs once.
    // Two missing lines would compare equal as well, which is why its presence is checked first.
    EXPECT_EQ(log.rfind(GuestBirdInfoScreen::kButtonsOnLine), on) << "once: " << log;

    // Too few tickets of both kinds: the shop, selling guest-bird tickets.
    player.SpendGuestBirdTickets(player.GetGuestBirdTickets());
    player.SpendGameTickets(player.GetGameTickets());
    info->PlayPressed();
    auto* shop = dynamic_cast<PurchaseGuestBirdTicketScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->GetMode(), 0);
    shop->HandleBack();
    ASSERT_EQ(Hud::GetInstance().GetTopScreen(), info) << "the hub stays open behind the shop";
    // The test gives the hub its focus by hand. GainFocus is where the hub looks at how the shop
    // ended, so the outcome of a purchase takes effect here and not at the press.
    info->GainFocus();
    EXPECT_EQ(player.GetGuestBirdTickets() + player.GetGameTickets(), 0) << "closed without buying: no play";

    // A bundle bought: when the hub has focus again the play goes on without another tap (here
    // the event's level pool is empty, so the play starts no level and keeps the ticket).
    info->PlayPressed();
    shop = dynamic_cast<PurchaseGuestBirdTicketScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(shop, nullptr);
    // Exactly the 12 gold that bundle 1 costs.
    player.AddTokens("test", 12, false);
    shop->BundlePressed("buy_bundle1");
    // A purchase closes the shop without HandleBack, so the hub must be on top before it is given
    // focus.
    ASSERT_EQ(Hud::GetInstance().GetTopScreen(), info);
    ASSERT_EQ(player.GetGuestBirdTickets(), 1) << "the bundle's ticket";
    info->GainFocus();
    // The hub has taken note of the purchase and set the shop's result back to open. A further
    // gain of focus would therefore find no purchase to act on.
    EXPECT_EQ(shop->GetResult(), PurchaseGuestBirdTicketScreen::kResultOpen) << "the purchase played on, once";
}

TEST(GuestBirdInfoScreen, WithNoEventNorBirdItDrawsNothingAndClosesItself)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    RunningGuestBird running(0);
    // The fixture's destructor stops the same event again, so StopEvent has to accept an event
    // that is no longer running.
    running.local->StopEvent("Local_Guest_Bird");
    Hud& hud = Hud::GetInstance();
    auto* info = dynamic_cast<GuestBirdInfoScreen*>(hud.ShowScreenByClassName("GuestBirdInfoScreen"));
    ASSERT_NE(Built(info), nullptr);
    EXPECT_EQ(info->GetBird(), nullptr);
    // Neither the Play button nor the bonus panels over one another.
    for (const auto& [name, x, y] : {std::tuple{"button_play", 320.0f, 800.0f}, {"bonus_feathers", 320.0f, 560.0f}}) {
        Engine::Node* node = info->GetLayout()->FindDescendant(name);
        ASSERT_NE(node, nullptr) << name;
        const auto [shown, hidden] = Testing::DrawnWithAndWithout(*info, node, x, y);
        // The reverse of the other draw checks: equal values mean that the node puts nothing on
        // the screen at that point.
        EXPECT_EQ(shown, hidden) << name;
    }
    // The hub does not close while it is being built. It takes the first update to do so, which is
    // why the nodes can still be examined above.
    info->UpdateScreen(16);
    EXPECT_NE(hud.GetTopScreen(), info) << "closed";
}

TEST(GuestBirdInfoScreen, TheGamesReturnToTheForegroundClosesItOnlyWhileItShows)
{
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr) << "no offscreen GL context";
    RunningGuestBird running(kLindra);
    Hud& hud = Hud::GetInstance();
    auto* info = dynamic_cast<GuestBirdInfoScreen*>(hud.ShowScreenByClassName("GuestBirdInfoScreen"));
    ASSERT_NE(Built(info), nullptr);
    // The router's window starts the transitions; the test plays it.
    info->OnTransitionInStarted();
    Engine::DidBecomeActiveChannel.Fire();
    EXPECT_NE(hud.GetTopScreen(), info) << "closed on the return";
    info->OnTransitionOutStarted();
    // The shop serves as a witness on top of the stack: a hub that still listened could close a
    // screen on the second signal, and the top would change.
    auto* shop = hud.ShowPopup<PurchaseGuestBirdTicketScreen>();
    ASSERT_NE(shop, nullptr);
    Engine::DidBecomeActiveChannel.Fire();
    EXPECT_EQ(hud.GetTopScreen(), shop) << "the closed hub no longer listens";
}

} // namespace
} // namespace Kelvane::Fizzgrove
