#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <map>

// Numbers the shop, the continue offer and the profile read, which the remote
// settings may override; until they arrive, the built-in defaults.
namespace Kelvane::Fizzgrove::GameSettings {

// A boost on offer: its index, kind (always 2), current gold price and display text.
struct BoostOffer {
    int32_t boostIndex = 0;
    int32_t kind = 2;
    int32_t goldPrice = 0;
    Engine::String text;
};

// The name of a boost index 0-13; empty for another index.
Engine::String GetBoostName(int32_t _boostIndex);
// The lowest boost index 1-13 named _name ("RainbowBubble" is 7, not 13); 0 for
// a name not in the catalogue.
int32_t GetBoostIdByName(const Engine::String& _name);
// The offer of a boost index 0-13 at its current price.
BoostOffer GetBoostDefinition(int32_t _boostIndex);

// The free-lives video offer, from the connection, the "adSettings" remote
// settings and the advert's readiness: 0 offline or off, 1 level too low, 2 the
// day's videos used up, 3 lives full or unlimited, 4 a video may be watched
// now, 5 no video ready, 6 the unlimited-lives event runs.
enum eFreeLivesAdState : int32_t {
    kFreeLivesOff = 0,
    kFreeLivesLevelLocked = 1,
    kFreeLivesUsedUp = 2,
    kFreeLivesFull = 3,
    kFreeLivesOffered = 4,
    kFreeLivesNoVideo = 5,
    kFreeLivesEventRunning = 6
};
int32_t GetFreeLivesAdState(uint32_t _levelReached, uint32_t _videosWatchedToday, int32_t _lives, bool _unlimited);

// One row of the built-in boost catalogue. basePrice equals goldPrice in every
// row; the default row has no icon, no price and a level no player reaches.
struct BoostDefinition {
    uint32_t iconId = 0;
    int32_t goldPrice = 0;
    int32_t basePrice = 0;
    int32_t unlockLevel = 2147483647;
    int32_t powerUpId = 0;
    Engine::String name;
};

// The catalogue by boost index 0-13, built once and never changed. Rows 12 and 13
// repeat the names of 6 and 7 (and 13 the power-up id of 7).
const std::map<int32_t, BoostDefinition>& GetBoostDefinitions();
// The description text of a boost index 0-13 (what a purchase is logged with;
// 9 and 10 for the continue offer); empty for another index.
Engine::String GetBoostDescription(int32_t _boostIndex);

// The single lives offer: lives granted and their gold cost. flag is handed to
// the lives purchase screen; every price update clears it.
struct LivesPack {
    int32_t num = 5;
    int32_t cost = 10;
    int32_t baseCost = 10;
    int32_t baseNum = 5;
    bool flag = false;
};

// The lives pack for index 0 as the last price update left it; null otherwise.
const LivesPack* GetLivesPack(int32_t _index);
// "pack1" for index 0; empty otherwise.
Engine::String GetLivesPackKey(int32_t _index);

// Every price and the lives pack back to their start values, then those of the
// remote settings that pass ("prices"."gold"[boost name] and
// "prices"."lives"."pack1", integers above 0); then the hook below.
void UpdatePricesFromRemoteSettings();
// What depends on the prices and lives above the meta-game models (the boost
// bundles, the current sales, the shop layout), refreshed in that order by the
// shop's layer after each price update; null until it sets one.
using PriceDependentsRefresh = void (*)();
void SetPriceDependentsRefresh(PriceDependentsRefresh _refresh);

// Incentivised adverts are on ("adSettings"."incentivisedAdsOn" true) and the
// level reached is at least "adSettings"."incentivisedAdLevel".
bool IsIncentivisedAdAvailable(uint32_t _levelReached);
// Lives one free-lives video grants ("adSettings"."freeLivesAds_NumToGift", 5).
uint32_t GetFreeLivesToGift();

// Bubbles a continue adds: "game"."continueBubbleCount", any number (booleans
// too; kept from the last read when "game" is missing), 5 when that is 0, below
// 0 or not a number. Level kind 2 reads nothing and answers _override, 5 when it is 0.
int32_t GetContinueBubbleCount(int32_t _levelKind, int32_t _override);
// Seconds a continue adds: "game"."continueTimeCount" as above, 20 when it is 0.
int32_t GetContinueTimeCount();

} // namespace Kelvane::Fizzgrove::GameSettings
