// The activities tab and its event tiles, and the map HUD's local-event buttons, in the
// running game: tile states on an injected clock, the list's placement, the buttons'
// events and popup, and what headless runs of them draw.
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Screen.h"
#include "source/DailyChallenges/DailyChallengesSaveData.h"
#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/Questbook/Questbook.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/GuestBirds.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/MysteryBoxAnimationScreen.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/maphud/Hud.h"
#include "source/maphud/HudTabLayout.h"
#include "source/maphud/LocalEventHudButton.h"
#include "source/screens/Activities/ActivitiesScreen.h"
#include "source/screens/Activities/DailyChallengesTabView.h"
#include "source/screens/Activities/EventWidget.h"
#include "source/screens/DailyChallengeScreen/DailyQuestWidget.h"
#include "source/screens/GuestBird/GuestBirdInfoScreen.h"
#include "source/screens/LocalEvents/LocalEventPopupScreen.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <ctime>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// Drives the activities page, its event tiles and the map HUD's local-event buttons through a
// running game, then checks states, positions, rewards and drawn pixels. The fixture starts the
// game, empties the remote event list around each test, and has helpers that add events and open
// the page by the HUD's tab or directly as a popup. Tiles read their time from s_now, which a test
// can point at s_clock, while the event service keeps a clock of its own, so moving one does not
// move the other. Screens open and close over several frames, so the tests run frames before they
// look. The last test has no fixture: it runs the game from a command line and reads the picture.
constexpr uint32_t kHour = 3600;

// A stand-in for the map: the screen id the HUD's map work looks for.
class StandInMap : public Engine::Screen {
    KELVANE_CLASS(StandInMap, Screen)

public:
    StandInMap() : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(ScreenId::kMap)); }
};

class ActivitiesScreensTest : public Fizzgrove::Testing::RunningGameTest {
protected:
    void SetUp() override
    {
        RunningGameTest::SetUp();
        // A fatal failure inside the base set-up returns from that function alone, so this one
        // must ask for it and stop before it touches a game that may not be there.
        if (HasFatalFailure())
            return;
        Start("none");
        events = EventService::Find();
        ASSERT_NE(events, nullptr);
        // Events already in the service would add tiles of their own and shift the counts and
        // positions the tests expect.
        events->RemoveAllEvents();
    }
    void TearDown() override
    {
        // The clock hook is static: left set, it would hand this test's frozen time to the tiles
        // of later tests.
        EventWidget::s_now = nullptr;
        // Still null when SetUp stopped before it looked the service up.
        if (events != nullptr)
            events->RemoveAllEvents();
        RunningGameTest::TearDown();
    }
    // A remote event of _type from _start to _end, current while Active.
    EventProperties* AddEvent(const char* _type, uint32_t _start, uint32_t _end)
    {
        Json::Value entry;
        entry["event_type"] = _type;
        entry["event_name"] = std::string(_type) + " event";
        entry["timestamp_start"] = Json::UInt(_start);
        entry["timestamp_end"] = Json::UInt(_end);
        EventProperties* event = EventProperties::Create(_type);
        event->ReadSettings(entry);
        events->AddEvent(event);
        // Set by hand whatever the times are, so an event 23 hours ahead or one that ended an hour
        // ago enters the list in the same state as a running one, and its times make the
        // difference.
        event->SetState(EventProperties::kStateActive);
        return event;
    }
    // The player's road to the page: the HUD's activities tab opens the tab menu on it.
    ActivitiesScreen* OpenActivitiesTab()
    {
        Hud& hud = Hud::GetInstance();
        Button* tab = hud.GetTabButton(2);
        if (tab == nullptr)
            return nullptr;
        tab->m_clickSignal.Emit(tab->GetName());
        HudTabLayout* menu = nullptr;
        // Waits until the menu is on top, its layout is bound and the HUD can show screens again.
        // The limit of 600 frames of 16 ms is 9.6 seconds of game time, so a menu that never comes
        // ends in a null result instead of a hang.
        for (int frame = 0; frame < 600; ++frame) {
            menu = dynamic_cast<HudTabLayout*>(hud.GetTopScreen());
            if (menu != nullptr && menu->IsLayoutBound() && hud.CanShowScreen())
                break;
            m_app->Update(16.0f);
        }
        // A missing menu, view or page each ends in null, which the callers assert on.
        auto* page = menu != nullptr ? dynamic_cast<DailyChallengesTabView*>(menu->GetCurrentView()) : nullptr;
        return page != nullptr ? dynamic_cast<ActivitiesScreen*>(page->GetCurrentPage()) : nullptr;
    }
    ActivitiesScreen* ShowActivities()
    {
        auto* screen = Hud::GetInstance().ShowPopup<ActivitiesScreen>(0, false, false, true);
        // An ASSERT cannot stand in a function that returns a value, so a null screen is reported
        // here, skips the wait below and is returned for the caller to assert on.
        EXPECT_NE(screen, nullptr);
        for (int frame = 0; screen != nullptr && !screen->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        Settle();
        return screen;
    }
    void CloseActivities(ActivitiesScreen* _screen)
    {
        // The pop is settled before the layout is unloaded, so the frames that close the screen
        // still have their widgets. The pointer is used after the pop, which relies on the screen
        // object outliving its showing.
        Hud::GetInstance().PopScreen(true);
        Settle();
        _screen->UnloadLayout();
    }
    static bool Visible(const EventWidget& _tile, const char* _name)
    {
        // A name the tile does not hold gives false, the same as a hidden widget.
        const Widget* widget = _tile.FindWidget(_name, true);
        return widget != nullptr && widget->IsVisible();
    }

    EventService* events = nullptr;
    // Static so that the lambda given to s_now can read it without a capture and still convert to
    // a plain function pointer.
    static inline uint32_t s_clock = 0;
};

TEST_F(ActivitiesScreensTest, ATileFollowsItsEventsTimesItsUnlockLevelAndItsEnd)
{
    // Running on the service's clock; the tile reads its own.
    const auto now = uint32_t(std::time(nullptr));
    // The event began 50 hours ago and ends in 50, so it is running by the wall clock too. Its
    // length of 100 hours makes a tenth of it 10 hours, the distance used for the edges below.
    const uint32_t start = now - 50 * kHour;
    const uint32_t end = start + 100 * kHour;
    EventProperties* fireball = AddEvent("Super_Fireball", start, end);
    // One loaded layout serves all the tiles of this test: each gets a dialog of its own made from
    // the "event_comp" template.
    Engine::SharedPtr<Scene> layout(Scene::Load(ActivitiesScreen::kLayoutName));
    ASSERT_NE(layout.Get(), nullptr);
    EventWidget::s_now = [] { return s_clock; };
    Engine::SharedPtr<EventWidget> tile(new EventWidget(new EventWidgetData(fireball), layout->CreateDialog("event_comp")));
    // A tile has no state until its first Update, yet its descriptions and background are already
    // there.
    EXPECT_EQ(tile->GetState(), EventWidget::kStateNone);
    EXPECT_EQ(tile->GetDescriptions(),
              (std::vector<Engine::String>{"All Fireballs are SUPER-CHARGED", "for extra popping power!"}));
    EXPECT_EQ(tile->GetBackgroundTextureId(), 0xF11BFADDu);

    // Both sides of each edge are tried. The new period includes start + 10 h - 1 s and is over at
    // start + 10 h. With exactly 10 hours left the event still counts as running; one second later
    // it is ending soon. At the end itself it is already over.
    const struct {
        uint32_t at;
        int32_t state;
        const char* shown; // the one badge (or the timer) the state shows
    } steps[] = {
        {start - 1, EventWidget::kStateComingSoon, "badge_comingsoon"},
        {start, EventWidget::kStateNew, "badge_new"},
        {start + 10 * kHour - 1, EventWidget::kStateNew, "badge_new"},
        {start + 10 * kHour, EventWidget::kStateRunning, "event_timer"},
        {end - 10 * kHour, EventWidget::kStateRunning, "event_timer"},
        {end - 10 * kHour + 1, EventWidget::kStateEndingSoon, "badge_endingsoon"},
        {end, EventWidget::kStateOverKept, "badge_endingsoon"}, // over: the look stays
    };
    for (const auto& step : steps) {
        // The clock is moved first, since the tile works out its state from it in Update.
        s_clock = step.at;
        tile->Update();
        EXPECT_EQ(tile->GetState(), step.state) << "at start + " << int64_t(step.at) - int64_t(start);
        EXPECT_TRUE(Visible(*tile, step.shown)) << step.shown << " in state " << step.state;
        // Laid out as a button, it only shows: a tap on it is no press that does nothing.
        auto* badge = dynamic_cast<Button*>(tile->FindWidget(step.shown, true));
        // The cast gives null for a widget that is not a Button, which is fine here; one that is a
        // Button must not take touches.
        EXPECT_TRUE(badge == nullptr || !badge->IsTouchEnabled()) << step.shown;
        // Compares by the order of the state values: from kStateNew upwards the timer and the view
        // button show, the ending and kept states included, while the coming-soon state below it
        // shows neither. A state added to the enum has to respect that order.
        EXPECT_EQ(Visible(*tile, "event_timer"), step.state >= EventWidget::kStateNew) << step.state;
        EXPECT_EQ(Visible(*tile, "button_view"), step.state >= EventWidget::kStateNew) << step.state;
    }

    // The blurbs and titles by type and theme, the numbered texts among them.
    const struct {
        const char* type;
        const char* theme;
        const char* title;
        std::vector<Engine::String> lines;
    } blurbs[] = {
        {"Collection_Mini", "halloween", "Collection_Mini event",
         {"Find the sweets hidden in every", "level to fill your treat bag!"}},
        {"Collection_Mini", "summer", "Collection_Mini event", {"Collect the Treats in every", "level to earn rewards!"}},
        {"Collection_Mini", "LNY", "Collection_Mini event", {"Collect the Eggs in every level", "to earn BIG REWARDS!"}},
        {"Local_Happy_Hour", "", "Happy Hour", {"Play now while every level", "gives you bonus rewards!"}},
        {"Bonus_Bubbles_Mini", "", "Bonus_Bubbles_Mini event", {}},
    };
    for (const auto& blurb : blurbs) {
        Json::Value entry;
        entry["event_type"] = blurb.type;
        entry["event_name"] = std::string(blurb.type) + " event";
        // The theme is the one setting in which the three Collection_Mini rows differ, and it
        // alone changes their lines.
        entry["event_theme"] = blurb.theme;
        Engine::SharedPtr<EventProperties> event(EventProperties::Create(blurb.type));
        ASSERT_TRUE(event) << blurb.type;
        event->ReadSettings(entry);
        Engine::SharedPtr<EventWidget> shown(new EventWidget(new EventWidgetData(event.Get()), layout->CreateDialog("event_comp")));
        // Collection_Mini and Bonus_Bubbles_Mini show the name from the settings, while
        // Local_Happy_Hour has a title of its own and does not show "Local_Happy_Hour event".
        EXPECT_EQ(shown->GetEventTitle(), Engine::String(blurb.title)) << blurb.type;
        EXPECT_EQ(shown->GetDescriptions(), blurb.lines) << blurb.type << " " << blurb.theme;
    }
    // The endless mode's tile runs to the mode's next reset from its unlock level; the
    // season never ends.
    const EventWidgetData endless(EventWidgetData::kInfiniteLevel);
    EXPECT_EQ(endless.GetEventType(), Engine::String("InfiniteLevel"));
    EXPECT_EQ(endless.GetEndTime(), InfiniteLevelManager::GetNextResetTime());
    EXPECT_EQ(endless.GetUnlockLevel(), uint32_t(InfiniteLevelDataManager::GetInstance().GetLevelData().levelUnlocked));
    const EventWidgetData season(EventWidgetData::kSeasonActivity);
    EXPECT_EQ(season.GetEndTime(), EventWidgetData::kNoEnd);
    EXPECT_EQ(season.GetUnlockLevel(), 0u);

    // The local guest bird's tile names and pictures the bird of the period the wall clock is in.
    {
        Json::Value orders;
        // With a single bird in the order, the expected title and picture do not depend on the day
        // the test runs.
        orders["birdOrders"].append("The Skeens");
        LocalGuestBirdManager::ReadSettings(orders);
        EventProperties* guest = LocalEventService::Find()->GetEventProperties("Local_Guest_Bird");
        ASSERT_NE(guest, nullptr);
        Engine::SharedPtr<EventWidget> bird(new EventWidget(new EventWidgetData(guest), layout->CreateDialog("event_comp")));
        EXPECT_EQ(bird->GetEventTitle(), Engine::String("Play as the Skeens"));
        EXPECT_EQ(bird->GetBackgroundTextureId(), 0x90ABE408u);
        // The order is read through a static call and would outlast this block, so an empty one
        // replaces it.
        orders["birdOrders"] = Json::Value(Json::arrayValue);
        LocalGuestBirdManager::ReadSettings(orders);
    }

    // A local event over is "coming soon" again, not kept.
    Engine::SharedPtr<EventProperties> points(EventProperties::Create("Double_Points"));
    points->SetTimes(start, end);
    Engine::SharedPtr<EventWidget> local(new EventWidget(new EventWidgetData(points.Get()), layout->CreateDialog("event_comp")));
    EXPECT_EQ(local->GetData().GetKind(), EventWidgetData::kLocalEvent);
    // The same moment at which the fireball tile above kept its look, so the different result
    // comes from the kind of event.
    s_clock = end;
    local->Update();
    EXPECT_EQ(local->GetState(), EventWidget::kStateComingSoon);

    // Locked one level above the player's: the lock text names the level the player is on.
    const uint32_t reached = ProgressLogic::GetInstance().GetPlayer()->GetLevelReachedOnCurrentMap();
    points->SetLevelUnlocked(int32_t(reached + 1));
    // Halfway through the event, where the fireball tile would be running, so the level is the one
    // thing that can lock this tile.
    s_clock = start + 50 * kHour;
    local->Update();
    EXPECT_EQ(local->GetState(), EventWidget::kStateLocked);
    EXPECT_TRUE(Visible(*local, "overlay_locked"));
    EXPECT_FALSE(Visible(*local, "event_timer"));
    auto* line = dynamic_cast<TextLabel*>(local->FindWidget("text_event_line01", true));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetText(), Engine::String(("Unlocks at Level " + std::to_string(reached)).c_str()));
    EXPECT_FALSE(Visible(*local, "text_event_line02"));
    local->ChangeState(EventWidget::kStateNone);
    EXPECT_EQ(local->GetState(), EventWidget::kStateLocked) << "state 0 is refused";

    // The kept tile closes the screen over it once its event is gone, and only once.
    s_clock = end;
    Hud& hud = Hud::GetInstance();
    ActivitiesScreen* screen = ShowActivities();
    ASSERT_NE(screen, nullptr);
    // The number of shown screens is the measure of a close: it stays while the service still
    // holds the event, drops by one at the first Update after the event is removed, and must not
    // drop again.
    const size_t shown = hud.GetShownNames().size();
    tile->Update();
    EXPECT_EQ(hud.GetShownNames().size(), shown) << "its event still runs";
    events->RemoveAllEvents();
    tile->Update();
    EXPECT_TRUE(tile->IsCloseRequested());
    EXPECT_EQ(hud.GetShownNames().size(), shown - 1);
    Settle();
    // Another Update after the close must leave alone whatever screen is now on top.
    tile->Update();
    EXPECT_EQ(hud.GetShownNames().size(), shown - 1) << "one close per tile";
    screen->UnloadLayout();
}

TEST_F(ActivitiesScreensTest, TheListPlacesEventTilesAboveTheQuestsAndListsWhatRunsOrStartsWithinADay)
{
    const auto now = uint32_t(std::time(nullptr));
    // The first tile sits at y 139, the next 150 lower, and the quests begin 80 below the last
    // tile: two tiles give 139, 289 and then 369, one gives 139 and 219. Without tiles the quests
    // start at 5. In the last case the event 25 hours ahead and the ended one get no tile.
    const struct Case {
        const char* name;
        std::vector<std::pair<int64_t, int64_t>> events; // start and end, from now
        std::vector<float> tileYs;
        float questsTop;
        bool highlighted; // a tile's event is in its first tenth
    } cases[] = {
        {"none", {}, {}, 5.0f, false},
        {"two running, one just begun", {{-600, 5 * kHour}, {-2 * kHour, 9 * kHour}}, {139.0f, 289.0f}, 369.0f, true},
        {"23 h ahead, 25 h ahead, ended", {{23 * kHour, 30 * kHour}, {25 * kHour, 30 * kHour}, {-9 * kHour, -kHour}},
         {139.0f}, 219.0f, false},
    };
    // Each event of a case takes the type at its own index, so a case with more than three events
    // needs more types here.
    const char* types[] = {"Super_Fireball", "Super_Rainbow", "Unlimited_Lives_Mini"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events->RemoveAllEvents();
        // Offsets can be negative, so each sum is made in signed 64 bits and narrowed to unsigned
        // seconds afterwards.
        for (size_t i = 0; i < c.events.size(); ++i)
            AddEvent(types[i], uint32_t(int64_t(now) + c.events[i].first), uint32_t(int64_t(now) + c.events[i].second));
        ActivitiesScreen* screen = ShowActivities();
        ASSERT_NE(screen, nullptr);
        // Fatal, because the loop below indexes the tiles by the expected count.
        ASSERT_EQ(screen->GetTiles().size(), c.tileYs.size());
        for (size_t i = 0; i < c.tileYs.size(); ++i) {
            const Engine::Vec3 at = screen->GetTiles()[i]->GetTransform()->GetPosition();
            EXPECT_EQ(at.x, 300.0f);
            EXPECT_EQ(at.y, c.tileYs[i]);
        }
        EXPECT_EQ(screen->GetQuestsTop(), c.questsTop);
        // In the second case the first event is 600 seconds into 18600, inside its first tenth of
        // 1860, so it is highlighted. The other is 2 hours into 11, past its tenth of 1.1 hours.
        // In the third case the listed event has not begun.
        EXPECT_EQ(screen->GetHighlight() != nullptr, c.highlighted);
        EXPECT_EQ(screen->GetContentHeight(), c.questsTop + 520.0f);
        CloseActivities(screen);
    }
    // The three results fit a bottom 40 above the given height but no lower than 1052: 900 gives
    // 860, 1091 gives 1051, just short of the limit, and 1200 would give 1160 and is held at 1052.
    EXPECT_EQ(ActivitiesScreen::TaskListBottom(1200), 1052);
    EXPECT_EQ(ActivitiesScreen::TaskListBottom(900), 860);
    EXPECT_EQ(ActivitiesScreen::TaskListBottom(1091), 1051);

    Hud& hud = Hud::GetInstance();
    ActivitiesScreen* activities = OpenActivitiesTab();
    ASSERT_NE(activities, nullptr);
    EXPECT_EQ(activities->GetTiles().size(), 1u) << "the one event of the last case";
    hud.PopScreen(false);
    Settle();
}

// The player's road: the HUD's activities tab, a finished daily challenge paying a
// local event, its claim, and okay on the reward back to the challenges.
TEST_F(ActivitiesScreensTest, ClaimingALocalEventChallengeStartsTheEventAndOkayLeadsBackToTheChallenges)
{
    Json::Value quests;
    Json::Reader().parse(R"([
        {"Name": "Pigs5", "Hash": 7001, "Difficulty": "Easy", "Functions": [{"Name": "Daily_PigsDropped",
         "Type": "number", "FunctionOperator": 3, "Requirement": {"Value": 5}}]},
        {"Name": "Medium1", "Hash": 7002, "Difficulty": "Medium", "Functions": [{"Name": "Daily_4", "Type": "number"}]},
        {"Name": "Hard1", "Hash": 7003, "Difficulty": "Hard", "Functions": [{"Name": "Daily_28", "Type": "number"}]}])",
                         quests);
    auto* daily = m_app->GetComponent<Questbook::QuestbookDaily>();
    daily->Reset();
    daily->ReadJson(quests);
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Makes the day's own draw now. Left until the page opens, it could replace the challenge
    // assigned by hand below.
    player->CheckDailyChallengesNewDay();
    DailyChallengesSaveData& challenges = player->GetDailyChallenges();
    challenges.AssignNewQuest("Easy", {daily->FindQuestByHash(7001)}, {});
    // Five dropped pigs meet the requirement of 5 in the quest above, which is what brings up the
    // claim button.
    challenges.AddDailyStat(challenges.GetQuestStatId("Easy"), 5);
    // The day's draw paid it 600 seconds of triple swap.
    Json::Value saved;
    // The reward is changed by writing the challenges out, replacing two fields and reading them
    // back, so the assigned quest and its progress survive.
    challenges.WriteJson(saved);
    saved["Easy"]["StringValue"] = "Triple_Swap";
    saved["Easy"]["Value"] = 600;
    challenges.ReadJson(saved);
    LocalEventService* local = LocalEventService::Find();
    ASSERT_NE(local, nullptr);
    // A triple swap already running could be lengthened by the reward, and the length checked
    // below would not be 600 seconds.
    local->StopEvent("Triple_Swap");

    Hud& hud = Hud::GetInstance();
    ActivitiesScreen* activities = OpenActivitiesTab();
    ASSERT_NE(activities, nullptr);
    // Kept to compare with the top screen after the reward closes: it must be this same menu
    // object.
    Engine::Screen* menu = hud.GetTopScreen();
    auto* row = dynamic_cast<DailyQuestWidget*>(activities->GetLayout()->FindDescendant("Easy"));
    ASSERT_NE(row, nullptr);
    // Updated by hand so the row takes in the progress just added before its claim button is
    // looked for.
    row->Update();
    auto* claim = dynamic_cast<Button*>(row->FindWidget("button_claim"));
    ASSERT_NE(claim, nullptr);
    ASSERT_TRUE(claim->IsVisible());
    claim->m_clickSignal.Emit(claim->GetName());
    Settle();

    const LocalEventProperties* swap = local->GetEvent("Triple_Swap");
    ASSERT_NE(swap, nullptr) << "the reward starts the event";
    EXPECT_EQ(swap->GetEndTime() - swap->GetStartTime(), 600u);
    EXPECT_EQ(GameHelper::GetSwapQueueSize(), 3);
    auto* reward = dynamic_cast<MysteryBoxAnimationScreen*>(hud.GetTopScreen());
    ASSERT_NE(reward, nullptr);
    for (int frame = 0; !reward->IsLayoutBound() && frame < 600; ++frame)
        m_app->Update(16.0f);
    // Leaves the reward through its back handler, which here takes the place of pressing okay.
    reward->OnBackPressed();
    Settle();
    EXPECT_EQ(hud.GetTopScreen(), menu) << "okay comes back to the challenges, not the map";
    local->StopEvent("Triple_Swap");
    hud.PopScreen(false);
    Settle();
}

// The day's draw and a skip pay each challenge the kind and amount the served block gives:
// here one kind a difficulty, each with its amount.
TEST_F(ActivitiesScreensTest, TheDaysChallengesPayTheServedKindsAndAmounts)
{
    // Each quest carries a reward of 15 gold, an amount none of the served rewards has, so a 15 in
    // the results would mean the served block was passed over. There are two easy quests so that a
    // skip has another one to turn to.
    Json::Value quests;
    Json::Reader().parse(R"([
        {"Name": "Easy1", "Hash": 7101, "Difficulty": "Easy", "Functions": [{"Name": "Daily_4", "Type": "number"}],
         "AvailableReward": {"Type": "gold", "Value": 15}},
        {"Name": "Easy2", "Hash": 7102, "Difficulty": "Easy", "Functions": [{"Name": "Daily_16", "Type": "number"}],
         "AvailableReward": {"Type": "gold", "Value": 15}},
        {"Name": "Medium1", "Hash": 7103, "Difficulty": "Medium", "Functions": [{"Name": "Daily_28", "Type": "number"}],
         "AvailableReward": {"Type": "gold", "Value": 15}},
        {"Name": "Hard1", "Hash": 7104, "Difficulty": "Hard", "Functions": [{"Name": "Daily_40", "Type": "number"}],
         "AvailableReward": {"Type": "gold", "Value": 15}}])",
                         quests);
    auto* daily = m_app->GetComponent<Questbook::QuestbookDaily>();
    daily->Reset();
    daily->ReadJson(quests);
    DailyChallengesSettings* settings = DailyChallengesSettings::Find();
    ASSERT_NE(settings, nullptr);
    // The block in force is kept under the key ReadSettings expects, so it can be read back
    // unchanged at the end.
    Json::Value shipped;
    shipped["daily_challenges"] = settings->GetBlock();
    const struct {
        const char* difficulty;
        const char* type;
        int32_t amount;
    } cases[] = {{"Easy", "gold", 20}, {"Medium", "fireball", 3}, {"Hard", "unlimitedLives", 3600}};
    Json::Value served;
    for (const auto& each : cases) {
        // Weights 1 for the wanted kind and 0 for the other eight leave the random draw a single
        // outcome: an easy challenge can pay gold and nothing else.
        for (const char* type : {"gold", "rainbowBubble", "fireball", "colourCrush", "eagleEye", "unlimitedLives",
                                 "infiniteLevelTicket", "Double_Points", "Triple_Swap"})
            served["daily_challenges"]["reward_weights"][each.difficulty][type]
                = std::string(type) == each.type ? 1 : 0;
        Json::Value amount;
        amount["difficulty"] = each.difficulty;
        amount["type"] = each.type;
        amount["value"] = each.amount;
        served["daily_challenges"]["rewards"].append(amount);
    }
    // Has to come before the new-day check, whose draw uses these weights and amounts.
    settings->ReadSettings(served);

    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    DailyChallengesSaveData& challenges = player->GetDailyChallenges();
    Json::Value saved;
    challenges.WriteJson(saved);
    saved["Day"] = 1; // long ago: the next look draws a new day
    challenges.ReadJson(saved);
    player->CheckDailyChallengesNewDay();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.difficulty);
        const Questbook::Reward& reward = challenges.GetQuestReward(each.difficulty);
        EXPECT_EQ(std::string(reward.GetStringValue().CStr()), each.type);
        EXPECT_EQ(reward.GetValue(), each.amount);
    }
    player->SkipDailyChallenge("Easy");
    EXPECT_EQ(std::string(challenges.GetQuestReward("Easy").GetStringValue().CStr()), "gold") << "a skip draws so too";
    EXPECT_EQ(challenges.GetQuestReward("Easy").GetValue(), 20);
    settings->ReadSettings(shipped);
}

TEST_F(ActivitiesScreensTest, TheMapsLocalEventButtonsShowEachRunningEventAndOpenItsPopup)
{
    LocalEventService* local = LocalEventService::Find();
    ASSERT_NE(local, nullptr);
    Hud& hud = Hud::GetInstance();
    ASSERT_TRUE(hud.IsLayoutBound());
    LocalEventHudButton* first = hud.GetLocalEventButton(0);
    LocalEventHudButton* second = hud.GetLocalEventButton(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Engine::Screen* front = hud.GetTopScreen();
    // Remembered so that the HUD can be left as it was found.
    const bool enabled = hud.IsEnabled();
    hud.Enable();
    // Tells the HUD that a tower map is in front while the real top screen stays. The test repeats
    // this after starting an event, because the change of screen is what brings the buttons up to
    // date.
    const auto showOnTowerMap = [&] { hud.SetCurrentScreen(front, ScreenId::kTowerMap); };
    // Gives 0 when the button has no icon or the icon has no drawer, so a missing picture fails
    // the comparison instead of crashing the test.
    const auto iconOf = [](const LocalEventHudButton* _button) {
        return _button->GetIcon() != nullptr && _button->GetIcon()->GetDrawer() != nullptr
                   ? _button->GetIcon()->GetDrawer()->GetTextureId()
                   : 0u;
    };

    local->StartOrExtendEvent("Double_Points", 3600, 0);
    showOnTowerMap();
    EXPECT_TRUE(first->IsShown());
    EXPECT_FALSE(second->IsShown()) << "one event, one button";
    EXPECT_EQ(first->GetEventType(), Engine::String("Double_Points"));
    EXPECT_EQ(iconOf(first), 1891225276u);

    local->StartOrExtendEvent("Triple_Swap", 1800, 0);
    showOnTowerMap();
    EXPECT_TRUE(second->IsShown());
    EXPECT_EQ(second->GetEventType(), Engine::String("Triple_Swap"));
    EXPECT_EQ(iconOf(second), 247988041u);
    hud.SetCurrentScreen(front, ScreenId::kShop);
    EXPECT_FALSE(first->IsShown()) << "only the maps show them";
    showOnTowerMap();

    first->GetButton()->m_clickSignal.Emit(first->GetButton()->GetName());
    auto* popup = dynamic_cast<LocalEventPopupScreen*>(hud.GetTopScreen());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetEventType(), Engine::String("Double_Points"));
    Settle();
    hud.PopScreen(true);
    Settle();
    popup->UnloadLayout();

    showOnTowerMap();
    local->StopEvent("Triple_Swap");
    // No change of screen is reported this time: a single frame of the running HUD must notice
    // that the event has stopped.
    Frames(1);
    EXPECT_FALSE(second->IsShown()) << "its event has gone";
    EXPECT_TRUE(first->IsShown());

    // The double score runs out while the map is in front: its button goes.
    ASSERT_NE(hud.ShowScreen<StandInMap>(), nullptr);
    Settle();
    showOnTowerMap();
    // The double score was started for 3600 seconds, so two hours ahead is well past its end. The
    // clock is set on the event service, and the local events expire by it as well.
    const auto later = uint32_t(std::time(nullptr)) + 2 * kHour;
    events->SetClock([later] { return later; });
    Frames(3);
    // Back to the service's normal time before the guest-bird event starts, or that event would be
    // timed from two hours ahead.
    events->SetClock(nullptr);
    EXPECT_FALSE(local->HasEvent("Double_Points"));
    EXPECT_FALSE(first->IsShown());

    // The guest-bird event's button shows the period's own bird, loaded with the map, neither
    // the last event's icon nor a texture 0 that would stop the engine when drawn.
    auto* guest = dynamic_cast<LocalEventGuestBirdProperties*>(local->GetEventProperties("Local_Guest_Bird"));
    ASSERT_NE(guest, nullptr);
    // Two birds in turn: the first must replace the double score's icon, and the second must
    // replace the first bird's although the event type stays the same.
    for (const uint32_t bird : {11u, 2u}) {
        guest->SetGuestBird(bird);
        local->StartOrExtendEvent("Local_Guest_Bird", 3600, 0);
        showOnTowerMap();
        EXPECT_EQ(first->GetEventType(), Engine::String("Local_Guest_Bird"));
        EXPECT_EQ(iconOf(first), EventGuestBirdProperties::GetBirdIconId(int32_t(bird))) << "bird " << bird;
        EXPECT_TRUE(m_app->GetAssetManager().HasAsset(iconOf(first))) << "bird " << bird;
    }
    // Its button opens the guest bird's own screen: the power-up popup has nothing to say of it.
    first->GetButton()->m_clickSignal.Emit(first->GetButton()->GetName());
    EXPECT_NE(dynamic_cast<GuestBirdInfoScreen*>(hud.GetTopScreen()), nullptr);
    if (dynamic_cast<GuestBirdInfoScreen*>(hud.GetTopScreen()) != nullptr) {
        hud.PopScreen(true);
        Settle();
    }
    local->StopEvent("Local_Guest_Bird");
    hud.PopScreen(true);
    Settle();
    if (!enabled)
        hud.Disable();
}

TEST(ActivitiesScreensHeadless, ARunOfTheActivitiesTabDrawsTwoEventTilesAboveTheQuests)
{
    // `--screen ActivitiesScreen` lists a collection just begun and a fireball event about to
    // end; rows below are the layout's, on the 1040-high view 40 lower.
    Tools::Image image;
    // Fatal, since the checks below read pixels that exist only when the run produced a picture.
    ASSERT_TRUE(Testing::ShootGame("--screen ActivitiesScreen --frames 120", image));
    const uint8_t* fireball = image.At(100u, 300u);
    // Byte 0 of a pixel is red and byte 2 blue, so this asks for a clearly warm colour rather than
    // an exact one.
    EXPECT_GT(fireball[0], fireball[2] + 60) << "the first tile shows its event's picture";
    // Left of the badge's word, on its red.
    for (const uint32_t y : {279u, 427u}) {
        const uint8_t* badge = image.At(100u, y);
        EXPECT_TRUE(badge[0] > 200 && badge[1] < 100 && badge[2] < 130) << "a badge's red at y " << y;
    }
    // The last three rows are the first three plus 150, the distance between two tiles: 314, 340
    // and 361 become 464, 490 and 511. A value under 200 between x 100 and 420 means something
    // dark, such as lettering, is drawn in that row.
    for (const int y : {314, 340, 361, 464, 490, 511})
        EXPECT_LT(Testing::DarkestInRow(image, y, 100, 420), 200) << "a tile's title or blurb at y " << y;
    EXPECT_LT(Testing::DarkestInRow(image, 596, 100, 420), 200) << "the quests' divider";
    EXPECT_LT(Testing::DarkestInRow(image, 642, 100, 420), 200) << "the first daily challenge";
}

} // namespace
