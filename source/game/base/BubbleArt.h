#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Vector.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Engine {
class SpineBubble;
}

namespace Kelvane::Fizzgrove {

// One piece of bubble art: what to draw (a texture region, a timeline animation or a
// skeletal object) and how to place it.
struct BubbleAsset {
    enum eType : int32_t { eNone = 0, eTexture = 1, eTimeline = 2, eSkeletal = 3 };

    int32_t type = eNone;
    uint32_t id = 0;     // 0: nothing to draw
    uint32_t effect = 0; // particle effect played with an appear animation
    float scale = 1.0f;
    float rotation = 0.0f; // degrees about the screen normal
    Engine::Vec2 offset{0.0f, 0.0f};

    bool operator==(const BubbleAsset&) const = default;
};

// The fixed catalogue of which art draws a bubble descriptor: its base art on the board
// and loose, the overlays its flags add, its appear animation, the free-standing objects,
// and the art the running event supplies. It only answers records (besides making the
// peeplet bubbles); the graphics node builds the nodes.
class BubbleArt {
public:
    // Also the answer for kinds outside 0-70, which are logged.
    static const BubbleAsset kEmpty;

    static BubbleAsset GetDefaultArt(const BubbleBase::BubbleType& _type);
    // Sets the variant: 0, or kind 12's random look.
    static BubbleAsset GetBoardArt(const BubbleBase::BubbleType& _type, int32_t& _variant, float _strengthRatio);
    // In the launcher, in flight, falling.
    static BubbleAsset GetLooseArt(const BubbleBase::BubbleType& _type, int32_t _variant);
    static BubbleAsset GetAppearArt(const BubbleBase::BubbleType& _type, int32_t _variant);
    // Clears the list, then the overlays of the whole flags value and, for kind 44, one
    // lava link per link bit.
    static void BuildOverlays(const BubbleBase::BubbleType& _type, Engine::Array<BubbleAsset>& _list,
                              float _strengthRatio);
    // The collection event's picture for the colour; 0xD6AC4C03 outside the event, for
    // colours it has no picture of, and for pictures its list lacks.
    static uint32_t GetCollectionBubbleTexture(const BubbleBase::BubbleType& _type);
    static BubbleAsset GetFreeObjectArt(const BubbleBase::BubbleType& _type);
    // 1 for non-pig kinds; pigs 2 with timeline art, 3 with skeletal art.
    static int32_t GetPigIdleMode(int32_t _kind, int32_t _pigIndex);
    static uint32_t GetShotParticleTexture(const BubbleBase::BubbleType& _type);
    // A new peeplet bubble for kinds 16, 17 and 18 (the seed picks the single critter's
    // look); null for any other kind.
    static Engine::SpineBubble* CreatePeepletBubble(int32_t _kind, int32_t _seed);

    static constexpr int32_t kLastKind = 70;
};

} // namespace Kelvane::Fizzgrove
