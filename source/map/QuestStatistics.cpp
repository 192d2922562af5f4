// The game statistics quest conditions name: each getter reads the local player's
// profile or its world progress (map 1 is the world map) and keeps no state.
#include "source/Questbook/Evaluator.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Kelvane::Fizzgrove::Questbook {

namespace {

constexpr int32_t kWorldMap = 1;
constexpr int32_t kPigsLeaderboard = 2;

// The profile is looked up on each call and not kept, because ProgressLogic::ResetPlayer drops it
// and the next GetPlayer builds a new one. A caller must not hold the reference past such a reset.
// The dereference relies on GetPlayer's promise never to return null, so the first call may create
// and load the profile.
TQNPlayer& Player()
{
    return *ProgressLogic::GetInstance().GetPlayer();
}

// This reference lives inside the current profile, so it goes stale at the same moment as
// Player()'s.
const WorldProgress& Progress()
{
    return Player().GetWorldProgress();
}

// Narrows a 64-bit count by saturating: 3,000,000,000 becomes 2,147,483,647, where a plain cast
// would give a negative number and make a huge total look like no progress.
int32_t ToInt(int64_t _value)
{
    return int32_t(std::clamp<int64_t>(_value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The number of the first parameter of that name; 0 when none has it.
int32_t ParamNumber(const Params& _params, const char* _name)
{
    for (const std::unique_ptr<Param>& param : _params)
        if (param->GetName() == _name)
            return param->GetNumber();
    return 0;
}

// The stars of map 1's highest level at or below _level (0 when there is none).
int32_t StarsAtOrBelow(int32_t _level)
{
    const MapDescription* map = ProgressLogic::GetInstance().GetWorldDataModel().GetMap(kWorldMap);
    // Walks down to the nearest level the map holds: with levels 1, 2 and 4, asking for 3 gives
    // the stars of level 2. The walk ends at the first level found, even one without stars. Zero,
    // a negative number or a missing map skips the loop.
    for (int32_t level = _level; map && level >= 1; --level)
        if (map->GetLevel(uint32_t(level)))
            return int32_t(Progress().GetStars(kWorldMap, uint32_t(level)));
    return 0;
}

// The value is a star count, not a yes or no. Without a "LevelNumber" parameter the number is 0,
// so no level is looked at and the result is 0.
int32_t ThreeStarLevel(const Params& _params)
{
    return StarsAtOrBelow(ParamNumber(_params, "LevelNumber"));
}

// Areas 1 and 2 are the two halves of the world's first area (levels 1-15 and
// 16-30, as its achievements count them); area k above 2 is world area k - 1.
int32_t ThreeStarArea(const Params& _params)
{
    const int32_t area = ParamNumber(_params, "AreaNumber");
    // From 3 up the world's own area totals serve: quest area 3 is world area 2, quest area 4 is
    // world area 3. The two halves lie in one world area, whose total cannot tell them apart, so
    // they are summed level by level below.
    if (area > 2)
        return int32_t(Progress().GetAreaStars(kWorldMap, uint32_t(area - 1)));
    const int32_t first = area == 1 ? 1 : 16;
    int32_t stars = 0;
    // The bound is exclusive: first = 16 covers levels 16 to 30.
    for (int32_t level = first; level < first + 15; ++level)
        stars += StarsAtOrBelow(level);
    return stars;
}

// One row shape serves two tables in which id means different things: a GetStat number in
// kProfileStats, a colour index in kColours. A row moved from one table to the other would count
// something else.
struct Named {
    const char* name;
    int32_t id;
};

const Named kProfileStats[] = {
    {"NumberOfFriendsInvited", 7},  {"NumberOfGiftsSent", 8},      {"NumBubblesSwapped", 10},
    {"NumShotsBouncedOffWalls", 11}, {"NumBlitzBubblesHit", 12},    {"NumBombFruitsHit", 13},
    {"NumSplashFruitsHit", 14},      {"NumBubblesPoppedOnSpikes", 15}, {"NumSpecialPopsEarned", 16},
    {"NumBubblesPopped", 17},        {"NumBubblesDropped", 18},
};

const Named kColours[] = {
    {"NumBlueBubblesPopped", 2},   {"NumGreenBubblesPopped", 3}, {"NumPurpleBubblesPopped", 6},
    {"NumDudBubblesPopped", 7},    {"NumYellowBubblesPopped", 8},
};

// Character index, then the names of its two counters (null: none).
struct CharacterNames {
    int32_t type;
    const char* levelsComplete;
    const char* popsActivated;
};

const CharacterNames kCharacters[] = {
    {1, "QuillaLevelsComplete", "QuillaPowerPopsActivated"},
    {2, "TammelLevelsComplete", "TammelPowerPopsActivated"},
    {3, "OcrhelLevelsComplete", "OrchelPowerPopsActivated"},
    {4, "LindraLevelsComplete", "LindraPowerPopsActivated"},
    {6, "KarroLevelsComplete", "KarroPowerPopsActivated"},
    {7, "SkeenLevelsComplete", nullptr},
    {8, "FlitzLevelsComplete", "FlitzPowerPopsActivated"},
    {9, "YseldeLevelsComplete", "YseldePowerPopsActivated"},
    {10, "ThudoLevelsComplete", "ThudoPowerPopsActivated"},
    {11, "PimoLevelsComplete", "PimoPowerPopsActivated"},
};

// By daily statistic id, from 1.
const char* const kDailyStats[] = {
    "Daily_PigsDropped",
    "Daily_GiftsSent",
    "Daily_GoldFeathersEarned",
    "Daily_LevelsComplete",
    "Daily_QuillaLevelsComplete",
    "Daily_OrchelLevelsComplete",
    "Daily_LindraLevelsComplete",
    "Daily_TammelLevelsComplete",
    "Daily_KarroLevelsComplete",
    "Daily_SkeensLevelsComplete",
    "Daily_ThudoLevelsComplete",
    "Daily_FlitzLevelsComplete",
    "Daily_PimoLevelsComplete",
    "Daily_OveliaLevelsComplete",
    "Daily_PeepletLevelsComplete",
    "Daily_PowerPopsActivated",
    "Daily_QuillaPowerPopsActivated",
    "Daily_OrchelPowerPopsActivated",
    "Daily_LindraPowerPopsActivated",
    "Daily_TammelPowerPopsActivated",
    "Daily_KarroPowerPopsActivated",
    "Daily_SkeensPowerPopsActivated",
    "Daily_ThudoPowerPopsActivated",
    "Daily_FlitzPowerPopsActivated",
    "Daily_PimoPowerPopsActivated",
    "Daily_OveliaPowerPopsActivated",
    "Daily_PeepletPowerPopsActivated",
    "Daily_BubblesPopped",
    "Daily_DudBubblesPopped",
    "Daily_BlueBubblesPopped",
    "Daily_GreenBubblesPopped",
    "Daily_YellowBubblesPopped",
    "Daily_PurpleBubblesPopped",
    "Daily_BubblesDropped",
    "Daily_DudBubblesDropped",
    "Daily_BlueBubblesDropped",
    "Daily_GreenBubblesDropped",
    "Daily_YellowBubblesDropped",
    "Daily_PurpleBubblesDropped",
    "Daily_BubblesSwapped",
    "Daily_BounceShots",
    "Daily_BubblesPoppedOnSpikes",
    "Daily_BombFruitsActivated",
    "Daily_BlitzFruitsActivated",
    "Daily_SplashFruitsActivated",
    "Daily_PopFruitsActivated",
    "Daily_BoostsUsed",
    "Daily_FireballsUsed",
    "Daily_RainbowsUsed",
    "Daily_CrushesUsed",
    "Daily_EagleEyesUsed",
    "Daily_PowerupRefillsBought",
    "Daily_GoldSpent",
    "Daily_CandyCollected",
    "Daily_ZephraLevelsComplete",
    "Daily_ZephraPowerPopsActivated",
    "Daily_NumHalloweenKarroLevelsComplete",
    "Daily_NumHalloweenKarroPowerPopsActivated",
};

// Levels 1 to the level reached whose special-bird flags hold the bit.
Evaluator::NumericFunction FeathersOf(uint32_t _bit)
{
    // The bit is captured by value, since the closure is used after this call has returned. The
    // count is taken when the closure runs, not when it is made.
    return [_bit](const Params&) { return int32_t(Progress().CountLevelsWithBirdFlags(kWorldMap, _bit)); };
}

} // namespace

// Ties each name to a function without reading the profile, so it can run before one is loaded. A
// profile switch needs no new registration either, because the functions look the profile up again
// whenever they are evaluated.
void Evaluator::RegisterGameFunctions()
{
    RegisterNumericFunction("NumStars", [](const Params&) { return int32_t(Progress().GetTotalStars()); });
    RegisterNumericFunction("NumPigsDropped", [](const Params&) {
        // Passes through ToInt so that a value past the 32-bit range is capped and does not wrap.
        return ToInt(Player().GetAchievementLeaderboards().GetValue(kPigsLeaderboard));
    });
    RegisterNumericFunction("LevelReached",
                            [](const Params&) { return int32_t(Progress().GetLevelReached(kWorldMap)); });
    RegisterNumericFunction("LevelCompleted", [](const Params&) {
        // A profile that holds no progress for the map reads as no level completed.
        const MapProgress* map = Progress().GetMapProgress(kWorldMap);
        return map ? int32_t(map->GetHighestCompletedLevel()) : 0;
    });
    RegisterNumericFunction("ThreeStarLevel", ThreeStarLevel);
    RegisterNumericFunction("AreaCompleted",
                            [](const Params&) { return int32_t(Progress().GetHighestReachedArea(kWorldMap)); });
    RegisterNumericFunction("ThreeStarArea", ThreeStarArea);
    // The arguments here are single bits of a level's flags, not indexes, so a value must be a
    // power of two. A level whose flags are 5 (4 + 1) counts for both the Karro and the Flitz
    // total.
    RegisterNumericFunction("KarroFeatherTotal", FeathersOf(1));
    RegisterNumericFunction("SkeenFeatherTotal", FeathersOf(2));
    RegisterNumericFunction("FlitzFeatherTotal", FeathersOf(4));
    RegisterNumericFunction("YseldeFeatherTotal", FeathersOf(8));
    RegisterNumericFunction("GoldenFeatherTotal",
                            [](const Params&) { return int32_t(Player().GetGoldenFeatherCount()); });
    RegisterBooleanFunction("IsConnectedToFacebook", [] { return Player().IsConnectedToFacebook(); });

    // The closure copies the id, so it does not depend on the loop's reference.
    for (const Named& stat : kProfileStats)
        RegisterNumericFunction(stat.name, [id = stat.id](const Params&) { return Player().GetStat(id); });
    for (const Named& colour : kColours)
        RegisterNumericFunction(colour.name, [index = uint32_t(colour.id)](const Params&) {
            return int32_t(Player().GetBubblesPoppedByColour(index));
        });
    for (const CharacterNames& character : kCharacters) {
        // A local copy lets both closures below capture a plain number instead of the loop's row.
        const int32_t type = character.type;
        RegisterNumericFunction(character.levelsComplete, [type](const Params&) {
            return int32_t(Player().GetCharacterStats(type).GetLevelsComplete());
        });
        // The row of type 7 has no second name; without this test a null name would be registered.
        if (character.popsActivated)
            RegisterNumericFunction(character.popsActivated, [type](const Params&) {
                return int32_t(Player().GetCharacterStats(type).GetPopsActivated());
            });
    }
    // A name's position is its id: id 1 reads kDailyStats[0], "Daily_PigsDropped", and id 4 reads
    // kDailyStats[3], "Daily_LevelsComplete". A name inserted in the middle would tie all later
    // names to the wrong counters, so a new one belongs at the end.
    for (int32_t id = 1; id <= int32_t(std::size(kDailyStats)); ++id)
        // Read through the challenges' record, which notes the statistic a daily quest counts.
        RegisterNumericFunction(kDailyStats[id - 1], [id](const Params&) {
            return int32_t(Player().GetDailyChallenges().GetDailyCount(uint32_t(id)));
        });
}

} // namespace Kelvane::Fizzgrove::Questbook
