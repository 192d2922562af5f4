/*
 * Gives profile tests a common starting point: a fixture with its own folders and a small world,
 * and a function that puts a known value into the profile's records. Players made by one fixture
 * use the same folders, so what one saves another can load. Tests compare profiles through the
 * serialised text, with time stamps that would differ between two runs removed. The amounts in
 * FillEverything are relied on by tests that check exact results, so changing one means changing
 * those too.
 */
#pragma once
#include "engine/IO/tests/TempFolders.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "testsupport/JsonTesting.h"
#include "source/map/model/WorldDataModel.h"

#include <json/writer.h>

#include <memory>
#include <string>

// A world and temporary folders for profile tests, and a profile with every record filled.
namespace Kelvane::Fizzgrove::Testing {

struct ProfileFixture : ::testing::Test {
    ProfileFixture()
    {
        // Map 1: area 1 holds levels 1-30, area 2 levels 31-40.
        MapDescription* map = world.GetMap(1);
        for (uint32_t level = 1; level <= 40; ++level)
            map->AddLevel(level, level <= 30 ? 1 : 2);
    }

    // Returns a profile that has not been loaded; the caller decides when to call Load, and can
    // change the player before it.
    std::unique_ptr<TQNPlayer> NewPlayer() const { return std::make_unique<TQNPlayer>(world); }

    // The profile's text without the local events' save stamps, which are the time of writing.
    static std::string Saved(const TQNPlayer& _player)
    {
        Json::Value json;
        _player.Serialise(json);
        // Two writes of the same profile at different moments would otherwise give different
        // texts.
        LocalEventSaveData::RemoveSaveStamps(json);
        return Text(json);
    }

    // Returns the raw encoded bytes, not the JSON. The default name is that of a profile without a
    // player id; pass another after setting one.
    std::string SaveFileBytes(const char* _name = "localplayer.enc") const
    {
        return Engine::Testing::TempFolders::Get(folders.Documents() / _name);
    }

    // Declared before the world, so the folders are made first and removed last.
    Engine::Testing::TempFolders folders;
    WorldDataModel world;
};

// Something in every record of the profile.
inline void FillEverything(TQNPlayer& _player)
{
    // Leaves 1500 - 200 = 1300 gold.
    _player.AddTokens("in_app_purchase", 1500, true);
    _player.SpendGold("map", "gate_unlock", 200);
    _player.AddInfiniteLevelTickets(4, "quest_complete_reward");
    _player.AddGuestBirdTickets(3, "event");
    _player.AddGameTickets(2);
    LivesInventoryComponent& lives = _player.GetLivesInventory();
    lives.RefillLives();
    lives.UseLives(1);
    lives.ReceiveLives(2);
    lives.AddUnlimitedLivesTime("test", 3600);
    Powerups& powerups = _player.GetPowerups();
    powerups.AddPowerup("shop", 6, 5, true, "bundle_1");
    powerups.AddPowerup("", 7, 2, true);
    powerups.AddPowerup("", 11, 1, false);
    // Takes one of the five added above, so four are left and both adding and consuming have been
    // recorded.
    powerups.ConsumePowerup(6, true);
    _player.IncrementStat(10, 7);
    _player.IncrementStat(18, 3);
    _player.SetBubblesPoppedByColour(2, 40);
    _player.CountPoppedPig();
    _player.OnBlockDestroyed();
    _player.AddItemsCollected(12);
    // Each character gets different numbers, so entries written in the wrong order show up:
    // character 4 has 5 levels and 8 pops.
    for (int32_t character = 0; character < CharacterStats::kCharacterCount; ++character) {
        _player.AddLevelsComplete(character, uint32_t(character + 1));
        _player.AddPopsActivated(character, uint32_t(2 * character));
    }
    // What a load's catch-up unlocks for progress into area 2.
    _player.UnlockAchievement("006");
    // A load would unlock these itself, so without them the loaded profile would hold more than
    // the original and a comparison would fail.
    _player.UnlockAchievement("007");
    _player.GetAchievementLeaderboards().SetValue(3, 77);
    _player.MarkTutorialComplete(12);
    _player.MarkOneTimeTutorialSeen(32);
    DailyBonusModel& bonus = _player.GetDailyBonus();
    bonus.AddEncounteredQuest(1001);
    bonus.AddEncounteredQuest(1002);
    bonus.currentQuestIndex = 1;
    bonus.consumedIndex = 0;
    bonus.lastTimestamp = 1700000000;
    _player.AddDailyStat(DailyChallengesSaveData::kDaily_BubblesPopped, 9);
    _player.GetDailyChallenges().SetFlag(0x09);
    EventSaveDataService& events = _player.GetEventSaveDataService();
    // Has to come before the progress call, which names no event; the 25 ends up under this one.
    events.BeginEvent("Collection_Mini", 300);
    events.AddCollectionProgress(25);
    events.AddRewardTierCollected("Collection_Mini", 1);
    events.SetLevelBlastScore(4200);
    events.SetChallengeTowerHardMode(true);
    _player.GetInfiniteLevelSaveData().AddCollected(150);
    _player.AddPendingEventReward(PendingEventReward::kWinStreak, "fireball", 2, 1);
    _player.AddTowerVideo(3);
    _player.SetNumAdsWatched(6);
    _player.CountLivesAdWatched();
    _player.AddVideoContinueToday();
    _player.SetFreeLivesHubTimestamp(1700000100);
    _player.IncrementSessionCount();
    _player.sessionStartTime = 1700000200;
    _player.NumberOfPurchaseMade = 2;
    _player.GetUserSampleNumber();
    _player.SetConnectedToFacebook(true);
    // The name "friend" is also searched for in the encoded file, as is the sale's "gold_pack_2"
    // further down, so keep both spellings in step with that test.
    GiftingPreferences::Insert(_player.GetGiftingPreferences().giftTimes, "friend", 1700086400);
    _player.GetLifeRequestAnswers()["friend"] = 1700000300;
    _player.AddReportedMailboxId("message-1");
    _player.hasReceivedGoldForRatingApp = true;
    _player.use_crossbow_controls = true;
    _player.MarkMilestoneReported(20);
    _player.AddPendingLevel(8);
    _player.SetLevelBonus({12, 3, 20});
    _player.GetSalesSaveData().RecordSalePurchase(501, "gold_pack_2");
    _player.GetGDPRSaveData().lastTermsAcknowledgement = 2;
    _player.GetRateAppData().RecordShown(1700000400, 9);
    _player.GetSendToFacebook().RecordShown();
    WorldProgress& world = _player.GetWorldProgress();
    // Goes past level 30 into area 2 but stops short of the map's 40 levels, so opened and
    // untouched levels both exist. Stars run 2, 3, 1 and repeat, and level 33 scores 3300.
    for (uint32_t level = 1; level <= 33; ++level) {
        world.SetLevelLocked(1, level, false);
        world.SetStars(1, level, 1 + level % 3);
        world.SetScore(1, level, level * 100);
    }
    world.AddSpecialBirdFlags(1, 4, 2);
    world.SetAreaStatus(1, 1, 2);
    world.SetAreaStatus(1, 2, 2);
    world.SetCurrentLevel(1, 33);
    // A load opens area 1 and level 1 of map 1 with their new-marks cleared.
    world.GetMapProgress(1)->GetAreaProgress(1)->notificationFlags = 0;
    // If a mark stayed set, it would be in the original's text but not in the loaded one's, and
    // the two would differ.
    world.GetMapProgress(1)->GetLevelProgress(1)->notificationFlags = 0;
}

} // namespace Kelvane::Fizzgrove::Testing
