#pragma once
#include "engine/Collections/Array.h"
#include "engine/Collections/Map.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

class IPuzzleBoardLoaderCB;
class InfiniteLevelManager;
class MapDescriptionLevelDetails;

// One kind a flower may turn a bubble into, and its weight in the draw.
struct SpawnCandidate {
    int32_t weight;
    BubbleBase::BubbleType type;
};

// The rules of one flower kind, one section of "shot_counter_bubble_logic.itx":
//
//   {"flower_logic": {"number_of_player_shots": 5, "number_of_bubbles_to_spawn": 4,
//                     "spawn_in_bottom_x_rows": 3, "fruit_bomb": 20, "fruit_splash": 10,
//                     "fruit_plus": 15, "fruit_minus": 5, "fruit_blitz": 10, "fruit_spike": 10,
//                     "mushroom": 5},
//    "splash_flower_logic": {...the same keys...}}
//
// Every value is an integer; a missing key or section, a value of another type,
// or a file that does not read gives 10.
struct ShotCounterRules {
    ShotCounterRules();

    // Weighted draw (Engine::RandomRange): the first candidate whose running
    // total of weights exceeds the draw; the first when none does.
    BubbleBase::BubbleType PickCandidate() const;

    // The shots a flower waits (its counter starts here; above 75 the layout's counter stays).
    int32_t numberOfPlayerShots;
    // The most bubbles one flower converts.
    int32_t numberOfBubblesToSpawn;
    // Targets come first from this many rows above the lowest.
    int32_t spawnInBottomXRows;
    SpawnCandidate candidates[7];
};

// Turns a level's stored layout into the board of one play: the layout's
// colours are mapped at random onto the level's colour pool, random bubbles
// drawn, the wanted pig chosen, and every cell written into the board model's
// forecast through its loader interface; then forecasting builds the board.
// It keeps the colours random bubbles take, counts the placed bubbles by
// category and holds the flowers' rules. Every random draw goes through
// Engine::RandomRange, so a seeded play sets up the same board every time.
class BubbleLogic {
public:
    using ColourSet = Engine::Array<BubbleBase::eBubbleColour>;
    // Codes of one layout, row after row, the inner columns of each row.
    using GridPage = std::vector<int32_t>;

    static constexpr const char* kRulesFile = "shot_counter_bubble_logic.itx";

    // Counter keys.
    enum eCounter : int32_t {
        eCounter_Pigs = 0,
        eCounter_CandyColourBubbles = 1,
        eCounter_Placed = 2,
        eCounter_Cores = 3,
        eCounter_PlainColourBubbles = 4,
        eCounter_Specials = 5,
    };

    // _width counts one border column on each side of the layout.
    BubbleLogic(int16_t _width, int16_t _height, IPuzzleBoardLoaderCB* _loader);

    // Reads the rules file into both sections.
    void LoadShotCounterRules();
    // Builds the board of a level from its pages of codes.
    void SetupLevel(const MapDescriptionLevelDetails& _details, const std::vector<GridPage>& _pages, int32_t _rows);
    // The pages of a generated level: one per segment file of the manager's run, in order.
    // False, logged, when none loads.
    bool SetupGeneratedLevel(const MapDescriptionLevelDetails& _details, std::vector<GridPage>& _pages,
                             int32_t& _rows, const InfiniteLevelManager& _manager);
    void BuildColourSets(const MapDescriptionLevelDetails& _details);
    BubbleBase::BubbleType PlaceCellBubble(int32_t _page, PositionTemplate<short> _cell, BubbleBase::BubbleType _type);
    // Random bubbles take a colour of their own; true when it changed the descriptor.
    bool ResolveRandomBubble(BubbleBase::BubbleType& _type);
    // One of the active colours, or 1-8 when there are none.
    int32_t RandomColour();

    void AddToCounter(int32_t _key, int32_t _amount);
    int32_t GetCounter(int32_t _key) const;
    const ShotCounterRules& GetFlowerRules() const { return m_flowerRules; }
    const ShotCounterRules& GetSplashFlowerRules() const { return m_splashFlowerRules; }
    // The rules of kind 51 or 54 (any other kind reads the flower's).
    const ShotCounterRules& GetShotCounterRules(int32_t _kind) const;
    const ColourSet& GetActiveColours() const { return m_activeColours; }
    const std::map<int32_t, int32_t>& GetColourMap() const { return m_colourMap; }

private:
    static void ReadShotCounterSection(const Json::Value& _section, ShotCounterRules& _rules);
    // The pig to turn into the wanted pig; -1 for none.
    static int32_t ChooseWantedPig(const MapDescriptionLevelDetails& _details);
    // The forecast holds the cell; a cell outside it is logged.
    bool IsInForecast(PositionTemplate<short> _cell) const;
    // Colour sets when a colour list ran out: the layout colours left keep their own colour.
    void MapRemainingToThemselves(const ColourSet& _colours, size_t _from, const char* _list);

    IPuzzleBoardLoaderCB* m_loader;
    int16_t m_width;
    int16_t m_height;
    std::map<int32_t, int32_t> m_colourMap;
    ColourSet m_activeColours;
    ShotCounterRules m_flowerRules;
    ShotCounterRules m_splashFlowerRules;
    Engine::Map<int32_t, int32_t> m_counters;
    // The level being set up, for log lines.
    std::string m_levelName;
};

} // namespace Kelvane::Fizzgrove
