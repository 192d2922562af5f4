#pragma once
#include "engine/Core/String.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventProperties.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

// The artwork of an event that collects: its two icons and the resource packs they need.
struct AssetData {
    virtual ~AssetData() = default;

    uint32_t m_iconId = 0;
    uint32_t m_secondIconId = 0;
    std::vector<int32_t> m_assetPackIds;
};

// The collection event's themed pictures: the in-level counter, the collectible, the
// bubbles carrying one, the map HUD's icon and tab, the widget's background, and the
// collectible inside a bubble of each colour (blue, green, purple, dud, yellow, aqua).
struct CollectionAssetData : AssetData {
    uint32_t m_counterBackgroundImageId = 0;
    uint32_t m_collectibleImageId = 0;
    uint32_t m_collectibleBubbleImageId = 0;
    uint32_t m_hudIconImageId = 0;
    uint32_t m_hudTabImageId = 0;
    uint32_t m_widgetBackgroundImageId = 0;
    std::vector<uint32_t> m_collectibleColourImageIds;
};

// One reward step of a collection event as the progress bar draws it.
struct RewardTier {
    int32_t goal = 0;
    int32_t rewardAmount = 0;
    uint32_t pictureTextureId = 0;
    // The reward type, which says how the amount reads ("x5", "+1H").
    Engine::String rewardId;
};

// A remote event that runs against an ordered list of reward tiers ("reward_tiers",
// requirements expected to ascend): the collection event itself ("Collection_Mini"), and
// the base of the level-blast, wanted-pigs and challenge-tower events. Owns its tiers and
// its artwork record; the artwork is made by AddEventDLCPackNames from the theme, and
// themes without art of their own have none (their art queries answer 0).
class EventCollectionProperties : public EventProperties {
    KELVANE_CLASS(EventCollectionProperties, EventProperties)

public:
    EventCollectionProperties() = default;
    ~EventCollectionProperties() override;

    // The common keys, then the tier list, rebuilt; the artwork is kept.
    void ReadSettings(const Json::Value& _entry) override;
    // "dlc_event_collect_the_eggs", with "_" and the theme for the themed packs, and the
    // theme's artwork.
    void AddEventDLCPackNames() override;
    uint32_t GetIconId() const override { return m_assetData ? m_assetData->m_iconId : 0; }
    uint32_t GetSecondIconId() const override { return m_assetData ? m_assetData->m_secondIconId : 0; }
    void GetAssetPackIds(std::vector<int32_t>& _packs) const override;
    // The tiers reached, in list order, by the eggs collected; counting stops at the first
    // tier not reached.
    uint32_t GetCollectedCount() const override;
    uint32_t GetTargetCount() const override { return uint32_t(m_rewardTiers.size()); }
    // The tiers stay owned by the event.
    std::vector<ICollectionRewardTier*> GetRewardTiers() const;

    // The tier after those recorded as collected for this kind; null after the last.
    ICollectionRewardTier* GetNextRewardTier() const;
    // Null without tiers.
    ICollectionRewardTier* GetFinalRewardTier() const
    {
        return m_rewardTiers.empty() ? nullptr : m_rewardTiers.back().get();
    }
    void ClearRewardTiers();

    uint32_t GetCounterBackgroundImageId() const { return Art(&CollectionAssetData::m_counterBackgroundImageId); }
    uint32_t GetCollectibleImageId() const { return Art(&CollectionAssetData::m_collectibleImageId); }
    uint32_t GetCollectibleBubbleImageId() const { return Art(&CollectionAssetData::m_collectibleBubbleImageId); }
    uint32_t GetHudIconImageId() const { return Art(&CollectionAssetData::m_hudIconImageId); }
    uint32_t GetHudTabImageId() const { return Art(&CollectionAssetData::m_hudTabImageId); }
    uint32_t GetWidgetBackgroundImageId() const { return Art(&CollectionAssetData::m_widgetBackgroundImageId); }
    // Empty without themed art.
    std::vector<uint32_t> GetCollectibleColourImageIds() const;

    // The collectible drawn over flagged bubbles.
    uint32_t GetCollectibleAnimationId() const { return collectibleAnimationId; }
    // One bubble picture per colour, in the order blue, green, purple, dud, yellow, aqua.
    const std::vector<uint32_t>& GetBubbleImageIds() const { return bubbleImageIds; }

    // What the progress bar, the in-level counter and the bubbles draw, filled from the
    // tiers and the theme's artwork as they are read.
    Engine::String eventName;
    Engine::String eventType;
    int32_t goalCount = 0;
    std::vector<RewardTier> rewardTiers;
    uint32_t collectibleAnimationId = 0;
    uint32_t collectibleTextureId = 0;
    uint32_t counterBackgroundTextureId = 0;
    std::vector<uint32_t> bubbleImageIds;

protected:
    // Counts the tiers, in list order, whose requirement is at most _progress.
    uint32_t CountTiersReached(uint32_t _progress) const;

    std::unique_ptr<AssetData> m_assetData;
    std::vector<std::unique_ptr<ICollectionRewardTier>> m_rewardTiers;

private:
    uint32_t Art(uint32_t CollectionAssetData::*_field) const;
    void ShowTiers();
};

} // namespace Kelvane::Fizzgrove
