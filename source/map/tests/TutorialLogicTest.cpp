// The world map's popup choice on a fresh profile, offline: the startup tutorials in
// their order, the device offer, the event checks, the news gate, the daily challenges,
// and what stays for later. The screens above the map answer through a stand-in host.
// The free-lives hub, which needs a signed-in session, runs over the local backend.
#include "source/map/TutorialLogic.h"

#include "crosslane/Hivelet/tests/KitFixture.h"
#include "engine/Application/Application.h"
#include "engine/Core/Time.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/Screen.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventLevelBlastProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventStates.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/ScreenIds.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/maphud/NewsScreen.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/state/ConnectionManager.h"

#include <json/reader.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace Kelvane::Fizzgrove {
namespace {

// The event service's clock starts here, so event windows and once-a-day checks are computed from
// a fixed second and never from the real time.
constexpr uint32_t kNow = 1800000000;

struct BareApplication : Engine::Application {
    BareApplication() : Application("tutorial logic test") {}
    // The tests only use the application as a holder for components, so no window is made.
    Engine::Window* CreateWindow() override { return nullptr; }
};

// The world map, known to the router by its id.
class StandInMap : public Engine::Screen {
    KELVANE_CLASS(StandInMap, Screen)

public:
    // The kind set here is how the map is recognised; the daily challenges and the free-lives hub
    // are chosen only while a screen of this kind is in front.
    StandInMap() : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(ScreenId::kMap)); }
};

// What the screens above the map would answer.
struct StandInHost : IMapPopupHost {
    bool IsDeviceOfferAvailable() override { return offerAvailable; }
    // std::exchange hands out the old value and leaves false behind, so a flag set by a test
    // answers true once and must be set again for another round.
    bool TakeDeviceOfferPending() override { return std::exchange(offerPending, false); }
    bool TakeLevelQuit() override { return std::exchange(levelQuit, false); }
    int32_t GetLastLevelResult() override { return levelResult; }
    bool TakeSignInPageShown() override { return std::exchange(pageShown, false); }
    bool GetGoldScore(const MapDescriptionLevel& /*_level*/, uint32_t& _score) override
    {
        // The level is ignored: one gold score serves whichever blast level is asked about, and it
        // is always known.
        _score = goldScore;
        return true;
    }
    int32_t CheckSalePopup() override { return sale; }

    bool offerAvailable = false;
    bool offerPending = false;
    bool levelQuit = false;
    int32_t levelResult = 0;
    bool pageShown = false;
    uint32_t goldScore = 0;
    int32_t sale = 0;
};

// The reader comes from the builder as a raw pointer that the caller owns, hence the unique_ptr.
// The range runs from the first character to one past the last.
Json::Value ParseJson(const std::string& _text)
{
    Json::Value value;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    reader->parse(_text.data(), _text.data() + _text.size(), &value, nullptr);
    return value;
}

// ProgressLogic and Hud are singletons that outlive a test, so the constructor and the destructor
// both reset them; otherwise tutorial marks, screens or flags would leak into the next test.
class TutorialLogicTest : public ::testing::Test {
protected:
    TutorialLogicTest()
    {
        logic.ResetPlayer();
        logic.GetScreenFlags().fill(0);
        Hud::GetInstance().Reset();
        // A raised startup flag makes the next selection act as the first one of a launch.
        Hud::GetInstance().SetStartupFlag(true);
        events = new EventService();
        // The lambda reads the member at each call, so a test moves time on simply by assigning to
        // now.
        events->SetClock([this] { return now; });
        application.AddComponent(events);
        logic.GetTutorialLogic().SetHost(&host);
    }
    ~TutorialLogicTest() override
    {
        // The host is a member of this fixture while the tutorial logic lives on in the singleton,
        // so it must be detached here before the member is destroyed.
        logic.GetTutorialLogic().SetHost(nullptr);
        logic.GetTutorialLogic().SetSkipNewsCheck(false);
        // The hook is static and one test replaces it, so it is put back for the tests that
        // follow.
        EventHooks::s_isResourcePackLoaded = nullptr;
        // The save data may point into the player, which ResetPlayer discards further down, so the
        // service lets go of it first.
        events->SetSaveData(nullptr);
        events->RemoveAllEvents();
        Hud::GetInstance().Reset();
        Hud::GetInstance().SetMapPopupActive(false);
        Hud::GetInstance().SetNewsPending(false);
        logic.ResetPlayer();
        logic.GetScreenFlags().fill(0);
        Hud::GetInstance().SetStartupFlag(true);
    }
    // A returning player past the welcome, on a later visit of the map.
    void PastStartup()
    {
        // The mark settles the welcome for good, and the cleared flag skips the startup steps, so
        // a selection goes straight on to the rewards, events and news.
        Player().MarkOneTimeTutorialSeen(44);
        Hud::GetInstance().SetStartupFlag(false);
    }
    // A remote event of that kind, in that state, with its record begun.
    template <typename T = EventProperties>
    T* AddEvent(const char* _type, int32_t _state, const std::string& _extra = "")
    {
        auto* event = new T();
        // The window runs from 100 seconds before kNow to five days after it, and players below
        // level 5 do not qualify. _extra is pasted in front of the closing brace, so it must begin
        // with its own comma, as in the blast_level text.
        event->ReadSettings(ParseJson(std::string(R"({"event_type": ")") + _type
                                  + R"(", "event_name": "E", "levelUnlocked": 5, "timestamp_start": )"
                                  + std::to_string(kNow - 100) + R"(, "timestamp_end": )" + std::to_string(kNow + 5 * 86400)
                                  + _extra + "}"));
        // The id has to match the one given to BeginEvent below and to MarkEventStarted in the
        // tests, since the record is tied to both type and id.
        event->SetId(42);
        events->AddEvent(event);
        // The state is forced by hand instead of being reached through updates, so a test can
        // start directly in the active or the time-over state.
        event->SetState(_state);
        // Tests look this record up and read its fields directly, so it has to exist before they
        // do.
        Player().GetEventSaveDataService().BeginEvent(_type, 42);
        return event;
    }
    TQNPlayer& Player() { return *logic.GetPlayer(); }
    // Unlocking a level is what raises the level reached. A failed ASSERT leaves only this helper,
    // not the calling test, though the test is still reported as failed.
    void Reach(uint32_t _level)
    {
        Player().GetWorldProgress().SetLevelLocked(kMainMapId, _level, false);
        ASSERT_EQ(Player().GetWorldProgress().GetLevelReached(kMainMapId), _level);
    }
    // Returns the popup's code, or 0 for none. The call also changes state: it sets tutorial
    // marks, clears flags and stamps times, so two calls in a row can differ and each expectation
    // depends on the ones before it.
    int32_t Select() { return logic.GetTutorialLogic().SelectMapPopup(); }
    bool Startup() const { return Hud::GetInstance().IsStartupFlagSet(); }

    Engine::Testing::TempFolders folders;
    ProgressLogic& logic = ProgressLogic::GetInstance();
    BareApplication application;
    EventService* events = nullptr;
    StandInHost host;
    uint32_t now = kNow;
};

TEST_F(TutorialLogicTest, AReturningPlayerIsWelcomedOnceThenTheBoostersComeOnLaterLaunches)
{
    // A session count above zero is what makes this a returning player; with zero the welcome is
    // only marked and not shown, as the next test checks.
    Player().IncrementSessionCount();
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_JoinedTheFlock);
    EXPECT_FALSE(Startup());
    EXPECT_TRUE(Player().IsOneTimeTutorialSeen(44));
    EXPECT_EQ(Select(), 0) << "nothing else until the next launch";

    // Level 25 without either booster: the third booster first, the aim booster a launch later.
    Reach(25);
    // Read before the popup is chosen, so that a gift handed out along with it would show up as a
    // difference.
    const uint32_t crushers = Player().GetPowerups().GetPowerupCount(5);
    // Choosing a popup clears the flag, so raising it again stands for the next launch. The same
    // is done before each further step.
    Hud::GetInstance().SetStartupFlag(true);
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_ThirdBoost);
    EXPECT_FALSE(Startup());
    EXPECT_TRUE(Player().IsOneTimeTutorialSeen(32));
    EXPECT_TRUE(Player().IsOneTimeTutorialSeen(54)) << "marked as a pair";
    EXPECT_EQ(Player().GetPowerups().GetPowerupCount(5), crushers) << "no setting, no gift";
    Hud::GetInstance().SetStartupFlag(true);
    // Level 25 qualifies for both boosters, but one launch shows one popup; the aim booster gets
    // its turn only because mark 32 is now set.
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_EagleEye);
    EXPECT_TRUE(Player().IsOneTimeTutorialSeen(52));

    // Both seen and offline: the daily step waits for a connection and keeps the flag.
    Hud::GetInstance().SetStartupFlag(true);
    EXPECT_EQ(Select(), 0);
    // The flag stays up because no popup was chosen, so the startup steps are tried again at the
    // next selection.
    EXPECT_TRUE(Startup());
}

TEST_F(TutorialLogicTest, AFirstLaunchOnlySetsTheWelcomeMarkAndLevelTwentyGetsTheAimBooster)
{
    // Guards the premise: with any session counted, the welcome popup would be returned in place
    // of the booster.
    ASSERT_EQ(Player().GetSessionCount(), 0);
    Reach(20);
    // A single call does both things here: it sets mark 44 without a popup and carries on to the
    // boosters. Level 20 is enough for the aim booster but not for the third one, so mark 32 stays
    // unset.
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_EagleEye);
    EXPECT_TRUE(Player().IsOneTimeTutorialSeen(44));
    EXPECT_FALSE(Player().IsOneTimeTutorialSeen(32));
}

TEST_F(TutorialLogicTest, ARewardWaitingAndPendingEventRewardsComeAfterTheStartupChecks)
{
    Player().MarkOneTimeTutorialSeen(44);
    Hud::GetInstance().SetStartupFlag(false);
    // Baseline: with the startup steps out of the way nothing else is due, so the codes below come
    // from the rewards alone.
    EXPECT_EQ(Select(), 0);
    Player().AddPendingEventReward(1, "gold", 10, 0);
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_EventReward);
    // The constant is an index into the screen flags. With the event reward added above and this
    // flag set, the flag wins, which fixes the order of the two checks.
    logic.GetScreenFlags()[TutorialLogic::kRewardScreenFlag] = 1;
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_Reward);
}

TEST_F(TutorialLogicTest, TheDeviceOfferComesFirstOnceTakenAndWhileOpenToThePlayer)
{
    Player().IncrementSessionCount();
    struct Case {
        bool available, pending;
        int32_t code;
    };
    // The rounds build on each other. In the first the offer is available but not pending, so the
    // welcome, still unseen, is chosen with code 12. In the second the offer is pending but not
    // available and the welcome is used up, which leaves 0. Only with both set does the offer
    // itself come, code 15.
    for (const Case c : {Case{true, false, 12}, Case{false, true, 0}, Case{true, true, 15}}) {
        host.offerAvailable = c.available;
        host.offerPending = c.pending;
        // The first round's popup clears the flag, and the offer belongs to the startup steps, so
        // every round begins as a new launch.
        Hud::GetInstance().SetStartupFlag(true);
        EXPECT_EQ(Select(), c.code) << c.available << c.pending;
        EXPECT_FALSE(host.offerPending) << "the pending flag is spent either way";
    }
    // The sale's popup comes through the host once nothing before it decides.
    PastStartup();
    // The host answers with a number and not a yes or no: 26 comes out as the sale bundle and 0
    // means that there is no sale to show.
    host.sale = 26;
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_SaleBundle);
    host.sale = 0;
    // The quit flag is kept by the host; the tutorial logic passes the question on, and reading it
    // clears it.
    host.levelQuit = true;
    EXPECT_TRUE(logic.GetTutorialLogic().ConsumeLevelQuitFlag());
    EXPECT_FALSE(logic.GetTutorialLogic().ConsumeLevelQuitFlag()) << "consumed";
}

TEST_F(TutorialLogicTest, TheEventHubShowsToPlayersAtItsLevelOnceADay)
{
    PastStartup();
    // AddEvent sets the event's level to 5, so level 4 below is the last one that is refused and
    // level 5 the first that is accepted.
    AddEvent("Collection_Mini", TutorialLogic::kActiveState);
    Reach(4);
    EXPECT_EQ(Select(), 0) << "below the event's level";
    Reach(5);
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_EventHub);
    // The selection itself stamps the time, taken from the event clock. That stamp is what
    // silences the hub in the calls that follow.
    EXPECT_EQ(Player().GetEventSaveDataService().FindEventSaveData("Collection_Mini")->LastSeenOverviewTimeStamp, kNow);
    EXPECT_EQ(Select(), 0) << "seen since its start";
    // The wait is a full 86400 seconds since the last showing, not a change of date: kNow lies
    // 28800 seconds into its UTC day, so midnight has passed by now, yet one second short of the
    // wait still gives 0.
    now = kNow + 86399;
    EXPECT_EQ(Select(), 0);
    now = kNow + 86400;
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_EventHub);

    // Not due, the pending rewards and then the local events' complete screens come next.
    Player().AddPendingEventReward(1, "gold", 10, 0);
    // The hub was stamped by the selection just above, so it is not due and the reward gets its
    // turn.
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_EventReward);
}

TEST_F(TutorialLogicTest, ATimeOverEventCompletesUnlessRewardsWaitAndEndedLocalEventsCompleteToo)
{
    PastStartup();
    AddEvent("Collection_Mini", TutorialLogic::kTimeOverState);
    EXPECT_EQ(Select(), 0) << "never started by this player";
    // The record begun in AddEvent does not count as taking part; only this mark makes the
    // complete screen due.
    Player().GetEventSaveDataService().MarkEventStarted("Collection_Mini", 42);
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_EventComplete);
    // The event is still over and still started, so the changed answer shows that waiting rewards
    // go before the complete screen.
    Player().AddPendingEventReward(1, "gold", 10, 0);
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_EventReward);

    // Both the remote event and its reward must go, or they would answer the selections below in
    // place of the local event.
    events->RemoveAllEvents();
    Player().PopPendingEventReward();
    // The states run on the profile's records, with every pack loaded, over the map.
    AddEventStates(*events);
    events->SetSaveData(&Player().GetEventSaveDataService());
    // Without captures the lambda converts to the plain function pointer that the hook takes. It
    // answers yes for every pack id, so no state is held up by a missing pack.
    EventHooks::s_isResourcePackLoaded = [](int32_t) { return true; };
    Hud::GetInstance().ShowScreen<StandInMap>();
    LocalEventService& local = Testing::UseLocalEvents(application);
    // The event runs for 100 seconds from kNow, so the clock at kNow + 101 further down is just
    // past its end.
    local.StartOrExtendEvent("Double_Points", 100, 0);
    local.SetState(LocalEventService::kStateRunning);
    // Its states step once per update up to active.
    for (int update = 0; update < 6; ++update)
        local.Update();
    // Asserted because the rest of the test means nothing unless the event has really been active
    // before it ends.
    ASSERT_NE(local.GetActiveEvent("Double_Points"), nullptr);
    // A running local event asks for no popup; it is its end that does.
    EXPECT_EQ(Select(), 0);
    now = kNow + 101;
    // Moving the clock is not enough: the service notices the end during an update, and only then
    // does it report an ended event to the selection.
    local.Update();
    ASSERT_TRUE(local.HasEndedEvents());
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_EventComplete);
}

TEST_F(TutorialLogicTest, ABlastAtItsGoldScoreEndsAndATowerWithItsFirstPrizeTurnsHard)
{
    PastStartup();
    Reach(5);
    auto* blast = AddEvent<EventLevelBlastProperties>("Level_Blast", TutorialLogic::kActiveState, R"(, "blast_level": 3)");
    // Marking the overview as seen keeps the hub from being due, so that a 0 below speaks for the
    // blast check alone.
    Player().GetEventSaveDataService().MarkOverviewSeen("Level_Blast");
    host.goldScore = 9000;
    // One point under the gold score of 9000 leaves the blast running; the equal score set below
    // ends it, so the bound is inclusive.
    Player().GetEventSaveDataService().SetLevelBlastScore(8999);
    EXPECT_EQ(Select(), 0);
    EXPECT_EQ(blast->GetStateIndex(), TutorialLogic::kActiveState);
    Player().GetEventSaveDataService().SetLevelBlastScore(9000);
    EXPECT_EQ(Select(), 0) << "the selection goes on";
    // The state changes as a side effect of a selection that returns 0, so the return value alone
    // does not tell that the event has ended.
    EXPECT_EQ(blast->GetStateIndex(), TutorialLogic::kBlastDoneState);

    events->RemoveAllEvents();
    AddEvent<EventChallengeTowerProperties>("Challenge_Tower", TutorialLogic::kActiveState,
                                            R"(, "challenge_id": 1, "hard_challenge_id": 2)");
    EventSaveDataService& saves = Player().GetEventSaveDataService();
    // As with the blast, the hub must not be due for its own sake; otherwise its code below would
    // not prove the switch to hard mode.
    saves.MarkOverviewSeen("Challenge_Tower");
    EXPECT_EQ(Select(), 0) << "no prize yet";
    saves.AddRewardTierCollected("Challenge_Tower", 1);
    // Moves the tower progress off its first level, so that the reset to 1 checked below can be
    // told from never having climbed.
    Player().GetWorldProgress().SetLevelLocked(kChallengeTowerMapId, 3, false);
    // The collected first tier triggers the switch, and the hub opens although its overview was
    // already seen. Hard mode is on from then on, so the next call finds nothing to switch.
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_EventHub);
    EXPECT_TRUE(saves.IsChallengeTowerHardMode());
    EXPECT_EQ(Player().GetWorldProgress().GetLevelReached(kChallengeTowerMapId), 1u) << "the tower starts over";
    EXPECT_EQ(Select(), 0) << "once";
}

TEST_F(TutorialLogicTest, TheNewsWaitsForItsLevelTheTitleScreenAndNoPopupAndTheSkipFlagIsSpentOnce)
{
    PastStartup();
    TutorialLogic& tutorials = logic.GetTutorialLogic();
    Hud& hud = Hud::GetInstance();
    // Raised so that it can be checked at the end of the offline part: it is still set there
    // because no news was shown.
    hud.SetAfterWin(true);
    // Straight after a lost level the news is asked for whatever the level; offline no news
    // advert is ready, and a check that reaches it spends the skip flag.
    tutorials.SetSkipNewsCheck(true);
    // The skip flag serves as a probe throughout this test. It is raised before a selection, and
    // finding it cleared means that the news check was reached, while finding it still set means
    // that something earlier held the check back. The popup code is 0 in both cases.
    host.levelResult = TutorialLogic::kLevelLost;
    EXPECT_EQ(Select(), 0);
    EXPECT_FALSE(tutorials.IsSkipNewsCheckSet());

    // Otherwise it waits for its level and a title screen built since the last check.
    host.levelResult = 1;
    tutorials.SetSkipNewsCheck(true);
    EXPECT_EQ(Select(), 0);
    EXPECT_TRUE(tutorials.IsSkipNewsCheckSet()) << "below the news level";
    // The level is now high enough, so the title screen is the one condition left, and the flag
    // still standing below proves that it counts.
    Reach(20);
    EXPECT_EQ(Select(), 0);
    EXPECT_TRUE(tutorials.IsSkipNewsCheckSet()) << "no title screen since";
    // All conditions hold now. The host clears its answer when read, so another check would need a
    // new title screen.
    host.pageShown = true;
    EXPECT_EQ(Select(), 0);
    EXPECT_FALSE(host.pageShown) << "read and cleared";
    EXPECT_FALSE(tutorials.IsSkipNewsCheckSet());
    EXPECT_TRUE(hud.IsAfterWin()) << "no news shown";

    // A popup open: never; with the news in front its pending flag goes.
    tutorials.SetSkipNewsCheck(true);
    hud.SetNewsPending(true);
    // The open popup stops the selection before the news check, so the skip flag survives, but the
    // pending mark is still dropped because the popup in front is the news itself.
    hud.ShowPopup<NewsScreen>();
    EXPECT_EQ(Select(), 0);
    EXPECT_TRUE(tutorials.IsSkipNewsCheckSet());
    EXPECT_FALSE(hud.IsNewsPending());
}

TEST_F(TutorialLogicTest, TheDailyChallengesTabOpensOverTheBareMapForNewsOfAChallenge)
{
    PastStartup();
    DailyChallengesSaveData& daily = Player().GetDailyChallenges();
    // The cases fit a rule of pairs: each of the three low bits calls for the tab unless the bit
    // three places higher is also set. 0x09 is 0x01 with its partner 0x08, so nothing is due. In
    // 0x0A the 0x08 does not belong to 0x02, whose partner is 0x10, so the tab opens. 0x3F has all
    // partners set, and 0x38 has partners only.
    struct Case {
        uint32_t flags;
        int32_t code;
    };
    for (const Case c : {Case{0x00, 0}, Case{0x09, 0}, Case{0x01, 13}, Case{0x0A, 13}, Case{0x07, 13}, Case{0x3F, 0},
                         Case{0x38, 0}}) {
        // Starts every case from empty flags, so no bit of the one before can cancel or add news.
        daily.Reset();
        daily.SetFlag(c.flags);
        EXPECT_EQ(Select(), 0) << "the map is not in front";
        Hud::GetInstance().ShowScreen<StandInMap>();
        EXPECT_EQ(Select(), c.code) << std::hex << c.flags;
        // Takes the map away again, because the next round first checks that nothing is chosen
        // without it.
        Hud::GetInstance().Reset();
    }
    Hud::GetInstance().ShowScreen<StandInMap>();
    daily.SetFlag(0x01);
    Hud::GetInstance().SetMapPopupActive(true);
    EXPECT_EQ(Select(), 0) << "the map showed a popup on this visit";
    Hud::GetInstance().SetMapPopupActive(false);
    for (const char* name : DailyChallengesSaveData::kChallengeNames)
        daily.MarkRewardCollected(name);
    EXPECT_EQ(Select(), 0) << "all three collected";
}

// A signed-in player on the map, past the startup tutorials, with a lives video ready and
// lives below full: the free-lives hub is the map's popup.
class FreeLivesHubChoice : public KitFixture {
protected:
    void SetUp() override
    {
        // The base goes first because installNewPlayer below needs the local backend; TearDown
        // ends with the base for the same reason.
        KitFixture::SetUp();
        logic.ResetPlayer();
        Hud::GetInstance().Reset();
        Player().MarkOneTimeTutorialSeen(44);
        Hud::GetInstance().SetStartupFlag(false);
        Hud::GetInstance().ShowScreen<StandInMap>();
        logic.GetTutorialLogic().SetHost(&host);
        ConnectionManager::GetInstance().SetSession(installNewPlayer());
        adverts.SetPlacementReady(AdHelper::eExtraLivesVideo, true);
        // Five lives are full, as the first blocker shows, so four leave room for the one that a
        // video would bring.
        Player().GetLivesInventory().GetLivesCurrency().Set(4);
    }
    void TearDown() override
    {
        logic.GetTutorialLogic().SetHost(nullptr);
        // The session goes before the base fixture is torn down, so the connection manager, a
        // singleton, is not left holding a session of a backend that is gone.
        ConnectionManager::GetInstance().SetSession(nullptr);
        Hud::GetInstance().Reset();
        Hud::GetInstance().SetMapPopupActive(false);
        Hud::GetInstance().SetStartupFlag(true);
        logic.ResetPlayer();
        KitFixture::TearDown();
    }
    TQNPlayer& Player() { return *logic.GetPlayer(); }
    int32_t Select() { return logic.GetTutorialLogic().SelectMapPopup(); }

    // Each name selects a branch in Block and also labels the failure message. The last one has no
    // comparison of its own and is handled by the closing branches, so a new name needs its own
    // branch ahead of those or it would act as "off the map".
    static constexpr const char* kBlockers[] = {"full lives", "unlimited lives", "no video ready", "signed out",
                                                "a map popup shown", "off the map"};
    // Sets up, or takes away, what the blocker names.
    void Block(const std::string& _why, bool _on)
    {
        LivesInventoryComponent& lives = Player().GetLivesInventory();
        if (_why == "full lives") {
            lives.GetLivesCurrency().Set(_on ? 5 : 4);
        } else if (_why == "unlimited lives") {
            // Taking the blocker away resets the whole lives component, so the count is set again
            // afterwards. Setting 4 while the blocker is on as well keeps the lives below full,
            // which leaves the unlimited time as the only obstacle.
            if (_on)
                lives.AddUnlimitedLivesTime("test", 3600);
            else
                lives.Reset();
            lives.GetLivesCurrency().Set(4);
        } else if (_why == "no video ready") {
            adverts.SetPlacementReady(AdHelper::eExtraLivesVideo, !_on);
        } else if (_why == "signed out") {
            // Signing in again installs another new player and session; the local profile, with
            // its hub timestamp, is left alone.
            ConnectionManager::GetInstance().SetSession(_on ? nullptr : installNewPlayer());
        } else if (_why == "a map popup shown") {
            Hud::GetInstance().SetMapPopupActive(_on);
        } else if (_on) {
            // Clearing the Hud removes the map screen, and showing the map again undoes it.
            Hud::GetInstance().Reset();
        } else {
            Hud::GetInstance().ShowScreen<StandInMap>();
        }
    }

    Engine::Testing::TempFolders folders;
    ProgressLogic& logic = ProgressLogic::GetInstance();
    BareApplication application;
    StandInHost host;
    Engine::Adverts::AdManager adverts;
};

TEST_F(FreeLivesHubChoice, OpensOnceAUtcDayOnlyWhileAVideoIsOffered)
{
    // Integer division drops the time of day, which gives the last UTC midnight: 1800000000 would
    // become 1799971200. The real clock is used here, not the event clock of the other fixture.
    const uint32_t today = uint32_t(Engine::Time::Now()) / 86400 * 86400;
    // One second before midnight, the latest stamp that still counts as yesterday. A hub shown
    // then is due again at once, with no wait of 24 hours.
    Player().SetFreeLivesHubTimestamp(today - 1);
    EXPECT_EQ(Select(), TutorialLogic::eMapPopup_FreeLives) << "last shown yesterday";
    EXPECT_GE(Player().GetFreeLivesHubTimestamp(), today) << "the day is spent";
    EXPECT_EQ(Select(), 0) << "not twice a day";

    // Whatever keeps the video from being offered, or the map from choosing, leaves the
    // day unspent.
    for (const char* why : kBlockers) {
        // The selection at the end of each round spends the day, so it has to be made due again
        // for the next blocker.
        Player().SetFreeLivesHubTimestamp(today - 1);
        Block(why, true);
        EXPECT_EQ(Select(), 0) << why;
        EXPECT_EQ(Player().GetFreeLivesHubTimestamp(), today - 1) << why;
        Block(why, false);
        // The hub opening as soon as the blocker is gone shows that the blocker alone held it back
        // and that the day was kept.
        EXPECT_EQ(Select(), TutorialLogic::eMapPopup_FreeLives) << "after " << why;
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
