/*
 * Starts levels, ends them won or lost, and checks what the profile, the save file and the
 * analytics events then hold. A typical test sets the records to known values, fires one shot,
 * ends the level, and compares the live records or those reloaded by resetting the player. Some
 * tests first enter the won or lost state and read the save file there, to tell what is stored as
 * the result is decided from what the ended state adds. The player, event service, win streak
 * manager and static flags on the game outlive a single test or case, so tests put them back.
 * After a player reset the event service has to be handed the save records again.
 */
#include "assets/tests/BundleApplication.h"
#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Time.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/services/AppEvents.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/Save/InfiniteLevelSaveData.h"
#include "source/TQNUsers/Save/SaveFile.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/Game.h"
#include "source/game/GameCheckContinueState.h"
#include "source/game/GameEndedState.h"
#include "source/game/GameStateTable.h"
#include "source/game/GameWonState.h"
#include "source/game/actors/CharacterManager.h"
#include "source/game/base/Cannon.h"
#include "source/game/base/Score.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/tests/LevelRulesRig.h"
#include "source/game/tests/LevelTesting.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/state/AppToggles.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

// Levels are numbered from 1, so map 1 is given levels 1 to 40 inclusive. The map levels played
// below, 2, 5 and 6, fall well inside that range.
constexpr uint32_t kMapLevels = 40;

// A running event whose progress the level end reports.
class ProgressEvent : public EventProperties {
public:
    // The type and state go through the base class's setters, while the two counts are fixed for
    // the object's life. A level end therefore cannot change them, and a test can expect the same
    // current progress after a win as after a loss.
    ProgressEvent(const char* _type, int32_t _state, uint32_t _collected, uint32_t _target)
        : m_collected(_collected), m_target(_target)
    {
        SetEventType(_type);
        SetState(_state);
    }
    uint32_t GetCollectedCount() const override { return m_collected; }
    uint32_t GetTargetCount() const override { return m_target; }

private:
    uint32_t m_collected;
    uint32_t m_target;
};

// The value of the parameter _key of an analytics event's parameters, if it has one.
std::optional<std::string> Parameter(const std::pair<std::string, std::vector<std::pair<std::string, std::string>>>& _event,
                                     const std::string& _key)
{
    // The first match wins if a key occurs twice. An absent key gives an empty optional, which
    // compares unequal to any string, so an expectation on a missing parameter fails instead of
    // reading something invalid.
    for (const auto& [key, value] : _event.second)
        if (key == _key)
            return value;
    return std::nullopt;
}

// A level played (one shot fired) and ended, won or lost, with the running events'
// records the profile's.
class GameEndedEventsTest : public Testing::LevelTest {
protected:
    static void SetUpTestSuite()
    {
        LevelTest::SetUpTestSuite();
        Engine::Application* application = Content::Testing::TestApplication();
        // The application is shared beyond this suite and may already own a manager, so one is
        // added only when none is found.
        if (application->GetComponent<WinStreakManager>() == nullptr)
            application->AddComponent(new WinStreakManager());
        MapDescription* map = ProgressLogic::GetInstance().GetWorldDataModel().GetMap(1);
        for (uint32_t level = 1; level <= kMapLevels; ++level)
            map->AddLevel(level, 1);
    }
    // The program's later tests find the world as the game starts it.
    static void TearDownTestSuite() { ProgressLogic::GetInstance().ResetWorldModel(); }
    void SetUp() override
    {
        LevelTest::SetUp();
        // The service is given a pointer to the current player's records. Each test that calls
        // ResetPlayer repeats this call straight afterwards, so that the service works on the
        // records of the player then in place.
        EventService::Find()->SetSaveData(&Saves());
        WinStreakManager::Find()->SetState(WinStreakManager::kStateRunning);
    }
    void TearDown() override
    {
        // The manager belongs to the shared application and outlives the test, so the running
        // state set in SetUp is taken back here, before the base class tears down.
        WinStreakManager::Find()->SetState(-1);
        LevelTest::TearDown();
    }

    static TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
    static EventSaveDataService& Saves() { return Player().GetEventSaveDataService(); }
    static LocalGuestBirdEventSaveData& GuestBird()
    {
        // The lookup result is dereferenced and cast without a check, so the record must exist
        // under this name and be of this type. Callers get a reference into the live profile, and
        // changes through it are what the game sees.
        return static_cast<LocalGuestBirdEventSaveData&>(*Saves().FindEventSaveData("Local_Guest_Bird"));
    }
    // The guest-bird challenge from its start, with _feathers gold feathers already won.
    static LocalGuestBirdEventSaveData& FreshGuestBird(uint32_t _feathers)
    {
        // The record belongs to the profile and carries over from one case to the next, so every
        // field the guest-bird tests look at is set here. Pending rewards are kept elsewhere in
        // the profile and are not touched; TakePendingRewards empties those.
        LocalGuestBirdEventSaveData& record = GuestBird();
        record.primary_collected = 0;
        record.secondary_collected = _feathers;
        record.award_reached = 0;
        record.award_consumed = 0;
        record.has_reached_bonus = false;
        return record;
    }
    static RemoteWinStreakEventSaveData& Streak()
    {
        return static_cast<RemoteWinStreakEventSaveData&>(*Saves().FindEventSaveData("Local_Win_Streak"));
    }

    // The file picks the board and the number says which level it is played as, so the two may
    // differ. The game is left after its intro with no shot fired, which lets a test set its
    // records first and decide whether a shot is fired at all.
    Game& Play(const char* _file, uint32_t _number, int32_t _mapId = 1)
    {
        Game& game = Start(LoadDetails(_file, int32_t(_number)), _mapId);
        PlayIntro();
        return game;
    }
    void FireOneShot()
    {
        ShotDescription shot;
        m_game->LaunchShot(shot, Engine::Vec2(320.0f, 900.0f), Engine::Vec2(0.0f, -1.0f), true, 1.0f);
        // A failed assertion leaves this helper only, and the calling test runs on. Whether a
        // first shot was fired matters to the level's end: quitting before it gives an endless
        // level's ticket back.
        ASSERT_TRUE(m_game->IsFirstShotFired());
    }
    // The analytics events of that name written since the test began.
    static std::vector<Event> EventsNamed(const std::string& _name)
    {
        // The list spans the whole test, not one level. A test that plays several levels has to
        // note the count before each and compare against it, as the event progress test does.
        std::vector<Event> events = AnalyticsEvents();
        events.erase(std::remove_if(events.begin(), events.end(), [&](const Event& _event) { return _event.first != _name; }),
                     events.end());
        return events;
    }
    void End(bool _won)
    {
        // The result is put on the ended state before that state is entered, because entering it
        // is what records the level. The won and lost states are skipped unless the test entered
        // one itself, so without that step all the recording under test happens here.
        auto* ended = dynamic_cast<GameEndedState*>(m_game->GetStateTable()->Get(Game::kStateEnded));
        ended->SetWon(_won);
        m_game->ChangeState(Game::kStateEnded);
    }
};

TEST_F(GameEndedEventsTest, AWonStreakLevelLengthensTheStreakAndMovesItsWindowAnyLossBreaksIt)
{
    struct Case {
        const char* name;
        int32_t managerState;
        bool inWindow;
        bool won;
        uint32_t streakAfter;
    };
    // With a streak of 3, a win in the window gives 4 and a win outside it leaves 3. A loss gives
    // 0 whether or not the level is in the window. The last two rows show that neither a win nor a
    // loss touches the streak while the manager is not in its running state.
    const Case cases[] = {
        {"won in the window", WinStreakManager::kStateRunning, true, true, 4},
        {"won outside the window", WinStreakManager::kStateRunning, false, true, 3},
        {"lost in the window", WinStreakManager::kStateRunning, true, false, 0},
        {"lost outside the window", WinStreakManager::kStateRunning, false, false, 0},
        {"won while the event does not run", 3, true, true, 3},
        {"lost while the manager waits for its rewards", 0, true, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play("level_0002", 2);
        // Set after the level has started, so the state in force at the level's end is the case's
        // own and not the running one from SetUp.
        WinStreakManager::Find()->SetState(c.managerState);
        RemoteWinStreakEventSaveData& streak = Streak();
        streak.primary_collected = 3;
        streak.highest_ever_collected = 3;
        // The award and the reset time get values that a broken streak must change: the award
        // drops from 2 to 0 and the time moves from 0 to the present. Any other outcome has to
        // leave both as they are.
        streak.award_reached = 2;
        streak.last_reward_reset_epoch = 0;
        // The level played is 2, which lies in the first set and not in the second.
        streak.active_levels = c.inWindow ? std::set<uint32_t>{1, 2, 3, 4} : std::set<uint32_t>{10, 11, 12, 13};
        // This is a copy, since the record is a live reference and its own set may be replaced
        // when the level ends.
        const std::set<uint32_t> window = streak.active_levels;
        // Read before the level ends, because the win can raise the level reached and the expected
        // window is counted from the earlier value.
        const uint32_t reached = Player().GetWorldProgress().GetLevelReached(1);
        FireOneShot();
        // Taken just before the end so that the reset time can be checked as not earlier, without
        // depending on the clock standing still.
        const uint32_t before = Engine::Time::Now();
        End(c.won);

        EXPECT_EQ(streak.primary_collected, c.streakAfter);
        // The highest streak only grows: a win in the window takes it from 3 to 4, and a loss that
        // sets the streak to 0 leaves it at 3.
        EXPECT_EQ(streak.highest_ever_collected, std::max(3u, c.streakAfter));
        if (c.streakAfter == 0) {
            EXPECT_EQ(streak.award_reached, 0);
            EXPECT_GE(streak.last_reward_reset_epoch, before);
        } else {
            EXPECT_EQ(streak.award_reached, 2);
            EXPECT_EQ(streak.last_reward_reset_epoch, 0u);
        }
        if (c.streakAfter == 4) // the window starts one past the level reached before this win
            EXPECT_EQ(streak.active_levels, (std::set<uint32_t>{reached + 1, reached + 2, reached + 3, reached + 4}));
        else
            EXPECT_EQ(streak.active_levels, window);
    }
}

TEST_F(GameEndedEventsTest, TheStreakIsTheProfilesAndIsSavedWithIt)
{
    Play("level_0002", 2);
    Streak().primary_collected = 5;
    Streak().active_levels = {2, 3, 4, 5};
    FireOneShot();
    End(true);
    // Resetting the player drops the live profile and brings back the saved one. The streak of 5
    // was set in memory only, so finding 6 afterwards shows that the level's end wrote the
    // lengthened streak to disk.
    ProgressLogic::GetInstance().ResetPlayer();
    EventService::Find()->SetSaveData(&Saves());
    EXPECT_EQ(Streak().primary_collected, 6u);
    EXPECT_EQ(Streak().highest_ever_collected, 6u);
}

// As the game plays it: the won state decides the win, and the streak's part of it is on
// disk before the celebration plays; the level's end does not count it again.
TEST_F(GameEndedEventsTest, AStreakWinIsSavedAsTheWinIsDecided)
{
    Play("level_0002", 2);
    Streak().primary_collected = 5;
    Streak().active_levels = {2, 3, 4, 5};
    FireOneShot();
    m_game->ChangeState(Game::kStateWon);
    Json::Value saved;
    // The file is read while the game is still in the won state, before End is called, so the 6
    // found in it must have been written on entering that state.
    ASSERT_TRUE(SaveFile::ReadEncryptedJson("localplayer.enc", saved));
    EXPECT_EQ(saved["eventSaveData"]["Local_Win_Streak"]["primary_collected"].asInt(), 6) << saved["eventSaveData"];
    End(true);
    // The streak stands at 6 and not 7, because the ended state must notice that the won state has
    // already counted this win.
    EXPECT_EQ(Streak().primary_collected, 6u);
}

TEST_F(GameEndedEventsTest, QuittingBeforeTheFirstShotBreaksARunningStreakForGood)
{
    Play("level_0002", 2);
    Streak().primary_collected = 5;
    Streak().active_levels = {2, 3, 4, 5};
    // The streak of 5 is put on disk first. Without this, a reload could give 0 merely because the
    // 5 had not been saved, and the last check would not prove that the break itself was stored.
    ProgressLogic::GetInstance().SavePlayer();
    // No shot was fired, so this end is a quit from an untouched board.
    End(false);
    EXPECT_EQ(Streak().primary_collected, 0u);
    ProgressLogic::GetInstance().ResetPlayer();
    EventService::Find()->SetSaveData(&Saves());
    EXPECT_EQ(Streak().primary_collected, 0u);
}

// Which continue offer a level calls for, first match wins.
TEST_F(GameEndedEventsTest, TheContinueOfferFollowsItsPrecedence)
{
    Engine::SharedPtr<EventWantedPigsProperties> wanted(new EventWantedPigsProperties());
    wanted->SetEventType("Wanted_Pigs");
    wanted->SetState(EventProperties::kStateActive);
    wanted->SetId(1700000100);
    // The wanted pig's level is the level every case plays. The event alone could therefore mark
    // the level, which is why each case sets the flag explicitly once the level has started.
    wanted->SetWantedPigLevel(2);
    EventService::Find()->AddEvent(wanted.Get());
    struct Case {
        const char* name;
        int32_t mapId;
        bool wantedPig, endless, guestBird, challenge, streak;
        const char* screen;
    };
    // The rows that combine conditions set one against the next in rank. The wanted pig beats
    // endless, endless beats the guest-bird challenge, the challenge beats a streak, and a streak
    // beats the tower. With none of these there is no special screen and the pick is null.
    const Case cases[] = {
        {"a map level", 1, false, false, false, false, false, nullptr},
        {"a tower floor", kChallengeTowerMapId, false, false, false, false, false, "ChallengeTowerContinueScreen"},
        {"a tower floor in a streak", kChallengeTowerMapId, false, false, false, false, true, "WinStreakContinueScreen"},
        {"a guest-bird challenge in a streak", 1, false, false, true, true, true, "GuestBirdContinueScreen"},
        // Its stars are the challenge's only: a map level played with the guest bird has the plain offer.
        {"a map level with the guest bird", 1, false, false, true, false, false, nullptr},
        {"an endless level with a guest bird", 1, false, true, true, true, false, "InfiniteLevelContinueScreen"},
        {"the wanted pig's level, endless", 1, true, true, false, false, false, "ContinueGameScreenWantedPigs"},
    };
    for (const Case& c : cases) {
        Game& game = Play("level_0002", 2, c.mapId);
        // The wanted-pig and guest-bird flags are static, so they belong to no single game. They
        // are set after Play, which can set the wanted-pig flag itself, and cleared again at the
        // end of the case so that the next one starts without them.
        Game::SetWantedPigLevel(c.wantedPig);
        Game::SetPlayingWithGuestBird(c.guestBird);
        m_level->SetGuestBirdChallenge(c.challenge);
        if (c.endless)
            Testing::LevelRulesRig(game).SetLevelMode(Game::kModeEndless);
        // Level 2 is in this window in every case, so the streak count alone decides whether there
        // is a streak to lose.
        Streak().primary_collected = c.streak ? 5 : 0;
        Streak().active_levels = {2, 3, 4, 5};
        const char* screen = GameCheckContinueState::PickOfferScreen(&game);
        // Both sides become strings so that the text is compared and not the pointers. Null turns
        // into the word none first, because a string cannot be built from a null pointer.
        EXPECT_EQ(std::string(screen != nullptr ? screen : "none"),
                  std::string(c.screen != nullptr ? c.screen : "none"))
            << c.name;
        Game::SetWantedPigLevel(false);
        Game::SetPlayingWithGuestBird(false);
        m_level->SetGuestBirdChallenge(false);
        m_game.reset();
        Hud::GetInstance().Reset();
    }
    Streak().primary_collected = 0;
}

TEST_F(GameEndedEventsTest, AWonWantedPigLevelCatchesThePigAndPutsAnotherAtLarge)
{
    EventSaveDataService& saves = Saves();
    Engine::SharedPtr<EventWantedPigsProperties> wanted(new EventWantedPigsProperties());
    wanted->SetEventType("Wanted_Pigs");
    wanted->SetState(EventProperties::kStateActive);
    wanted->SetId(1700000000);
    // Pigs are referred to by their place in this list. Place 0 is already caught and place 1 is
    // the current one, so after this win only place 2 is left and the next pig is certain.
    wanted->pigs = {"Grunt", "Snout", "Hog"};
    wanted->SetWantedPigLevel(5);
    EventService::Find()->AddEvent(wanted.Get());
    auto& record = static_cast<WantedPigsEventSaveData&>(*saves.FindEventSaveData("Wanted_Pigs"));
    record.wantedPigsPopped = {0};
    record.wantedPigIndex = 1;
    record.wantedPigName = "Snout";
    record.wantedPigsLevelNumber = 5;
    // Starts above zero so that the check after the win can tell that catching the pig clears the
    // escapes.
    record.numberOfEscapes = 2;

    Play("level_0005", 5);
    // The test does not set this flag itself. Starting level 5 while the active event names level
    // 5 has to set it, and the catch below depends on it.
    ASSERT_TRUE(Game::IsWantedPigLevel());
    FireOneShot();
    End(true);

    EXPECT_EQ(record.wantedPigsPopped, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(record.lastCaughtWantedPigName, Engine::String("Snout"));
    EXPECT_TRUE(record.hasJustCaughtWantedPig);
    EXPECT_EQ(record.numberOfEscapes, 0u);
    EXPECT_EQ(record.wantedPigsPoppedLevelNumbers, (std::vector<uint32_t>{5}));
    // The level moves from the current field to the previous one, and 0 then stands for no level
    // chosen.
    EXPECT_EQ(record.previousWantedPigsLevelNumber, 5u);
    EXPECT_EQ(record.wantedPigsLevelNumber, 0u);
    // The one pig still at large is the next; it hides in no level until one is chosen.
    EXPECT_EQ(record.wantedPigIndex, 2);
    EXPECT_EQ(record.wantedPigName, Engine::String("Hog"));
    EXPECT_EQ(wanted->SelectWantedPigLevel(), 0);
    EXPECT_EQ(wanted->GetEscapes(), 0u);

    // The event name is the id followed by the type in lower case. The current progress of 2
    // matches the two pigs now caught, places 0 and 1, and the delta of 1 is this win.
    const auto progress = EventsNamed("event_progress");
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(Parameter(progress[0], "event_name"), "1700000000_wanted_pigs");
    EXPECT_EQ(Parameter(progress[0], "progress_delta"), "1");
    EXPECT_EQ(Parameter(progress[0], "current_progress"), "2");
}

TEST_F(GameEndedEventsTest, EveryLevelEndReportsTheCurrentEventsProgressWonOrLost)
{
    struct Case {
        const char* name;
        bool won;
        bool event;
        int32_t state;
        const char* delta;
        const char* timeLeftAtMost;
    };
    // A win is reported as 1 and a loss as -1, whatever the event's own counts are. A countdown
    // event is reported too, with no time left. The last row's null texts are not read, because
    // that case ends before they are needed.
    const Case cases[] = {
        {"won in a running event", true, true, EventProperties::kStateActive, "1", "1000"},
        {"lost in a running event", false, true, EventProperties::kStateActive, "-1", "1000"},
        {"lost in a counting-down event", false, true, EventProperties::kStateCountdown, "-1", "0"},
        {"no event", true, false, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An event from the previous case would otherwise still be there and could be the one
        // reported, and the last case needs there to be none.
        EventService::Find()->RemoveAllEvents();
        const uint32_t now = Engine::Time::Now();
        if (c.event) {
            Engine::SharedPtr<ProgressEvent> event(new ProgressEvent("Collection_Mini", c.state, 4, 10));
            // The counts of 4 out of 10 give the expected current progress of 4 and 6 left. The id
            // is the same in the running and countdown branches, so the expected event name needs
            // no case of its own.
            event->SetId(now - 100);
            // A counting-down event has not started yet.
            if (c.state == EventProperties::kStateCountdown)
                event->SetTimes(now + 100, now + 1000);
            else
                event->SetTimes(now - 100, now + 1000);
            EventService::Find()->AddEvent(event.Get());
        }
        const size_t before = EventsNamed("event_progress").size();
        Play("level_0002", 2);
        FireOneShot();
        End(c.won);
        const auto progress = EventsNamed("event_progress");
        if (!c.event) {
            EXPECT_EQ(progress.size(), before);
            // Leaves the case before the checks that read its delta and time, which are null when
            // there is no event.
            continue;
        }
        ASSERT_EQ(progress.size(), before + 1);
        const Event& sent = progress.back();
        EXPECT_EQ(Parameter(sent, "event_name"), std::to_string(now - 100) + "_collection_mini");
        EXPECT_EQ(Parameter(sent, "progress_delta"), c.delta);
        EXPECT_EQ(Parameter(sent, "current_progress"), "4");
        EXPECT_EQ(Parameter(sent, "max_progress"), "10");
        EXPECT_EQ(Parameter(sent, "progress_left"), "6");
        // A missing time becomes a dash, which the conversion rejects by throwing, so the test
        // fails instead of taking an absent value for zero.
        const uint32_t timeLeft = uint32_t(std::stoul(Parameter(sent, "time_left").value_or("-")));
        EXPECT_LE(timeLeft, uint32_t(std::stoul(c.timeLeftAtMost)));
        // Allows a minute for the level to be played: a running event may report 940 to 1000
        // seconds, while the countdown event must report exactly 0. The 60 is added on the left
        // because subtracting it from an unsigned 0 would wrap to a huge number.
        EXPECT_GE(timeLeft + 60, uint32_t(std::stoul(c.timeLeftAtMost)));
        // The common parameters come first.
        EXPECT_EQ(sent.second.front().first, "session_id");
    }
}

TEST_F(GameEndedEventsTest, AWonTowerFloorKeepsItsResultOpensTheNextFloorAndEndsTheRunningFlag)
{
    MapDescription* tower = ProgressLogic::GetInstance().GetWorldDataModel().GetMap(kChallengeTowerMapId);
    // The floors go into the world model before the player is reset, so that the new profile's
    // progress is built over a tower that has them.
    for (uint32_t floor = 1; floor <= 3; ++floor)
        tower->AddLevel(floor, 1);
    ProgressLogic::GetInstance().ResetPlayer();
    EventService::Find()->SetSaveData(&Saves());
    WorldProgress& world = Player().GetWorldProgress();
    MapProgress* map = world.GetMapProgress(kChallengeTowerMapId);
    ASSERT_NE(map, nullptr);
    // Floor 3 has to start locked, or finding it open after the win on floor 2 would prove
    // nothing. The same goes for the cloud sync check just before the level ends.
    ASSERT_TRUE(world.IsLevelLocked(kChallengeTowerMapId, 3));
    Saves().SetChallengeTowerResetProgress(true);

    Game& game = Play("level_0002", 2, kChallengeTowerMapId);
    FireOneShot();
    game.GetScore()->Add(5000, 1);
    // Read before the end, as the value the floor's record must then hold.
    const uint32_t stars = uint32_t(game.GetScore()->GetStars());
    ASSERT_FALSE(Player().IsCloudSyncPending());
    End(true);
    EXPECT_TRUE(Player().IsCloudSyncPending()) << "the won floor goes to the cloud at once";

    const LevelProgress* floor = map->FindLevelProgress(2);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->GetScore(), game.GetScore()->GetScore());
    EXPECT_EQ(floor->GetStars(), stars);
    EXPECT_FALSE(world.IsLevelLocked(kChallengeTowerMapId, 3));
    EXPECT_NE(map->GetProgressTimestamp(), 0u);
    EXPECT_FALSE(Saves().GetChallengeTowerResetProgress());
}

// Killed during the celebration, a won floor is kept: its result, the floor above and the
// ended running flag are saved as the win is decided; the level's end keeps the best the
// celebration's shots reached.
TEST_F(GameEndedEventsTest, AWonTowerFloorIsSavedAsTheWinIsDecided)
{
    MapDescription* tower = ProgressLogic::GetInstance().GetWorldDataModel().GetMap(kChallengeTowerMapId);
    for (uint32_t floor = 1; floor <= 3; ++floor)
        tower->AddLevel(floor, 1);
    ProgressLogic::GetInstance().ResetPlayer();
    EventService::Find()->SetSaveData(&Saves());
    Saves().SetChallengeTowerResetProgress(true);
    // A floor is played once open: the profile keeps open floors' records only.
    Player().GetWorldProgress().SetLevelLocked(kChallengeTowerMapId, 2, false);

    Game& game = Play("level_0002", 2, kChallengeTowerMapId);
    FireOneShot();
    game.GetScore()->Add(5000, 1);
    // Kept apart from the live score, which is raised again after the save has been read.
    const uint32_t decidedScore = game.GetScore()->GetScore();
    m_game->ChangeState(Game::kStateWon);
    Json::Value saved;
    ASSERT_TRUE(SaveFile::ReadEncryptedJson("localplayer.enc", saved));
    EXPECT_FALSE(saved["eventSaveData"]["Challenge_Tower"]["ChallengeTowerResetProgress"].asBool());
    const Json::Value* floors = nullptr;
    // The saved maps are searched by id, so the test does not depend on the order in which they
    // were written. The pointer stays null if the tower is not there.
    for (const Json::Value& map : saved["worldProgress"]["maps"])
        if (map["mapId"].asInt() == kChallengeTowerMapId)
            floors = &map;
    ASSERT_NE(floors, nullptr) << saved["worldProgress"];
    // The floor's record and the one above it, by their places in the map's arrays.
    std::map<uint32_t, Json::Value::ArrayIndex> place;
    for (Json::Value::ArrayIndex i = 0; i < (*floors)["levelIdArray"].size(); ++i)
        place[(*floors)["levelIdArray"][i].asUInt()] = i;
    // Both floors must be known before they are looked up below. Indexing a standard map with an
    // absent key would add it with place 0 and quietly read another floor's values.
    ASSERT_TRUE(place.count(2) && place.count(3)) << *floors;
    EXPECT_EQ((*floors)["scoreArray"][place[2]].asUInt(), decidedScore) << *floors;
    EXPECT_FALSE((*floors)["isLockedArray"][place[3]].asBool()) << *floors;
    // The score grows after the win was already saved, as it does during a celebration. The
    // floor's record must then hold the higher total and not the one stored when the win was
    // decided.
    game.GetScore()->Add(5000, 1);
    End(true);
    EXPECT_EQ(Player().GetWorldProgress().GetMapProgress(kChallengeTowerMapId)->FindLevelProgress(2)->GetScore(),
              game.GetScore()->GetScore());
}

TEST_F(GameEndedEventsTest, AWonLevelBlastKeepsTheBestScoreAndStarsOnlyWhenTheyImprove)
{
    struct Case {
        const char* name;
        uint32_t bestBefore;
        uint32_t starsBefore;
        bool goldScore;
        bool improves;
    };
    const Case cases[] = {
        {"a better result", 10, 1, true, true},
        {"a worse result", 999999, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MapDescriptionLevelDetails details = LoadDetails("level_0002", 2);
        // The better case adds the level's gold score, against a best of 10. The worse case adds a
        // single point, against 999999, so both the old score and its 3 stars must stay.
        const uint32_t score = c.goldScore ? uint32_t(details.goldScore) : 1u;
        Saves().SetLevelBlastScore(c.bestBefore);
        Saves().SetLevelBlastStars(c.starsBefore);
        Game& game = Start(details, kLevelBlastMapId);
        PlayIntro();
        FireOneShot();
        game.GetScore()->Add(score, 1);
        const uint32_t stars = uint32_t(game.GetScore()->GetStars());
        End(true);
        EXPECT_EQ(Saves().GetLevelBlastBestScore(), c.improves ? score : c.bestBefore);
        // Stars have their own maximum: a better score must not lower a star count that was
        // already higher.
        EXPECT_EQ(Saves().GetLevelBlastStars(), c.improves ? std::max(stars, c.starsBefore) : c.starsBefore);
    }
}

TEST_F(GameEndedEventsTest, AWonMapLevelCountsForItsBirdAndTheDayAndLeavesThePendingList)
{
    struct Case {
        const char* name;
        int32_t mapId;
        bool counts;
    };
    // The same board is played as the same level number in each case, so the map id is the one
    // thing that can decide whether the win counts.
    const Case cases[] = {{"map level", kMainMapId, true}, {"level blast", kLevelBlastMapId, false},
                          {"tower floor", kChallengeTowerMapId, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game& game = Start(LoadDetails("level_0002", 2), c.mapId);
        PlayIntro();
        const int32_t bird = game.GetCharacterManager()->GetCharacterNumber();
        const uint32_t birdLevels = Player().GetCharacterStats(bird).GetLevelsComplete();
        const int32_t dailyLevels = Player().GetDailyStat(DailyChallengesSaveData::kDaily_LevelsComplete);
        const int32_t dailyFeathers = Player().GetDailyStat(DailyChallengesSaveData::kDaily_GoldFeathersEarned);
        // Level 2 is put on the pending list in every case. A main map win must take it off,
        // giving a count of 0, while the other two maps must leave it there, giving 1.
        Player().AddPendingLevel(2);
        FireOneShot();
        End(true);
        const int32_t counted = c.counts ? 1 : 0;
        EXPECT_EQ(Player().GetCharacterStats(bird).GetLevelsComplete(), birdLevels + uint32_t(counted));
        EXPECT_EQ(Player().GetDailyStat(DailyChallengesSaveData::kDaily_LevelsComplete), dailyLevels + counted);
        // The expected gain is read from the finished game's own statistics and not written as a
        // number, so the check holds whatever the level happened to earn.
        EXPECT_EQ(Player().GetDailyStat(DailyChallengesSaveData::kDaily_GoldFeathersEarned),
                  dailyFeathers + (c.counts ? game.GetStats().GetStat(45) : 0));
        const auto& pending = Player().GetPendingLevels();
        EXPECT_EQ(std::count(pending.begin(), pending.end(), 2u), c.counts ? 0 : 1);
        // In the cases that do not count, the level is still on the list, so it is removed by hand
        // before the next case adds it again.
        Player().ClearPendingLevel(2);
    }
}

// Points that land once the level has ended (a bubble falling into a bucket, a peg dragon
// under the summary) do not count: the top bar, the summary and the map keep the one score.
TEST_F(GameEndedEventsTest, PointsThatLandAfterTheEndLeaveTheRecordedScore)
{
    Game& game = Start(LoadDetails("level_0002", 2), kMainMapId);
    PlayIntro();
    FireOneShot();
    // These points land before the end and belong to the recorded score. The 5 added after the end
    // must change neither the game's score nor the record.
    game.AddPegDragonScore(9530);
    End(true);
    const uint32_t recorded = Player().GetWorldProgress().GetScore(kMainMapId, 2);
    EXPECT_EQ(recorded, game.GetScore()->GetScore());
    game.AddPegDragonScore(5);
    EXPECT_EQ(game.GetScore()->GetScore(), recorded);
}

// Killed during the celebration, a won map level still counts for its bird and the day
// and has left the pending list: the save made as the win is decided holds them, and the
// level's end does not count them again.
TEST_F(GameEndedEventsTest, AMapLevelsWinCountsForItsBirdAndTheDayAsTheWinIsDecided)
{
    Game& game = Play("level_0002", 2);
    const int32_t bird = game.GetCharacterManager()->GetCharacterNumber();
    const uint32_t birdLevels = Player().GetCharacterStats(bird).GetLevelsComplete();
    const int32_t dailyLevels = Player().GetDailyStat(DailyChallengesSaveData::kDaily_LevelsComplete);
    Player().AddPendingLevel(2);
    FireOneShot();
    m_game->ChangeState(Game::kStateWon);
    {
        // A second player is loaded from the save beside the live one. This shows what a restart
        // at this moment would find, without disturbing the profile the running level still has to
        // finish with.
        TQNPlayer saved(ProgressLogic::GetInstance().GetWorldDataModel());
        saved.Load();
        ASSERT_EQ(saved.GetLoadState(), TQNPlayer::kLoaded);
        EXPECT_EQ(saved.GetCharacterStats(bird).GetLevelsComplete(), birdLevels + 1);
        EXPECT_EQ(saved.GetDailyStat(DailyChallengesSaveData::kDaily_LevelsComplete), dailyLevels + 1);
        const auto& pending = saved.GetPendingLevels();
        EXPECT_EQ(std::count(pending.begin(), pending.end(), 2u), 0);
    }
    End(true);
    // The total is still one above the start and not two, so the ended state has not repeated what
    // the won state counted.
    EXPECT_EQ(Player().GetCharacterStats(bird).GetLevelsComplete(), birdLevels + 1);
    EXPECT_EQ(Player().GetDailyStat(DailyChallengesSaveData::kDaily_LevelsComplete), dailyLevels + 1);
}

// The social network's app events of this program, written to a file of its own.
Platform::AppEvents& SocialAppEvents()
{
    // The object is static because the service registered below is built on it and stays in the
    // registry after a test ends. The process id in the file name keeps test programs that run at
    // the same time from writing to one file.
    static Platform::AppEvents s_events(
        (std::filesystem::temp_directory_path() / ("level_app_events_" + std::to_string(getpid()) + ".jsonl")).string());
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    // The registry is shared by the whole program, so each service is added only if it is not
    // there yet. Later calls then return the same event log without registering anything twice.
    if (registry->GetService<Crosslane_Legacy::Analytics::FacebookAnalyticsService>() == nullptr)
        registry->AddService(new Crosslane_Legacy::Analytics::FacebookAnalyticsServiceIos(s_events));
    if (registry->GetService<Crosslane_Legacy::RemoteSettingsService>() == nullptr)
        registry->AddService(new Crosslane_Legacy::RemoteSettingsService("none.default", "none.dat"));
    return s_events;
}

TEST_F(GameEndedEventsTest, AWonMilestoneLevelIsReportedToTheSocialNetworkOncePerPlayer)
{
    // Called before the cases because it also registers the remote settings service, which each
    // case fetches and uses without a check.
    Platform::AppEvents& social = SocialAppEvents();
    struct Case {
        const char* name;
        const char* settings;
        uint32_t level;
        int32_t mapId;
        const char* expected;
    };
    // Settings accumulate: each case's block joins the earlier ones.
    const Case cases[] = {
        {"a default tracked level", "{}", 5, 1, R"({"name":"Level Completed","parameters":{},"value":5.0})"},
        {"a level the defaults do not track", "{}", 6, 1, ""},
        {"the remote list replaces the defaults", R"({"facebook_analytics": {"levels_to_track": [6]}})", 5, 1, ""},
        {"a level of the remote list", R"({"facebook_analytics": {"levels_to_track": [6]}})", 6, 1,
         R"({"name":"Level Completed","parameters":{},"value":6.0})"},
        {"the last initial tutorial level", R"({"facebook_analytics": {"last_initial_tutorial_level": 2}})", 2, 1,
         R"({"name":"Initial Tutorial Completed","parameters":{},"value":2.0})"},
        {"a tracked level of a level blast", "{}", 6, kLevelBlastMapId, ""},
    };
    // Order matters here. Level 5 is tracked by default and level 6 is not; the third case's list
    // holds only 6, which silences 5. That list is still in force in the last case, so level 6
    // staying silent there is due to the level blast map.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value settings;
        // The case's block is wrapped as the single entry of a settings list, so an empty block
        // becomes a list holding one empty object.
        ASSERT_TRUE(Json::Reader().parse(std::string(R"({"settingsList": [)") + c.settings + "]}", settings));
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>()->ApplyABSettings(
            settings);
        // Each level is won twice. Removing the file before each play limits what is read to that
        // play: the first must hold exactly the expected line, if there is one, and the second
        // must be empty.
        for (int play = 0; play < 2; ++play) {
            std::filesystem::remove(social.GetPath());
            Game& game = Start(LoadDetails("level_0002", int32_t(c.level)), c.mapId);
            PlayIntro();
            FireOneShot();
            // Here the game reaches the won state through its own end check and is not put there.
            // The level is marked won and the board idle, then up to five frames are run until the
            // check moves on. The assertion after the loop catches a game that did not get there.
            game.SetWon(true);
            game.SetBoardIdle(true);
            game.ChangeState(Game::kStateCheckEnded);
            for (int frame = 0; frame < 5 && game.GetCurrentStateId() != Game::kStateWon; ++frame)
                game.Update(16);
            ASSERT_EQ(game.GetCurrentStateId(), Game::kStateWon);
            game.ChangeState(Game::kStateEnded);
            // A replay of the level reports nothing again.
            EXPECT_EQ(Engine::Testing::TempFolders::Get(social.GetPath()), play == 0 && *c.expected != 0 ? std::string(c.expected) + "\n" : "")
                << "play " << play;
        }
        ProgressLogic::GetInstance().ResetPlayer();
        EventService::Find()->SetSaveData(&Saves());
    }
}

TEST_F(GameEndedEventsTest, QuittingAnEndlessLevelBeforeTheFirstShotGivesItsTicketBackForGood)
{
    Play("level_0952", 1);
    // The mode comes from the level file; the number 1 passed beside it does not make the level
    // endless.
    ASSERT_EQ(m_game->GetLevelMode(), Game::kModeEndless);
    const int32_t tickets = Player().GetInfiniteLevelTickets();
    // Quitting before the first shot breaks a streak on a map level, so a streak is set here to
    // show that the same quit leaves it alone in an endless level. It is read after the reload, so
    // the 5 must also have been saved.
    Streak().primary_collected = 5;
    End(false);
    EXPECT_EQ(Player().GetInfiniteLevelTickets(), tickets + 1);
    ProgressLogic::GetInstance().ResetPlayer();
    EventService::Find()->SetSaveData(&Saves());
    EXPECT_EQ(Player().GetInfiniteLevelTickets(), tickets + 1);
    // Endless levels keep out of the win streak.
    EXPECT_EQ(Streak().primary_collected, 5u);
}

// An endless run's counter counts its pigs, whatever the segments' objective; the pig that
// takes it to a progress toast plays that toast's banner over the board, once a run.
TEST_F(GameEndedEventsTest, AnEndlessRunsPigCounterPlaysEachToastsBannerOnceAsItReachesIt)
{
    InfiniteLevelDataManager::GetInstance().Read(
        Testing::Parse(R"({"LevelConstructionData": {"toastTiers": [100, 250]}})"), Json::Value());
    Play("level_0952", 1);
    ASSERT_EQ(m_game->GetLevelMode(), Game::kModeEndless);
    // Goes through the direct children of the scene layer and counts the banners carrying the
    // endless reward sequence. Other children, streak banners with other values included, add
    // nothing.
    const auto banners = [this] {
        int32_t count = 0;
        for (Engine::Node* child = m_game->GetSceneLayer()->GetFirstChild(); child != nullptr;
             child = child->GetNextSibling()) {
            const auto* banner = dynamic_cast<FlashPlayerNodeStreak*>(child);
            count += banner != nullptr && banner->GetValue() == ArcadeTextView::kEndlessRewardSequence ? 1 : 0;
        }
        return count;
    };
    // From 98 the three deliveries bring the counter to 99, 100 and 101. The first toast, at 100,
    // gives the expected counts 0, 1 and 1: its banner appears on the second delivery and is not
    // repeated on the third.
    m_game->SetObjectiveCounter(98);
    const int32_t expected[] = {0, 1, 1};
    for (const int32_t shown : expected) {
        m_game->OnPowerUpDelivered(10, 0);
        EXPECT_EQ(banners(), shown) << "at " << m_game->GetHud()->GetObjectiveValue() << " pigs";
    }
    // The counter is put back so that the next delivery reaches 100 a second time in the same run.
    // The count must stay at 1.
    m_game->SetObjectiveCounter(99);
    m_game->OnPowerUpDelivered(10, 0);
    EXPECT_EQ(banners(), 1) << "a toast is shown once a run";
    // The data manager is a singleton, so the toast tiers are taken out again for whatever plays
    // an endless level later.
    InfiniteLevelDataManager::GetInstance().Read(Testing::Parse(R"({"LevelConstructionData": {}})"), Json::Value());
}

// The profile's pending event rewards, oldest first, taken out of it.
std::vector<PendingEventReward> TakePendingRewards(TQNPlayer& _player)
{
    // The rewards are popped from the live profile, so a second call returns an empty list unless
    // more were earned in between. The order is the one in which they were reached, which the
    // callers compare as well.
    std::vector<PendingEventReward> rewards;
    while (_player.HasPendingEventRewards())
        rewards.push_back(_player.PopPendingEventReward());
    return rewards;
}

TEST_F(GameEndedEventsTest, AnEndlessRunCountsItsPigsPostsTheWeeksScoreAndReachesTheDaysTiersForGood)
{
    auto* endless = Engine::Application::s_current->GetComponent<InfiniteLevelManager>();
    ASSERT_NE(endless, nullptr);
    // The day's tiers: 50 coins at 3, 2 gems at 5, a life at 40.
    InfiniteLevelDataManager::GetInstance().Read(Testing::Parse(R"({"RewardTierData": {"dailRandomRewards": {
        "requirements": [3, 5, 40], "rewardTiers": [{"rewardID": "coins", "rewardAmount": 50, "weights": [1, 0, 0]},
        {"rewardID": "gem", "rewardAmount": 2, "weights": [0, 1, 0]},
        {"rewardID": "Extra_Life", "rewardAmount": 1, "weights": [0, 0, 1]}]}}})"),
                                                 Json::Value());
    // The new tiers take effect through this refresh. Each reward has weight in a single tier, so
    // whichever way a tier is drawn it has one possible outcome and the test can name the rewards.
    endless->RefreshRewards(InfiniteLevelUtils::eRecurrence_Daily, 1);
    // The popped count is written straight into the statistics, so a run can have any number of
    // pigs without them being played. The shot is needed because a run ended before its first shot
    // is treated as a quit. A run ends as a loss.
    const auto playRun = [&](int32_t _pigs) {
        Play("level_0952", 1);
        ASSERT_EQ(m_game->GetLevelMode(), Game::kModeEndless);
        FireOneShot();
        m_game->GetStats().SetStat(GameStats::kPigsPopped, _pigs);
        End(false);
        EXPECT_GE(m_game->GetStats().GetStat(GameStats::kSegmentsPlaced), 1);
        EXPECT_EQ(m_game->GetStats().GetStat(GameStats::kSegmentsPlaced), int32_t(endless->GetPlacedSegmentCount()));
    };
    InfiniteLevelSaveData& before = Player().GetInfiniteLevelSaveData();
    // The day goes from 1 to 5 with four pigs, which passes the tiers at 3 and 5 but not the one
    // at 40, so two awards are reached. The week goes from 10 to 14, and 14 is also the score to
    // post.
    before.collected_for_day = 1;
    before.collected_for_week = 10;
    before.weekly_leaderboard_identifier = "week_7";
    playRun(4);

    ProgressLogic::GetInstance().ResetPlayer();
    EventService::Find()->SetSaveData(&Saves());
    const InfiniteLevelSaveData& record = Player().GetInfiniteLevelSaveData();
    EXPECT_EQ(record.collected_for_day, 5u);
    EXPECT_EQ(record.collected_for_week, 14u);
    EXPECT_EQ(record.GetScorePost().identifier, "week_7");
    EXPECT_EQ(record.GetScorePost().score, 14u);
    EXPECT_EQ(record.award_Reached, 2);
    const std::vector<PendingEventReward> reached = {{PendingEventReward::kInfiniteLevelDaily, "coins", 50, 3},
                                                     {PendingEventReward::kInfiniteLevelDaily, "gem", 2, 5}};
    EXPECT_EQ(TakePendingRewards(Player()), reached);

    // A reached tier is not reached again.
    playRun(1);
    // One more pig takes the day from 5 to 6 and the week from 14 to 15. The tiers at 3 and 5 are
    // already behind it, so no reward may be added.
    EXPECT_EQ(Player().GetInfiniteLevelSaveData().collected_for_day, 6u);
    EXPECT_EQ(Player().GetInfiniteLevelSaveData().GetScorePost().score, 15u);
    EXPECT_TRUE(TakePendingRewards(Player()).empty());
    InfiniteLevelDataManager::GetInstance().Read(Testing::Parse(R"({"RewardTierData": {"dailRandomRewards": {}}})"),
                                                 Json::Value());
    // The data manager and the endless manager both outlive the test, so the tiers are emptied in
    // the one and then refreshed in the other.
    endless->RefreshRewards(InfiniteLevelUtils::eRecurrence_Daily, 1);
}

// Killed while the run's loss plays, its pigs are kept: they are saved as the end is
// decided, and the level's end adds only those popped since.
TEST_F(GameEndedEventsTest, AnEndlessRunsPigsAreSavedAsItsEndIsDecided)
{
    Play("level_0952", 1);
    ASSERT_EQ(m_game->GetLevelMode(), Game::kModeEndless);
    InfiniteLevelSaveData& record = Player().GetInfiniteLevelSaveData();
    record.collected_for_day = 1;
    record.collected_for_week = 10;
    record.weekly_leaderboard_identifier = "week_7";
    FireOneShot();
    m_game->GetStats().SetStat(GameStats::kPigsPopped, 4);
    // The lost state is entered without End, so the save read next holds what was stored when the
    // run's end was decided: 1 + 4 = 5 for the day and 10 + 4 = 14 for the week.
    m_game->ChangeState(Game::kStateLost);
    Json::Value saved;
    ASSERT_TRUE(SaveFile::ReadEncryptedJson("localplayer.enc", saved));
    EXPECT_EQ(saved["infiniteLevelData"]["collected_for_day"].asUInt(), 5u) << saved["infiniteLevelData"];
    EXPECT_EQ(saved["infiniteLevelData"]["collected_for_week"].asUInt(), 14u) << saved["infiniteLevelData"];

    // The statistic is the run's total, not an addition. Six means two more pigs since the save,
    // so the day ends at 7 and the week at 16; adding the whole total again would give 11 and 20.
    m_game->GetStats().SetStat(GameStats::kPigsPopped, 6);
    End(false);
    ProgressLogic::GetInstance().ResetPlayer();
    EventService::Find()->SetSaveData(&Saves());
    EXPECT_EQ(Player().GetInfiniteLevelSaveData().collected_for_day, 7u);
    EXPECT_EQ(Player().GetInfiniteLevelSaveData().collected_for_week, 16u);
    EXPECT_EQ(Player().GetInfiniteLevelSaveData().GetScorePost().score, 16u);
}

TEST_F(GameEndedEventsTest, AWonGuestBirdChallengeAddsItsStarsAndReachesTheRewardsTheyPass)
{
    Engine::Application* application = Engine::Application::s_current;
    if (application->GetComponent<LocalGuestBirdManager>() == nullptr)
        application->AddComponent(new LocalGuestBirdManager());
    LocalGuestBirdManager& manager = *LocalGuestBirdManager::Find();
    // The first reward needs 1 star and the second 50. A single won level passes the first and
    // stays far below the second, so exactly one tier can be reached.
    manager.SetRewardSlots({{1, {"coins", 10, 0}}, {50, {"gems", 1, 0}}});
    manager.SetBonus({{"lives", 3, 0}});
    struct Case {
        const char* name;
        bool won;
        bool guestBird;
        bool toggle;
        bool challenge;
        bool counted;
    };
    // The first row meets every condition, and each later row takes away one of them: the win, the
    // guest bird, the switch or the challenge. All four are therefore needed for the stars to
    // count.
    const Case cases[] = {
        {"won with the guest bird", true, true, true, true, true},
        {"lost", false, true, true, true, false},
        {"without the guest bird", true, false, true, true, false},
        {"the event switched off", true, true, false, true, false},
        {"not the event's challenge", true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four feathers are one short of the five that reach the bonus. A feather wrongly given
        // for the level would show both in the count and in the bonus flag.
        FreshGuestBird(4);
        const MapDescriptionLevelDetails details = LoadDetails("level_0002", 2);
        Start(details);
        PlayIntro();
        FireOneShot();
        m_game->GetScore()->Add(uint32_t(details.goldScore), 1);
        const int32_t stars = m_game->GetScore()->GetStars();
        // Without a star an uncounted level and a counted one would look the same, so the level
        // must have earned at least one.
        ASSERT_GT(stars, 0);
        m_level->SetGuestBirdChallenge(c.challenge);
        Game::SetPlayingWithGuestBird(c.guestBird);
        GetAppToggles().localGuestBirds = c.toggle;
        End(c.won);
        // The guest-bird flag and the switch are global, so they are cleared before the checks,
        // where a failure cannot carry them into the next case.
        Game::SetPlayingWithGuestBird(false);
        GetAppToggles().localGuestBirds = false;

        ProgressLogic::GetInstance().ResetPlayer();
        EventService::Find()->SetSaveData(&Saves());
        const auto& saved = GuestBird();
        EXPECT_EQ(saved.primary_collected, c.counted ? uint32_t(stars) : 0u);
        // The level's bird earns no feather: the bonus stays one feather away.
        EXPECT_EQ(saved.secondary_collected, 4u);
        EXPECT_EQ(saved.award_reached, c.counted ? 1 : 0);
        EXPECT_FALSE(saved.has_reached_bonus);
        const std::vector<PendingEventReward> reached = {{PendingEventReward::kLocalGuestBirdTier, "coins", 10, 0}};
        // Taking the rewards also empties the list, so a reward from the counted case cannot turn
        // up in the cases that must give none.
        EXPECT_EQ(TakePendingRewards(Player()), c.counted ? reached : std::vector<PendingEventReward>{});
    }
    // The manager stays in the application after the test, so its rewards are removed here.
    manager.SetRewardSlots({});
    manager.SetBonus({});
}

// As the game plays it: the won state decides the win, and what it has won so far for the
// collection and the guest-bird challenge is on disk before the celebration plays. The
// celebration's further items and stars are added at the level's end, each item, token and
// reward once.
TEST_F(GameEndedEventsTest, CollectionItemsAndGuestBirdTokensAreSavedAsTheWinIsDecided)
{
    EventService::Find()->RemoveAllEvents();
    const uint32_t now = Engine::Time::Now();
    Engine::SharedPtr<ProgressEvent> collection(new ProgressEvent("Collection_Mini", EventProperties::kStateActive, 0, 10));
    collection->SetTimes(now - 100, now + 1000);
    EventService::Find()->AddEvent(collection.Get());
    Engine::Application* application = Engine::Application::s_current;
    if (application->GetComponent<LocalGuestBirdManager>() == nullptr)
        application->AddComponent(new LocalGuestBirdManager());
    LocalGuestBirdManager& manager = *LocalGuestBirdManager::Find();
    // The slots at 1 and 3 stars are placed so that the decided win, with one star, passes the
    // first, and the celebration, with three, passes the second.
    manager.SetRewardSlots({{1, {"coins", 10, 0}}, {3, {"gems", 1, 0}}});
    manager.SetBonus({{"lives", 3, 0}});
    // Feathers enough for the bonus: the first check reaches it.
    FreshGuestBird(5);
    // The profile may already hold items, so the later checks are made against these starting
    // values.
    const uint32_t candies = Saves().GetCollectionProgress();
    const int32_t dailyItems = Player().GetDailyStat(DailyChallengesSaveData::kDaily_ItemsCollected);

    const MapDescriptionLevelDetails details = LoadDetails("level_0002", 2);
    Start(details);
    PlayIntro();
    m_level->SetGuestBirdChallenge(true);
    Game::SetPlayingWithGuestBird(true);
    GetAppToggles().localGuestBirds = true;
    FireOneShot();
    // Decided at one star, two items and no feather.
    m_game->GetScore()->Add(uint32_t(details.bronzeScore), 1);
    ASSERT_EQ(m_game->GetScore()->GetStars(), 1);
    ASSERT_FALSE(m_game->IsFeatherEarned());
    // The statistic holds the level's total of collected items. It is 2 when the win is decided
    // and is set to 5 later, so the level's end has three left to add.
    m_game->GetStats().SetStat(49, 2);
    m_game->ChangeState(Game::kStateWon);

    Json::Value saved;
    ASSERT_TRUE(SaveFile::ReadEncryptedJson("localplayer.enc", saved));
    const Json::Value& events = saved["eventSaveData"];
    EXPECT_EQ(events["Collection_Mini"]["CandiesCollected"].asUInt(), candies + 2) << events;
    EXPECT_EQ(events["Local_Guest_Bird"]["primary_collected"].asUInt(), 1u) << events;
    EXPECT_EQ(events["Local_Guest_Bird"]["award_reached"].asInt(), 1) << events;
    // Two rewards are waiting at this point: the coins for the first star, then the lives of the
    // bonus. The gems need three stars and must not be there yet.
    ASSERT_EQ(saved["pendingEventRewards"].size(), 2u) << saved["pendingEventRewards"];
    EXPECT_EQ(saved["pendingEventRewards"][0]["rewardName"].asString(), "coins");
    EXPECT_EQ(saved["pendingEventRewards"][1]["rewardName"].asString(), "lives");

    // The celebration reaches three stars and three more items.
    m_game->GetScore()->Add(uint32_t(details.goldScore), 1);
    ASSERT_EQ(m_game->GetScore()->GetStars(), 3);
    m_game->GetStats().SetStat(49, 5);
    End(true);
    Game::SetPlayingWithGuestBird(false);
    GetAppToggles().localGuestBirds = false;
    EventService::Find()->RemoveAllEvents();

    ProgressLogic::GetInstance().ResetPlayer();
    EventService::Find()->SetSaveData(&Saves());
    // Five items in all, from 2 saved with the win and 3 added at the end. Adding the full total a
    // second time would give 7.
    EXPECT_EQ(Saves().GetCollectionProgress(), candies + 5);
    EXPECT_EQ(Player().GetDailyStat(DailyChallengesSaveData::kDaily_ItemsCollected), dailyItems + 5);
    const auto& after = GuestBird();
    // Three stars give three tokens, one saved with the win and two added at the end, and not 1 +
    // 3 = 4.
    EXPECT_EQ(after.primary_collected, 3u);
    EXPECT_EQ(after.secondary_collected, 5u);
    EXPECT_EQ(after.award_reached, 2);
    // The bonus stands between the two tiers because it was reached with the win, before the third
    // star. It appears once, although the level's end goes over the same feathers again.
    const std::vector<PendingEventReward> reached = {{PendingEventReward::kLocalGuestBirdTier, "coins", 10, 0},
                                                     {PendingEventReward::kLocalGuestBirdBundle, "lives", 3, 0},
                                                     {PendingEventReward::kLocalGuestBirdTier, "gems", 1, 0}};
    EXPECT_EQ(TakePendingRewards(Player()), reached);
    manager.SetRewardSlots({});
    manager.SetBonus({});
}

TEST(WinStreakWindow, FourLevelsFromTheLevelReachedThenTheMapsHardLevelsFromTheLast)
{
    RemoteWinStreakEventSaveData streak("Local_Win_Streak");
    // The third argument moves the start one past the level reached: from 7 the window is 7 to 10
    // without it and 8 to 11 with it.
    streak.RebuildActiveLevels(7, 40, false);
    EXPECT_EQ(streak.OrderedActiveLevels(false), (std::vector<uint32_t>{7, 8, 9, 10}));
    streak.RebuildActiveLevels(7, 40, true);
    EXPECT_EQ(streak.OrderedActiveLevels(false), (std::vector<uint32_t>{8, 9, 10, 11}));

    // Used once the window would begin past the map's end, as with level 40 reached of 40. It then
    // takes up to four hard levels, counted down from the highest.
    const std::vector<uint32_t> hard = {4, 9, 15, 22, 30, 38};
    struct Case {
        uint32_t streak;
        std::vector<uint32_t> window; // in its order, from the highest
    };
    const Case cases[] = {{0, {38, 30, 22, 15}}, {2, {22, 15, 9, 4}}, {4, {9, 4}}, {6, {}}, {9, {}}};
    // Each level already in the streak skips one hard level from the top. A streak of 2 skips 38
    // and 30 and leaves 22, 15, 9 and 4; a streak of 4 leaves 9 and 4. At 6 all are used up, and 9
    // must give an empty window too and not run past the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.streak);
        streak.primary_collected = c.streak;
        streak.RebuildActiveLevels(40, 40, true, hard);
        EXPECT_EQ(streak.OrderedActiveLevels(true), c.window);
    }
    streak.primary_collected = 0;
    streak.RebuildActiveLevels(40, 40, true, {});
    EXPECT_TRUE(streak.active_levels.empty()) << "a map without hard levels has no window past its end";
    // The hard levels are passed here as well, so the empty window comes from the map having no
    // levels and not from a lack of hard ones.
    streak.RebuildActiveLevels(0, 0, false, hard);
    EXPECT_TRUE(streak.active_levels.empty()) << "an unknown map has none";
}

} // namespace
} // namespace Kelvane::Fizzgrove
