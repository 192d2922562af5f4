/*
 * Looks up which animation stands in for a still decoration picture. The id pairs are compiled in
 * as a constant list; filling copies them into one hash table, and lookups search that table and
 * not the list. A lookup made before the fill or after a clear therefore finds nothing.
 */
#include "source/map/AnimatedDecorations.h"

#include <unordered_map>

namespace Kelvane::Fizzgrove {

namespace {

struct Pair {
    uint32_t still;
    uint32_t animation;
};

constexpr Pair kPairs[] = {
    {0x13232794, 0xAEC1B7C2}, {0xFFAF5E58, 0xB57DB63B}, {0x1731569C, 0x0E8B72AB}, {0x00A594B4, 0xE6CC6DA6},
    {0xED5C451D, 0x5F531F2D}, {0x2F066145, 0xF79CC975}, {0xC387339E, 0xB01ACBAF}, {0x86314D23, 0x1E5413C3},
    {0x6524B526, 0x2D71794C}, {0x39BEB71F, 0x162E3A21}, {0x3B4FA3A7, 0x3A8D0C0C}, {0xCA2AE169, 0xA433D309},
    {0x117A9228, 0x47A89ECC}, {0xD4060F7B, 0x782D2B1F}, {0x709DBC9E, 0xA09CA9AB}, {0x81894269, 0x2F5DE36E},
    {0x4BEDC8E0, 0x220C6367}, {0xA2C32091, 0x458A44AD}, {0x139A5849, 0x93B89C2A}, {0x7113B8A0, 0x243662D9},
    {0x42D7EEAA, 0x50C1B3FB}, {0x2E631F2A, 0x8859CA0E}, {0xBD2127D5, 0x881B350D}, {0x2E631F29, 0x8859CA0F},
    {0xB59C6573, 0x1F21449E}, {0x3C463D63, 0x8BF3DFC9}, {0x09743D63, 0xE8ACF6A4}, {0x32669EB3, 0xEC90BB0B},
    {0xF2F6E859, 0xDFFAAB65}, {0x624C7162, 0x708ACB51}, {0x03A2CA70, 0xAFA7F492}, {0xB4830AF2, 0x708ACB52},
    {0x4C9E9454, 0x7A40BE6C}, {0xAFCE7301, 0x4DFBF66D}, {0xCE8EA3F5, 0xD945230C}, {0xB6C74BAD, 0x4DFBF66E},
    {0xB1C2864D, 0x5419BAED}, {0xEA8D91A6, 0xB28A6C09}, {0x14999858, 0x9BBB69C7}, {0xF6385894, 0x37EE2750},
    {0x43B22AA2, 0x5F245C46}, {0x5A374CBD, 0x275B9B28}, {0x745CCF2D, 0x7D5EA548}, {0x386093C1, 0xB2D30868},
};

// The table is built on the first call, so it exists whenever one of the functions below needs it.
std::unordered_map<uint32_t, uint32_t>& Table()
{
    static std::unordered_map<uint32_t, uint32_t> table;
    return table;
}

} // namespace

void FillAnimatedDecorationTable()
{
    // Assigning through the index makes a second fill harmless: it writes the same values over the
    // same keys.
    for (const Pair& pair : kPairs)
        Table()[pair.still] = pair.animation;
}

void ClearAnimatedDecorationTable()
{
    Table().clear();
}

bool FindAnimatedDecoration(uint32_t _stillId, uint32_t& _animationId)
{
    // The output is written on a miss too, so a caller's earlier value does not survive the call.
    const auto found = Table().find(_stillId);
    _animationId = found != Table().end() ? found->second : 0;
    return found != Table().end();
}

} // namespace Kelvane::Fizzgrove
