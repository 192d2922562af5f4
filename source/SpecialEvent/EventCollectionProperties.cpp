/*
 * Builds the reward tiers and themed artwork of an event that collects, and answers how far the
 * player has got. ReadSettings comes first: it fills the tier list and the theme text, and
 * AddEventDLCPackNames then uses that theme to pick a row of the art table. The owned tiers in
 * m_rewardTiers are mirrored in the public rewardTiers and goalCount that the progress bar draws,
 * so both are cleared and refilled together. Progress is asked of the event service's save data on
 * each call and counts as nothing while there is no service.
 */
#include "source/SpecialEvent/EventCollectionProperties.h"

#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/RewardUtils.h"

#include <json/value.h>

#include <string_view>

namespace Kelvane::Fizzgrove {

namespace {

// One theme's art: its pack suffix ("" for the plain pack), resource pack and pictures.
struct CollectionTheme {
    std::string_view theme;
    bool ownPack;
    int32_t resourcePack;
    uint32_t iconId;
    uint32_t secondIconId;
    uint32_t counterBackground;
    uint32_t collectible;
    uint32_t collectibleBubble;
    uint32_t hudIcon;
    uint32_t hudTab;
    uint32_t widgetBackground;
    uint32_t firstColourImage; // six consecutive ids, blue first
};
// Halloween is asked first, as the themes were added.
constexpr CollectionTheme kCollectionThemes[] = {
    {"halloween", true, 279, 0x3B12425D, 0x10DBE721, 0xCC4C8A4C, 0x1A6D68ED, 0x9528AF24, 0xF6E74D1A, 0xA845A628,
     0xB1B9444B, 0xC8FDE216},
    {"regular", false, 266, 0xED70D63E, 0xA119FD13, 0xA99B17E7, 0x3299AD08, 0xEC402917, 0x0A166034, 0xC27FAFC3,
     0x55722865, 0xA8384E71},
    {"LNY", true, 277, 0xC3E9BE36, 0x528316E1, 0x95AAA1EF, 0x88697883, 0x824FFC42, 0x0A166034, 0xC27FAFC3,
     0x55722865, 0xB3A07DEA},
    {"summer", true, 278, 0xCA0D6BB8, 0x5A2958E1, 0xC9024027, 0x6F258C52, 0x06386D64, 0x36AB314E, 0xA845A628,
     0x9A735DDD, 0x215BB1FB},
};
constexpr uint32_t kColourImageCount = 6;

// Null when there is no event service yet; callers then take the progress or the number of
// collected tiers as 0.
const EventSaveDataService* FindCollectionSaves()
{
    const EventService* events = EventService::Find();
    return events != nullptr ? events->GetSaveData() : nullptr;
}

} // namespace

EventCollectionProperties::~EventCollectionProperties()
{
    ClearRewardTiers();
}

void EventCollectionProperties::ReadSettings(const Json::Value& _entry)
{
    EventProperties::ReadSettings(_entry);
    // Clearing comes before ShowTiers, which appends; without it a second read would list the old
    // steps again in the progress bar.
    ClearRewardTiers();
    const Json::Value& tiers = _entry.isObject() ? _entry["reward_tiers"] : Json::Value::nullSingleton();
    m_rewardTiers = RewardUtils::ReadRewardTiers(tiers);
    ShowTiers();
}

void EventCollectionProperties::AddEventDLCPackNames()
{
    Engine::String name = "dlc_event_collect_the_eggs";
    const Engine::String& theme = GetEventTheme();
    for (const CollectionTheme& row : kCollectionThemes) {
        // The match is exact and case-sensitive. A theme without a row leaves the loop with the
        // plain pack name and no new artwork.
        if (std::string_view(theme.GetData(), theme.NumBytes()) != row.theme)
            continue;
        // "LNY" gives "dlc_event_collect_the_eggs_LNY", while "regular" keeps the plain name.
        if (row.ownPack)
            name = name + "_" + theme;
        auto art = std::make_unique<CollectionAssetData>();
        art->m_iconId = row.iconId;
        art->m_secondIconId = row.secondIconId;
        art->m_assetPackIds = {row.resourcePack};
        art->m_counterBackgroundImageId = row.counterBackground;
        art->m_collectibleImageId = row.collectible;
        art->m_collectibleBubbleImageId = row.collectibleBubble;
        art->m_hudIconImageId = row.hudIcon;
        art->m_hudTabImageId = row.hudTab;
        art->m_widgetBackgroundImageId = row.widgetBackground;
        // The pictures follow the first id without gaps: for "regular" they run from 0xA8384E71 to
        // 0xA8384E76.
        for (uint32_t i = 0; i < kColourImageCount; ++i)
            art->m_collectibleColourImageIds.push_back(row.firstColourImage + i);
        // The public fields are copied from the record before it is moved into m_assetData, as art
        // is null after the move.
        collectibleTextureId = art->m_collectibleImageId;
        counterBackgroundTextureId = art->m_counterBackgroundImageId;
        bubbleImageIds = art->m_collectibleColourImageIds;
        m_assetData = std::move(art);
        break;
    }
    m_eventDLCPackNames.push_back(name);
}

void EventCollectionProperties::GetAssetPackIds(std::vector<int32_t>& _packs) const
{
    EventProperties::GetAssetPackIds(_packs);
    if (m_assetData)
        _packs.insert(_packs.end(), m_assetData->m_assetPackIds.begin(), m_assetData->m_assetPackIds.end());
}

uint32_t EventCollectionProperties::GetCollectedCount() const
{
    const EventSaveDataService* saves = FindCollectionSaves();
    return CountTiersReached(saves != nullptr ? saves->GetCollectionProgress() : 0);
}

// Relies on ascending requirements. With tiers at 10, 30 and 20 and a progress of 25 the answer is
// 1, because the loop ends at 30 and does not look at 20.
uint32_t EventCollectionProperties::CountTiersReached(uint32_t _progress) const
{
    uint32_t reached = 0;
    for (const std::unique_ptr<ICollectionRewardTier>& tier : m_rewardTiers) {
        if (tier->GetRequirement() > _progress)
            break;
        ++reached;
    }
    return reached;
}

std::vector<ICollectionRewardTier*> EventCollectionProperties::GetRewardTiers() const
{
    std::vector<ICollectionRewardTier*> tiers;
    for (const std::unique_ptr<ICollectionRewardTier>& tier : m_rewardTiers)
        tiers.push_back(tier.get());
    return tiers;
}

// Goes by how many tiers the save lists as collected, not by the progress: with two recorded, the
// tier at index 2 is next, even if its requirement is already met.
ICollectionRewardTier* EventCollectionProperties::GetNextRewardTier() const
{
    const EventSaveDataService* saves = FindCollectionSaves();
    const size_t collected = saves != nullptr ? saves->GetRewardTiersCollected(GetEventType()).size() : 0;
    return collected < m_rewardTiers.size() ? m_rewardTiers[collected].get() : nullptr;
}

// Destroys the tiers, so pointers handed out earlier by GetRewardTiers or GetNextRewardTier must
// not be used afterwards.
void EventCollectionProperties::ClearRewardTiers()
{
    m_rewardTiers.clear();
    rewardTiers.clear();
    goalCount = 0;
}

std::vector<uint32_t> EventCollectionProperties::GetCollectibleColourImageIds() const
{
    const auto* art = dynamic_cast<const CollectionAssetData*>(m_assetData.get());
    return art != nullptr ? art->m_collectibleColourImageIds : std::vector<uint32_t>();
}

uint32_t EventCollectionProperties::Art(uint32_t CollectionAssetData::*_field) const
{
    // The record is held as plain AssetData, so the cast finds the themed fields. It also gives
    // null for a missing record, which is how an event without art answers 0.
    const auto* art = dynamic_cast<const CollectionAssetData*>(m_assetData.get());
    return art != nullptr ? art->*_field : 0;
}

void EventCollectionProperties::ShowTiers()
{
    for (const std::unique_ptr<ICollectionRewardTier>& tier : m_rewardTiers)
        rewardTiers.push_back(
            {int32_t(tier->GetRequirement()), int32_t(tier->GetAmount()), tier->GetIconId(), tier->GetRewardId()});
    // The goal is the last tier's requirement, which is the highest one as long as the list
    // ascends.
    goalCount = rewardTiers.empty() ? 0 : rewardTiers.back().goal;
}

} // namespace Kelvane::Fizzgrove
