/*
 * Pins the interaction tables and the event rules to literal numbers, so that a changed entry
 * shows up as a failing pair. Bubbles are built from kind and flags alone and run through the
 * lookups for blasts, neighbours, source and target pairs, activation and dropping. The table
 * sizes have to be read before the first lookup of an absent key, because such a lookup adds that
 * key.
 */
#include "source/game/BubbleInteractionTables.h"
#include "source/game/PackEventManager.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

namespace Tables = BubbleInteractionTables;
using BubbleType = BubbleBase::BubbleType;

// Leaves the colour at 0, so the expected numbers rest on kind and flags only.
BubbleType Kind(int32_t _kind, uint64_t _flags = 0)
{
    return BubbleType{_kind, 0, _flags};
}

TEST(BubbleInteractionTables, BlastAndNeighbourTypesByKindAndFlags)
{
    // Both sizes are checked ahead of the loop, since looking up absent keys such as kind 2 makes
    // the tables grow.
    EXPECT_EQ(Tables::BlastInteractionTypes().size(), 24u);
    EXPECT_EQ(Tables::NeighbourInteractionTypes().size(), 27u);
    struct Case {
        BubbleType type;
        uint32_t blast;
        uint32_t neighbour;
    };
    // With no flags set, the kind is the key. Kind 70 gives 1 and 0 on its own, but 1 and 4 with
    // flag 0x10000, just like kind 1. Kind 5 loses its blast type once flag 256 is set, because
    // 256 is then looked up instead of 5.
    const Case cases[] = {
        {Kind(1), 1, 2},          {Kind(70), 1, 0},         {Kind(15), 0, 4},        {Kind(17), 0, 4},
        {Kind(18), 0, 4},         {Kind(19), 0, 4},         {Kind(5), 1, 0},         {Kind(12), 1, 1},
        {Kind(11), 0, 0},         {Kind(10), 1, 4},         {Kind(45), 1, 3},        {Kind(51), 1, 3},
        {Kind(54), 1, 3},         {Kind(44), 1, 0},         {Kind(43), 1, 0},        {Kind(38), 0, 0},
        {Kind(1, 2048), 1, 2},    {Kind(1, 0x20000), 1, 4}, {Kind(1, 0x4000), 1, 1}, {Kind(1, 0x8000), 1, 3},
        // The flag word is the key whatever the kind.
        {Kind(1, 0x10000), 1, 4}, {Kind(70, 0x10000), 1, 4},
        // Keys that neither table holds.
        {Kind(2), 0, 0},          {Kind(3), 0, 0},          {Kind(4), 0, 0},         {Kind(9), 0, 0},
        {Kind(1, 256), 0, 0},     {Kind(1, 4096), 0, 0},    {Kind(5, 256), 0, 0},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.type.kind) + " flags " + std::to_string(entry.type.flags));
        EXPECT_EQ(Tables::GetInteractionType(Tables::BlastInteractionTypes(), entry.type), entry.blast);
        EXPECT_EQ(Tables::GetInteractionType(Tables::NeighbourInteractionTypes(), entry.type), entry.neighbour);
    }
    // An absent key is added with type 0 and reads 0 again.
    EXPECT_EQ(Tables::BlastInteractionTypes().count(256), 1u);
    // Kind 7 with flag 256 has the same key as the kind 1 and kind 5 cases above, so it finds the
    // entry that the loop added.
    EXPECT_EQ(Tables::GetInteractionType(Tables::BlastInteractionTypes(), Kind(7, 256)), 0u);
}

TEST(PackEventManagerTables, PairInteractions)
{
    struct Case {
        BubbleType source;
        BubbleType target;
        int32_t result;
    };
    // The result belongs to the pair and not to either side: target 45 gives 0, 3, 5 and 4 for
    // sources 5, 4, 49 and 40. Flags on the target count too, as source 36 gives 3 on flag 0x8000
    // but 0 on flag 0x10000.
    const Case cases[] = {
        {Kind(5), Kind(54), 7},
        {Kind(44), Kind(54), 7},
        {Kind(5), Kind(45), 0},
        {Kind(4), Kind(45), 3},
        {Kind(49), Kind(45), 5},
        {Kind(40), Kind(45), 4},
        {Kind(1), Kind(5), 0},
        {Kind(1), Kind(45), 0},
        {Kind(33), Kind(12), 5},
        {Kind(56), Kind(12), 5},
        {Kind(57), Kind(12), 5},
        {Kind(59), Kind(12), 5},
        {Kind(4), Kind(12), 0},
        // Interactive sources.
        {Kind(5), Kind(11), 1},
        {Kind(36), Kind(38), 2},
        {Kind(11), Kind(45), 4},
        {Kind(64), Kind(1, 0x10000), 4},
        {Kind(36), Kind(1, 0x8000), 3},
        {Kind(36), Kind(1, 0x10000), 0},
        {Kind(1, 0x4000), Kind(46), 1},
        // Poppable sources.
        {Kind(49), Kind(5), 1},
        {Kind(4), Kind(44), 5},
        {Kind(13), Kind(65), 1},
        {Kind(13), Kind(38), 2},
        {Kind(42), Kind(1, 0x4000), 3},
        {Kind(70), Kind(1, 0x10000), 0},
        {Kind(48), Kind(1, 0x10000), 4},
        {Kind(4), Kind(2), 0},
        // A poppable target takes nothing, even shielded.
        {Kind(11), Kind(4, 0x4000), 0},
        // Power shots.
        {Kind(6), Kind(37), 1},
        {Kind(7), Kind(38), 2},
        {Kind(7), Kind(1, 0x8000), 4},
        {Kind(41), Kind(3), 6},
        {Kind(41), Kind(1, 2048), 6},
        {Kind(6), Kind(3), 0},
        {Kind(41), Kind(47), 0},
        {Kind(9), Kind(5), 0},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(PackEventManager::GetPairInteraction(entry.source, entry.target), entry.result)
            << entry.source.kind << "/" << entry.source.flags << " on " << entry.target.kind << "/" << entry.target.flags;
}

TEST(PackEventManagerTables, ActivationTypesAndInteractiveBubbles)
{
    // Events are cast from numbers, so this fixes the numeric values themselves and renumbering
    // the enum makes the test fail. Flag 0x20000 overrides the kind: kind 1 alone gives 0, with
    // the flag 9.
    const std::pair<BubbleType, PackEvent::eEvent> activations[] = {
        {Kind(1, 0x20000), PackEvent::eEvent(9)}, {Kind(1), PackEvent::eEvent(0)},  {Kind(70), PackEvent::eEvent(1)},
        {Kind(34), PackEvent::eEvent(1)},         {Kind(5), PackEvent::eEvent(6)},  {Kind(9), PackEvent::eEvent(21)},
        {Kind(11), PackEvent::eEvent(2)},         {Kind(36), PackEvent::eEvent(3)}, {Kind(37), PackEvent::eEvent(4)},
        {Kind(38), PackEvent::eEvent(5)},         {Kind(44), PackEvent::eEvent(10)}, {Kind(46), PackEvent::eEvent(7)},
        {Kind(47), PackEvent::eEvent(8)},         {Kind(51), PackEvent::eEvent(11)}, {Kind(54), PackEvent::eEvent(12)},
        {Kind(64), PackEvent::eEvent(13)},        {Kind(65), PackEvent::eEvent(14)}, {Kind(45), PackEvent::eEvent(0)},
    };
    for (const auto& [type, event] : activations)
        EXPECT_EQ(PackEventManager::GetActivationType(type), event) << type.kind << "/" << type.flags;
    for (const BubbleType& type : {Kind(2), Kind(3), Kind(45), Kind(65), Kind(9, 0x4000), Kind(1, 2048)})
        EXPECT_TRUE(PackEventManager::IsInteractiveBubble(type)) << type.kind << "/" << type.flags;
    // Only kind 2 is expected to be interactive here. Flag 0x100 neither makes kind 1 interactive
    // nor stops kind 2 from being so, while flag 2048 in the list above does make kind 1
    // interactive.
    for (const BubbleType& type : {Kind(1), Kind(4), Kind(12), Kind(1, 0x100), Kind(2, 0x100)})
        EXPECT_EQ(PackEventManager::IsInteractiveBubble(type), type.kind == 2) << type.kind << "/" << type.flags;
    // Sweeps the whole range from 0 to 70, so a kind that wrongly joins 11, 36 and 64 is caught as
    // well.
    for (int32_t kind = 0; kind <= 70; ++kind)
        EXPECT_EQ(PackEventManager::ActivatesWhenDropped(kind), kind == 11 || kind == 36 || kind == 64) << kind;
}

} // namespace
} // namespace Kelvane::Fizzgrove
