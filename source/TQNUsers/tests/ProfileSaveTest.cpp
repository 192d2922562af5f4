/*
 * Checks what a player profile's save file keeps and what a load makes of a file that is missing,
 * old, edited or damaged. Most tests write a state through one player or as raw JSON, then load it
 * with a fresh player from the same temporary folders and compare getters or the serialised text.
 * A save leaves the state before it as the backup, which a load turns to when the newest file is
 * refused. The quest test also needs an application, a quest book and a registered quest state in
 * place before the load. Captured error output shows which reason was logged.
 */
#include "source/TQNUsers/tests/ProfileTesting.h"

#include "engine/Application/Application.h"
#include "engine/Core/Time.h"
#include "source/Questbook/IQuestGameState.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/Save/SaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;
using Testing::FillEverything;
using Testing::Parse;

using ProfileSaves = Testing::ProfileFixture;

// Round trip over the record set that FillEverything builds. The whole serialised text is compared
// first, then some values that can be worked out by hand, so a field dropped both when writing and
// when comparing would still show in the second group.
TEST_F(ProfileSaves, AProfileWithEveryRecordFilledLoadsBackEqual)
{
    auto player = NewPlayer();
    FillEverything(*player);
    ASSERT_EQ(player->sessionEndTime, 0u) << "a running session";
    // A fixed clock makes the end time that Save stamps predictable. It is put back to null
    // straight after the save, so the load below runs on the normal clock.
    Engine::Time::SetClockSource([] { return 1700009000u; });
    ASSERT_TRUE(player->Save());
    Engine::Time::SetClockSource(nullptr);

    auto loaded = NewPlayer();
    EXPECT_EQ(loaded->GetLoadState(), TQNPlayer::kNotLoaded);
    loaded->Load();
    EXPECT_EQ(loaded->GetLoadState(), TQNPlayer::kLoaded);
    EXPECT_EQ(loaded->sessionEndTime, 1700009000u) << "the running session is saved as last seen then";
    // The file carries the stamped end time while this player's session was still running, so the
    // original gets the same value before the two texts are compared.
    player->sessionEndTime = 1700009000u;
    EXPECT_EQ(Saved(*loaded), Saved(*player));
    // 1500 gold added and 200 spent leave 1300; five of powerup 6 less one consumed leave 4; level
    // 5 has 1 + 5 % 3 = 3 stars.
    EXPECT_EQ(loaded->GetGold(), 1300);
    EXPECT_EQ(loaded->GetPowerups().GetPowerupCount(6), 4u);
    EXPECT_EQ(loaded->GetWorldProgress().GetStars(1, 5), 3u);
    EXPECT_EQ(loaded->GetGoldenFeatherCount(), 1u);

    // The keys the save file is known by.
    Json::Value json;
    // These names are the file format: renaming a key in the code would still pass the equality
    // check above, because writer and reader would change together, but would lose that record
    // from files already on disk.
    loaded->Serialise(json);
    for (const char* key :
         {"lives", "lostLifeTimeStamp", "livesTransactions", "unlimitedLivesBonusActive",
          "unlimitedLivesEndTimestamp", "achievements", "achievement_leaderboards", "characterStats",
          "completedQuests", "numAdsWatched", "totalNumberBlocksDestroyed", "AvailableBoosts",
          "RainbowTransactions", "FireballTransaction", "ColourCrushTransactions", "EagleEyeTransactions",
          "dailyRewards", "infiniteLevelData", "guestBirdTicketTransactions", "tutorials", "tutorials_oneTime",
          "sessionCount", "dailyStartupTimeStamp", "hasReceivedGoldForRatingApp", "HasSamsungOfferBeenClaimed",
          "playOnVideoOffersWatched", "playOnVideoOffersTimestamp", "SalesSaveData", "gdprData", "rateAppData",
          "SendToFacebookData", "gold", "tokenTransactions", "worldProgress", "eventSaveData", "dailyChallenges"})
        EXPECT_TRUE(json.isMember(key)) << key;
    EXPECT_EQ(json["characterStats"].size(), 19u);
    // Character 4 was given 4 + 1 = 5 completed levels, so the array index is the character
    // number.
    EXPECT_EQ(json["characterStats"][4]["levelsComplete"].asUInt(), 5u);
    EXPECT_TRUE(json["achievements"]["CompleteOne"].asBool());
    EXPECT_EQ(json["achievement_leaderboards"]["pigs"].asInt(), 1);
    EXPECT_EQ(json["dailyRewards"]["encounteredQuests"].size(), 2u);
    EXPECT_EQ(json["dailyChallenges"]["DailyChallengeCollection"]["28"].asInt(), 9);
    EXPECT_EQ(json["eventSaveData"]["Collection_Mini"]["CandiesCollected"].asInt(), 25);
    EXPECT_EQ(json["FireballTransaction"]["transactions"][0]["id"].asString(), "bundle_1");
    // The map has 40 levels but only levels 1 to 33 were touched, and just those are written.
    EXPECT_EQ(json["worldProgress"]["maps"][0]["levelIdArray"].size(), 33u);
}

// The file name follows the player's id, so a profile with an id and one without it keep separate
// files in the same folder.
TEST_F(ProfileSaves, FilesAreNamedByTheBackendPlayer)
{
    auto player = NewPlayer();
    EXPECT_EQ(player->GetSaveFileName(), "localplayer.enc");
    player->SetKelvaneId("8f3a");
    EXPECT_EQ(player->GetSaveFileName(), "onlineplayer8f3a.enc");
    player->AddTokens("test", 10, false);
    ASSERT_TRUE(player->Save());
    EXPECT_TRUE(std::filesystem::exists(folders.Documents() / "onlineplayer8f3a.enc"));
    EXPECT_FALSE(std::filesystem::exists(folders.Documents() / "localplayer.enc"));
}

// Covers both ways a load can fail: no file at all, and a file that cannot be decoded with no
// backup beside it. In both cases the player ends as a fresh profile with the failed state, not as
// a half-read one.
TEST_F(ProfileSaves, ANewProfileStartsWithFullLivesAndLoadState0)
{
    auto player = NewPlayer();
    player->Load();
    EXPECT_EQ(player->GetLoadState(), TQNPlayer::kLoadFailed);
    EXPECT_EQ(player->GetLivesInventory().GetLives(), 5);
    EXPECT_EQ(player->GetLivesInventory().GetLivesCurrency().GetDisplayed(), 5);

    // A file that is not a save, with no backup: logged, and a fresh profile.
    TempFolders::Put(folders.Documents() / "localplayer.enc", "not a save file at all");
    auto damaged = NewPlayer();
    // Gold given before the load must be gone afterwards: a failed load resets the player instead
    // of leaving what was in memory.
    damaged->AddTokens("test", 99, false);
    ::testing::internal::CaptureStderr();
    damaged->Load();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(damaged->GetLoadState(), TQNPlayer::kLoadFailed);
    EXPECT_EQ(damaged->GetGold(), 0);
    EXPECT_NE(log.find("localplayer.enc"), std::string::npos) << log;
}

// JSON without "saveVersion" counts as the older format. Its one life becomes the full five, while
// gold 40 and three of powerup 6 are taken over as they stand.
TEST_F(ProfileSaves, AnOlderSaveWithoutItsVersionIsConvertedWithFullLives)
{
    // Writing the JSON directly gives a properly encoded file with contents that Save would not
    // produce, here without the version and with a negative count.
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("localplayer.enc", R"({"gold": {"value": 40}, "lives": {"value": 1},
        "AvailableBoosts": {"6": 3}, "numAdsWatched": -4})"));
    auto player = NewPlayer();
    player->Load();
    EXPECT_EQ(player->GetLoadState(), TQNPlayer::kLoaded);
    EXPECT_EQ(player->GetGold(), 40);
    EXPECT_EQ(player->GetLivesInventory().GetLives(), 5);
    EXPECT_EQ(player->GetPowerups().GetPowerupCount(6), 3u);
    EXPECT_EQ(player->GetNumAdsWatched(), 0) << "counts are clamped to their ranges";
}

// The game's quest state over one profile, as the running game's is over its loaded one.
class QuestStateOf : public Questbook::IQuestGameState {
public:
    // Registers itself as the current quest state and clears that registration when destroyed. It
    // keeps only a reference, so the player must outlive it; copying is deleted because a copy's
    // destructor would clear the registration while the first object is still in use.
    explicit QuestStateOf(const TQNPlayer& _player) : m_player(_player) { Set(this); }
    ~QuestStateOf() override { Set(nullptr); }
    QuestStateOf(const QuestStateOf&) = delete;
    QuestStateOf& operator=(const QuestStateOf&) = delete;

    // Only completed quests are answered from the profile. The remaining queries give fixed
    // answers, with no world, progress or event behind them.
    const WorldDataModel* GetWorld() const override { return nullptr; }
    WorldProgress* GetWorldProgress() const override { return nullptr; }
    bool HasCompletedQuest(uint32_t _hash) const override { return m_player.HasCompletedQuest(_hash); }
    bool IsCandyActive() const override { return false; }
    bool IsGuestBirdEventRunning() const override { return false; }
    int32_t GetActiveGuestBird() const override { return 0; }

private:
    const TQNPlayer& m_player;
};

// The least application that can hold the quest book as a component; it offers no window.
struct QuestApplication : Engine::Application {
    QuestApplication() : Application("profile quests test") {}
    Engine::Window* CreateWindow() override { return nullptr; }
};

// A load marks main quests whose requirements are met as completed and pays their rewards, then
// does the same for the quests this opens. It must hold with and without a save file, since a new
// profile takes the failed-load path.
TEST_F(ProfileSaves, LoadingCountsEveryCompleteMainQuestPaidSoTheQuestsAfterItOpen)
{
    QuestApplication application;
    auto* book = new Questbook::Questbook();
    // "AfterFirst" waits on "First", which comes after it in the book's order.
    book->ReadJson(Parse(R"([
        {"Name": "AfterFirst", "Hash": 2, "Difficulty": "Free", "QuestRequirements": [{"Type": 1, "QuestName": "First"}],
         "AvailableReward": {"Type": "gold", "Value": 30}},
        {"Name": "First", "Hash": 1, "Difficulty": "Free", "AvailableReward": {"Type": "gold", "Value": 25}},
        {"Name": "Waiting", "Hash": 3, "Difficulty": "Free", "QuestRequirements": [{"Type": 1, "QuestName": "Elsewhere"}]}])"));
    application.AddComponent(book);
    // The first pass finds no save file. The second writes a blank profile before loading, so
    // nothing completed in the first pass carries over through the file.
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "a saved profile" : "a new profile");
        if (saved)
            ASSERT_TRUE(NewPlayer()->Save());
        auto player = NewPlayer();
        // Must exist before Load, which asks the registered state which quests are done. Declared
        // after the player, it is destroyed first and never refers to a dead one.
        QuestStateOf state(*player);
        player->Load();
        EXPECT_TRUE(player->HasCompletedQuest(1));
        EXPECT_TRUE(player->HasCompletedQuest(2)) << "the follow-up opens without a claim of the first";
        // Its requirement names a quest that is not in the book, so it can never be met here.
        EXPECT_FALSE(player->HasCompletedQuest(3));
        // 25 for "First" and 30 for "AfterFirst" make 55. Paying a reward twice or skipping the
        // follow-up would give another sum.
        EXPECT_EQ(player->GetGold(), 55) << "a quest counted as collected pays its reward";
    }
}

// Values outside their range are brought to the nearest limit instead of making the load fail or
// wrapping round: gold -500 reads as 0, and 1e12 lives as the largest signed 32-bit number.
TEST_F(ProfileSaves, CountsFromADamagedOrEditedSaveAreClamped)
{
    // The cap is shared by all players in the process. It is set for this load only and goes back
    // to the default before the checks, so later tests are not affected.
    Powerups::GetCap() = Powerups::Cap{50, 30, "active"};
    // The version is present, so the lives are read from the file and not replaced by the full
    // five as in the older format.
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("localplayer.enc", R"({"saveVersion": 1,
        "gold": {"value": -500}, "lives": {"value": 1e12}, "AvailableBoosts": {"6": 99, "7": -2, "x": 4},
        "characterStats": [{"levelsComplete": -1, "popsActivated": "7"}], "bubblesPoppedByColour": [1, 2, 3, 4, 5,
        6, 7, 8, 9, 10, 11], "worldProgress": {"maps": [{"mapId": 1, "ver": 2, "levelIdArray": [2],
        "isLockedArray": [false], "numStarsArray": [12]}]}})"));
    auto player = NewPlayer();
    player->Load();
    Powerups::GetCap() = Powerups::Cap();
    EXPECT_EQ(player->GetGold(), 0);
    EXPECT_EQ(player->GetLivesInventory().GetLives(), 2147483647);
    // The file says 99 and the cap in force allows 30.
    EXPECT_EQ(player->GetPowerups().GetPowerupCount(6), 30u);
    EXPECT_EQ(player->GetPowerups().GetPowerupCount(7), 0u);
    EXPECT_EQ(player->GetCharacterStats(0).GetLevelsComplete(), 0u);
    // The file lists eleven colours; index 8 holds the ninth entry, 9.
    EXPECT_EQ(player->GetBubblesPoppedByColour(8), 9u);
    // Level 2 is saved with 12 stars, and three is the most a level can have.
    EXPECT_EQ(player->GetWorldProgress().GetStars(1, 2), 3u);
}

// Every truncation and every flipped byte of the newest save loads the state
// before it (its backup); a file left half-written before its rename changes nothing.
TEST_F(ProfileSaves, ADamagedSaveLoadsTheBackupAtEveryByte)
{
    // Gold, a powerup, an unlocked level and stars make the two saved states easy to tell apart
    // once more gold and a third star are added below.
    auto player = NewPlayer();
    player->AddTokens("test", 1300, true);
    player->GetPowerups().AddPowerup("", 6, 3, true);
    player->GetWorldProgress().SetLevelLocked(1, 2, false);
    player->GetWorldProgress().SetStars(1, 2, 2);
    // The state each save loads as.
    auto savedAndLoaded = [this, &player] {
        EXPECT_TRUE(player->Save());
        auto loaded = NewPlayer();
        loaded->Load();
        return Saved(*loaded);
    };
    const std::string older = savedAndLoaded();
    player->AddTokens("test", 1, false);
    player->GetWorldProgress().SetStars(1, 2, 3);
    // This second save turns the first into the backup, so from here the file holds the newer
    // state and the backup the older one.
    const std::string newer = savedAndLoaded();
    const std::filesystem::path file = folders.Documents() / "localplayer.enc";
    const std::string bytes = TempFolders::Get(file);

    // The file's bytes: every damaged copy of the newest file is refused whole.
    size_t accepted = 0;
    // Counts each damaged copy that decodes but reports only the first five, because the increment
    // happens before the comparison. The total is checked once after both loops, which keeps a
    // broken check from printing thousands of failures.
    auto expectRefused = [&](std::string_view _damaged, const char* _what, size_t _at) {
        std::string text;
        std::string problem;
        if (SaveFile::DecodeEncryptedBytes(_damaged, text, problem) && accepted++ < 5)
            ADD_FAILURE() << _what << " " << _at << " was read";
    };
    // Runs from the empty file to one byte short of the whole; the full length is left out because
    // it must decode.
    for (size_t length = 0; length < bytes.size(); ++length)
        expectRefused(std::string_view(bytes).substr(0, length), "truncated to", length);
    std::string flipped = bytes;
    for (size_t at = 0; at < bytes.size(); ++at) {
        // XOR with a non-zero value always changes the byte. It is restored at the end of the
        // step, so just one byte is wrong at a time.
        flipped[at] = char(flipped[at] ^ 0x5A);
        expectRefused(flipped, "flipped byte", at);
        flipped[at] = bytes[at];
    }
    EXPECT_EQ(accepted, 0u);

    // Loading, at telling places: the header, the text, the check, cut short.
    auto flip = [&bytes](size_t _at) { return bytes.substr(0, _at) + char(bytes[_at] ^ 0x01) + bytes.substr(_at + 1); };
    // The text starts at byte 10, so bytes 2 and 7 lie in the header; the others hit the middle,
    // the check near the end, and two cut files. A full load per byte would be slow, so only these
    // go through Load.
    const std::string damaged[] = {flip(2), flip(7), flip(bytes.size() / 2), flip(bytes.size() - 2),
                                   bytes.substr(0, bytes.size() - 1), bytes.substr(0, bytes.size() / 2)};
    ::testing::internal::CaptureStderr();
    // Nothing is saved inside the loop, so the backup stays the older state for all copies.
    for (const std::string& copy : damaged) {
        TempFolders::Put(file, copy);
        auto loaded = NewPlayer();
        loaded->Load();
        EXPECT_EQ(loaded->GetLoadState(), TQNPlayer::kLoaded);
        EXPECT_TRUE(Saved(*loaded) == older) << "not the backup's state";
    }
    ::testing::internal::GetCapturedStderr();

    // Killed between writing the temporary file and renaming it.
    TempFolders::Put(file, bytes);
    // A third of a file under the temporary name stands for an interrupted write. The load must
    // ignore it, and the next save must leave no such file behind.
    TempFolders::Put(file.string() + ".tmp", bytes.substr(0, bytes.size() / 3));
    auto loaded = NewPlayer();
    loaded->Load();
    EXPECT_TRUE(Saved(*loaded) == newer) << "not the last good save";
    ASSERT_TRUE(loaded->Save());
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

// What the issue's damaged profiles did: another save's file over the profile, and two
// digits damaged alike (the XOR check value holds). Each loads the backup with a line
// naming the file, and two starts later the backup still holds the player's progress.
TEST_F(ProfileSaves, AFileThatIsNoWholeProfileLoadsTheBackupAndNeverReplacesIt)
{
    auto player = NewPlayer();
    player->AddTokens("test", 60, false);
    player->GetWorldProgress().SetLevelLocked(1, 2, false);
    player->GetWorldProgress().SetStars(1, 2, 2);
    ASSERT_TRUE(player->Save());
    const std::filesystem::path file = folders.Documents() / "localplayer.enc";
    // The bytes of the first save, with 60 gold, are kept to put back as the backup before each
    // case. The second save has 70, so the gold tells which file was loaded.
    const std::string goodBytes = TempFolders::Get(file);
    player->AddTokens("test", 10, false);
    ASSERT_TRUE(player->Save());
    const std::string bytes = TempFolders::Get(file);
    // Encoded like a profile and perfectly decodable, but its contents are settings. Only a look
    // at the contents can refuse it.
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("localsettings.enc", R"({"isMusicOn":true,"isSoundOn":false})"));
    // Gold 70 becomes 79 and the session count 0 becomes 9: the check value holds.
    std::string text;
    std::string problem;
    ASSERT_TRUE(SaveFile::DecodeEncryptedBytes(bytes, text, problem));
    std::string digits = bytes;
    // The offsets lead from the start of each match to the last digit: 17 characters to the 0 of
    // 70, 15 to the session count. The file has 10 bytes before the text. '0' XOR 0x09 is '9', and
    // since both bytes change by the same bits, the changes cancel out in an XOR over the file.
    for (const size_t at : {text.find(R"("gold":{"value":70})") + 17, text.find(R"("sessionCount":0)") + 15})
        digits[10 + at] = char(digits[10 + at] ^ 0x09);
    const struct {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"the settings file", TempFolders::Get(folders.Documents() / "localsettings.enc"),
         "localplayer.enc is not a player profile"},
        {"two digits XOR 0x09", digits, "localplayer.enc is damaged: its content check does not match"},
    };
    for (const auto& c : cases) {
        // Proves that decoding accepts the copy, so the refusal that follows must come from a
        // later check.
        ASSERT_TRUE(SaveFile::DecodeEncryptedBytes(c.bytes, text, problem)) << c.what;
        TempFolders::Put(file, c.bytes);
        TempFolders::Put(file.string() + ".bak", goodBytes);
        // Each start loads and then saves. If the first save moved the refused file into the
        // backup's place, the good state would be lost; the second start shows that progress is
        // still there.
        for (int start = 0; start < 2; ++start) {
            auto loaded = NewPlayer();
            ::testing::internal::CaptureStderr();
            loaded->Load();
            const std::string log = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(loaded->GetLoadState(), TQNPlayer::kLoaded) << c.what;
            // Only the first start meets the bad file; by the second, a good save has replaced it.
            if (start == 0)
                EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
            EXPECT_EQ(loaded->GetWorldProgress().GetStars(1, 2), 2u) << c.what << " start " << start;
            EXPECT_EQ(loaded->GetGold(), 60) << c.what << " start " << start;
            ASSERT_TRUE(loaded->Save());
        }
    }

    // A link to itself where the profile goes: the backup, with a line naming the file.
    std::filesystem::remove(file);
    // The link points to itself, so it exists as a name but opening it fails. The old file is
    // removed first because a link cannot be created over an existing name.
    std::filesystem::create_symlink(file, file);
    TempFolders::Put(file.string() + ".bak", goodBytes);
    auto looped = NewPlayer();
    ::testing::internal::CaptureStderr();
    looped->Load();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(looped->GetGold(), 60);
    EXPECT_NE(log.find("localplayer.enc is damaged: it cannot be read as a file"), std::string::npos) << log;

    // A file of the older format has no content check to find such damage: it says so.
    std::filesystem::remove(file);
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("localplayer.enc", R"({"gold": {"value": 9}, "lives": {"value": 9}})"));
    auto older = NewPlayer();
    ::testing::internal::CaptureStderr();
    older->Load();
    log = ::testing::internal::GetCapturedStderr();
    // 9 and not the backup's 60 shows that the file itself was read.
    EXPECT_EQ(older->GetGold(), 9) << "files players have on disk still load";
    EXPECT_NE(log.find("localplayer.enc has no content check"), std::string::npos) << log;
}

// A count saved at its limit (the sanitizer build aborted on the session count's overflow
// at every start) stays at its limit.
TEST_F(ProfileSaves, CountersSavedAtTheirLimitStayThere)
{
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("localplayer.enc", R"({"saveVersion": 1, "gold": {"value": 0},
        "lives": {"value": 5}, "sessionCount": 2147483647, "NumberOfPurchaseMade": 2147483647,
        "stats": {"10": 2147483647}, "totalNumberBlocksDestroyed": 4294967295, "numAdsWatched": 2147483647})"));
    auto player = NewPlayer();
    player->Load();
    ASSERT_EQ(player->GetLoadState(), TQNPlayer::kLoaded);
    player->IncrementSessionCount();
    player->IncrementStat(10, 5);
    player->OnBlockDestroyed();
    player->IncrementNumAdsWatched();
    EXPECT_EQ(player->GetSessionCount(), 2147483647);
    EXPECT_EQ(player->GetNumAdsWatched(), 2147483647);
    EXPECT_EQ(player->GetStat(10), 2147483647);
    EXPECT_EQ(player->GetTotalNumberBlocksDestroyed(), 4294967295u);
    // Being at the limit must not freeze the value: taking away 2147483647 gives 0, and 10 less
    // gives -10, so a stat may also go below zero.
    player->IncrementStat(10, -2147483647);
    player->IncrementStat(10, -10);
    EXPECT_EQ(player->GetStat(10), -10);
}

TEST_F(ProfileSaves, TheProfileFileNeverHoldsItsTextInTheClear)
{
    auto player = NewPlayer();
    FillEverything(*player);
    ASSERT_TRUE(player->Save());
    const std::string bytes = SaveFileBytes();
    // Two are key names and two are values set by FillEverything, so the search covers both sides
    // of the JSON.
    for (const char* text : {"gold", "worldProgress", "gold_pack_2", "friend"})
        EXPECT_EQ(bytes.find(text), std::string::npos) << text;
}

} // namespace
} // namespace Kelvane::Fizzgrove
