/*
 * Groups plain data records that start from default values. Four of the nested structs implement
 * IDescribable and can hand their fields to an encoder; the gift, gift payload and per-map structs
 * are bare data without that method. The outer struct has no Describe either, so a caller goes to
 * rubicData, options and gifting one at a time, and the remaining top-level fields are reached
 * only directly.
 */
#pragma once
#include "engine/Core/String.h"
#include "engine/Serialisation/Encoder.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Kelvane::Fizzgrove {

// The map-progress members of an older profile layout: session statistics,
// options, gifting and per-map records. Nothing reads it today; it keeps the
// layout's defaults for the records that name their members to the engine's
// JSON reader.
struct MapProgressData {
    // One set of counters, used twice in RubicData under separate keys. A new counter needs a line
    // in Describe as well, or the encoder does not see it.
    struct RubicDataSection : Engine::Zov::IDescribable {
        int32_t TotalLevelStarted = 0;
        int32_t TotalLevelCompleted = 0;
        int32_t TotalLevelFailed = 0;
        int32_t TotalLivesPurchased = 0;
        int32_t TotalGemsPurchased = 0;
        int32_t TotalGoldPurchased = 0;
        int32_t TotalGemsSpent = 0;
        int32_t TotalGoldSpent = 0;
        int32_t TotalCharmsPurchased = 0;
        int32_t TotalBoostsPurchased = 0;
        int32_t TotalLevelSkipPurchased = 0;
        void Describe(Engine::Zov::Encoder& _encoder) override;
    };

    struct RubicData : Engine::Zov::IDescribable {
        int64_t LastSessionSuspendTime = 0;
        int32_t SessionCounter = 0;
        int32_t GamesLastSession = 0;
        float WeightedAverageGamesPerSession = 0.0f;
        float WeightedDaysBetweenStarts = 0.0f;
        RubicDataSection rubicDataSession;
        RubicDataSection rubicDataHistoric;
        void Describe(Engine::Zov::Encoder& _encoder) override;
    };

    struct Options : Engine::Zov::IDescribable {
        Options();
        int32_t lastNewsTimeStamp = 0;
        int32_t dailyStartupTimeStamp = 0;
        int32_t userCreatedTimeStamp; // the clock when made
        int32_t numberOfGamesPlayed = 0;
        bool didAgreeLogin = false;
        bool adsOn = true;
        // Not named in Options::Describe, so it stays empty unless code fills it directly.
        std::vector<int32_t> tutorials;
        void Describe(Engine::Zov::Encoder& _encoder) override;
    };

    struct GiftPayload {
        int32_t hearts = 0;
        Engine::String from;
    };

    struct Gift {
        int32_t availableAt = 0;
        int32_t expiredAt = 0;
        int32_t updatedAt = 0;
        int32_t createdAt = 0;
        int32_t cat = 0;
        int32_t access = 0;
        uint8_t pub = 0;
        GiftPayload payload;
        Engine::String id;
        Engine::String name;
        Engine::String channelId;
        Engine::String gameId;
        Engine::String senderId;
        Engine::String kelvaneId;
    };

    struct Gifting : Engine::Zov::IDescribable {
        int32_t currentDay = 0;
        int32_t currentMonth = 0;
        int32_t numInvitesSentThisMonth = 0;
        int32_t numStoriesPostedThisDay = 0;
        int32_t numGiftsSentThisDay = 0;
        bool enabled = true;
        // This list and the two maps below are outside Gifting::Describe, which names only the
        // scalar fields.
        std::vector<Gift> gifts;
        std::map<Engine::String, int32_t> userIdToGiftTime;
        std::map<Engine::String, int32_t> userIdToInviteTime;
        void Describe(Engine::Zov::Encoder& _encoder) override;
    };

    // One map's records in the older layout.
    struct MapProgress {
        std::vector<uint32_t> levels;
        std::vector<uint32_t> areas;
    };

    // No Describe names the fields from here to texts. word starts at 1 while its neighbours start
    // at 0, so zeroing the struct would not give the same state as constructing it.
    uint64_t words[3] = {0, 0, 0};
    uint32_t word = 1;
    uint8_t bytes[3] = {0, 0, 0};
    Engine::String texts[3];
    RubicData rubicData;
    Options options;
    Gifting gifting;
    std::vector<int32_t> lists[3];
    std::vector<MapProgress> mapProgress;
};

} // namespace Kelvane::Fizzgrove
