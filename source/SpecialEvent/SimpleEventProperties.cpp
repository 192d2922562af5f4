/*
 * Gives the simple event kinds their art, packs and own settings. The guest-bird kind finds its
 * art in a table by the id that ReadSettings stores, so until a bird is read its getters answer 0
 * or add nothing. The other kinds hand a fixed set of art to the SimpleEventProperties
 * constructor, whose getters answer from it. Own values are checked for their JSON type before
 * use, and a missing bird or boost is logged and keeps the event from being scheduled.
 */
#include "source/SpecialEvent/SimpleEventProperties.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/RewardUtils.h"

#include <json/value.h>

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// One guest bird's content pack, icons and resource pack, by its id.
struct GuestBirdArt {
    int32_t id;
    const char* packName;
    uint32_t iconId;
    uint32_t secondIconId;
    int32_t resourcePack;
};
constexpr GuestBirdArt kGuestBirdArt[] = {
    {2, "dlc_guest_skeen", 0x0B7D99BC, 0x412D9389, 285},
    {4, "dlc_guest_yselde", 0x5A5ADAC0, 0x5A5ADAC0, 293},
    {5, "dlc_guest_orchel", 0xFEDF9037, 0xEAA7D04A, 287},
    {7, "dlc_guest_pimo", 0x15CEA3B2, 0xD77083D4, 291},
    {9, "dlc_guest_peeplets", 0x3AA19EEF, 0xCA4D4C57, 290},
    {10, "dlc_guest_zephra", 0xD9049BB7, 0x18ADBCD4, 288},
    {11, "dlc_guest_lindra", 0xA528B1F7, 0x953C9694, 295},
    {12, "dlc_guest_tammel", 0xC3C8618D, 0x01BD4D7E, 292},
    {13, "dlc_guest_halloween_karro", 0x595907E4, 0xA70B17AD, 289},
    {14, "dlc_guest_super_karro", 0x0182BFD9, 0x0182BFD9, 294},
    {15, "dlc_guest_christmas_karro", 0x8C9480DE, 0x30C8129A, 286},
};

// Returns a pointer into the constant table, valid for the whole run, or null for an id without a
// row, such as 0, 3 or 8; callers have to test it.
const GuestBirdArt* FindGuestBirdArt(int32_t _id)
{
    for (const GuestBirdArt& art : kGuestBirdArt)
        if (art.id == _id)
            return &art;
    return nullptr;
}

// A JSON number that fits 32 signed bits, else _default.
int32_t ReadKindInt(const Json::Value& _entry, const char* _key, int32_t _default)
{
    // JsonCpp's operator[] by key refuses a value such as a number or an array, so the object test
    // comes first. A missing key yields the null value, which then falls to _default.
    const Json::Value& value = _entry.isObject() ? _entry[_key] : Json::Value::nullSingleton();
    // isInt also takes a real without a fraction: 3.0 reads as 3, while 3.5, "3" and 3000000000
    // give _default.
    return value.isInt() ? value.asInt() : _default;
}

} // namespace

void EventGuestBirdProperties::ReadSettings(const Json::Value& _entry)
{
    m_guestBirdId = ReadKindInt(_entry, "guestBirdID", 0);
    // Returning here leaves the common settings unread; IsScheduleValid refuses the event as long
    // as the id is 0. An id without a table row, such as 3, passes this test and runs without pack
    // or icons.
    if (m_guestBirdId == 0) {
        Engine::LogError("Guest_Bird event: \"guestBirdID\" is missing or 0; the event is not run");
        return;
    }
    EventProperties::ReadSettings(_entry);
}

// Appends without looking for the name first, so each call adds one more entry.
void EventGuestBirdProperties::AddEventDLCPackNames()
{
    if (const GuestBirdArt* art = FindGuestBirdArt(m_guestBirdId))
        m_eventDLCPackNames.push_back(art->packName);
}

Engine::String EventGuestBirdProperties::GetContentPackName(int32_t _id)
{
    const GuestBirdArt* art = FindGuestBirdArt(_id);
    return art != nullptr ? Engine::String(art->packName) : Engine::String();
}

uint32_t EventGuestBirdProperties::GetBirdIconId(int32_t _id)
{
    const GuestBirdArt* art = FindGuestBirdArt(_id);
    return art != nullptr ? art->iconId : 0;
}

uint32_t EventGuestBirdProperties::GetIconId() const
{
    return GetBirdIconId(m_guestBirdId);
}

void EventGuestBirdProperties::GetAssetPackIds(std::vector<int32_t>& _packs) const
{
    if (const GuestBirdArt* art = FindGuestBirdArt(m_guestBirdId))
        _packs.push_back(art->resourcePack);
}

uint32_t EventGuestBirdProperties::GetSecondIconId() const
{
    const GuestBirdArt* art = FindGuestBirdArt(m_guestBirdId);
    return art != nullptr ? art->secondIconId : 0;
}

// The braces fill Kind in its field order: pack name, icon, second icon, resource packs.
EventBonusBubblesProperties::EventBonusBubblesProperties()
    : SimpleEventProperties({"dlc_event_bonus_bubbles", 0xE9A260D1, 0xF1E21EB9, {265}})
{
    // Listed from the start; AddEventDLCPackNames lists it once more.
    m_eventDLCPackNames.push_back("dlc_event_bonus_bubbles");
}

void EventBonusBubblesProperties::ReadSettings(const Json::Value& _entry)
{
    EventProperties::ReadSettings(_entry);
    m_bonusBubbles = ReadKindInt(_entry, "bonus_bubbles", 0);
}

EventSuperFireballProperties::EventSuperFireballProperties()
    : SimpleEventProperties({"dlc_event_super_fireball", 0x92EDE2EF, 0xE9FA39A1, {269}})
{
}

EventUnlimitedLivesProperties::EventUnlimitedLivesProperties()
    : SimpleEventProperties({"dlc_event_unlimited_lives", 0x683FA40F, 0xB775E930, {267}})
{
}

EventBoostAdvertProperties::EventBoostAdvertProperties()
    : SimpleEventProperties({"dlc_event_boost_adverts", 0x424D2225, 0xDAC4A161, {268}})
{
}

void EventBoostAdvertProperties::ReadSettings(const Json::Value& _entry)
{
    EventProperties::ReadSettings(_entry);
    const Json::Value& name = _entry.isObject() ? _entry["boost_advert_reward_name"] : Json::Value::nullSingleton();
    // Set again on each read, because IsScheduleValid depends on it and asCString below may only
    // be called on a text.
    m_hasBoost = name.isString();
    if (!m_hasBoost) {
        Engine::LogError("Boost_Adverts event: \"boost_advert_reward_name\" is not a text; the event is not run");
        // Clears the number of an earlier read, so a failed one doesn't leave an old boost behind.
        m_boostPowerUpId = 0;
        return;
    }
    // Any text counts as a boost here: GetPowerUpId turns an unknown name into the rainbow bubble
    // instead of failing.
    m_boostPowerUpId = RewardUtils::GetPowerUpId(name.asCString());
}

EventSuperRainbowProperties::EventSuperRainbowProperties()
    : SimpleEventProperties({"dlc_event_super_rainbow", 0x49D30C44, 0x4A4F484B, {270}})
{
}

RemoteEventWinStreakProperties::RemoteEventWinStreakProperties()
    : SimpleEventProperties({"dlc_event_winstreak", 0x36293E39, 0x2F761207, {303}})
{
}

EventFurywingProperties::EventFurywingProperties()
    : SimpleEventProperties({"dlc_event_furywing", 0x29819D25, 0xD9ED9761, {273, 280, 281, 282, 283, 284}})
{
}

} // namespace Kelvane::Fizzgrove
