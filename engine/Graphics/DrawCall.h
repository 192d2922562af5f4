#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {

class DrawCallQueue;
class Material;

// One GL draw of the frame, filled by a node while the tree renders and flushed
// by its queue. Every pointer points into the frame's scratch buffers (or into
// data the node keeps) and is valid only until ResetScratch.
//
// Drawers fill a call in this order: Add; Init; colours and uvs; AllocPositions
// (on null: RemoveLast and stop); the positions; SetIndices.
struct DrawCall {
    static constexpr uint32_t kPrimitiveIndexedTriangles = 2;
    static constexpr uint32_t kPrimitivePoly = 3;
    static constexpr uint32_t kPrimitiveQuads = 5;

    // Frame limits of the scratch buffers (entries a frame may use).
    static constexpr uint32_t kPositionLimit = 49151;
    static constexpr uint32_t kScratchLimit = 50175;
    static constexpr uint32_t kMaxIndexCount = 0x7FF;

    Material* material;         // null marks a nested-queue call
    const Colour* colours;      // one per vertex; null draws white
    const Vec2* uvs;            // one per vertex
    const uint16_t* indices;
    uint32_t vertexCount : 16;
    uint32_t indexCount : 11;
    uint32_t primitive : 4;     // 2 indexed triangles, anything else quads
    uint32_t premultiplied : 1; // the material's mode is 2
    const Vec2* positions;      // screen pixels
    int32_t depth;              // depth * 16, truncated
    DrawCallQueue* nested;      // the queue a nested call flushes
    DrawCallQueue* parent;      // the queue that holds it

    // A new record at the end of the current queue; its fields are stale until Init.
    static DrawCall* Add();
    // Drops the last record of the current queue (after a failed allocation).
    static void RemoveLast();

    void Init(Material* _material, uint32_t _primitive, float _depth);
    // A whole call of one quad from corners top-left, top-right, bottom-left,
    // bottom-right; nothing is queued when the frame's positions are used up.
    static void AddQuad(Material* _material, float _depth, const Colour* _colours, const Vec2* _uvs,
                        const Vec2* _corners);
    void InitNested(DrawCallQueue* _queue, DrawCallQueue* _parent, float _depth);
    bool IsNested() const { return material == nullptr; }

    // n scratch positions of this call, null when the frame would pass its limit.
    // The positions of one call come from consecutive allocations.
    Vec2* AllocPositions(uint32_t _n);
    Vec2* AllocUVs(uint32_t _n);
    Colour* AllocColours(uint32_t _n);
    // Index counts are kept in 11 bits: 2,050 stores 2.
    void SetIndices(const uint16_t* _indices, uint32_t _count);

    // Copies n indices into the frame's index buffer; null (and nothing used)
    // when they do not fit.
    static uint16_t* CopyIndices(const uint16_t* _source, uint32_t _n);
    static uint32_t GetIndexTotal();
    // The table 4q, 4q+2, 4q+3, 4q+1 for each quad q.
    static const uint16_t* GetQuadIndices();
    // All scratch totals back to 0, after every frame.
    static void ResetScratch();
    // The frame totals, for the statistics and the tests.
    static uint32_t GetPositionTotal();
    static uint32_t GetColourTotal();

    // Draw calls are never searched by value: comparing two is a programming error.
    [[noreturn]] bool operator==(const DrawCall&) const;

    // Draws the call: a nested queue's flush, indexed triangles or quads.
    static void Render(DrawCall& _call);
};

} // namespace Kelvane::Engine
