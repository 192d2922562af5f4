/*
 * Holds the settings of the challenge tower event and ties them to its map, progress and popup
 * sounds. ReadSettings fills the challenge numbers and ad limits, the schedule checks refuse
 * negative numbers, and GetMapReader turns the number in use into a reader that the counts and the
 * content test work from. That reader is cached in m_mapReader, which const methods replace when
 * hard mode needs another map or a missing file has arrived. A pointer fetched earlier may
 * therefore no longer be the current reader.
 */
#include "source/SpecialEvent/EventChallengeTowerProperties.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/audio/AudioManager.h"
#include "source/audio/SoundTables.h"
#include "source/map/model/WorldDataModel.h"

#include <json/value.h>

#include <iterator>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

int32_t ReadInt(const Json::Value& _entry, const char* _key)
{
    const Json::Value& value = _entry[_key];
    return value.isInt() ? value.asInt() : 0;
}

// Only a JSON integer names a hard challenge; jsoncpp's isInt also takes 8.0.
int32_t ReadWholeInt(const Json::Value& _entry, const char* _key)
{
    const Json::Value& value = _entry[_key];
    const bool whole = value.type() == Json::intValue || value.type() == Json::uintValue;
    // The isInt test is still needed after the type test: 3000000000 is a whole number but does
    // not fit int32_t, and asInt would fail on it.
    return whole && value.isInt() ? value.asInt() : 0;
}

// The popups' sounds, ids 343 on.
constexpr int32_t kFirstSound = 343;
// The position in the list sets the id: the six entries take 343 to 348, so inserting or
// reordering entries changes the ids of the sounds after them.
constexpr const char* kSounds[] = {"audio/sfx/ui_chest_appear",   "audio/sfx/ui_chest_open",
                                   "audio/sfx/ui_envelope_close", "audio/sfx/ui_envelope_open",
                                   "audio/sfx/ui_scroll_close",   "audio/sfx/ui_scroll_open"};
constexpr int32_t kSoundGain = 256;

} // namespace

void EventChallengeTowerProperties::OnActivated()
{
    AudioManager& audio = AudioManager::GetInstance();
    for (int32_t i = 0; i < int32_t(std::size(kSounds)); ++i)
        audio.RegisterClip(kFirstSound + i, kSounds[i], kSoundGain);
}

void EventChallengeTowerProperties::OnDeactivated()
{
    AudioManager& audio = AudioManager::GetInstance();
    // The chest's sounds stay: the guest-bird screen opens its popup outside the event too.
    for (int32_t i = 0; i < int32_t(std::size(kSounds)); ++i) {
        // Clips that the sound tables registered at start are left loaded; the rest came from
        // OnActivated and go with the event.
        if (!SoundTables::RegisteredAtStart(kFirstSound + i))
            audio.UnloadSound(kFirstSound + i);
    }
}

void EventChallengeTowerProperties::ReadSettings(const Json::Value& _entry)
{
    // The base class reads first and sees the entry even when it is not an object; the fields
    // below then keep their former values.
    EventCollectionProperties::ReadSettings(_entry);
    if (!_entry.isObject())
        return;
    m_challengeId = ReadInt(_entry, "challenge_id");
    m_hardChallengeId = ReadWholeInt(_entry, "hard_challenge_id");
    const Json::Value& loseLife = _entry["lose_life"];
    // Losing a life is the default: only an explicit false turns it off.
    m_loseLife = loseLife.isBool() ? loseLife.asBool() : true;
    m_totalAdLimit = ReadInt(_entry, "total_ad_limit");
    // Cleared first, so reading the settings again replaces the limits instead of appending to
    // them.
    m_levelAdLimits.clear();
    // An entry that is not an integer is stored as 0 rather than skipped, so later limits stay
    // with their levels: [3, "x", 5] gives level 2 a limit of 0 and level 3 a limit of 5.
    const Json::Value& limits = _entry["level_ad_limits"];
    if (limits.isArray())
        for (const Json::Value& limit : limits)
            m_levelAdLimits.push_back(limit.isInt() ? limit.asInt() : 0);
    // This only logs; the event is held back by the schedule checks, which test the same condition
    // again.
    if (!ChallengeIdsValid())
        Engine::LogError(("challenge tower event " + std::to_string(GetId()) + ": challenge number "
                          + std::to_string(m_challengeId) + " or hard " + std::to_string(m_hardChallengeId)
                          + " is negative; the event is not run")
                             .c_str());
}

bool EventChallengeTowerProperties::ChallengeIdsValid() const
{
    // A negative number names no folder of the content.
    return m_challengeId >= 0 && m_hardChallengeId >= 0;
}

bool EventChallengeTowerProperties::IsScheduleValid() const
{
    // The number is formatted into a content path.
    return ChallengeIdsValid() && EventProperties::IsScheduleValid();
}

bool EventChallengeTowerProperties::IsScheduleValidWithoutDLC() const
{
    // The same test as in IsScheduleValid, so a negative number is refused by both checks.
    return ChallengeIdsValid() && EventProperties::IsScheduleValidWithoutDLC();
}

bool EventChallengeTowerProperties::IsHardMode()
{
    // Without a profile the event counts as being in normal mode.
    return IEventProfileCB::s_profile != nullptr && IEventProfileCB::s_profile->IsChallengeTowerHardMode();
}

// Makes the reader on first use, which reads the map file at once. With challenge 7 and hard
// challenge 8, a reader made for 7 is replaced by one for 8 once hard mode is on. Holders of the
// old shared pointer keep a working reader of the old map.
std::shared_ptr<ChallengeTowerMapReader> EventChallengeTowerProperties::GetMapReader() const
{
    const bool hard = IsHardMode();
    if (!m_mapReader)
        m_mapReader = std::make_shared<ChallengeTowerMapReader>(hard ? m_hardChallengeId : m_challengeId);
    else if (hard && m_mapReader->GetChallengeId() != m_hardChallengeId)
        m_mapReader = std::make_shared<ChallengeTowerMapReader>(m_hardChallengeId);
    return m_mapReader;
}

bool EventChallengeTowerProperties::IsContentReady() const
{
    const std::shared_ptr<ChallengeTowerMapReader> reader = GetMapReader();
    if (reader->IsValid())
        return true;
    // A reader loads its file only in its constructor, so one made too early stays invalid. A new
    // one is worth making only if the file was missing or empty and exists now; malformed maps and
    // negative numbers end here.
    if (!reader->IsMissing() || !Engine::FileUtils::FileExists(reader->GetMapFilePath().CStr()))
        return false;
    // Takes the number from the old reader, so the retry concerns the same map whichever mode
    // chose it.
    m_mapReader = std::make_shared<ChallengeTowerMapReader>(reader->GetChallengeId());
    return m_mapReader->IsValid();
}

// Counts unlocked levels, not finished ones: with levels 1 to 3 open out of 10 the answer is 3.
// GetTargetCount gives the 10 from the same map.
uint32_t EventChallengeTowerProperties::GetCollectedCount() const
{
    if (IEventProfileCB::s_profile == nullptr)
        return 0;
    const uint32_t levels = GetMapReader()->GetLevelCount();
    uint32_t unlocked = 0;
    for (uint32_t level = 1; level <= levels; ++level)
        if (!IEventProfileCB::s_profile->IsLevelLocked(kChallengeTowerMapId, level))
            ++unlocked;
    return unlocked;
}

uint32_t EventChallengeTowerProperties::GetTargetCount() const
{
    return GetMapReader()->GetLevelCount();
}

// Several tiers can share one requirement, and all that match are returned in their stored order.
// The pointers are those of GetRewardTiers, not copies, so the caller must not delete them.
std::vector<ICollectionRewardTier*> EventChallengeTowerProperties::GetGrandPrizeTiers(uint32_t _requirement) const
{
    std::vector<ICollectionRewardTier*> prize;
    for (ICollectionRewardTier* tier : GetRewardTiers())
        if (tier->GetRequirement() == _requirement)
            prize.push_back(tier);
    return prize;
}

int32_t EventChallengeTowerProperties::GetLevelAdLimit(uint32_t _level) const
{
    // Levels count from 1 and the list from 0: with limits [3, 0, 5], level 3 gives 5, while
    // levels 0 and 4 give 0.
    return _level >= 1 && _level <= m_levelAdLimits.size() ? m_levelAdLimits[_level - 1] : 0;
}

} // namespace Kelvane::Fizzgrove
