#pragma once
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// One schedule list of the boss: entries taken in order (staying on the last
// once reached) or drawn at random through the engine's generator.
template <typename T>
struct ChoiceList {
    uint32_t index = 0;
    bool randomise = false;
    bool initialised = false;
    T current{};
    std::vector<T> entries;

    // The next entry becomes current. Never called on an empty list.
    void Next();
};

// The boss's schedule, read from a behaviour file, a JSON object of optional keys:
//
//   {"player_shots_before_turn": [3, 2], "randomise_player_shots": false,
//    "number_shots_fired": [1, 2, 3], "randomise_shots_fired": true,
//    "possible_bubble_types": ["honey", "cloudy", 5], "randomise_bubble_types": false}
//
// The integer lists skip elements that are not integers or are 0; an absent or
// empty list holds one 5. Bubble types are names of the table below or level
// cell codes; an unknown name gives the default bubble, an empty list holds it
// alone. A boolean of another type counts as false. The file is
// "boss_behaviours/<name>.itx"; a name that is not plain letters, digits, '_'
// and '-' (it comes from a level file, which may be downloaded) or a file that
// is not a JSON object reads "boss_behaviours/default.itx" instead, and when
// that fails too every list takes its default.
class BossBehaviour {
public:
    using BubbleType = BubbleBase::BubbleType;

    // A cloud-modified aqua bubble.
    static const BubbleType kDefaultBubble;

    explicit BossBehaviour(const std::string& _name);

    // Next on the three lists, then the countdown restarts from the shot list's current entry.
    void Advance();
    // Every kind-1 entry's colour through the map (level colour to the colour of
    // this play); a colour the map lacks becomes 0.
    void RemapColours(const std::map<int32_t, int32_t>& _colourMap);

    // Player shots until the next boss turn; a negative countdown never reaches 0.
    int32_t shotsUntilTurn = 0;
    ChoiceList<uint32_t> playerShotsBeforeTurn;
    ChoiceList<uint32_t> numberShotsFired;
    ChoiceList<BubbleType> possibleBubbleTypes;
    std::map<std::string, int32_t> bubbleNames;

private:
    void Read(const Json::Value& _root);
    void ReadCounts(const Json::Value& _list, ChoiceList<uint32_t>& _into) const;
    void ReadBubbles(const Json::Value& _list);
};

} // namespace Kelvane::Fizzgrove
