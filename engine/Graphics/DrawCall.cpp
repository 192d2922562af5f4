/*
 * Fills the records of a frame's draws and hands out the memory their vertex data lives in. Add
 * takes a record from the current queue, so one must be set, and the Alloc methods and CopyIndices
 * then cut consecutive slices from one set of buffers that all calls share. A flushing queue comes
 * back to Render for nested and indexed calls. ResetScratch rewinds the totals and frees nothing,
 * so it must wait until the queues holding the frame's calls are flushed.
 */
#include "engine/Graphics/DrawCall.h"

#include "engine/Core/Assert.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/Material.h"

namespace Kelvane::Engine {

namespace {

constexpr uint32_t kPositionCapacity = 49152;
constexpr uint32_t kScratchCapacity = 50176;

// Twice the signed area of a triangle; 0 when its corners lie on one line.
float TwiceArea(const Vec2& _a, const Vec2& _b, const Vec2& _c)
{
    // The cross product of the two edges from _a: (0,0), (4,0), (0,2) gives 4 * 2 - 0 * 0 = 8 for
    // an area of 4. The sign depends on the winding, so callers compare with 0 only.
    return (_b.x - _a.x) * (_c.y - _a.y) - (_b.y - _a.y) * (_c.x - _a.x);
}
// 50176 / 4 = 12544 quads, whose highest index, 50175, still fits in 16 bits.
constexpr uint32_t kQuadTableQuads = kScratchCapacity / 4;

// The frame's scratch buffers with their running totals.
struct Scratch {
    Vec2 positions[kPositionCapacity];
    Vec2 uvs[kScratchCapacity];
    Colour colours[kScratchCapacity];
    uint16_t indices[kScratchCapacity];
    uint32_t positionTotal = 0;
    uint32_t uvTotal = 0;
    uint32_t colourTotal = 0;
    uint32_t indexTotal = 0;
};

Scratch& GetScratch()
{
    // Created on first use and kept for the life of the program; every call and queue shares it.
    static Scratch* s_scratch = new Scratch();
    return *s_scratch;
}

// The next _n entries of one scratch buffer, or null when they would pass _limit,
// so that a frame never writes past the buffer.
template <typename T>
T* Reserve(T* _buffer, uint32_t& _total, uint32_t _limit, uint32_t _n)
{
    // Reaching the limit exactly is allowed: with 49150 of 49151 used, one more entry fits and two
    // are refused. A refusal leaves the total alone, so a smaller request may still succeed.
    if (_total + _n > _limit)
        return nullptr;
    T* result = _buffer + _total;
    _total += _n;
    return result;
}

// Kept apart from the index scratch, which copied indices would otherwise overwrite.
const uint16_t* BuildQuadTable()
{
    static uint16_t s_table[kQuadTableQuads * 4];
    for (uint32_t q = 0; q < kQuadTableQuads; ++q) {
        // Corners are stored top-left, top-right, bottom-left, bottom-right, and this order walks
        // round the edge instead of crossing it. Quad 1 becomes 4, 6, 7, 5.
        s_table[4 * q] = uint16_t(4 * q);
        s_table[4 * q + 1] = uint16_t(4 * q + 2);
        s_table[4 * q + 2] = uint16_t(4 * q + 3);
        s_table[4 * q + 3] = uint16_t(4 * q + 1);
    }
    return s_table;
}

} // namespace

DrawCall* DrawCall::Add()
{
    return DrawCallQueue::GetCurrent()->AddCall();
}

void DrawCall::RemoveLast()
{
    DrawCallQueue::GetCurrent()->RemoveLastCall();
}

void DrawCall::Init(Material* _material, uint32_t _primitive, float _depth)
{
    // Sixteenths of a unit, so close depths can become equal: 1.0 and 1.03 (16.48) both give 16,
    // and a depth-ordered queue then goes by material.
    depth = int32_t(_depth * 16.0f);
    material = _material;
    colours = nullptr;
    uvs = nullptr;
    indices = nullptr;
    positions = nullptr;
    vertexCount = 0;
    primitive = _primitive & 15;
    premultiplied = _material != nullptr && _material->GetMode() == Material::kModePremultiplied ? 1 : 0;
    nested = nullptr;
    parent = nullptr;
}

// Both triangles must be flat for the quad to be skipped; with one flat, the other still covers
// pixels. The colours and uvs are not copied, so the caller must keep them until the flush.
void DrawCall::AddQuad(Material* _material, float _depth, const Colour* _colours, const Vec2* _uvs,
                       const Vec2* _corners)
{
    // A quad of no area (a node scaled to nothing) rasterises no pixel: it costs a record and no more.
    if (TwiceArea(_corners[0], _corners[1], _corners[2]) == 0.0f
        && TwiceArea(_corners[1], _corners[2], _corners[3]) == 0.0f)
        return;
    DrawCall* call = Add();
    call->Init(_material, kPrimitiveQuads, _depth);
    call->colours = _colours;
    call->uvs = _uvs;
    Vec2* positions = call->AllocPositions(4);
    if (positions == nullptr) {
        // The record is already in the queue and would otherwise be flushed without positions.
        RemoveLast();
        return;
    }
    for (int i = 0; i < 4; ++i)
        positions[i] = _corners[i];
    call->SetIndices(GetQuadIndices(), 4);
}

bool DrawCall::operator==(const DrawCall&) const
{
    AssertFailed("Engine/Graphics/DrawCall", __LINE__);
}

// The primitive keeps its stale value, which does no harm because Render and the queue's Flush
// test for a nested call first.
void DrawCall::InitNested(DrawCallQueue* _queue, DrawCallQueue* _parent, float _depth)
{
    depth = int32_t(_depth * 16.0f);
    material = nullptr;
    colours = nullptr;
    uvs = nullptr;
    indices = nullptr;
    positions = nullptr;
    vertexCount = 0;
    nested = _queue;
    parent = _parent;
}

Vec2* DrawCall::AllocPositions(uint32_t _n)
{
    Scratch& s = GetScratch();
    Vec2* result = Reserve(s.positions, s.positionTotal, kPositionLimit, _n);
    if (result == nullptr)
        return nullptr;
    // The first slice sets the start and later ones only raise the count, so no other call may
    // allocate positions in between. The frame limit of 49151 keeps the count within its 16 bits.
    if (positions == nullptr) {
        positions = result;
        vertexCount = _n;
    } else {
        vertexCount = vertexCount + _n;
    }
    return result;
}

Vec2* DrawCall::AllocUVs(uint32_t _n)
{
    Scratch& s = GetScratch();
    Vec2* result = Reserve(s.uvs, s.uvTotal, kScratchLimit, _n);
    // The call keeps its first slice while the caller gets the new one, or null when the frame's
    // space is used up.
    if (uvs == nullptr)
        uvs = result;
    return result;
}

Colour* DrawCall::AllocColours(uint32_t _n)
{
    Scratch& s = GetScratch();
    Colour* result = Reserve(s.colours, s.colourTotal, kScratchLimit, _n);
    if (colours == nullptr)
        colours = result;
    return result;
}

void DrawCall::SetIndices(const uint16_t* _indices, uint32_t _count)
{
    indices = _indices;
    indexCount = _count & kMaxIndexCount;
}

// The copy belongs to no call until the caller passes it to SetIndices.
uint16_t* DrawCall::CopyIndices(const uint16_t* _source, uint32_t _n)
{
    Scratch& s = GetScratch();
    uint16_t* result = Reserve(s.indices, s.indexTotal, kScratchLimit, _n);
    if (result == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < _n; ++i)
        result[i] = _source[i];
    return result;
}

uint32_t DrawCall::GetIndexTotal()
{
    return GetScratch().indexTotal;
}

const uint16_t* DrawCall::GetQuadIndices()
{
    static const uint16_t* s_table = BuildQuadTable();
    return s_table;
}

void DrawCall::ResetScratch()
{
    Scratch& s = GetScratch();
    s.positionTotal = 0;
    s.uvTotal = 0;
    s.colourTotal = 0;
    s.indexTotal = 0;
}

uint32_t DrawCall::GetPositionTotal()
{
    return GetScratch().positionTotal;
}

uint32_t DrawCall::GetColourTotal()
{
    return GetScratch().colourTotal;
}

void DrawCall::Render(DrawCall& _call)
{
    if (_call.IsNested()) {
        if (_call.nested != nullptr)
            _call.nested->Flush();
    } else if (_call.primitive == kPrimitiveIndexedTriangles) {
        Platform::DrawIndexedTriangles(_call);
    } else {
        Platform::DrawQuads(_call);
    }
}

} // namespace Kelvane::Engine
