/*
 * Packs the attachments of one skeleton draw into as few draw calls as their order allows. For
 * each attachment the caller reserves vertices, fills the returned arrays and then adds the
 * indices. The batches hold their index runs until Finish passes them to the calls. Once scratch
 * space runs out, a flag makes each later Reserve fail.
 */
#include "engine/Spine/SpineBatcher.h"

#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/Texture.h"

namespace Kelvane::Engine {

void SpineBatcher::Open(Texture* _texture, int32_t _materialIndex)
{
    m_queue = DrawCallQueue::GetCurrent();
    DrawCall* call = DrawCall::Add();
    call->Init(_texture->GetMaterial(uint32_t(_materialIndex)), DrawCall::kPrimitiveIndexedTriangles, m_depth);
    // The batch keeps the call's place in the queue, and CallOf looks it up at each use.
    m_batches.push_back({m_queue->GetCount() - 1, nullptr, int32_t(DrawCall::GetIndexTotal()), 0});
    m_texture = _texture;
    m_materialIndex = _materialIndex;
    m_keyValid = true;
}

DrawCall& SpineBatcher::CallOf(const SpineDrawInfo& _batch) const
{
    return (*m_queue)[_batch.drawCall];
}

bool SpineBatcher::Reserve(Texture* _texture, int32_t _materialIndex, uint32_t _vertexCount, uint32_t _indexCount,
                           Vertices& _out)
{
    if (m_full)
        return false;
    const bool sameKey = m_keyValid && _texture == m_texture && _materialIndex == m_materialIndex;
    // The vertex limit is tested without the new vertices, so a call just below it still takes a
    // whole attachment; the index limit includes the new indices.
    if (!sameKey || CallOf(m_batches.back()).vertexCount >= SpineObject::kBatchVertexLimit ||
        m_batches.back().indexCount + _indexCount > DrawCall::kMaxIndexCount)
        Open(_texture, _materialIndex);
    DrawCall& call = CallOf(m_batches.back());
    _out.base = uint16_t(call.vertexCount);
    _out.uvs = call.AllocUVs(_vertexCount);
    // Each allocation depends on the one before, so null positions stand for a failure of any of
    // the three.
    _out.colours = _out.uvs != nullptr ? call.AllocColours(_vertexCount) : nullptr;
    _out.positions = _out.colours != nullptr ? call.AllocPositions(_vertexCount) : nullptr;
    m_full = _out.positions == nullptr;
    return !m_full;
}

bool SpineBatcher::AddIndices(const uint16_t* _indices, uint32_t _count, uint16_t _base)
{
    m_scratch.resize(_count);
    // With a base of 40, the attachment's index 2 becomes 42.
    for (uint32_t i = 0; i < _count; ++i)
        m_scratch[i] = uint16_t(_base + _indices[i]);
    const uint16_t* copied = DrawCall::CopyIndices(m_scratch.data(), _count);
    if (copied == nullptr) {
        m_full = true;
        return false;
    }
    SpineDrawInfo& batch = m_batches.back();
    // Only the first copy's address is kept, so the copies of one batch must lie one after
    // another.
    if (batch.indices == nullptr)
        batch.indices = copied;
    batch.indexCount += int32_t(_count);
    return true;
}

void SpineBatcher::Finish()
{
    // Only the batch being filled when the scratch space ran out can be empty, and it is the last call.
    if (!m_batches.empty() && m_batches.back().indexCount == 0) {
        DrawCall::RemoveLast();
        m_batches.pop_back();
    }
    for (const SpineDrawInfo& batch : m_batches)
        CallOf(batch).SetIndices(batch.indices, uint32_t(batch.indexCount));
    m_batches.clear();
}

} // namespace Kelvane::Engine
