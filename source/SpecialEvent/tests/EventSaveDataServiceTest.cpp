/*
 * Exercises the saved records of the special events through the service that holds them: which
 * kinds have a record, what a new event clears, what a save, a load and a merge keep, and how
 * counts and times behave at their limits. A case builds its own services on the stack, so no
 * record passes from one case to the next. Fields that belong to one kind are reached by finding
 * the record by its kind name and casting it to that kind's class. Saved turns a service into
 * JSON, which a second service then loads or merges, so the two can be compared.
 */
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Time.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/LocalEventProperties.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;
using Testing::Text;

// Returned by value, so the copy stays as it was saved while the service goes on changing, and a
// case may edit it freely.
Json::Value Saved(const EventSaveDataService& _service)
{
    Json::Value json;
    _service.Serialise(json);
    return json;
}

TEST(EventSaveDataServices, OneRecordPerKnownKindAndNoneForOthers)
{
    EventSaveDataService service;
    EXPECT_EQ(EventSaveDataService::GetKnownKinds().size(), 16u);
    // A dynamic_cast gives null for a record of another class as well as for none, so one check
    // covers both. The static_casts to these classes in later cases rest on it.
    EXPECT_NE(dynamic_cast<RemoteWinStreakEventSaveData*>(service.FindEventSaveData("Local_Win_Streak")), nullptr);
    EXPECT_NE(dynamic_cast<HappyHourEventSaveData*>(service.FindEventSaveData("Local_Happy_Hour")), nullptr);
    EXPECT_EQ(service.FindEventSaveData("Level_Lifetime_Double_Points"), nullptr);
    EXPECT_FALSE(service.IsEventStarted("Level_Lifetime_Double_Points", 1));
    // Marking a kind that has no record must do nothing. There is no expectation on this line
    // because it can fail the case just by crashing.
    service.MarkEventStarted("Level_Lifetime_Double_Points", 1);
    EXPECT_TRUE(service.GetRewardTiersCollected("Nope").empty());
}

TEST(EventSaveDataServices, BeginEventStartsANewEventAfreshButKeepsTheHistory)
{
    EventSaveDataService service;
    service.BeginEvent("Collection_Mini", 100);
    service.MarkEventStarted("Collection_Mini", 100);
    // Progress, reward tiers and the gift belong to a single event and go when a higher id begins.
    // The started mark belongs to the history and stays.
    service.AddCollectionProgress(12);
    service.AddRewardTierCollected("Collection_Mini", 1);
    service.MarkGiftGranted("Collection_Mini");
    EXPECT_TRUE(service.HasGrantedGift("Collection_Mini", 100));

    service.BeginEvent("Collection_Mini", 100);
    EXPECT_EQ(service.GetCollectionProgress(), 12u) << "the same event again changes nothing";
    service.BeginEvent("Collection_Mini", 200);
    EXPECT_EQ(service.GetCollectionProgress(), 0u);
    EXPECT_TRUE(service.GetRewardTiersCollected("Collection_Mini").empty());
    EXPECT_FALSE(service.HasGrantedGift("Collection_Mini", 100));
    EXPECT_TRUE(service.IsEventStarted("Collection_Mini", 100));
    // Fresh progress after the reset to 0: if the older id 150 reset the record too, the count
    // would read 0 and not 3.
    service.AddCollectionProgress(3);
    service.BeginEvent("Collection_Mini", 150);
    EXPECT_EQ(service.GetCollectionProgress(), 3u) << "an older id resets nothing";
    // The record follows the event begun last, even from 200 down to 150. A higher id decides the
    // reset, not whether the id is taken over.
    EXPECT_EQ(service.FindEventSaveData("Collection_Mini")->lastEventUniqueNumber, 150u);
}

TEST(EventSaveDataServices, RoundTripsEveryKindWithItsKeys)
{
    EventSaveDataService service;
    service.SetLastEventStartedTimestamp(1700000000);
    service.BeginEvent("Level_Blast", 5);
    service.SetLevelBlastScore(123456);
    service.SetLevelBlastStars(2);
    service.SetWantedPigIndex(3);
    service.SetLastCaughtWantedPigName("Grunt");
    service.SetChallengeTowerHardMode(true);
    auto& streak = static_cast<RemoteWinStreakEventSaveData&>(*service.FindEventSaveData("Local_Win_Streak"));
    streak.primary_collected = 4;
    // Given out of order, the levels are saved in ascending order, as the text check below needs.
    streak.active_levels = {12, 3, 40};
    auto& lives = static_cast<UnlimitedLivesEventSaveData&>(*service.FindEventSaveData("Unlimited_Lives_Mini"));
    lives.UnlimitedLivesGranted = true;
    // Two completions more than the ten a record keeps: after loading, 1 and 2 are gone and 3 to
    // 12 remain.
    for (uint32_t id = 1; id <= 12; ++id)
        service.MarkEventCompleted("Guest_Bird", id);

    const Json::Value json = Saved(service);
    for (const char* kind : EventSaveDataService::GetKnownKinds())
        EXPECT_TRUE(json[kind].isMember("lastEventUniqueNumber")) << kind;
    // The saved key is spelled differently from the field UnlimitedLivesGranted. Loading depends
    // on this exact key, so respelling it would lose the flag in saves already written.
    EXPECT_TRUE(json["Unlimited_Lives_Mini"]["UnlmitedLivesGranted"].asBool());
    EXPECT_EQ(Text(json["Local_Win_Streak"]["active_levels"]), "[3,12,40]");
    EXPECT_EQ(json["Wanted_Pigs"]["wantedPigIndex"].asInt(), 3);

    EventSaveDataService loaded;
    loaded.Deserialise(json);
    EXPECT_EQ(loaded.GetLevelBlastBestScore(), 123456u);
    EXPECT_EQ(loaded.GetLastCaughtWantedPigName(), "Grunt");
    EXPECT_TRUE(loaded.IsChallengeTowerHardMode());
    EXPECT_EQ(loaded.GetLastEventStartedTimestamp(), 1700000000u);
    const auto& completed = loaded.FindEventSaveData("Guest_Bird")->completedEventIds;
    EXPECT_EQ(completed, (std::vector<uint32_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12})) << "the ten highest are kept";
    Json::Value expected = json;
    // Replaced in the expected document, so the comparison holds whether the list is cut to ten
    // while saving or while loading.
    expected["Guest_Bird"]["completedEventIds"] = Parse("[3, 4, 5, 6, 7, 8, 9, 10, 11, 12]");
    // Each save stamps its own time, which may have moved on a second since the first.
    const auto withoutSaveTimes = [](Json::Value _saved) {
        // getMemberNames returns a copy of the names, so members can be removed inside the loop.
        // Values that are not objects are skipped, as removeMember cannot work on them.
        for (const std::string& kind : _saved.getMemberNames())
            if (_saved[kind].isObject())
                _saved[kind].removeMember("lastSaveTimeStamp");
        return Text(_saved);
    };
    EXPECT_EQ(withoutSaveTimes(Saved(loaded)), withoutSaveTimes(expected));

    loaded.Reset();
    // The default of both fields is -1, so a reset that merely zeroed the records would fail here.
    EXPECT_EQ(loaded.GetWantedPigIndex(), -1);
    EXPECT_EQ(static_cast<LocalGuestBirdEventSaveData&>(*loaded.FindEventSaveData("Local_Guest_Bird")).award_reached, -1);
}

// Counts a save holds at their limit stay there as a level adds to them, rather than
// wrapping to nothing.
TEST(EventSaveDataServices, CountsSavedAtTheirLimitStayThere)
{
    EventSaveDataService service;
    // 4294967295 is the highest uint32_t. The guest's primary count starts one below it, so adding
    // 3 crosses the limit in the middle of the sum: wrapped it would be 1, held it is 4294967295.
    service.Deserialise(Parse(R"({"Collection_Mini": {"CandiesCollected": 4294967295},
        "Local_Guest_Bird": {"primary_collected": 4294967294, "secondary_collected": 4294967295},
        "Local_Win_Streak": {"primary_collected": 4294967295}})"));
    uint32_t announced = 0;
    struct Listener {
        uint32_t* total;
        void OnAdded(uint32_t _count) { *total += _count; }
    } listener{&announced};
    service.collectionProgressAdded.Connect({&listener, &Listener::OnAdded});
    service.AddCollectionProgress(3);
    EXPECT_EQ(service.GetCollectionProgress(), 4294967295u);
    EXPECT_EQ(announced, 3u) << "the items a level brought in are announced all the same";
    auto& guest = static_cast<LocalGuestBirdEventSaveData&>(*service.FindEventSaveData("Local_Guest_Bird"));
    guest.AddPrimaryCollected(3);
    guest.AddSecondaryCollected(1);
    EXPECT_EQ(guest.primary_collected, 4294967295u);
    EXPECT_EQ(guest.secondary_collected, 4294967295u);
    auto& streak = static_cast<RemoteWinStreakEventSaveData&>(*service.FindEventSaveData("Local_Win_Streak"));
    streak.AddWin();
    EXPECT_EQ(streak.primary_collected, 4294967295u);
    // The save holds no highest count, so the win must raise it to the current count even though
    // that count itself can no longer grow.
    EXPECT_EQ(streak.highest_ever_collected, 4294967295u);
    // The listener is declared after the service and so is destroyed before it. Disconnecting
    // first leaves the signal without a pointer to a dead object.
    service.collectionProgressAdded.Disconnect({&listener, &Listener::OnAdded});
}

TEST(EventSaveDataServices, MergeIgnoresOlderEventsTakesNewerAndCombinesTheSameOne)
{
    EventSaveDataService local;
    local.BeginEvent("Local_Happy_Hour", 7);
    // This reference is read again after the merges, so merging has to update the record in place
    // and not put a new object there.
    auto& hour = static_cast<HappyHourEventSaveData&>(*local.FindEventSaveData("Local_Happy_Hour"));
    // Each side leads in one counter: 2 against 5 here, and 9 against 1 below. Merging the same
    // event must give 5 and 9, while taking either side whole would give 2 and 9 or 5 and 1.
    hour.ad_completed = 2;
    hour.session_counter = 9;
    local.BeginEvent("Collection_Mini", 10);
    local.AddCollectionProgress(5);
    local.MarkEventStarted("Collection_Mini", 10);
    local.BeginEvent("Level_Blast", 30);
    local.SetLevelBlastScore(800);

    EventSaveDataService cloud;
    cloud.BeginEvent("Local_Happy_Hour", 7);
    auto& theirs = static_cast<HappyHourEventSaveData&>(*cloud.FindEventSaveData("Local_Happy_Hour"));
    theirs.ad_completed = 5;
    theirs.session_counter = 1;
    theirs.last_chance_screen_seen = true;
    cloud.BeginEvent("Collection_Mini", 11);
    cloud.AddCollectionProgress(2);
    cloud.MarkEventStarted("Collection_Mini", 11);
    cloud.BeginEvent("Level_Blast", 29);
    cloud.SetLevelBlastScore(9000);
    const Json::Value copy = Saved(cloud);

    auto& record = *local.FindEventSaveData("Local_Happy_Hour");
    // Merges the one record directly to see its result, so the full merge that follows already
    // meets this record a second time.
    EXPECT_EQ(record.MergeRecord(copy["Local_Happy_Hour"]), EventSaveData::kMerged);
    local.Merge(copy);
    // Local records stamp each write with the time: two writes may fall in different seconds.
    Json::Value once = Saved(local);
    LocalEventSaveData::RemoveSaveStamps(once);
    local.Merge(copy);
    Json::Value twice = Saved(local);
    LocalEventSaveData::RemoveSaveStamps(twice);
    EXPECT_EQ(twice, once) << "merging the same copy again changes nothing";

    EXPECT_EQ(hour.ad_completed, 5);
    EXPECT_EQ(hour.session_counter, 9);
    EXPECT_TRUE(hour.last_chance_screen_seen);
    EXPECT_EQ(local.GetCollectionProgress(), 2u) << "a newer event replaces the record";
    EXPECT_TRUE(local.IsEventStarted("Collection_Mini", 10)) << "the history of both is kept";
    EXPECT_TRUE(local.IsEventStarted("Collection_Mini", 11));
    EXPECT_EQ(local.GetLevelBlastBestScore(), 800u) << "an older event is ignored";
    // Beginning and merging events leaves the last event id alone; UpdateLastEventId is what moves
    // it.
    EXPECT_EQ(local.GetLastEventId(), 0u);
    EXPECT_EQ(local.FindEventSaveData("Level_Blast")->MergeRecord(copy["Level_Blast"]), EventSaveData::kKeep);
}

TEST(EventSaveDataServices, OnlyAHigherRemoteIdBecomesTheLastEventId)
{
    EventSaveDataService service;
    Engine::SharedPtr<EventProperties> remote(new EventProperties());
    Engine::SharedPtr<EventProperties> local(new LocalEventDoubleScoreProperties());
    // 500 is higher than the stored 0, so the refusal comes from the event being local and not
    // from its id.
    EXPECT_FALSE(service.UpdateLastEventId(local.Get(), 500));
    EXPECT_EQ(service.GetLastEventId(), 0u) << "a local event leaves it";
    EXPECT_TRUE(service.UpdateLastEventId(remote.Get(), 300));
    // An equal id is refused like a lower one, so a true result means that the stored id has
    // changed.
    EXPECT_FALSE(service.UpdateLastEventId(remote.Get(), 300));
    EXPECT_FALSE(service.UpdateLastEventId(remote.Get(), 200));
    EXPECT_EQ(service.GetLastEventId(), 300u);
}

TEST(EventSaveDataServices, UnlimitedLivesLeftCountDownToZeroAndNeverBelow)
{
    EventSaveDataService service;
    auto& lives = static_cast<UnlimitedLivesEventSaveData&>(*service.FindEventSaveData("Unlimited_Lives_Mini"));
    // The service reads the clock again for itself, perhaps a second later. That is why 1000 - 100
    // is compared with 900 within 2 seconds.
    const uint32_t now = Engine::Time::Now();
    lives.UnlimitedLivesStartTimestamp = now - 100;
    lives.UnlimitedLivesDuration = 1000;
    EXPECT_NEAR(double(service.GetUnlimitedLivesTimeLeft()), 900.0, 2.0);
    lives.UnlimitedLivesDuration = 100;
    EXPECT_LE(service.GetUnlimitedLivesTimeLeft(), 1u);
    lives.UnlimitedLivesDuration = 50;
    EXPECT_EQ(service.GetUnlimitedLivesTimeLeft(), 0u) << "the period passed";
    // A start at 0 with 50 seconds ended long ago. Subtracting in unsigned numbers without a check
    // would give a huge time left.
    lives.UnlimitedLivesStartTimestamp = 0;
    EXPECT_EQ(service.GetUnlimitedLivesTimeLeft(), 0u) << "never negative";
}

TEST(EventSaveDataServices, TheWantedPigsLevelsAndEscapesSurviveSavingLoadingAndMerging)
{
    EventSaveDataService service;
    service.BeginEvent("Wanted_Pigs", 40);
    service.SetWantedPigsLevelNumber(7);
    // Records the level set just before, which is 7. Setting 9 afterwards turns 7 into the
    // previous level, so the order of these calls matters.
    service.RecordWantedPigCaughtLevel();
    service.SetWantedPigsLevelNumber(9);
    service.SetNumberOfEscapes(2);
    EXPECT_EQ(service.GetPreviousWantedPigsLevelNumber(), 7u);
    EXPECT_EQ(service.GetWantedPigsPoppedLevelNumbers(), std::vector<uint32_t>{7});

    EventSaveDataService loaded;
    loaded.Deserialise(Saved(service));
    EventSaveDataService merged;
    // The receiving service has begun no event, so id 40 is newer and the record is taken from the
    // copy.
    merged.Merge(Saved(loaded));
    for (const EventSaveDataService* copy : {&loaded, &merged}) {
        EXPECT_EQ(copy->GetWantedPigsLevelNumber(), 9u);
        EXPECT_EQ(copy->GetPreviousWantedPigsLevelNumber(), 7u);
        EXPECT_EQ(copy->GetWantedPigsPoppedLevelNumbers(), std::vector<uint32_t>{7});
        EXPECT_EQ(copy->GetNumberOfEscapes(), 2u);
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
