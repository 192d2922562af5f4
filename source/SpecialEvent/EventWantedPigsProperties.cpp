/*
 * Chooses which pig of a gang is at large and which main-map level it hides in, and supplies the
 * art that fits the event's theme. Settings and theme tables are filled first; activation then
 * picks a pig, a spawn rule and a level, in that order, since the level search depends on the
 * rule. The chosen pig, its level, the escapes and the catches are kept in the event save data, so
 * they outlast this object. A pig's number is its place in the configured name list and also
 * indexes the art arrays. Level 0 stands for no level.
 */
#include "source/SpecialEvent/EventWantedPigsProperties.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/map/model/LevelReleaseManager.h"
#include "source/map/model/WorldDataModel.h"

#include <json/value.h>

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// The game objectives a pig can hide in.
constexpr int32_t kPigObjectiveA = 2;
constexpr int32_t kPigObjectiveB = 5;
// The window searched upwards when the rule's own finds nothing.
constexpr int32_t kFallbackRange = 10;
// Sets the size of the theme arrays, while the number of pigs comes from the settings. The getters
// check their index and give 0 for a pig beyond the art.
constexpr int32_t kPigCount = 3;

// One theme's pigs: extra pack and skin, resource packs, icons, and per pig the portrait,
// caught picture, skeleton flag and timeline; then per animation key the ids of the pigs.
struct PigTheme {
    // Compared with the event's theme; the first row that matches is used.
    const char* theme;
    const char* extraPack; // null: none
    const char* skin;
    std::vector<int32_t> resourcePacks;
    uint32_t iconId;
    uint32_t secondIconId;
    uint32_t portraits[kPigCount];
    uint32_t caught[kPigCount];
    // Also copied to pigAssetValues, which GetPigAssetValue reads.
    int32_t skeleton[kPigCount];
    uint32_t timelines[kPigCount];
    // Keys 0, 1 (and 4), 2, 3 (and 7), 8.
    uint32_t animations[5][kPigCount];
};
// Pigs may share ids within a row, as the second and third of st_patricks do. The empty braces of
// pirates zero its animation rows, so its pigs give id 0 for every key.
const PigTheme kPigThemes[] = {
    {"regular", nullptr, "", {274}, 0x4A7B247D, 0x645B4092,
     {0x42DD086A, 0x42DD086B, 0x42DD086C}, {0x3095DD53, 0xD3A78F12, 0x76B940D1}, {0, 0, 0},
     {0x848B5F1E, 0x198A7A5E, 0xAE89959E},
     {{0x93048DB4, 0xE23C09B5, 0x317385B6}, {0xE31B9BE4, 0xDDC42023, 0xD86CA462},
      {0xB9014BC0, 0xECB8D741, 0x207062C2}, {0x2D414EA5, 0x181133E4, 0x02E11923},
      {0x57D0F6B4, 0x52797AF3, 0x4D21FF32}}},
    {"st_patricks", "dlc_event_wanted_pigs_st_patricks", "dlc_piggy_st_patricks", {274, 275}, 0x926007DC,
     0x16981473, {0xCF482C49, 0xCF482C4A, 0xCF482C4B}, {0x6721CFB4, 0x0A338173, 0xAD453332}, {0, 0, 1},
     {0x7BA3497F, 0x9E224180, 0xC0A13981},
     {{0xB38D7D15, 0x02C4F916, 0x02C4F916}, {0xD42F84C3, 0xCED80902, 0xCED80902},
      {0xF5C69AA1, 0x297E2622, 0x297E2622}, {0x8C53F884, 0x7723DDC3, 0x7723DDC3},
      {0x48E4DF93, 0x438D63D2, 0x438D63D2}}},
    {"pirates", "dlc_event_wanted_pigs_pirates", "Piggy_Wanted_Pirates", {274, 276}, 0xE6AE8698, 0xE28962B7,
     {0x44CB0D05, 0x44CB0D06, 0x44CB0D07}, {0x31A577F8, 0xD4B729B7, 0x77C8DB76}, {1, 1, 1},
     {0xAAA0D1C3, 0x3F9FED03, 0xD49F0843}, {}},
};
// Which row of a theme's animations each key reads; -1: none.
constexpr int32_t kAnimationRowOfKey[EventWantedPigsProperties::kAnimationKeyCount] = {0, 1, 2, 3, 1, -1, -1, 3, 4};
// The one resource pack asked for when the theme matches no row above; it is also in the list of
// each row.
constexpr int32_t kOtherThemePack = 274;

// Null without a service or its save data; callers then fall back to 0, an empty name or doing
// nothing.
EventSaveDataService* FindSaveData()
{
    const EventService* events = EventService::Find();
    return events != nullptr ? events->GetSaveData() : nullptr;
}

// The main map, its details read.
const MapDescription* MainMap()
{
    if (IEventProfileCB::s_profile == nullptr)
        return nullptr;
    WorldDataModel& world = IEventProfileCB::s_profile->GetWorldDataModel();
    const MapDescription* map = world.GetMap(kMainMapId);
    // The level searches need each level's objective, so the details are loaded here on first use,
    // before a caller can look at a level.
    if (map != nullptr && !map->AreDetailsLoaded())
        world.LoadAllLevelsDetails(kMainMapId);
    return map;
}

uint32_t MainMapLevelReached()
{
    return IEventProfileCB::s_profile != nullptr ? IEventProfileCB::s_profile->GetMainMapLevelReached() : 0;
}

// A missing key or a value that is not an integer reads as 0, so an incomplete spawn rule is still
// accepted. A rule without a range gets 0, which turns off the level search.
int32_t ReadPigInt(const Json::Value& _object, const char* _key)
{
    const Json::Value& value = _object[_key];
    return value.isInt() ? value.asInt() : 0;
}

} // namespace

void EventWantedPigsProperties::ReadSettings(const Json::Value& _entry)
{
    EventCollectionProperties::ReadSettings(_entry);
    // The seed is the event id, so the base class must have read its settings first. The same id
    // gives the generator the same starting point.
    m_generator.Seed(int32_t(GetId()));
    // Json::Value may be indexed by key only when it is an object or null, so any other entry is
    // replaced by the null value, which fails the test below.
    const Json::Value& block = _entry.isObject() ? _entry["wanted_pigs"] : Json::Value::nullSingleton();
    m_gangValid = block.isObject() && block["gangName"].isString();
    // Cleared before the validity test so that a second read with a bad block leaves no pigs or
    // rules from the first.
    pigs.clear();
    m_spawnRules.clear();
    if (!m_gangValid) {
        Engine::LogError("Wanted_Pigs event: no \"wanted_pigs\" block with a \"gangName\" text; the event is not run");
        return;
    }
    m_gangName = block["gangName"].asCString();
    const Json::Value& names = block["pigs"];
    for (Json::ArrayIndex i = 0; names.isArray() && i < names.size(); ++i) {
        if (!names[i].isString()) {
            Engine::LogError("Wanted_Pigs event: a pig name is not a text; the event is not run");
            m_gangValid = false;
            // One bad name rejects the whole gang: dropping just that name would shift the numbers
            // of the pigs after it, and saved pig numbers are places in this list.
            pigs.clear();
            return;
        }
        pigs.push_back(names[i].asCString());
    }
    const Json::Value& selection = block["pigLevelSelection"];
    const std::string mode = selection.isString() ? selection.asString() : std::string();
    // A missing, non-text or unknown mode gives 2.
    m_wantedPigMode = mode == "first" ? 0 : mode == "last" ? 1 : 2;
    const Json::Value& rules = block["spawnRules"];
    for (Json::ArrayIndex i = 0; rules.isArray() && i < rules.size(); ++i) {
        if (!rules[i].isObject())
            continue;
        // A repeated index keeps the first rule read.
        m_spawnRules.emplace(ReadPigInt(rules[i], "pigSpawnIndex"),
                             WantedPigsSpawnRules{ReadPigInt(rules[i], "firstAppearanceRange"),
                                                  ReadPigInt(rules[i], "escapeRange"),
                                                  ReadPigInt(rules[i], "numberOfEscapes")});
    }
}

void EventWantedPigsProperties::AddEventDLCPackNames()
{
    m_eventDLCPackNames.push_back("dlc_event_wanted_pigs");
    // Built aside and moved into m_assetData at the end. A theme without a row leaves it with the
    // default resource pack and no images, and leaves the animation tables empty, so the id
    // getters give 0.
    auto art = std::make_unique<WantedPigsAssetData>();
    art->m_assetPackIds = {kOtherThemePack};
    assetTables.assign(kAnimationKeyCount, std::vector<uint32_t>());
    pigAssetValues.clear();
    for (const PigTheme& theme : kPigThemes) {
        if (!(GetEventTheme() == theme.theme))
            continue;
        if (theme.extraPack != nullptr)
            m_eventDLCPackNames.push_back(theme.extraPack);
        m_skinName = theme.skin;
        art->m_assetPackIds = theme.resourcePacks;
        art->m_iconId = theme.iconId;
        art->m_secondIconId = theme.secondIconId;
        art->m_portraitImageIds.assign(std::begin(theme.portraits), std::end(theme.portraits));
        art->m_secondImageIds.assign(std::begin(theme.caught), std::end(theme.caught));
        art->m_usesSkeleton.assign(std::begin(theme.skeleton), std::end(theme.skeleton));
        art->m_timelineAnimationIds.assign(std::begin(theme.timelines), std::end(theme.timelines));
        // Keys 1 and 4 read the same row, as do 3 and 7. Keys 5 and 6 have row -1 and keep their
        // empty table, so GetCurrentPigValue gives 0 for them.
        for (int32_t key = 0; key < kAnimationKeyCount; ++key)
            if (kAnimationRowOfKey[key] >= 0)
                assetTables[size_t(key)].assign(std::begin(theme.animations[kAnimationRowOfKey[key]]),
                                                std::end(theme.animations[kAnimationRowOfKey[key]]));
        pigAssetValues = art->m_usesSkeleton;
        break;
    }
    m_assetData = std::move(art);
}

// Turns the saved -1, no pig chosen, into 0, so callers get the first pig. GetCurrentPigName and
// GetCurrentPigImageId read the saved value directly instead and return nothing for -1.
int32_t GetWantedPigIndex()
{
    const EventSaveDataService* saves = FindSaveData();
    return saves != nullptr ? std::max(0, saves->GetWantedPigIndex()) : 0;
}

// Refreshes this object's copy of the escape count. SelectWantedPigLevel reads the count from the
// save data and does not depend on this copy.
void EventWantedPigsProperties::ReloadFromSaveData()
{
    const EventSaveDataService* saves = FindSaveData();
    m_escapes = saves != nullptr ? saves->GetNumberOfEscapes() : 0;
}

// Called when the event enters Active. A pig already chosen is kept, so resuming the event does
// not swap it; a new one is drawn only while the saved index is -1.
void EventWantedPigsProperties::OnWantedPigsActivated()
{
    EventSaveDataService* saves = FindSaveData();
    if (saves == nullptr)
        return;
    const std::vector<int32_t> caught = saves->GetWantedPigsPopped();
    // Stops when the whole gang is caught, and also when the gang is empty, since 0 >= 0.
    if (caught.size() >= pigs.size())
        return;
    if (saves->GetWantedPigIndex() == -1) {
        std::vector<int32_t> atLarge;
        for (int32_t pig = 0; pig < int32_t(pigs.size()); ++pig)
            if (std::find(caught.begin(), caught.end(), pig) == caught.end())
                atLarge.push_back(pig);
        if (atLarge.empty())
            return;
        // The draw is a place in atLarge, not a pig number. With pigs 0, 1 and 2 and pig 1 caught,
        // atLarge is {0, 2} and a draw of 1 gives pig 2.
        const int32_t pick = Engine::RandomRange(m_generator, 0, int32_t(atLarge.size()) - 1);
        const int32_t pig = atLarge[size_t(pick)];
        saves->SetWantedPigIndex(pig);
        saves->SetWantedPigName(pigs[size_t(pig)]);
    }
    // Must run before the level is selected, because m_spawnIndex decides which rule supplies the
    // range and the allowed escapes.
    UpdateSpawnIndex();
    SelectWantedPigLevel(true);
    if (IEventProfileCB::s_profile != nullptr)
        IEventProfileCB::s_profile->SavePlayer();
}

// Raises m_spawnIndex to the highest index among the rules: with rules 0, 1 and 2 it ends at no
// less than 2. Without rules it stays as it was, and the lookup in SelectWantedPigLevel finds
// nothing.
void EventWantedPigsProperties::UpdateSpawnIndex()
{
    for (const auto& [index, rule] : m_spawnRules)
        m_spawnIndex = std::max(m_spawnIndex, index);
}

void EventWantedPigsProperties::SetWantedPigLevel(int32_t _level)
{
    // Storing 0 clears the level, which makes SelectWantedPigLevel search again if the rule has a
    // range and escapes are left.
    if (EventSaveDataService* saves = FindSaveData())
        saves->SetWantedPigsLevelNumber(uint32_t(std::max(0, _level)));
    m_levelSelected = _level != 0;
}

// Settles the pig's level, stores a changed one and returns it, or returns 0 when no pig can be
// placed: no save data, event not active, player below the unlock level, or gang all caught. A
// valid level already stored is returned unchanged, so repeated calls do not move the pig.
int32_t EventWantedPigsProperties::SelectWantedPigLevel(bool _notify)
{
    EventSaveDataService* saves = FindSaveData();
    if (saves == nullptr || GetStateIndex() != kStateActive || MainMapLevelReached() < uint32_t(GetLevelUnlocked())
        || saves->GetWantedPigsPopped().size() >= pigs.size())
        return 0;
    const uint32_t current = saves->GetWantedPigsLevelNumber();
    const uint32_t previous = saves->GetPreviousWantedPigsLevelNumber();
    const uint32_t escapes = saves->GetNumberOfEscapes();
    const auto rule = m_spawnRules.find(m_spawnIndex);
    // A range of 0, also used when no rule is found, disables both branches below and keeps the
    // stored level. An escaped pig uses its own range, which may differ from that of a first
    // appearance.
    const int32_t range = rule == m_spawnRules.end()
                              ? 0
                              : (m_pigEscaped ? rule->second.escapeRange : rule->second.firstAppearanceRange);
    const int32_t allowed = rule == m_spawnRules.end() ? 0 : rule->second.numberOfEscapes;

    uint32_t result = current;
    // With numberOfEscapes 2, the second escape still leads to a new level; at a count of 3 the
    // pig stays put. The 64-bit comparison keeps a negative allowance from turning into a huge
    // unsigned number.
    if (range != 0 && int64_t(allowed) < int64_t(escapes)) {
        // The pig stays in the level it escaped from.
        result = previous;
        saves->SetWantedPigsLevelNumber(previous);
    } else if (range != 0 && (current == 0 || current == previous)) {
        // The sign of the range gives the direction from the level reached. If the rule's window
        // has no place, a window above is tried, then the levels below; 0 is stored if these fail
        // too.
        result = SearchWindow(range >= 0, range);
        if (result == 0)
            result = SearchWindow(true, kFallbackRange);
        if (result == 0)
            result = SearchDown();
        saves->SetWantedPigsLevelNumber(result);
    }
    m_levelSelected = result != 0;
    if (_notify && EventHooks::s_sendAnalyticsParameters != nullptr)
        EventHooks::s_sendAnalyticsParameters("wanted_pig_position_set",
                                              {{"pig_name", GetCurrentPigName().CStr()},
                                               {"level_number", std::to_string(result)}});
    return int32_t(result);
}

// Levels where a pig was caught and the level the pig was in before are passed over, so a pig does
// not come back to the same place. Without save data nothing is skipped.
bool EventWantedPigsProperties::IsSkipped(uint32_t _level) const
{
    const EventSaveDataService* saves = FindSaveData();
    if (saves == nullptr)
        return false;
    const std::vector<uint32_t> done = saves->GetWantedPigsPoppedLevelNumbers();
    return _level == saves->GetPreviousWantedPigsLevelNumber() || std::find(done.begin(), done.end(), _level) != done.end();
}

bool EventWantedPigsProperties::IsEligible(uint32_t _level) const
{
    const MapDescription* map = MainMap();
    // Level 0 is turned away before the lookup, as it stands for no level.
    const MapDescriptionLevel* level = map != nullptr && _level > 0 ? map->GetLevel(_level) : nullptr;
    return level != nullptr
           && (level->GetGameObjective() == kPigObjectiveA || level->GetGameObjective() == kPigObjectiveB);
}

// Walks level by level from just beside the one reached and returns the first eligible level. It
// gives up with 0 on meeting a missing or unreleased level, but a skipped level is passed before
// that test and does not end the walk.
uint32_t EventWantedPigsProperties::SearchWindow(bool _forward, int32_t _range) const
{
    const MapDescription* map = MainMap();
    const uint32_t reached = MainMapLevelReached();
    // -1 as unsigned: no limit.
    const uint32_t max = uint32_t(LevelReleaseManager::GetInstance()->GetMaxLevel());
    // A negative range works through unsigned wraparound: reached 20 and range -5 give 15. If the
    // sum falls below 0 it wraps to a huge number, the downward loop does not start and the result
    // is 0.
    const uint32_t bound = reached + uint32_t(_range);
    uint32_t candidate = _forward ? 0 : reached;
    int64_t offset = 0;
    // The test looks at the candidate of the previous step, so the walk covers one level beyond
    // bound. With reached 20 and range 10, bound is 30 and levels 21 to 31 are looked at. The
    // start value 0 lets the upward walk begin.
    while (_forward ? candidate <= bound : candidate >= bound) {
        offset += _forward ? 1 : -1;
        candidate = uint32_t(int64_t(reached) + offset);
        if (IsSkipped(candidate))
            continue;
        if (candidate > max || map == nullptr || map->GetLevel(candidate) == nullptr)
            return 0;
        if (IsEligible(candidate))
            return candidate;
    }
    return 0;
}

uint32_t EventWantedPigsProperties::SearchDown() const
{
    const MapDescription* map = MainMap();
    // Compares before it decrements: with level 20 reached it visits 19 down to 1, and with 0 or 1
    // reached it visits none, so the unsigned counter is not used after wrapping.
    for (uint32_t candidate = MainMapLevelReached(); candidate-- > 1;) {
        if (IsSkipped(candidate))
            continue;
        // A gap in the map ends the search, even if lower levels exist.
        if (map == nullptr || map->GetLevel(candidate) == nullptr)
            return 0;
        if (IsEligible(candidate))
            return candidate;
    }
    return 0;
}

uint32_t EventWantedPigsProperties::GetCollectedCount() const
{
    const EventSaveDataService* saves = FindSaveData();
    return saves != nullptr ? uint32_t(saves->GetWantedPigsPopped().size()) : 0;
}

Engine::String EventWantedPigsProperties::GetCurrentPigName() const
{
    const EventSaveDataService* saves = FindSaveData();
    const int32_t pig = saves != nullptr ? saves->GetWantedPigIndex() : -1;
    // The saved number may come from a longer name list than the present one, so it is checked
    // against both ends; an unfit number gives an empty name.
    return pig >= 0 && size_t(pig) < pigs.size() ? pigs[size_t(pig)] : Engine::String();
}

uint32_t EventWantedPigsProperties::GetCurrentPigImageId() const
{
    const EventSaveDataService* saves = FindSaveData();
    const int32_t pig = saves != nullptr ? saves->GetWantedPigIndex() : -1;
    const WantedPigsAssetData* art = GetWantedPigsAssetData();
    // The art has its own length, separate from the name list, so a pig can have a name here and
    // still no portrait.
    if (art == nullptr || pig < 0 || size_t(pig) >= art->m_portraitImageIds.size())
        return 0;
    return art->m_portraitImageIds[size_t(pig)];
}

int32_t EventWantedPigsProperties::GetPigAssetValue(int32_t _pig) const
{
    return _pig >= 0 && size_t(_pig) < pigAssetValues.size() ? pigAssetValues[size_t(_pig)] : 0;
}

uint32_t EventWantedPigsProperties::GetCurrentPigValue(int32_t _key) const
{
    // The tables are empty until AddEventDLCPackNames has run, and this test then gives 0 for any
    // key.
    if (_key < 0 || size_t(_key) >= assetTables.size())
        return 0;
    const std::vector<uint32_t>& table = assetTables[size_t(_key)];
    const int32_t pig = GetWantedPigIndex();
    return pig >= 0 && size_t(pig) < table.size() ? table[size_t(pig)] : 0;
}

uint32_t EventWantedPigsProperties::GetCurrentPigTimelineAnimationId() const
{
    // The cast gives null when the asset data is absent or of another kind, and the result is then
    // 0. With no pig chosen the index is 0, so the first pig's timeline is returned.
    const auto* art = dynamic_cast<const WantedPigsAssetData*>(m_assetData.get());
    const int32_t pig = GetWantedPigIndex();
    return art != nullptr && size_t(pig) < art->m_timelineAnimationIds.size()
               ? art->m_timelineAnimationIds[size_t(pig)]
               : 0;
}

} // namespace Kelvane::Fizzgrove
