/*
 * Holds the per-slot look and wall values of buckets as constant tables, one class for each level
 * kind. Create picks the class, and the shared queries reach its table through the virtual
 * GetSlot, which returns null for a slot without a row. Each query turns that null into a neutral
 * answer, so callers can pass any slot. Classes whose art is not in the table override GetImage,
 * and the infinite kind also resizes its images.
 */
#include "source/game/actors/BucketModelData.h"

#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Vec2;

// The clear-the-top art of kind 0; other objectives (pig levels) take the second set.
constexpr uint32_t kQuillaClearTopImages[3] = {0xABF3DBBD, 0x1525D38A, 0xE2BE02C9};
constexpr uint32_t kQuillaOtherImages[3] = {0x53D7D5C7, 0xE370B700, 0xB108E63F};
// The boss's pig stands in every bucket.
constexpr uint32_t kBossPigArt = 0x28C736D0;
// A tenth wider for the infinite level's wide buckets.
constexpr float kInfiniteWidening = 0.1f;

// The table length comes from the array type, so a table can grow without a separate count. The
// sign is tested before the cast, since a negative slot would otherwise become a huge index. With
// three rows, slot 2 gives the last one and slot 3 gives null.
template <typename T, size_t N>
const T* SlotOf(const T (&_table)[N], int32_t _slot)
{
    return _slot >= 0 && size_t(_slot) < N ? &_table[_slot] : nullptr;
}

} // namespace

void BucketModelData::GetOffsets(int32_t _slot, Vec2* _back, Vec2* _front, Vec2* _effect) const
{
    const Slot* slot = GetSlot(_slot);
    if (slot == nullptr)
        return;
    *_back = slot->back;
    // Callers must set their vectors beforehand. Slot 0 of the timed kind writes back (0, -45) and
    // effect (0, -20) and leaves front alone; an unknown slot leaves all three alone.
    if (slot->hasFront)
        *_front = slot->front;
    *_effect = slot->effect;
}

uint32_t BucketModelData::GetSplashTextureId(int32_t _slot) const
{
    const Slot* slot = GetSlot(_slot);
    return slot != nullptr ? slot->splash : 0;
}

BucketModelData::Image BucketModelData::GetImage(int32_t _slot, int32_t /*_levelKind*/, bool _front) const
{
    const Slot* slot = GetSlot(_slot);
    // The kind stays eTexture even without a row, so a missing image is recognised by its id of 0.
    return {Image::eTexture, slot == nullptr ? 0 : _front ? slot->frontImage : slot->backImage};
}

std::pair<float, float> BucketModelData::GetWallHeights(int32_t _slot) const
{
    const Slot* slot = GetSlot(_slot);
    return slot != nullptr ? std::pair(slot->leftHeight, slot->rightHeight) : std::pair(0.0f, 0.0f);
}

// The caller owns the returned object and must expect null for an unknown kind. The objective
// matters to kind 0 alone.
BucketModelData* BucketModelData::Create(int32_t _levelKind, int32_t _objective)
{
    switch (_levelKind) {
    case 0: return new QuillaLevelBucketData(_objective);
    case 1: return new TammelLevelBucketData();
    case 2: return new BossLevelBucketData();
    case 3: return new RotationLevelBucketData();
    case 4: return new ReleaseLevelBucketData();
    case 5: return new InfiniteLevelBucketData();
    default: return nullptr;
    }
}

// Columns: back, front, has front, effect, front image, back image, splash, wall heights.

const BucketModelData::Slot* QuillaLevelBucketData::GetSlot(int32_t _slot) const
{
    // The image columns are 0 because GetImage below picks the art by objective.
    static const Slot kSlots[3] = {
        {{0, -45}, {}, false, {0, -20}, 0, 0, 0xB2B53060, 5, -5},
        {{0, -40}, {}, false, {0, -19}, 0, 0, 0x8AC8DB9C, 10, 5},
        {{0, -35}, {}, false, {0, -18}, 0, 0, 0x9A3DCADA, 10, 10},
    };
    return SlotOf(kSlots, _slot);
}

BucketModelData::Image QuillaLevelBucketData::GetImage(int32_t _slot, int32_t, bool) const
{
    // This guard must come before the indexing below: a non-null row proves the slot is 0 to 2,
    // the range of both image arrays.
    if (GetSlot(_slot) == nullptr)
        return {};
    // Front and back get the same id. For slot 1, objective 0 gives 0x1525D38A and any other
    // objective gives 0xE370B700.
    return {Image::eTexture, (m_objective == 0 ? kQuillaClearTopImages : kQuillaOtherImages)[_slot]};
}

const BucketModelData::Slot* TammelLevelBucketData::GetSlot(int32_t _slot) const
{
    static const Slot kSlots[3] = {
        {{0, -45}, {}, false, {0, -20}, 0x49C6D330, 0x49C6D330, 0xB2B53060, 5, -15},
        {{0, -40}, {}, false, {0, -19}, 0x67957537, 0x67957537, 0x8AC8DB9C, 10, 5},
        {{0, -35}, {}, false, {0, -18}, 0x56428638, 0x56428638, 0x9A3DCADA, 10, 10},
    };
    return SlotOf(kSlots, _slot);
}

const BucketModelData::Slot* BossLevelBucketData::GetSlot(int32_t _slot) const
{
    // Images and splash are 0, as GetImage answers with a character for these slots.
    static const Slot kSlots[3] = {
        {{0, -45}, {}, false, {0, -20}, 0, 0, 0, 0, -15},
        {{0, -40}, {}, false, {0, -19}, 0, 0, 0, 0, -5},
        {{0, -35}, {}, false, {0, -22}, 0, 0, 0, 0, 0},
    };
    return SlotOf(kSlots, _slot);
}

BucketModelData::Image BossLevelBucketData::GetImage(int32_t _slot, int32_t, bool) const
{
    if (GetSlot(_slot) == nullptr)
        return {};
    // The kind tells the view to stand an animated character in the back instead of loading the id
    // as a texture.
    return {Image::eCharacter, kBossPigArt};
}

const BucketModelData::Slot* RotationLevelBucketData::GetSlot(int32_t _slot) const
{
    // Front and back are separate images here. In slot 0 the front sits 35 pixels below the back
    // (-30 against -65), and the uneven heights 5 and 35 change sides when the bucket is mirrored.
    static const Slot kSlots[3] = {
        {{10, -65}, {10, -30}, true, {0, -17}, 0x7672D2DA, 0x1E138C76, 0xB2B53060, 5, 35},
        {{10, -60}, {10, -25}, true, {0, -16}, 0x6E93B3A1, 0x714B09EF, 0x8AC8DB9C, 10, 22},
        {{0, -50}, {0, -30}, true, {0, -15}, 0x340A3360, 0x38FDAA70, 0x9A3DCADA, 5, -5},
    };
    return SlotOf(kSlots, _slot);
}

const BucketModelData::Slot* ReleaseLevelBucketData::GetSlot(int32_t _slot) const
{
    static const Slot kSlots[3] = {
        {{5, -60}, {5, -40}, true, {0, -17}, 0xABFC8D8F, 0x0566D481, 0xC497C61C, 0, 20},
        {{0, -50}, {0, -25}, true, {0, -16}, 0x55E6FBAC, 0x37EE0F24, 0xA5BFE9AF, 0, 0},
        {{0, -45}, {0, -25}, true, {0, -15}, 0x1B5D7B6B, 0xFFA0AFA5, 0x9C520F56, 0, 0},
    };
    return SlotOf(kSlots, _slot);
}

const BucketModelData::Slot* InfiniteLevelBucketData::GetSlot(int32_t _slot) const
{
    // The infinite row has no inner buckets.
    static const Slot kOuter = {{10, -55}, {10, -42}, true, {0, -17}, 0x68EF00A3, 0x47425C6D, 0xB2B53060, 55, 55};
    static const Slot kCentre = {{0, -40}, {0, -27}, true, {0, -15}, 0x5D390357, 0xC4C86CB9, 0x9A3DCADA, 50, 50};
    // Slot 1 gives null, so it reports no images, no splash and wall heights of (0, 0).
    return _slot == 0 ? &kOuter : _slot == 2 ? &kCentre : nullptr;
}

void InfiniteLevelBucketData::ScaleImages(Engine::Node* _front, Engine::Node* _back) const
{
    for (Engine::Node* node : {_front, _back}) {
        if (node == nullptr)
            continue;
        // A node without a transform counts as scale 1.
        const float scaleX = node->GetTransform() != nullptr ? node->GetTransform()->GetScale().x : 1.0f;
        // The tenth is added to the factor, not multiplied: 1.0 becomes 1.1 and 0.5 becomes 0.6.
        // Call this once and before any mirroring, as a flipped -1.0 would shrink to -0.9.
        node->SetScaleX(scaleX + kInfiniteWidening);
    }
}

} // namespace Kelvane::Fizzgrove
