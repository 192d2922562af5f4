/*
 * Converts the player's profile to one JSON object and back, keeps it in an encrypted file, and
 * folds a second copy into the profile in memory. A load resets every field, reads the JSON,
 * refreshes what is derived from it, then pays for quests found complete. A save serialises the
 * fields and writes the text, and a snapshot of the currencies, lives and boosts taken at load and
 * at save shows later whether the wallet has changed. Merging looks up the same keys as reading,
 * but combines each value with the one held. A new field therefore needs a place in resetting,
 * writing and reading, and a decision about merging.
 */
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/IO/FileUtils.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/TQNUsers/Save/SaveFile.h"
#include "source/map/model/WorldDataModel.h"

#include <json/writer.h>

#include <algorithm>
#include <cstdio>
#include <string>

// The profile's JSON: one object whose keys are listed in WriteProfile. Records
// that stand at its top level (lives, power-ups) write themselves into it.
namespace Kelvane::Fizzgrove {

namespace {

using SaveJson::Number;
using SaveJson::NumberList;
using SaveJson::ReadNumbers;
using SaveJson::Read;

// Written into each save. Deserialise tests just whether the key is present, so raising the number
// has no effect on reading by itself.
constexpr int32_t kSaveVersion = 1;
// Records every profile has held since its first layout; the local settings, saved in
// the same format, hold none of them.
constexpr const char* kProfileRecords[] = {"gold", "lives"};

// The check handed to SaveFile for reads and writes alike, so renaming "gold" or "lives" in the
// saved layout means changing the list above too. A member of the wrong type fails like an absent
// one: {"gold": {}, "lives": 5} is refused over "lives". _problem is set just when the answer is
// false.
bool IsProfile(const Json::Value& _json, std::string& _problem)
{
    for (const char* record : kProfileRecords) {
        const Json::Value* member = SaveJson::Find(_json, record);
        if (member == nullptr || !member->isObject()) {
            _problem = std::string("is not a player profile: it has no \"") + record + "\" record";
            return false;
        }
    }
    return true;
}

// The object member, or null when absent (a record then keeps its reset state).
const Json::Value* Member(const Json::Value& _json, const char* _key)
{
    return SaveJson::Find(_json, _key);
}

// A record that writes nothing still leaves an empty object under its key.
void WriteRecord(Json::Value& _json, const char* _key, const ISerialisable& _record)
{
    // The assignment yields a reference to the member inside _json, so the record fills the
    // document itself and not a temporary.
    _record.WriteJson(_json[_key] = Json::Value(Json::objectValue));
}

// An absent record reads as an empty one, so what reading sets (the first level
// open, for one) holds for every profile.
void ReadRecord(const Json::Value& _json, const char* _key, ISerialisable& _record)
{
    // The conditional yields a temporary, a copy of the member or a new empty object, which lives
    // until ReadJson returns. A record must not keep a pointer or reference into it.
    const Json::Value* member = Member(_json, _key);
    _record.ReadJson(member ? *member : Json::Value(Json::objectValue));
}

// Unlike ReadRecord, this leaves the record untouched when the key is absent, so a copy that lacks
// a record takes nothing away from ours.
void MergeRecord(const Json::Value& _json, const char* _key, ISaveComponent& _record)
{
    if (const Json::Value* member = Member(_json, _key))
        _record.Merge(*member);
}

// Union of two lists that keeps our order and appends what is new. The search covers values
// already appended, so repeats in _theirs go in once: {1, 3} and {3, 5, 5} give {1, 3, 5}.
template <typename T>
void AddMissing(std::vector<T>& _ours, const std::vector<T>& _theirs)
{
    for (const T& value : _theirs)
        if (std::find(_ours.begin(), _ours.end(), value) == _ours.end())
            _ours.push_back(value);
}

// Writes an array of id and time pairs, the shape ReadTimeMap expects.
Json::Value TimeMapJson(const GiftingPreferences::TimeMap& _map)
{
    Json::Value list(Json::arrayValue);
    for (const auto& [id, time] : _map) {
        Json::Value& entry = list.append(Json::Value(Json::objectValue));
        entry["id"] = SaveJson::Text(id);
        entry["time"] = Number(time);
    }
    return list;
}

// An entry without an id is dropped and a missing time reads as 0. When an id occurs twice the
// first entry wins, because try_emplace leaves an existing one alone.
GiftingPreferences::TimeMap ReadTimeMap(const Json::Value& _json, const char* _key)
{
    GiftingPreferences::TimeMap map;
    for (const Json::Value& entry : SaveJson::ReadArray(_json, _key)) {
        const Engine::String id = SaveJson::ReadText(entry, "id", "");
        if (!id.IsEmpty())
            map.try_emplace(id, Read<uint32_t>(entry, "time", 0));
    }
    return map;
}

// Keeps the larger of a counter and the copy's.
template <typename T>
void KeepLarger(T& _ours, const Json::Value& _other, const char* _key)
{
    // Our own value is the default, so a copy without the key changes nothing.
    _ours = std::max(_ours, Read<T>(_other, _key, _ours));
}

// A day-counted value: the copy's day when later, the larger count on the same day.
void MergeDayCount(uint32_t& _day, int32_t& _count, const Json::Value& _other, const char* _dayKey,
                   const char* _countKey)
{
    const uint32_t day = Read<uint32_t>(_other, _dayKey, 0);
    // A negative count in the copy is treated as 0.
    const int32_t count = std::max(Read<int32_t>(_other, _countKey, 0), 0);
    // An earlier day in the copy matches neither branch and is ignored. With day 20 and count 1
    // here, a copy at day 21 with count 0 gives 21 and 0, one at day 20 with count 3 gives 20 and
    // 3, and one at day 19 with count 9 changes nothing.
    if (day > _day) {
        _day = day;
        _count = count;
    } else if (day == _day) {
        _count = std::max(_count, count);
    }
}

// The backup counts too: a profile whose main file is gone but whose .bak remains is still taken
// as existing.
bool SaveFileOnDisk(const Engine::String& _file)
{
    const std::string file = _file.CStr();
    return Engine::FileUtils::FileExists(file) || Engine::FileUtils::FileExists(file + ".bak");
}

} // namespace

// The name follows m_kelvaneId: an id of 42 gives onlineplayer42.enc, an empty one
// localplayer.enc. Save asks for it at each call, so once the id changes the next save goes to
// another file than the one loaded.
Engine::String TQNPlayer::GetSaveFileName() const
{
    if (m_kelvaneId.IsEmpty())
        return "localplayer.enc";
    Engine::String name("onlineplayer");
    name += m_kelvaneId;
    name += ".enc";
    return name;
}

// Tells that a file exists, not that it can be read; SaveFileReadsBack tests the contents.
bool TQNPlayer::HasSaveFile() const
{
    return SaveFileOnDisk(GetSaveFileName());
}

// Leaves a usable profile whatever happens: the one in the file, or a new one when the read fails.
// m_loadState tells the two apart. The file is the caller's choice and need not be the one
// GetSaveFileName gives.
void TQNPlayer::LoadFrom(const Engine::String& _file)
{
    Json::Value json;
    if (SaveFile::ReadEncryptedJson(_file, json, IsProfile)) {
        Deserialise(json);
        AddCompleteQuests();
        m_loadState = kLoaded;
        // Taken after AddCompleteQuests has paid its rewards, so they count as part of the loaded
        // wallet and do not by themselves make IsWalletSaveDue answer true.
        m_savedWallet = GetWallet();
        return;
    }
    // A first start has no file and is no error, so the log line is kept for a file that is there
    // but did not read.
    if (SaveFileOnDisk(_file))
        Engine::LogError((std::string("player profile ") + _file.CStr()
                          + " and its backup could not be read: " + "starting a new profile")
                             .c_str());
    // A new profile: what reading an empty one gives, full lives included.
    Deserialise(Json::Value(Json::objectValue));
    AddCompleteQuests();
    // Set for a first start as well as for an unreadable file; the log line above is the one thing
    // that separates them here.
    m_loadState = kLoadFailed;
    m_savedWallet = GetWallet();
}

// Runs the same read and check as LoadFrom on the current file and throws the result away, so the
// player in memory is not touched.
bool TQNPlayer::SaveFileReadsBack() const
{
    Json::Value json;
    return SaveFile::ReadEncryptedJson(GetSaveFileName(), json, IsProfile);
}

// Callable on a const player, as it changes nothing but the two remembered wallets. The end time
// of a running session goes into the JSON alone; the member stays 0, so a later save in the same
// session stamps a newer time.
bool TQNPlayer::Save() const
{
    Json::Value json;
    Serialise(json);
    // A session still running is saved as last seen now: a start from this file, or from
    // the backup it becomes, then knows when the previous session ended.
    if (sessionStartTime != 0 && sessionEndTime == 0)
        json["sessionEndTime"] = Number(uint32_t(Engine::Time::Now()));
    Json::StreamWriterBuilder builder;
    // An empty indentation makes the writer leave out line breaks and padding, which keeps the
    // text short.
    builder["indentation"] = "";
    // Taken before the write so that both outcomes below record the wallet that was serialised.
    const Wallet wallet = GetWallet();
    // A failed write remembers the wallet it tried to save and leaves m_savedWallet alone.
    // IsWalletSaveDue then answers false until the wallet changes again, so a full disk does not
    // bring on a fresh attempt for the same contents at each query.
    if (!SaveFile::WriteEncryptedJson(GetSaveFileName(), Json::writeString(builder, json), IsProfile)) {
        m_failedWallet = wallet;
        return false;
    }
    m_savedWallet = wallet;
    m_failedWallet.reset();
    // Whichever screen saved, the log then says what a restart from this moment finds.
    uint32_t boosts = 0;
    // The log shows one total over all boosts, added with saturation so that it cannot wrap round
    // to a small number.
    for (const auto& [id, count] : wallet.boosts)
        boosts = SaveJson::AddSaturating(boosts, count);
    // The fixed text is 42 characters and the four 32-bit numbers take at most 10, 11, 11 and 10,
    // so 84 characters and the terminator fit. Check this again when adding a value.
    char line[128];
    std::snprintf(line, sizeof(line), "profile saved: stars=%u gold=%d lives=%d boosts=%u",
                  unsigned(m_worldProgress.GetTotalStars()), int(wallet.gold), int(wallet.lives), unsigned(boosts));
    Engine::LogInfo(line);
    return true;
}

// Due when the wallet differs both from the last saved one and from the last one that failed to
// save. With 100 gold saved, 150 is due; if that save fails, 150 is no longer due but 160 is.
// Changes outside the wallet, such as level progress, are not noticed here.
bool TQNPlayer::IsWalletSaveDue() const
{
    const Wallet wallet = GetWallet();
    return !(wallet == m_savedWallet) && !(m_failedWallet && wallet == *m_failedWallet);
}

// Whatever is collected here decides when a wallet save is due. Unlimited lives are held as their
// end time and not as time left, so the field does not change while the clock runs.
TQNPlayer::Wallet TQNPlayer::GetWallet() const
{
    Wallet wallet;
    wallet.gold = m_gold.Get();
    wallet.infiniteLevelTickets = m_infiniteLevelTickets.Get();
    wallet.guestBirdTickets = m_guestBirdTickets.Get();
    wallet.gameTickets = m_gameTickets.Get();
    wallet.lives = m_lives.GetLives();
    wallet.unlimitedLivesEnd = m_lives.GetUnlimitedLivesEndTimestamp();
    wallet.boosts = m_powerups.GetCounts();
    return wallet;
}

// ReadJson inserts into or appends to several of these containers without clearing them, so one
// left out here would mix the previous profile with the loaded one. m_kelvaneId stays as it is,
// and with it the name of the save file.
void TQNPlayer::Reset()
{
    for (CurrencyComponent* count : {&m_gold, &m_infiniteLevelTickets, &m_guestBirdTickets, &m_gameTickets})
        count->Reset();
    for (TransactionComponent* log : {&m_tokenTransactions, &m_infiniteLevelTicketTransactions,
                                      &m_guestBirdTicketTransactions, &m_gameTicketTransactions})
        log->Reset();
    m_lives.Reset();
    m_powerups.Reset();
    m_stats.clear();
    m_bubblesPoppedByColour.fill(0);
    m_totalNumberBlocksDestroyed = 0;
    m_totalItemsCollected = 0;
    // Not saved: Refresh counts it again from the world progress.
    m_goldenFeathers = 0;
    for (CharacterStats& stats : m_characterStats)
        stats.Reset();
    m_achievements.Reset();
    m_achievementLeaderboards.Reset();
    m_tutorials.clear();
    m_oneTimeTutorials.clear();
    // Belongs to the current run and is not written to the save, unlike the two lists above.
    m_sessionTutorials.clear();
    m_completedQuests.clear();
    m_dailyBonus.Reset();
    m_dailyChallenges.Reset();
    m_eventSaveData.Reset();
    m_infiniteLevelData.Reset();
    m_pendingEventRewards.clear();
    m_towerVideoCounts.clear();
    m_numAdsWatched = 0;
    m_livesAdsWatchedToday = 0;
    m_livesAdsDay = 0;
    m_playOnVideoOffersWatched = 0;
    m_playOnVideoOffersTimestamp = 0;
    m_freeLivesHubTimestamp = 0;
    m_sessionCount = 0;
    sessionStartTime = sessionEndTime = timeSincePreviousSession = dailyStartupTimeStamp = 0;
    NumberOfPurchaseMade = 0;
    m_userSampleNumber = 0;
    m_connectedToFacebook = false;
    // Of these two, the stored copy's digest goes into the save and the one being stored does not.
    m_storedCloudCopy.clear();
    m_storingCloudCopy.clear();
    m_giftingPreferences.Reset();
    m_lifeRequestAnswers.clear();
    m_reportedMailboxIds.clear();
    m_creditedVouchers.clear();
    hasReceivedGoldForRatingApp = false;
    HasSamsungOfferBeenClaimed = false;
    use_crossbow_controls = false;
    m_reportedMilestones.clear();
    m_pendingLevels.clear();
    m_levelBonuses.clear();
    m_salesSaveData.Reset();
    m_gdprSaveData.Reset();
    m_rateAppData.Reset();
    m_sendToFacebook.Reset();
    m_worldProgress.Reset();
    // An erased profile leaves no file behind: its emptied wallet is not a change to save.
    m_savedWallet = GetWallet();
    m_failedWallet.reset();
}

// Replaces whatever _json held. The key strings are the file format: ReadJson and MergeCloudCopy
// look up the same ones, so a renamed key loses its value from existing saves.
void TQNPlayer::Serialise(Json::Value& _json) const
{
    _json = Json::Value(Json::objectValue);
    _json["saveVersion"] = kSaveVersion;

    WriteRecord(_json, "gold", m_gold);
    WriteRecord(_json, "tokenTransactions", m_tokenTransactions);
    WriteRecord(_json, "infiniteLevelTickets", m_infiniteLevelTickets);
    WriteRecord(_json, "infiniteLevelTicketTransactions", m_infiniteLevelTicketTransactions);
    WriteRecord(_json, "guestBirdTickets", m_guestBirdTickets);
    WriteRecord(_json, "guestBirdTicketTransactions", m_guestBirdTicketTransactions);
    WriteRecord(_json, "gameTickets", m_gameTickets);
    WriteRecord(_json, "gameTicketTransactions", m_gameTicketTransactions);
    // These two write into the whole object, so their keys must differ from the ones used here, or
    // one value would overwrite the other.
    m_lives.WriteJson(_json);
    m_powerups.WriteJson(_json);

    Json::Value& stats = _json["stats"] = Json::Value(Json::objectValue);
    // JSON object keys are text, so a stat id is written in decimal and parsed back on reading.
    for (const auto& [statId, value] : m_stats)
        stats[std::to_string(statId)] = Number(value);
    _json["bubblesPoppedByColour"] = NumberList(m_bubblesPoppedByColour);
    _json["totalNumberBlocksDestroyed"] = Number(m_totalNumberBlocksDestroyed);
    _json["totalItemsCollected"] = Number(m_totalItemsCollected);
    Json::Value& characters = _json["characterStats"] = Json::Value(Json::arrayValue);
    // The position in the array is what ties an entry to its character. Changing the order of the
    // characters would hand saved stats to the wrong ones.
    for (const CharacterStats& character : m_characterStats)
        character.WriteJson(characters.append(Json::Value(Json::objectValue)));
    WriteRecord(_json, "achievements", m_achievements);
    WriteRecord(_json, "achievement_leaderboards", m_achievementLeaderboards);

    _json["tutorials"] = NumberList(m_tutorials);
    _json["tutorials_oneTime"] = NumberList(m_oneTimeTutorials);
    _json["completedQuests"] = NumberList(m_completedQuests);
    WriteRecord(_json, "dailyRewards", m_dailyBonus);
    WriteRecord(_json, "dailyChallenges", m_dailyChallenges);

    WriteRecord(_json, "eventSaveData", m_eventSaveData);
    WriteRecord(_json, "infiniteLevelData", m_infiniteLevelData);
    Json::Value& pending = _json["pendingEventRewards"] = Json::Value(Json::arrayValue);
    // Written front to back, so the reward next in line is still first after a load.
    for (const PendingEventReward& reward : m_pendingEventRewards) {
        Json::Value& entry = pending.append(Json::Value(Json::objectValue));
        entry["type"] = reward.type;
        entry["rewardName"] = SaveJson::Text(reward.rewardName);
        entry["amount"] = reward.amount;
        entry["extra"] = reward.extra;
    }
    _json["towerVideoCounts"] = NumberList(m_towerVideoCounts);

    _json["numAdsWatched"] = m_numAdsWatched;
    _json["livesAdsWatchedToday"] = m_livesAdsWatchedToday;
    _json["livesAdsDay"] = Number(m_livesAdsDay);
    _json["playOnVideoOffersWatched"] = m_playOnVideoOffersWatched;
    _json["playOnVideoOffersTimestamp"] = Number(m_playOnVideoOffersTimestamp);
    _json["freeLivesHubTimestamp"] = Number(m_freeLivesHubTimestamp);

    _json["sessionCount"] = m_sessionCount;
    _json["sessionStartTime"] = Number(sessionStartTime);
    _json["sessionEndTime"] = Number(sessionEndTime);
    _json["timeSincePreviousSession"] = Number(timeSincePreviousSession);
    _json["NumberOfPurchaseMade"] = NumberOfPurchaseMade;
    _json["dailyStartupTimeStamp"] = Number(dailyStartupTimeStamp);
    _json["userSampleNumber"] = m_userSampleNumber;

    _json["IsConnectedToFacebook"] = m_connectedToFacebook;
    _json["cloudCopyDigest"] = m_storedCloudCopy;
    WriteRecord(_json, "giftingPreferences", m_giftingPreferences);
    _json["lifeRequestAnswers"] = TimeMapJson(m_lifeRequestAnswers);
    Json::Value& mailbox = _json["reportedMailboxIds"] = Json::Value(Json::arrayValue);
    for (const Engine::String& id : m_reportedMailboxIds)
        mailbox.append(SaveJson::Text(id));
    Json::Value& vouchers = _json["creditedVouchers"] = Json::Value(Json::arrayValue);
    for (const Engine::String& id : m_creditedVouchers)
        vouchers.append(SaveJson::Text(id));
    _json["hasReceivedGoldForRatingApp"] = hasReceivedGoldForRatingApp;
    _json["HasSamsungOfferBeenClaimed"] = HasSamsungOfferBeenClaimed;
    _json["use_crossbow_controls"] = use_crossbow_controls;
    _json["reportedMilestoneLevels"] = NumberList(m_reportedMilestones);
    _json["pendingLevels"] = NumberList(m_pendingLevels);
    Json::Value& bonuses = _json["levelBonuses"] = Json::Value(Json::arrayValue);
    for (const LevelBonus& bonus : m_levelBonuses) {
        Json::Value& entry = bonuses.append(Json::Value(Json::objectValue));
        entry["level"] = bonus.level;
        entry["bubbles"] = bonus.bubbles;
        entry["time"] = bonus.time;
    }
    WriteRecord(_json, "SalesSaveData", m_salesSaveData);
    WriteRecord(_json, "gdprData", m_gdprSaveData);
    WriteRecord(_json, "rateAppData", m_rateAppData);
    WriteRecord(_json, "SendToFacebookData", m_sendToFacebook);

    WriteRecord(_json, "worldProgress", m_worldProgress);
}

// The order matters: Reset empties what ReadJson adds to, the refill follows the read so that the
// lives read do not replace it, and the derived values are refreshed last. An empty object is
// valid input and yields a new profile.
void TQNPlayer::Deserialise(const Json::Value& _json)
{
    Reset();
    ReadJson(_json);
    // A new profile, or a save of an older layout, starts with full lives.
    if (!Member(_json, "saveVersion"))
        m_lives.RefillLives();
    AfterLoadOrMerge();
}

// Expects the state Reset leaves. Plain values that are absent become 0, false or empty, and
// signed counters are raised to at least 0.
void TQNPlayer::ReadJson(const Json::Value& _json)
{
    ReadRecord(_json, "gold", m_gold);
    ReadRecord(_json, "tokenTransactions", m_tokenTransactions);
    ReadRecord(_json, "infiniteLevelTickets", m_infiniteLevelTickets);
    ReadRecord(_json, "infiniteLevelTicketTransactions", m_infiniteLevelTicketTransactions);
    ReadRecord(_json, "guestBirdTickets", m_guestBirdTickets);
    ReadRecord(_json, "guestBirdTicketTransactions", m_guestBirdTicketTransactions);
    ReadRecord(_json, "gameTickets", m_gameTickets);
    ReadRecord(_json, "gameTicketTransactions", m_gameTicketTransactions);
    m_lives.ReadJson(_json);
    m_powerups.ReadJson(_json);

    // The key text is parsed as a number and brought into the int32_t range, so "12": 7 gives stat
    // 12 the value 7. Text that is no number parses as 0 and lands on stat 0.
    if (const Json::Value* stats = Member(_json, "stats"); stats && stats->isObject())
        for (const std::string& key : stats->getMemberNames())
            m_stats[SaveJson::Clamp<int32_t>(std::strtoll(key.c_str(), nullptr, 10))] =
                Read<int32_t>(*stats, key.c_str(), 0);
    const std::vector<uint32_t> colours = ReadNumbers<uint32_t>(_json, "bubblesPoppedByColour");
    // A list longer than kColourCount is cut off; with a shorter one the remaining colours keep
    // the 0 from Reset.
    std::copy_n(colours.begin(), std::min(colours.size(), size_t(kColourCount)), m_bubblesPoppedByColour.begin());
    m_totalNumberBlocksDestroyed = Read<uint32_t>(_json, "totalNumberBlocksDestroyed", 0);
    m_totalItemsCollected = Read<uint32_t>(_json, "totalItemsCollected", 0);
    const Json::Value& characters = SaveJson::ReadArray(_json, "characterStats");
    // Surplus entries are ignored, and characters without an entry keep their reset state.
    for (Json::ArrayIndex i = 0; i < characters.size() && i < m_characterStats.size(); ++i)
        m_characterStats[i].ReadJson(characters[i]);
    ReadRecord(_json, "achievements", m_achievements);
    ReadRecord(_json, "achievement_leaderboards", m_achievementLeaderboards);

    m_tutorials = ReadNumbers<int32_t>(_json, "tutorials");
    m_oneTimeTutorials = ReadNumbers<int32_t>(_json, "tutorials_oneTime");
    for (uint32_t hash : ReadNumbers<uint32_t>(_json, "completedQuests"))
        m_completedQuests.insert(hash);
    ReadRecord(_json, "dailyRewards", m_dailyBonus);
    ReadRecord(_json, "dailyChallenges", m_dailyChallenges);

    ReadRecord(_json, "eventSaveData", m_eventSaveData);
    ReadRecord(_json, "infiniteLevelData", m_infiniteLevelData);
    // AddPendingEventReward drops amounts below 1, so an entry with no amount, read as 0,
    // disappears.
    for (const Json::Value& entry : SaveJson::ReadArray(_json, "pendingEventRewards"))
        AddPendingEventReward(Read<int32_t>(entry, "type", 0), SaveJson::ReadText(entry, "rewardName", ""),
                              Read<int32_t>(entry, "amount", 0), Read<int32_t>(entry, "extra", 0));
    m_towerVideoCounts = ReadNumbers<uint32_t>(_json, "towerVideoCounts");

    m_numAdsWatched = std::max(Read<int32_t>(_json, "numAdsWatched", 0), 0);
    // GetLivesAdsWatchedToday casts this to uint32_t, where -1 would come out as 4294967295.
    m_livesAdsWatchedToday = std::max(Read<int32_t>(_json, "livesAdsWatchedToday", 0), 0);
    m_livesAdsDay = Read<uint32_t>(_json, "livesAdsDay", 0);
    m_playOnVideoOffersWatched = std::max(Read<int32_t>(_json, "playOnVideoOffersWatched", 0), 0);
    m_playOnVideoOffersTimestamp = Read<uint32_t>(_json, "playOnVideoOffersTimestamp", 0);
    m_freeLivesHubTimestamp = Read<uint32_t>(_json, "freeLivesHubTimestamp", 0);

    m_sessionCount = std::max(Read<int32_t>(_json, "sessionCount", 0), 0);
    sessionStartTime = Read<uint32_t>(_json, "sessionStartTime", 0);
    sessionEndTime = Read<uint32_t>(_json, "sessionEndTime", 0);
    timeSincePreviousSession = Read<uint32_t>(_json, "timeSincePreviousSession", 0);
    NumberOfPurchaseMade = std::max(Read<int32_t>(_json, "NumberOfPurchaseMade", 0), 0);
    dailyStartupTimeStamp = Read<uint32_t>(_json, "dailyStartupTimeStamp", 0);
    // The default 0 lies outside 1 to 100, which makes GetUserSampleNumber draw a number when
    // first asked.
    m_userSampleNumber = Read<int32_t>(_json, "userSampleNumber", 0);

    m_connectedToFacebook = SaveJson::ReadBool(_json, "IsConnectedToFacebook", false);
    m_storedCloudCopy = SaveJson::ReadText(_json, "cloudCopyDigest", "").CStr();
    ReadRecord(_json, "giftingPreferences", m_giftingPreferences);
    m_lifeRequestAnswers = ReadTimeMap(_json, "lifeRequestAnswers");
    // Entries that are not strings are skipped, because asCString fails on other types.
    for (const Json::Value& id : SaveJson::ReadArray(_json, "reportedMailboxIds"))
        if (id.isString())
            m_reportedMailboxIds.insert(id.asCString());
    for (const Json::Value& id : SaveJson::ReadArray(_json, "creditedVouchers"))
        if (id.isString())
            m_creditedVouchers.insert(id.asCString());
    hasReceivedGoldForRatingApp = SaveJson::ReadBool(_json, "hasReceivedGoldForRatingApp", false);
    HasSamsungOfferBeenClaimed = SaveJson::ReadBool(_json, "HasSamsungOfferBeenClaimed", false);
    use_crossbow_controls = SaveJson::ReadBool(_json, "use_crossbow_controls", false);
    for (uint32_t level : ReadNumbers<uint32_t>(_json, "reportedMilestoneLevels"))
        m_reportedMilestones.insert(level);
    // Repeated levels in the file go in once.
    for (uint32_t level : ReadNumbers<uint32_t>(_json, "pendingLevels"))
        AddPendingLevel(level);
    // SetLevelBonus replaces by level, so of two entries for one level the later wins.
    for (const Json::Value& entry : SaveJson::ReadArray(_json, "levelBonuses"))
        SetLevelBonus(LevelBonus{Read<int32_t>(entry, "level", 0), Read<int32_t>(entry, "bubbles", 0),
                                 Read<int32_t>(entry, "time", 0)});
    ReadRecord(_json, "SalesSaveData", m_salesSaveData);
    ReadRecord(_json, "gdprData", m_gdprSaveData);
    ReadRecord(_json, "rateAppData", m_rateAppData);
    ReadRecord(_json, "SendToFacebookData", m_sendToFacebook);

    ReadRecord(_json, "worldProgress", m_worldProgress);
}

// Takes the larger counter, the union of lists and the "or" of flags. Values are not added, since
// two copies of one profile share a past that would count twice: 120 blocks here and 100 in the
// copy give 120. The transaction logs, pending rewards and levels, level bonuses, gifting
// preferences, control choice, sample number, copy digest and time since the previous session stay
// as they are here.
void TQNPlayer::MergeCloudCopy(const Json::Value& _copy)
{
    // Anything but an object is ignored altogether, the refresh at the end included.
    if (!_copy.isObject())
        return;
    for (auto [key, count] : {std::pair{"gold", &m_gold}, std::pair{"infiniteLevelTickets", &m_infiniteLevelTickets},
                              std::pair{"guestBirdTickets", &m_guestBirdTickets},
                              std::pair{"gameTickets", &m_gameTickets}})
        MergeRecord(_copy, key, *count);
    m_lives.Merge(_copy);
    m_powerups.Merge(_copy);

    if (const Json::Value* stats = Member(_copy, "stats"); stats && stats->isObject())
        for (const std::string& key : stats->getMemberNames()) {
            // A stat not known here is created at 0, and so takes the copy's value when that is
            // positive.
            int32_t& ours = m_stats[SaveJson::Clamp<int32_t>(std::strtoll(key.c_str(), nullptr, 10))];
            ours = std::max(ours, Read<int32_t>(*stats, key.c_str(), 0));
        }
    const std::vector<uint32_t> colours = ReadNumbers<uint32_t>(_copy, "bubblesPoppedByColour");
    // Compared colour by colour: {5, 2} with a copy of {3, 9} gives {5, 9}.
    for (size_t i = 0; i < colours.size() && i < kColourCount; ++i)
        m_bubblesPoppedByColour[i] = std::max(m_bubblesPoppedByColour[i], colours[i]);
    KeepLarger(m_totalNumberBlocksDestroyed, _copy, "totalNumberBlocksDestroyed");
    KeepLarger(m_totalItemsCollected, _copy, "totalItemsCollected");
    const Json::Value& characters = SaveJson::ReadArray(_copy, "characterStats");
    for (Json::ArrayIndex i = 0; i < characters.size() && i < m_characterStats.size(); ++i)
        m_characterStats[i].Merge(characters[i]);
    MergeRecord(_copy, "achievements", m_achievements);
    MergeRecord(_copy, "achievement_leaderboards", m_achievementLeaderboards);

    AddMissing(m_tutorials, ReadNumbers<int32_t>(_copy, "tutorials"));
    AddMissing(m_oneTimeTutorials, ReadNumbers<int32_t>(_copy, "tutorials_oneTime"));
    for (uint32_t hash : ReadNumbers<uint32_t>(_copy, "completedQuests"))
        m_completedQuests.insert(hash);
    MergeRecord(_copy, "dailyRewards", m_dailyBonus);
    MergeRecord(_copy, "dailyChallenges", m_dailyChallenges);

    MergeRecord(_copy, "eventSaveData", m_eventSaveData);
    MergeRecord(_copy, "infiniteLevelData", m_infiniteLevelData);
    const std::vector<uint32_t> towerVideos = ReadNumbers<uint32_t>(_copy, "towerVideoCounts");
    // Grown first so that the loop below stays in range; floors new to this profile start at 0.
    // {2} with a copy of {1, 3} becomes {2, 3}.
    if (towerVideos.size() > m_towerVideoCounts.size())
        m_towerVideoCounts.resize(towerVideos.size(), 0);
    for (size_t i = 0; i < towerVideos.size(); ++i)
        m_towerVideoCounts[i] = std::max(m_towerVideoCounts[i], towerVideos[i]);

    KeepLarger(m_numAdsWatched, _copy, "numAdsWatched");
    MergeDayCount(m_livesAdsDay, m_livesAdsWatchedToday, _copy, "livesAdsDay", "livesAdsWatchedToday");
    // RollDay stores the start of the day and not the moment of watching, so two copies used at
    // different hours of one day compare as the same day.
    MergeDayCount(m_playOnVideoOffersTimestamp, m_playOnVideoOffersWatched, _copy, "playOnVideoOffersTimestamp",
                  "playOnVideoOffersWatched");
    KeepLarger(m_freeLivesHubTimestamp, _copy, "freeLivesHubTimestamp");

    KeepLarger(m_sessionCount, _copy, "sessionCount");
    KeepLarger(sessionStartTime, _copy, "sessionStartTime");
    KeepLarger(sessionEndTime, _copy, "sessionEndTime");
    KeepLarger(NumberOfPurchaseMade, _copy, "NumberOfPurchaseMade");
    KeepLarger(dailyStartupTimeStamp, _copy, "dailyStartupTimeStamp");

    m_connectedToFacebook = m_connectedToFacebook || SaveJson::ReadBool(_copy, "IsConnectedToFacebook", false);
    for (const auto& [id, time] : ReadTimeMap(_copy, "lifeRequestAnswers")) {
        // A new id goes in with the copy's time and the next line changes nothing; for a known id
        // the later time stays, so 100 here and 160 in the copy give 160.
        const auto [entry, inserted] = m_lifeRequestAnswers.try_emplace(id, time);
        entry->second = std::max(entry->second, time);
    }
    for (const Json::Value& id : SaveJson::ReadArray(_copy, "reportedMailboxIds"))
        if (id.isString())
            m_reportedMailboxIds.insert(id.asCString());
    // A voucher credited on either copy stays credited.
    for (const Json::Value& id : SaveJson::ReadArray(_copy, "creditedVouchers"))
        if (id.isString())
            m_creditedVouchers.insert(id.asCString());
    hasReceivedGoldForRatingApp =
        hasReceivedGoldForRatingApp || SaveJson::ReadBool(_copy, "hasReceivedGoldForRatingApp", false);
    HasSamsungOfferBeenClaimed =
        HasSamsungOfferBeenClaimed || SaveJson::ReadBool(_copy, "HasSamsungOfferBeenClaimed", false);
    for (uint32_t level : ReadNumbers<uint32_t>(_copy, "reportedMilestoneLevels"))
        m_reportedMilestones.insert(level);
    MergeRecord(_copy, "SalesSaveData", m_salesSaveData);
    MergeRecord(_copy, "gdprData", m_gdprSaveData);
    MergeRecord(_copy, "rateAppData", m_rateAppData);
    MergeRecord(_copy, "SendToFacebookData", m_sendToFacebook);

    MergeRecord(_copy, "worldProgress", m_worldProgress);
    AfterLoadOrMerge();
}

// Marks and pays each quest of the main book that is complete but not yet in the completed set.
// LoadFrom calls it on both its paths; a merge does not. Without a main book it does nothing.
void TQNPlayer::AddCompleteQuests()
{
    const Questbook::Questbook* book = Questbook::Questbook::FindMain();
    if (book == nullptr)
        return;
    // A quest may wait on another one being completed: go round until a pass adds none.
    for (bool added = true; added;) {
        // If B waits on A and comes first in the book, the first pass adds A, the second adds B,
        // and the third adds none and ends the loop. It must end, as each further pass needs a
        // quest that was not in the set before.
        added = false;
        for (const auto& [name, quest] : book->GetQuestsByName()) {
            if (m_completedQuests.contains(quest->GetHash()) || !quest->IsComplete())
                continue;
            m_completedQuests.insert(quest->GetHash());
            // Counted as collected, the quest can no longer be claimed: its reward is paid here.
            if (const Questbook::Reward* reward = quest->GetReward())
                GrantReward(reward->GetType(), reward->GetValue(), "quest_complete_reward");
            added = true;
        }
    }
}

// Shared last step of loading and merging, run once all values are in place. The area checks come
// before the reports, so an achievement they unlock is part of what ReportAllAchievements sends.
void TQNPlayer::AfterLoadOrMerge()
{
    m_lives.UpdateUnlimitedLives();
    SyncDisplayedCounts();
    Refresh();
    CheckAreaCompletionAchievements(m_worldProgress, m_world, *this);
    CheckAreaThreeStarAchievements(m_worldProgress, m_world, *this);
    GameServicesManager& services = GameServicesManager::GetInstance();
    services.ReportLeaderboardScores(*this);
    services.ReportAllAchievements(*this);
    RefreshEventManagers();
}

} // namespace Kelvane::Fizzgrove
