/*
 * Answers which art belongs to a bubble descriptor, mostly by looking up its kind in constant
 * tables and handling the exceptions in code first. Base art starts from the kind, with colour,
 * strength, a random variant, an app toggle or the running event deciding in special cases.
 * Overlays are chosen separately from the flags, and the caller's list is rebuilt on each call.
 * The variant drawn for the board has to be handed back by the caller when it asks for loose or
 * appear art, because nothing is remembered here between calls.
 */
#include "source/game/base/BubbleArt.h"

#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/game/base/GameHelper.h"
#include "source/game/Characters/PigPack.h"
#include "source/game/base/PeepletBubbles.h"
#include "source/state/AppToggles.h"

#include <cstdio>

namespace Kelvane::Fizzgrove {

namespace {

using Type = BubbleBase::BubbleType;

// One more than the last kind, so that a kind is its own index into the tables. Raising kLastKind
// enlarges them and the accepted range together.
constexpr int32_t kKindCount = BubbleArt::kLastKind + 1;
// Colours 0 to 8 index the colour tables directly. Entry 0 holds id 0, which means nothing to
// draw.
constexpr int32_t kColourCount = 9;

// These are compared with the whole flags value, not tested as bits, so a marker combined with
// another flag no longer matches as a marker.
constexpr uint64_t kFlagNoOverlay = 0x200;
constexpr uint64_t kFlagMarker = 0x400;
constexpr uint64_t kFlagPieceA = 0x4000;
constexpr uint64_t kFlagPieceB = 0x8000;
constexpr uint64_t kFlagPieceC = 0x10000;

constexpr uint32_t kOutsideEventTexture = 0xD6AC4C03;
constexpr uint32_t kPigSkeleton = 0xDA5A8148;
constexpr uint32_t kLavaLink = 0x7AFD3455;
constexpr float kPigScale = 0.75f;
// The float nearest 2/3.
constexpr float kPieceDamagedBelow = 0.6666667f;

constexpr const char* kCollectionEvent = "Collection_Mini";
constexpr const char* kWantedPigsEvent = "Wanted_Pigs";

constexpr uint32_t kColourTextures[kColourCount] = {0,          0xAD77E6E5, 0xD9886A23, 0x559AE67A, 0xF3480937,
                                                    0x6366A45F, 0xED2E8465, 0x77E53D08, 0x5CD9DDDD};
constexpr uint32_t kFreeObjectTextures[kColourCount] = {0,          0xD6AC4C03, 0xAC113187, 0xECA7F816, 0x311B5E9B,
                                                        0x35EF6BC3, 0x2B01D9C9, 0xBBC05CA4, 0x9AAD3341};
// Kind 12's three looks on the board and loose, and their appear animations.
constexpr uint32_t kKind12Looks[3] = {0x4684EC1B, 0x4684EC1C, 0x4684EC1D};
// Runs parallel to the looks above: the same variant must pick the matching entry in both, or a
// bubble would appear with one look and settle into another.
constexpr uint32_t kKind12Appear[3] = {0x8A3E11FA, 0x8A3E11FB, 0x8A3E11FC};

// Fields not passed here keep their defaults: no effect, no rotation and no offset.
BubbleAsset Asset(int32_t _type, uint32_t _id, float _scale = 1.0f)
{
    BubbleAsset asset;
    asset.type = _type;
    asset.id = _id;
    asset.scale = _scale;
    return asset;
}

struct KindArt {
    int32_t kind;
    int32_t type;
    uint32_t id;
};

constexpr int32_t T = BubbleAsset::eTexture;
constexpr int32_t A = BubbleAsset::eTimeline;
constexpr int32_t S = BubbleAsset::eSkeletal;

// Kinds 1 and 50 are missing because GetDefaultArt answers them before it reaches this table.
// Kinds 32 and 66 are drawn through GetFreeObjectArt and have no base art here. The kinds listed
// must stay within 0-70, since filling the tables does no range check.
constexpr KindArt kBoardArt[] = {
    {2, A, 0xC98A5DC1},  {3, A, 0x32E1D55D},  {4, A, 0xBBC44D0A},  {5, A, 0x37D10C58},  {6, A, 0x70F054B0},
    {7, A, 0x313F37EA},  {8, T, 0x2EBC8504},  {9, A, 0xBCD3828F},  {10, A, 0xD348A663}, {11, A, 0xA8D37BED},
    {12, A, 0x4684EC1B}, {13, A, 0xE579D241}, {16, S, 0xBC252CDF}, {17, S, 0xD385C0DB}, {18, S, 0xB15E5A04},
    {19, A, 0xFD74E621}, {21, T, 0x405D80C4}, {22, T, 0x61A8EE88}, {23, T, 0x99F74F48}, {24, T, 0xF2D5A330},
    {25, T, 0xF45E7A37}, {26, T, 0xF2D5A330}, {27, T, 0xF2D5A330}, {28, T, 0x99F74F48}, {29, T, 0x99F74F48},
    {30, T, 0xA91EE2C6}, {31, T, 0xA91EE2C6}, {33, A, 0xD6D40E71}, {34, A, 0x61B19358}, {35, T, 0x04EC9B2B},
    {36, A, 0x19D00DC7}, {37, A, 0xD56E09F1}, {38, A, 0x34886FC2}, {40, A, 0xB21DE10C}, {41, A, 0xA29EDF94},
    {42, A, 0xE9340414}, {43, A, 0x6EAA3A2A}, {44, A, 0xCE365199}, {45, A, 0xB17D0278}, {46, A, 0xE50B302A},
    {47, A, 0xC95BB2FC}, {48, A, 0x1D608CAB}, {49, A, 0x79F08656}, {53, A, 0x43C2C3D7}, {54, A, 0x0A71DCB1},
    {55, A, 0x6236D36A}, {56, A, 0x2A22F7D8}, {57, A, 0x60BC225F}, {59, A, 0x1A07EE19}, {60, A, 0x02E07D24},
    {61, A, 0x18356818}, {62, A, 0xAF51AF66}, {63, A, 0xFE6F03ED}, {64, A, 0x385F602C}, {65, A, 0xAB6352CB},
    {68, A, 0xBF2A8F53}, {69, A, 0x8A9D4F7F}, {70, A, 0x42F71992},
};
// Kinds 1 and 12 have appear art too, but GetAppearArt picks it by colour or variant without
// coming here.
constexpr KindArt kAppearArt[] = {{2, A, 0x354DB713}, {10, A, 0xD348A663}};

// The tables by kind, filled once: every kind not listed is the empty asset.
struct KindTables {
    BubbleAsset board[kKindCount];
    BubbleAsset appear[kKindCount];

    KindTables()
    {
        for (const KindArt& art : kBoardArt)
            board[art.kind] = Asset(art.type, art.id);
        for (const KindArt& art : kAppearArt)
            appear[art.kind] = Asset(art.type, art.id);
    }
};

const KindTables& Tables()
{
    // Built on the first lookup and shared from then on; the language makes this initialisation
    // happen once even if several threads arrive together.
    static const KindTables s_tables;
    return s_tables;
}

bool IsValidKind(int32_t _kind)
{
    if (_kind >= 0 && _kind < kKindCount)
        return true;
    char line[96];
    std::snprintf(line, sizeof(line), "BubbleArt: bubble kind %d is outside 0-70; nothing is drawn", _kind);
    Engine::LogError(line);
    return false;
}

// The check runs before the index is used, so a bad kind gives the empty asset instead of a read
// outside the table. Both results live in static storage, which is why returning a reference is
// sound.
const BubbleAsset& BoardEntry(int32_t _kind)
{
    return IsValidKind(_kind) ? Tables().board[_kind] : BubbleArt::kEmpty;
}

const BubbleAsset& AppearEntry(int32_t _kind)
{
    return IsValidKind(_kind) ? Tables().appear[_kind] : BubbleArt::kEmpty;
}

// An out-of-range colour gives 0, the id for nothing to draw. Taking the array by reference to its
// exact size makes the compiler refuse a table of another length.
uint32_t ByColour(const uint32_t (&_table)[kColourCount], int32_t _colour)
{
    return _colour >= 0 && _colour < kColourCount ? _table[_colour] : 0;
}

// Kind 12's look by its variant: 0, 1, anything else the third.
uint32_t Kind12Look(const uint32_t (&_looks)[3], int32_t _variant)
{
    return _looks[_variant == 0 ? 0 : _variant == 1 ? 1 : 2];
}

// Kinds 21-31: the textures of their three piece states.
uint32_t PieceArt(int32_t _kind, uint64_t _flags, float _strengthRatio)
{
    // Kinds 21 and 22 keep their base texture in all three states, whatever the strength ratio.
    if (_kind == 21)
        return 0x405D80C4;
    if (_kind == 22)
        return 0x61A8EE88;
    // The remaining kinds share four sets of pictures, and the column picks the set. Kinds 24, 26
    // and 27, for example, all use column 1.
    int32_t column;
    switch (_kind) {
    case 23: case 28: case 29: column = 0; break;
    case 24: case 26: case 27: column = 1; break;
    case 25: column = 2; break;
    case 30: case 31: column = 3; break;
    default: return 0;
    }
    static constexpr uint32_t kStateA[4] = {0x2B4CB9AA, 0xF7DB5A92, 0x589E8655, 0xE4DEBFE4};
    // These repeat the base textures of kBoardArt for the same kinds, so an undamaged piece in
    // this state looks like its base art. Change the two together.
    static constexpr uint32_t kStateBWhole[4] = {0x99F74F48, 0xF2D5A330, 0xF45E7A37, 0xA91EE2C6};
    static constexpr uint32_t kStateBDamaged[4] = {0x6E967398, 0xFC138DB0, 0x1F8BABE9, 0xBCE7DE9A};
    static constexpr uint32_t kStateC[4] = {0xDA3664F3, 0x78D2885B, 0xD2F6044C, 0xAAE8B25B};
    if (_flags == kFlagPieceA)
        return kStateA[column];
    // A piece at 2 of 3 strength gives the float 0.6666667, which still counts as whole; at 1 of 3
    // it shows the damaged picture.
    if (_flags == kFlagPieceB)
        return _strengthRatio >= kPieceDamagedBelow ? kStateBWhole[column] : kStateBDamaged[column];
    return kStateC[column];
}

// Describes one connecting piece of kind 44: the flag bit that asks for it, its offset from the
// bubble's centre with y down, and its turn in degrees.
struct LavaLink {
    uint64_t bit;
    Engine::Vec2 offset;
    float rotation;
};
// Left, upper left, upper right, right, lower right, lower left.
const LavaLink kLavaLinks[] = {
    {0x40000, {-30.0f, 0.0f}, 0.0f},    {0x80000, {-19.0f, -24.0f}, -55.0f}, {0x400000, {19.0f, -24.0f}, -125.0f},
    {0x200000, {30.0f, 0.0f}, 180.0f},  {0x800000, {19.0f, 24.0f}, 125.0f},  {0x100000, {-19.0f, 24.0f}, 55.0f},
};

} // namespace

const BubbleAsset BubbleArt::kEmpty{};

BubbleAsset BubbleArt::GetDefaultArt(const Type& _type)
{
    switch (_type.kind) {
    case 1:
        return Asset(T, ByColour(kColourTextures, _type.colour));
    case 16:
    case 17:
    case 18: {
        BubbleAsset asset = BoardEntry(_type.kind);
        // The id stays the same and just the type changes, so with the toggle off the same id is
        // asked for as a timeline animation.
        if (!GetAppToggles().spinePeeplet)
            asset.type = A;
        return asset;
    }
    case 50:
        return Asset(T, GetCollectionBubbleTexture(_type));
    default:
        return BoardEntry(_type.kind);
    }
}

// Kind 45 switches picture as soon as it is below full strength: a ratio of 0.5 gives the second
// id. Kind 12 draws a new random variant on each call, so asking twice for one bubble can change
// its look.
BubbleAsset BubbleArt::GetBoardArt(const Type& _type, int32_t& _variant, float _strengthRatio)
{
    _variant = 0;
    if (_type.kind == 45)
        return Asset(A, _strengthRatio >= 1.0f ? 0xB17D0278 : 0x028DC4DB);
    if (_type.kind == 12) {
        _variant = Engine::CosmeticRandomRange(0, 3);
        return Asset(A, Kind12Look(kKind12Looks, _variant));
    }
    return GetDefaultArt(_type);
}

// Strength plays no part once a bubble is loose, so kind 45 is shown here with its full-strength
// picture. Kind 10 has a separate animation for this state.
BubbleAsset BubbleArt::GetLooseArt(const Type& _type, int32_t _variant)
{
    switch (_type.kind) {
    case 3: return Asset(A, 0x32E1D55D);
    case 12: return Asset(A, Kind12Look(kKind12Looks, _variant));
    case 10: return Asset(A, 0x463A05AA);
    default: return GetDefaultArt(_type);
    }
}

BubbleAsset BubbleArt::GetAppearArt(const Type& _type, int32_t _variant)
{
    // The flags are looked at before the kind: a bubble with the marker or cloud value uses kind
    // 2's appear animation, whatever its own kind is.
    if (_type.flags == kFlagMarker || _type.flags == BubbleBase::kCloudModifier)
        return AppearEntry(2);
    if (_type.flags == BubbleBase::kHoneyModifier)
        return Asset(A, 0x32E1D55D);
    switch (_type.kind) {
    case 12: return Asset(A, Kind12Look(kKind12Appear, _variant));
    case 1: return Asset(T, ByColour(kColourTextures, _type.colour));
    default: return AppearEntry(_type.kind);
    }
}

void BubbleArt::BuildOverlays(const Type& _type, Engine::Array<BubbleAsset>& _list, float _strengthRatio)
{
    _list.Clear();
    switch (_type.flags) {
    case BubbleBase::kCollectibleModifier:
        if (const auto* event = GetCurrentEventAs<EventCollectionProperties>(kCollectionEvent))
            _list.Add(Asset(A, event->GetCollectibleAnimationId()));
        break;
    case kFlagNoOverlay:
        // Adds an entry with nothing to draw instead of leaving the list empty, so code walking
        // the list must accept an id of 0.
        _list.Add(kEmpty);
        break;
    case kFlagMarker:
        _list.Add(Asset(T, 0x69583315));
        break;
    case BubbleBase::kCloudModifier:
        _list.Add(Asset(A, 0xC98A5DC1));
        break;
    case BubbleBase::kCandyModifier: {
        // The candy face belongs to an event; with none current it is left out.
        EventService* events = EventService::Find();
        if (events != nullptr && events->GetCurrentEvent())
            _list.Add(Asset(A, 0x44080132));
        break;
    }
    case kFlagPieceA:
    case kFlagPieceB:
    case kFlagPieceC:
        // An id of 0 means the kind has no piece art, and then no entry is added.
        if (const uint32_t id = PieceArt(_type.kind, _type.flags, _strengthRatio))
            _list.Add(Asset(T, id));
        break;
    case BubbleBase::kHoneyModifier: {
        static constexpr uint32_t kHoney[3] = {0x5181E029, 0x5181E02A, 0x5181E02B};
        // The random number is the starting point, not the count: starting at 0 adds all three
        // honey layers, starting at 2 adds just the last.
        for (int32_t i = Engine::CosmeticRandomRange(0, 3); i < 3; ++i)
            _list.Add(Asset(A, kHoney[i]));
        break;
    }
    default:
        break;
    }
    if (_type.kind != 44)
        return;
    // Here the flags are tested bit by bit, unlike in the switch above, because several links can
    // be present at once. A value of 0x240000 adds the left link and then the right one.
    for (const LavaLink& link : kLavaLinks) {
        if ((_type.flags & link.bit) == 0)
            continue;
        BubbleAsset asset = Asset(A, kLavaLink);
        asset.offset = link.offset;
        asset.rotation = link.rotation;
        _list.Add(asset);
    }
}

uint32_t BubbleArt::GetCollectionBubbleTexture(const Type& _type)
{
    const auto* event = GetCurrentEventAs<EventCollectionProperties>(kCollectionEvent);
    if (event == nullptr)
        return kOutsideEventTexture;
    // The slot is a position in the event's image list, which has its own order and does not
    // follow the colour numbers.
    size_t slot;
    switch (_type.colour) {
    case BubbleBase::eBubbleColour_Blue: slot = 0; break;
    case BubbleBase::eBubbleColour_Green: slot = 1; break;
    case BubbleBase::eBubbleColour_Purple: slot = 2; break;
    case BubbleBase::eBubbleColour_Dud: slot = 3; break;
    case BubbleBase::eBubbleColour_Yellow: slot = 4; break;
    case BubbleBase::eBubbleColour_Aqua: slot = 5; break;
    default: return kOutsideEventTexture;
    }
    const std::vector<uint32_t>& images = event->GetBubbleImageIds();
    return slot < images.size() ? images[slot] : kOutsideEventTexture;
}

BubbleAsset BubbleArt::GetFreeObjectArt(const Type& _type)
{
    switch (_type.kind) {
    case 1:
    case 2:
        return Asset(T, ByColour(kFreeObjectTextures, _type.colour));
    case 32: {
        // For kind 32 the colour selects how the pig is drawn. Blue is skeletal, green and purple
        // depend on the pig's index, and other colours use the same id as a timeline.
        if (_type.colour == BubbleBase::eBubbleColour_Blue)
            return Asset(S, kPigSkeleton, kPigScale);
        if (_type.colour != BubbleBase::eBubbleColour_Green && _type.colour != BubbleBase::eBubbleColour_Purple)
            return Asset(A, kPigSkeleton, kPigScale);
        const int32_t pig = GetPigIndex(_type);
        // The opposite of the timeline condition in GetPigIdleMode. The two have to agree, or a
        // pig would be given an idle mode meant for the other type of art.
        if (GameHelper::IsAdditionalPigsActive() && !PigUsesTimelineAnimation(pig))
            return Asset(S, kPigSkeleton, kPigScale);
        const Engine::Array<uint32_t> ids = GetPigAnimationIds(GetPigPackName(pig), 0, false, 0);
        // A pack that returns no animation ids gives the empty asset, so the first element is not
        // read from an empty array.
        return ids.GetCount() > 0 ? Asset(A, ids[0], kPigScale) : kEmpty;
    }
    case 50:
        return Asset(T, GetCollectionBubbleTexture(_type));
    case 66: {
        const auto* event = GetCurrentEventAs<EventWantedPigsProperties>(kWantedPigsEvent);
        if (event == nullptr)
            return kEmpty;
        const int32_t wanted = GetWantedPigIndex();
        if (event->GetPigAssetValue(wanted) == 1)
            return Asset(S, kPigSkeleton, kPigScale);
        return Asset(A, event->GetCurrentPigValue(0), kPigScale);
    }
    default:
        return kEmpty;
    }
}

int32_t BubbleArt::GetPigIdleMode(int32_t _kind, int32_t _pigIndex)
{
    if (!BubbleBase::IsPigKind(_kind))
        return 1;
    // The conditional operator binds more loosely than ||, so both tests together choose between 2
    // and 3.
    return !GameHelper::IsAdditionalPigsActive() || PigUsesTimelineAnimation(_pigIndex) ? 2 : 3;
}

uint32_t BubbleArt::GetShotParticleTexture(const Type& _type)
{
    switch (_type.kind) {
    case 4: return 0x2390E309;
    case 13: return 0x19E992E1;
    case 33: case 42: case 55: case 56: return 0x99B2A8CD;
    case 34: return 0x853915B2;
    case 40: case 61: case 62: case 63: case 70: return 0x70EEB3DE;
    case 48: case 53: return 0x837B6787;
    case 49: return 0xEAE6B59D;
    case 57: return 0xDEAA5250;
    case 59: return 0x13D00E0F;
    // Kinds without a particle texture of their own answer 0, which callers must treat as none.
    default: return 0;
    }
}

// The new object is not kept here, so the caller has to take charge of it. The seed matters for
// kind 18 alone.
Engine::SpineBubble* BubbleArt::CreatePeepletBubble(int32_t _kind, int32_t _seed)
{
    switch (_kind) {
    case 16: return new Peeplet7Bubble();
    case 17: return new Peeplet3Bubble();
    case 18: return new PeepletBubble(_seed);
    default: return nullptr;
    }
}

} // namespace Kelvane::Fizzgrove
