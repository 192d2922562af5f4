/*
 * Checks how BubbleBase turns level codes into descriptors of kind, colour, flags and marker, how
 * descriptors compare, and which kinds each predicate accepts. Decoding pigs reads a shared pig
 * pack and a running cap, so the fixture clears both around its tests. Tests that look at random
 * colours seed std::rand first and then check the set of colours drawn, not a fixed sequence.
 */
#include "source/game/Characters/PigPack.h"
#include "source/game/levelfile/BubbleBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// Stands outside the unnamed namespace because gtest finds PrintTo by argument-dependent lookup in
// the namespace of BubbleBase. The hex setting stays on for the marker too, and std::dec puts the
// stream back for whatever gtest prints next.
void PrintTo(const BubbleBase::BubbleType& _type, std::ostream* _out)
{
    *_out << "{kind " << _type.kind << ", colour " << _type.colour << ", flags 0x" << std::hex << _type.flags
          << ", marker 0x" << _type.marker << std::dec << "}";
}

namespace {

using Type = BubbleBase::BubbleType;

// Each test starts with no pig pack and a fresh cap.
class BubbleBaseTest : public ::testing::Test {
protected:
    void SetUp() override { UsePigPack({}); }
    // The pack outlives the fixture, so it is cleared again for tests that do not use this class.
    void TearDown() override { UsePigPack({}); }
    static void UsePigPack(const PigPack& _pack)
    {
        // Also called in the middle of a test to start a new count under another cap: the pig test
        // gets 2 coloured pigs from one call and 10 after the next.
        GetActivePigPack() = _pack;
        BubbleBase::ResetPigCap();
    }
};

// Flag bits above the low byte are kept for some bases and replaced for others. 0x105 is base 5
// and keeps 0x100, while 0x116 is base 22 and ends with 0x2000 instead. A flagged form can also
// change the colour: 51 gives colour 0, 0x133 gives colour 1.
TEST_F(BubbleBaseTest, LevelCodesDecodeToTheirDescriptors)
{
    struct Case {
        int32_t code;
        Type expected;
    };
    const Case cases[] = {
        {0, {0, 0, 0}},
        {1, {1, 1, 0}},
        {5, {1, 5, 0}},
        {8, {1, 8, 0}},
        {9, {1, 0, 0x20000}},
        {10, {1, 0, 0x800}},
        {11, {36, 0, 0}},
        {12, {1, 0, 0}},
        {13, {5, 0, 0}},
        {16, {15, 0, 0}},
        {26, {19, 2, 0}},
        {29, {23, 0, 0}},
        {31, {32, 2, 0x2000}},
        {39, {31, 0, 0}},
        {47, {52, 0, 0}},
        {51, {68, 0, 0}},
        // Flagged codes: base code in the low byte, flags above.
        {0x105, {1, 5, 0x100}},
        {0x10C, {1, 0, 0x100}},
        {0x116, {11, 1, 0x2000}},
        {0x2000C, {1, 0, 0x20000}},
        {0x8121, {25, 0, 0x8100}},
        {0x11A, {19, 0, 0x200}},
        {0x11C, {21, 0, 0x10000}},
        {0x11F, {32, 2, 0x2000}},
        {0x131, {64, 1, 0x2000}},
        {0x133, {68, 1, 0x2000}},
        // Base codes without a flagged form, and base 0.
        {0x10D, {0, 0, 0}},
        {0x100, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BubbleBase::FromLevelCode(c.code), c.expected) << std::hex << "code 0x" << c.code;
    // A refused code such as 0x10D gives the same descriptor as code 0, so the result alone does
    // not tell the two apart.
    EXPECT_EQ(BubbleBase::FromLevelCode(0), BubbleBase::kEmptyType);
}

TEST_F(BubbleBaseTest, CodesWithAnUnknownBaseAreEmptyAndLogged)
{
    // The low bytes are 63, 52 and 255, and -1 covers negative input. 0x34 is 52, one past base
    // 51, which is accepted further down.
    for (const int32_t code : {0x13F, 0x34, 0x1FF, -1}) {
        // Capturing restarts for each code, so every one of them has to log its own error.
        testing::internal::CaptureStderr();
        EXPECT_EQ(BubbleBase::FromLevelCode(code), BubbleBase::kEmptyType);
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find("ERROR: bubble code 0x"), std::string::npos) << logged;
        EXPECT_FALSE(BubbleBase::IsValidLevelCode(code));
    }
    EXPECT_TRUE(BubbleBase::IsValidLevelCode(0x133));
    EXPECT_TRUE(BubbleBase::IsValidLevelCode(51));
    // These are level codes, not kinds: code 16 decodes to kind 15 and code 47 to kind 52, while
    // code 15 is no child cell.
    EXPECT_TRUE(BubbleBase::IsChildCellCode(16) && BubbleBase::IsChildCellCode(27) && BubbleBase::IsChildCellCode(47));
    EXPECT_FALSE(BubbleBase::IsChildCellCode(15));
}

TEST_F(BubbleBaseTest, EventBubblesAreNeverOrangeOrPinkAndFollowTheSeed)
{
    // Seeds on each call, so two calls with the same seed and code must return the same list. The
    // 200 draws leave practically no chance that one of six colours is missed.
    auto draw = [](uint32_t _seed, int32_t _code) {
        std::srand(_seed);
        std::vector<Type> drawn;
        for (int i = 0; i < 200; ++i)
            drawn.push_back(BubbleBase::FromLevelCode(_code));
        return drawn;
    };
    // 0x12D is base 45 in its flagged form: the same kind 50, but with flags 0x2000.
    for (const int32_t code : {45, 0x12D}) {
        std::set<int32_t> colours;
        for (const Type& type : draw(11, code)) {
            EXPECT_EQ(type.kind, 50);
            EXPECT_EQ(type.flags, code == 45 ? 0u : 0x2000u);
            colours.insert(type.colour);
        }
        // Comparing whole sets checks both sides: 4 and 5 never turn up, and none of the six
        // others is missing.
        EXPECT_EQ(colours, (std::set<int32_t>{1, 2, 3, 6, 7, 8}));
        EXPECT_EQ(draw(5, code), draw(5, code));
    }
}

TEST_F(BubbleBaseTest, PigsTakeColoursOnlyWithAPigPackAndUpToTheCap)
{
    std::srand(3);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(BubbleBase::FromLevelCode(26).colour, BubbleBase::eBubbleColour_Blue);
        EXPECT_EQ(BubbleBase::FromLevelCode(31).colour, BubbleBase::eBubbleColour_Blue);
    }

    // A cap of 0 holds back only kind 32 from code 31. Kind 19 from code 26 still takes colours,
    // so it does not depend on the cap.
    UsePigPack({true, 0});
    std::set<int32_t> pig19;
    for (int i = 0; i < 60; ++i) {
        pig19.insert(BubbleBase::FromLevelCode(26).colour);
        EXPECT_EQ(BubbleBase::FromLevelCode(31).colour, BubbleBase::eBubbleColour_Blue);
    }
    EXPECT_EQ(pig19, (std::set<int32_t>{2, 3, 6}));

    // A cap of 2: once two coloured kind-32 pigs were made, the rest stay blue.
    UsePigPack({true, 2});
    int coloured = 0;
    for (int i = 0; i < 60; ++i)
        coloured += BubbleBase::FromLevelCode(31).colour != BubbleBase::eBubbleColour_Blue;
    EXPECT_EQ(coloured, 2);
    // Without a cap from the settings the cap is 10.
    UsePigPack({true, -1});
    // UsePigPack restarts only the count inside BubbleBase, so the local one is reset here.
    coloured = 0;
    for (int i = 0; i < 200; ++i)
        coloured += BubbleBase::FromLevelCode(31).colour != BubbleBase::eBubbleColour_Blue;
    EXPECT_EQ(coloured, 10);
}

TEST_F(BubbleBaseTest, EqualityIgnoresTheMarkersHighByte)
{
    // Equality looks at the marker's low byte: 0x0101 and 0x7F01 share 0x01 and are equal, 0x7F02
    // is not.
    Type a{1, 3, 0x100};
    Type b = a;
    a.marker = 0x0101;
    b.marker = 0x7F01;
    EXPECT_EQ(a, b);
    b.marker = 0x7F02;
    EXPECT_NE(a, b);
    EXPECT_NE((Type{1, 3, 0x100}), (Type{1, 3, 0x200}));
    EXPECT_NE((Type{1, 3, 0}), (Type{1, 4, 0}));

    // One shared bit is enough: flags 0x100 against mask 0x300 is true although 0x200 is not set.
    EXPECT_TRUE(BubbleBase::HasFlags(a, 0x300));
    EXPECT_FALSE(BubbleBase::HasFlags(a, 0x200));
    // Both helpers return a changed copy. Had WithFlags altered a, the next line would be left
    // with 0x2000 instead of 0.
    EXPECT_EQ(BubbleBase::WithFlags(a, 0x2000).flags, 0x2100u);
    EXPECT_EQ(BubbleBase::WithoutFlags(a, 0x100).flags, 0u);
    EXPECT_EQ(BubbleBase(4.0f, 5.0f).GetType(), BubbleBase::kEmptyType);
}

TEST(BubbleBasePredicates, HoldForTheirKinds)
{
    struct Case {
        const char* name;
        bool (*test)(BubbleBase::Kind);
        std::set<int32_t> kinds;
    };
    const Case cases[] = {
        {"15-18", &BubbleBase::IsKindRange15To18, {15, 16, 17, 18}},
        {"21 or 22", &BubbleBase::IsKind21Or22, {21, 22}},
        {"23-31", &BubbleBase::IsKindRange23To31, {23, 24, 25, 26, 27, 28, 29, 30, 31}},
        {"child cell", &BubbleBase::IsChildCellKind, {15, 20, 52}},
        {"pig", &BubbleBase::IsPigKind, {19, 32, 66, 67}},
        {"colour adopting", &BubbleBase::IsColourAdoptingKind, {9, 60, 69}},
        {"poppable", &BubbleBase::IsPoppableKind, {4, 13, 33, 34, 40, 42, 48, 49, 53, 55, 56, 57, 59, 61, 62, 63, 70}},
        {"40, 62 or 63", &BubbleBase::IsKind40Or62Or63, {40, 62, 63}},
        {"33 or 56", &BubbleBase::IsKind33Or56, {33, 56}},
        {"power shot", &BubbleBase::IsPowerShotKind, {6, 7, 40, 62, 63}},
        {"boost shot", &BubbleBase::IsBoostShotKind, {6, 7, 9, 41, 69}},
    };
    // These predicates take the whole descriptor because flags or colour can change their answer,
    // as the cases after the loop show.
    struct TypeCase {
        const char* name;
        bool (*test)(const BubbleBase::BubbleType&);
        std::set<int32_t> kinds;
    };
    const TypeCase typeCases[] = {
        {"acts as 2", &BubbleBase::ActsAsKind2, {2}},
        {"acts as 3", &BubbleBase::ActsAsKind3, {3}},
        {"match colour", &BubbleBase::HasMatchColour, {1, 9, 60, 68, 69}},
        {"match candidate", &BubbleBase::IsMatchCandidate, {1, 9, 43, 60, 68, 69}},
        {"counted special", &BubbleBase::IsCountedSpecialKind,
         {5, 10, 11, 12, 23, 24, 25, 27, 29, 31, 36, 37, 38, 44, 45, 46, 47, 51, 54, 64, 65}},
        {"10 or piece state", &BubbleBase::IsKind10OrPieceState, {10}},
    };
    // Each list must be complete: a kind that is accepted but not listed fails just like one that
    // is listed but refused.
    for (int32_t kind = 0; kind <= 70; ++kind) {
        for (const Case& c : cases) {
            EXPECT_EQ(c.test(kind), c.kinds.count(kind) == 1) << c.name << " " << kind;
            // The same predicate also accepts a descriptor, which converts to Kind.
            EXPECT_EQ(c.test(Type{kind, 3, 0}), c.kinds.count(kind) == 1) << c.name << " " << kind;
        }
        for (const TypeCase& c : typeCases)
            EXPECT_EQ(c.test(Type{kind, 3, 0}), c.kinds.count(kind) == 1) << c.name << " " << kind;
        EXPECT_EQ(BubbleBase::IsNotKind6Or7(kind), kind != 6 && kind != 7);
    }

    // The flags make colourless kind-1 bubbles act as other kinds.
    const Type cloud{1, 0, 0x800};
    const Type honey{1, 0, 0x20000};
    EXPECT_TRUE(BubbleBase::ActsAsKind2(cloud));
    EXPECT_TRUE(BubbleBase::ActsAsKind3(honey));
    EXPECT_FALSE(BubbleBase::IsMatchCandidate(cloud));
    EXPECT_FALSE(BubbleBase::HasMatchColour(honey));
    EXPECT_TRUE(BubbleBase::IsCountedSpecialKind(cloud));
    // Kind 2 is not in the counted list; the flags 0x20000 and 0x800 make it count.
    EXPECT_TRUE(BubbleBase::IsCountedSpecialKind(Type{2, 0, 0x20800}));
    // 0x900 is 0x800 with 0x100 added, and the extra bit stops the bubble from acting as kind 2.
    EXPECT_FALSE(BubbleBase::ActsAsKind2(Type{1, 0, 0x900}));
    for (const uint64_t state : {0x4000u, 0x8000u, 0x10000u})
        EXPECT_TRUE(BubbleBase::IsKind10OrPieceState(Type{24, 0, state}));
    // 0xC000 is 0x4000 and 0x8000 together. Each state counts alone but this pair does not, so a
    // plain test for any of the bits would be wrong.
    EXPECT_FALSE(BubbleBase::IsKind10OrPieceState(Type{24, 0, 0xC000}));
}

} // namespace
} // namespace Kelvane::Fizzgrove
