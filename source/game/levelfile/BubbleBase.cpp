/*
 * Turns the cell codes of a level into bubble descriptors and answers the kind questions asked of
 * them. Plain codes go through FromLevelCode; anything above 51 passes to FromFlaggedLevelCode,
 * which splits off the low byte and calls back for the base descriptor. Pig and event colours are
 * drawn at random during decoding, so the order in which cells are decoded affects the result.
 * Kind-32 pigs also share a running count and a cap, which ResetPigCap has to renew before the
 * cells of a new level are decoded.
 */
#include "source/game/levelfile/BubbleBase.h"

#include "engine/Core/Log.h"
#include "engine/Core/Random.h"

#include <cstdio>
#include <initializer_list>

namespace Kelvane::Fizzgrove {

namespace {

using BubbleType = BubbleBase::BubbleType;

// Sizes the kind table and bounds both decoders, so raise it together with a new table entry: a
// missing entry would be zero and decode silently as no bubble.
constexpr int32_t kLastBaseCode = 51;
constexpr uint64_t kFlagWantedPig = 0x200;
constexpr uint64_t kFlagNotForecast = 0x2000;
constexpr uint64_t kFlagPieceStateA = 0x4000;
constexpr uint64_t kFlagPieceStateB = 0x8000;
constexpr uint64_t kFlagPieceStateC = 0x10000;
constexpr int32_t kDefaultPigCap = 10;

// The kind each code 0-51 gives.
constexpr int8_t kKindOfCode[kLastBaseCode + 1] = {
    0,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  36, 1,  5,  8,  9,  15, 16, 37, 17, 18, 10, 11, 12, 14, 38,
    19, 20, 21, 23, 22, 32, 24, 25, 26, 27, 28, 29, 30, 31, 43, 44, 45, 46, 47, 50, 51, 52, 54, 64, 65, 68,
};

// Coloured kind-32 pigs made in this level, and their cap.
int32_t s_colouredPig32Count = 0;
int32_t s_pigCap = kDefaultPigCap;

// The three pig colours come from draws 0, 1 and 2; blue also takes whatever the other cases
// leave.
int32_t DrawPigColour()
{
    switch (Engine::RandomRange(0, 3)) {
    case 2: return BubbleBase::eBubbleColour_Purple;
    case 1: return BubbleBase::eBubbleColour_Green;
    default: return BubbleBase::eBubbleColour_Blue;
    }
}

} // namespace

const BubbleType BubbleBase::kEmptyType{};
// Both hooks may stay null: pigs are then blue and the default cap holds.
bool (*BubbleBase::s_additionalPigsActive)() = nullptr;
int32_t (*BubbleBase::s_activePigCap)() = nullptr;

BubbleType BubbleBase::WithFlags(BubbleType _type, uint64_t _mask)
{
    _type.flags |= _mask;
    return _type;
}

BubbleType BubbleBase::WithoutFlags(BubbleType _type, uint64_t _mask)
{
    _type.flags &= ~_mask;
    return _type;
}

// The cast to unsigned sends negative codes to the flagged decoder too, so the table is indexed
// with 0 to 51 only.
BubbleType BubbleBase::FromLevelCode(int32_t _code)
{
    const uint32_t code = uint32_t(_code);
    if (code > uint32_t(kLastBaseCode))
        return FromFlaggedLevelCode(code);
    switch (code) {
    case 9: return {1, eBubbleColour_None, BubbleBase::kHoneyModifier};
    case 10: return {1, eBubbleColour_None, BubbleBase::kCloudModifier};
    case 12: return {1, eBubbleColour_None, 0};
    case 26: return MakePig19();
    case 31: return MakePig32();
    case 45: return {50, RandomEventColour(), 0};
    default: break;
    }
    // Codes 1 to 8 are the colour numbers themselves: code 5 gives a pink kind-1 bubble.
    if (code >= 1 && code <= 8)
        return {1, int32_t(code), 0};
    return {kKindOfCode[code], eBubbleColour_None, 0};
}

// The code 0x1005 splits into base 5 and flags 0x1000, giving a pink kind-1 bubble with the candy
// modifier. Which bases keep their own flags, get a fixed flag or come out empty is decided kind
// by kind below.
BubbleType BubbleBase::FromFlaggedLevelCode(uint32_t _code)
{
    const int32_t base = int32_t(_code & 0xFF);
    const uint64_t flags = _code & 0xFFFFFF00u;
    if (base > kLastBaseCode) {
        char text[96];
        std::snprintf(text, sizeof text, "bubble code 0x%X: base code %d is no bubble; the cell is left empty", _code,
                      base);
        Engine::LogError(text);
        return kEmptyType;
    }
    if (base == 0)
        return kEmptyType;
    if (base <= 8)
        return {1, base, flags};
    // Taken before the general path, because kind 50 has no case in the switch and would end as
    // the empty descriptor.
    if (base == 45)
        return {50, RandomEventColour(), kFlagNotForecast};
    // The base is at most 51 here, so this call cannot come back into this method.
    const BubbleType decoded = FromLevelCode(base);
    switch (decoded.kind) {
    case 1: return {1, eBubbleColour_None, flags};
    case 11: return {11, eBubbleColour_Aqua, kFlagNotForecast};
    case 19: return {19, eBubbleColour_None, kFlagWantedPig};
    case 21:
    case 22: return {decoded.kind, eBubbleColour_None, kFlagPieceStateC};
    // Keeps the colour MakePig32 chose, since a coloured pig has already been counted against the
    // cap.
    case 32: return {32, decoded.colour, kFlagNotForecast};
    case 64:
    case 65:
    case 68: return {decoded.kind, eBubbleColour_Aqua, kFlagNotForecast};
    default: break;
    }
    // Other kinds cannot carry flags: 0x10D has base 13, which is kind 5, and becomes empty
    // without a log entry.
    if (IsKindRange23To31(decoded) || decoded.kind == 36 || decoded.kind == 44)
        return {decoded.kind, eBubbleColour_None, flags};
    return kEmptyType;
}

bool BubbleBase::IsValidLevelCode(int32_t _code)
{
    // Looks at the low byte alone: 0x133 (base 51) passes and 0x134 (base 52) does not. Passing
    // does not promise a bubble, as 0x100 has base 0 and decodes to empty.
    return (uint32_t(_code) & 0xFF) <= uint32_t(kLastBaseCode);
}

bool BubbleBase::IsChildCellCode(int32_t _code)
{
    return _code == 16 || _code == 27 || _code == 47;
}

BubbleType BubbleBase::MakePig19()
{
    const bool coloured = s_additionalPigsActive != nullptr && s_additionalPigsActive();
    const int32_t colour = coloured ? DrawPigColour() : eBubbleColour_Blue;
    return {19, colour, 0};
}

BubbleType BubbleBase::MakePig32()
{
    int32_t colour = eBubbleColour_Blue;
    // The cap is tested before the draw, so a pig past it is blue and uses up no random number. A
    // drawn blue is not counted: with a cap of 10, blue pigs may appear between the ten coloured
    // ones.
    if (s_additionalPigsActive != nullptr && s_additionalPigsActive() && s_colouredPig32Count < s_pigCap) {
        colour = DrawPigColour();
        if (colour != eBubbleColour_Blue)
            ++s_colouredPig32Count;
    }
    return {32, colour, kFlagNotForecast};
}

int32_t BubbleBase::RandomEventColour()
{
    static constexpr int32_t kColours[6] = {eBubbleColour_Blue, eBubbleColour_Green, eBubbleColour_Purple,
                                            eBubbleColour_Dud,  eBubbleColour_Yellow, eBubbleColour_Aqua};
    // The index fits the six entries because the upper bound of the range is exclusive.
    return kColours[Engine::RandomRange(0, 6)];
}

void BubbleBase::ResetPigCap()
{
    s_colouredPig32Count = 0;
    const int32_t cap = s_activePigCap != nullptr ? s_activePigCap() : -1;
    s_pigCap = cap == -1 ? kDefaultPigCap : cap;
}

bool BubbleBase::IsChildCellKind(Kind _kind)
{
    // The kinds that the codes 16, 27 and 47 of IsChildCellCode decode to; keep the two lists in
    // step.
    return IsOneOf(_kind.value, {15, 20, 52});
}

bool BubbleBase::IsPigKind(Kind _kind)
{
    return IsOneOf(_kind.value, {19, 32, 66, 67});
}

bool BubbleBase::IsColourAdoptingKind(Kind _kind)
{
    return IsOneOf(_kind.value, {9, 60, 69});
}

bool BubbleBase::IsPoppableKind(Kind _kind)
{
    return IsOneOf(_kind.value, {4, 13, 33, 34, 40, 42, 48, 49, 53, 55, 56, 57, 59, 61, 62, 63, 70});
}

bool BubbleBase::IsKind40Or62Or63(Kind _kind)
{
    return IsOneOf(_kind.value, {40, 62, 63});
}

bool BubbleBase::IsPowerShotKind(Kind _kind)
{
    return IsOneOf(_kind.value, {6, 7, 40, 62, 63});
}

bool BubbleBase::IsBoostShotKind(Kind _kind)
{
    return IsOneOf(_kind.value, {6, 7, 9, 41, 69});
}

bool BubbleBase::ActsAsKind2(const BubbleType& _type)
{
    // The whole flag word is compared, so a kind-1 bubble with the cloud modifier and a further
    // flag does not count.
    return _type.kind == 2 || (_type.kind == 1 && _type.flags == BubbleBase::kCloudModifier);
}

bool BubbleBase::ActsAsKind3(const BubbleType& _type)
{
    return _type.kind == 3 || (_type.kind == 1 && _type.flags == BubbleBase::kHoneyModifier);
}

bool BubbleBase::HasMatchColour(const BubbleType& _type)
{
    return IsOneOf(_type.kind, {9, 60, 68, 69}) || (_type.kind == 1 && _type.flags != BubbleBase::kHoneyModifier);
}

bool BubbleBase::IsMatchCandidate(const BubbleType& _type)
{
    // Rejects the cloud modifier first, as HasMatchColour would accept such a kind-1 bubble.
    if (_type.flags == BubbleBase::kCloudModifier)
        return false;
    return _type.kind == 43 || HasMatchColour(_type);
}

bool BubbleBase::IsCountedSpecialKind(const BubbleType& _type)
{
    // HasFlags needs just one bit of the mask, so either modifier is enough here, even beside
    // other flags.
    return IsOneOf(_type.kind, {5, 10, 11, 12, 23, 24, 25, 27, 29, 31, 36, 37, 38, 44, 45, 46, 47, 51, 54, 64, 65}) ||
           HasFlags(_type, BubbleBase::kCloudModifier | BubbleBase::kHoneyModifier);
}

bool BubbleBase::IsKind10OrPieceState(const BubbleType& _type)
{
    // The piece states are compared as whole flag words: 0x10000 matches, 0x10100 does not.
    return _type.kind == 10 || _type.flags == kFlagPieceStateA || _type.flags == kFlagPieceStateB ||
           _type.flags == kFlagPieceStateC;
}

} // namespace Kelvane::Fizzgrove
