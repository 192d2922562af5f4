#pragma once
#include "engine/Core/String.h"
#include "source/SpecialEvent/EventProperties.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// One reward step of a collection event: reached at its goal count.
struct RewardTier {
    int32_t goal = 0;
    int32_t rewardAmount = 0;
    uint32_t pictureTextureId = 0;
};

// The properties of a collection event.
class EventCollectionProperties : public EventProperties {
    KELVANE_CLASS(EventCollectionProperties, EventProperties)

public:
    // "dlc_event_collect_the_eggs", with "_" and the theme for the themes that have packs
    // of their own.
    void AddEventDLCPackNames() override
    {
        Engine::String name = "dlc_event_collect_the_eggs";
        const Engine::String& theme = GetEventTheme();
        if (theme == kThemeHalloween || theme == kThemeLunarNewYear || theme == kThemeSummer)
            name = name + "_" + theme;
        m_eventDLCPackNames.push_back(name);
    }

    // The collectible drawn over flagged bubbles.
    uint32_t GetCollectibleAnimationId() const { return collectibleAnimationId; }
    // One bubble picture per colour, in the order blue, green, purple, dud, yellow, aqua.
    const std::vector<uint32_t>& GetBubbleImageIds() const { return bubbleImageIds; }

    Engine::String eventName;
    // The kind of event ("Collection_Mini", ...), which names its save record.
    Engine::String eventType;
    int32_t goalCount = 0;
    // In goal order.
    std::vector<RewardTier> rewardTiers;
    uint32_t collectibleAnimationId = 0;
    // The HUD counter's pictures: the collectible and its background (0: the layout's own).
    uint32_t collectibleTextureId = 0;
    uint32_t counterBackgroundTextureId = 0;
    std::vector<uint32_t> bubbleImageIds;
};

} // namespace Kelvane::Fizzgrove
