/*
 * Turns one settings element into an event object that can be started again and again. Each
 * ReadSettings calls its base first: the base reads the common keys, calls the virtual
 * ReadLocalSettings and then unsets the times, after which the derived kinds add their icons or
 * level pool. ReadLocalSettings can also run alone, which refreshes the length and unlock level of
 * a registered kind without touching its start and end.
 */
#include "source/SpecialEvent/LocalEventProperties.h"

#include "source/SpecialEvent/GuestBirds.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/SimpleEventProperties.h"

#include <json/value.h>

#include <cstdlib>

namespace Kelvane::Fizzgrove {

namespace {

// A number or a flag as an unsigned value; anything else is not one.
bool ReadUnsigned(const Json::Value& _value, uint32_t& _result)
{
    if (_value.isBool()) {
        _result = _value.asBool() ? 1 : 0;
        return true;
    }
    if (_value.isUInt() || _value.isInt()) {
        // A negative whole number wraps: a "levelUnlocked" of -1 becomes 4294967295, which
        // ReadLocalSettings then holds to INT32_MAX.
        _result = uint32_t(_value.isUInt() ? _value.asUInt() : uint32_t(_value.asInt()));
        return true;
    }
    if (_value.isDouble()) {
        const double value = _value.asDouble();
        // Converting a double outside the target's range is undefined, so such a number gives 0;
        // one inside loses its fraction, 90.7 giving 90.
        _result = value >= 0.0 && value <= 4294967295.0 ? uint32_t(value) : 0;
        return true;
    }
    return false;
}

} // namespace

void LocalEventProperties::ReadSettings(const Json::Value& _entry)
{
    EventProperties::ReadSettings(_entry);
    ReadLocalSettings(_entry);
    // Comes last, so no time taken by the reads above survives; the service sets real ones when it
    // starts the event.
    SetTimes(kUnsetStart, kUnsetEnd);
}

void LocalEventProperties::ReadLocalSettings(const Json::Value& _entry)
{
    if (!_entry.isObject())
        return;
    // A missing key keeps the current length, while a value that is no number sets it to 0.
    if (_entry.isMember("durationSeconds") && !ReadUnsigned(_entry["durationSeconds"], m_durationSeconds))
        m_durationSeconds = 0;
    if (_entry.isMember("levelUnlocked")) {
        uint32_t level = kNeverUnlocked;
        if (!ReadUnsigned(_entry["levelUnlocked"], level))
            level = kNeverUnlocked;
        // The unlock level is signed: the levels past its range are never reached either.
        SetLevelUnlocked(level > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(level));
    }
    SetCountdownStart(0);
}

void LocalEventProperties::AddLevelPackId(std::vector<int32_t>& _packs) const
{
    if (m_icons)
        _packs.push_back(m_icons->levelPackId);
}

void LocalEventDoubleScoreProperties::ReadSettings(const Json::Value& _entry)
{
    LocalEventProperties::ReadSettings(_entry);
    // Having icons at all is what puts a kind into the service's herald and level-pack lists;
    // kinds that never call SetIcons are left out there.
    SetIcons({kIconId, kIconId, LocalEventService::kLevelPack});
}

void LocalEventTripleSwapProperties::ReadSettings(const Json::Value& _entry)
{
    LocalEventProperties::ReadSettings(_entry);
    SetIcons({kIconId, kIconId, LocalEventService::kLevelPack});
}

uint32_t LocalEventGuestBirdProperties::GetIconId() const
{
    const uint32_t icon = EventGuestBirdProperties::GetBirdIconId(int32_t(m_guestBird));
    return icon != 0 ? icon : kIconId;
}

void LocalEventGuestBirdProperties::ReadSettings(const Json::Value& _entry)
{
    LocalEventProperties::ReadSettings(_entry);
    if (_entry.isObject() && _entry.isMember("level_pool")) {
        const Json::Value& pool = _entry["level_pool"];
        // The id passed here is the one from the settings, as StartEvent later puts the start time
        // in its place.
        Setup(LocalEventProperties::GetEventType(), int32_t(GetId()), pool.isString() ? pool.asCString() : "");
    }
}

void LocalEventGuestBirdProperties::AddEventDLCPackNames()
{
    // Each run asks again: the same object keeps one copy of the names.
    m_eventDLCPackNames.clear();
    for (const char* pack : {"dlc_guest_skeen", "dlc_guest_orchel", "dlc_guest_pimo", "dlc_guest_peeplets",
                             "dlc_guest_lindra", "dlc_guest_tammel", "dlc_guest_halloween_karro",
                             "dlc_guest_super_karro", "dlc_guest_christmas_karro"})
        m_eventDLCPackNames.push_back(pack);
}

Engine::String LocalEventGuestBirdProperties::GetEventName() const
{
    return GuestBirds::GetGuestBirdName(m_guestBird);
}

uint32_t LocalEventGuestBirdProperties::GetWinAnimationId() const
{
    return GuestBirds::GetVisuals(m_guestBird).winAnimationId;
}

uint32_t LocalEventGuestBirdProperties::GetLoseAnimationId() const
{
    return GuestBirds::GetVisuals(m_guestBird).loseAnimationId;
}

uint32_t LocalEventGuestBirdProperties::GetIdleAnimationId() const
{
    return GuestBirds::GetVisuals(m_guestBird).idleAnimationId;
}

float LocalEventGuestBirdProperties::GetSummaryScale() const
{
    return GuestBirds::GetVisuals(m_guestBird).summaryScale;
}

uint32_t LocalEventGuestBirdProperties::PickRandom(uint32_t _n)
{
    const uint32_t value = uint32_t(std::rand());
    // The test keeps the modulo from dividing by zero; with _n 5 a drawn 17 gives 2.
    return _n == 0 ? value : value % _n;
}

} // namespace Kelvane::Fizzgrove
