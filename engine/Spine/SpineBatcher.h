#pragma once
#include "engine/Core/Colour.h"
#include "engine/Spine/SpineObject.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Engine {

class DrawCallQueue;
class Texture;
struct DrawCall;

// Gathers the attachments of one skeleton draw into indexed-triangle draw calls: consecutive
// attachments of one texture and material share a call until it holds the vertex limit.
class SpineBatcher {
public:
    // The vertices of one attachment, written by the caller into the three arrays.
    struct Vertices {
        Vec2* positions;
        Vec2* uvs;
        Colour* colours;
        uint16_t base; // the call's vertex count before them
    };

    explicit SpineBatcher(float _depth) : m_depth(_depth) {}
    ~SpineBatcher() { Finish(); }
    SpineBatcher(const SpineBatcher&) = delete;
    SpineBatcher& operator=(const SpineBatcher&) = delete;

    // Room for one attachment of at most DrawCall::kMaxIndexCount indices; false once the frame's scratch space is used up, after which
    // nothing more is added.
    bool Reserve(Texture* _texture, int32_t _materialIndex, uint32_t _vertexCount, uint32_t _indexCount,
                 Vertices& _out);
    // The attachment's indices, relative to its first vertex.
    bool AddIndices(const uint16_t* _indices, uint32_t _count, uint16_t _base);
    // The next attachment opens a new batch.
    void Break() { m_keyValid = false; }
    // Hands every batch its indices; an empty last batch is dropped.
    void Finish();

private:
    void Open(Texture* _texture, int32_t _materialIndex);
    DrawCall& CallOf(const SpineDrawInfo& _batch) const;

    float m_depth;
    DrawCallQueue* m_queue = nullptr; // the queue the batches' calls sit in
    bool m_keyValid = false;
    bool m_full = false;
    Texture* m_texture = nullptr;
    int32_t m_materialIndex = 0;
    std::vector<SpineDrawInfo> m_batches;
    std::vector<uint16_t> m_scratch;
};

} // namespace Kelvane::Engine
