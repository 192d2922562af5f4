#include "source/game/Characters/AnimationNames.h"

#include "engine/Collections/Map.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kNames[] = {
    "eAnimation_Idle",          "eAnimation_Bored",         "eAnimation_Scared",    "eAnimation_Falling",
    "eAnimation_Laugh",         "eAnimation_EvilLaugh",     "eAnimation_Hit",       "eAnimation_PlayerLoses",
    "eAnimation_ScrollComplete", "eAnimation_Dizzy",        "eAnimation_SuckInAir", "eAnimation_HoldAir",
    "eAnimation_BlowBubble",    "eAnimation_SpitBubble",
};

// 64-bit FNV-1a: no two of the names collide, and the hashes are never stored.
uint64_t HashName(const char* _name)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char* c = _name; *c != '\0'; ++c)
        hash = (hash ^ uint8_t(*c)) * 0x100000001B3ull;
    return hash;
}

// Built before the game's code runs, read-only afterwards.
const Engine::Map<uint64_t, int32_t> s_table = [] {
    Engine::Map<uint64_t, int32_t> table;
    for (int32_t value = 0; value < int32_t(std::size(kNames)); ++value)
        table.Insert(HashName(kNames[value]), value);
    return table;
}();

} // namespace

int32_t FindAnimationByName(const char* _name)
{
    int32_t value = -1;
    s_table.TryGetValue(HashName(_name), value);
    return value;
}

} // namespace Kelvane::Fizzgrove
