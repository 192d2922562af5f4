/*
 * Computes a node's local and world matrices when they are read, not when a value is set. The
 * setters record in m_flags which parts have ever changed and zero the stamp; the getters look at
 * stamps and call Recompute when a cached matrix is out of date. While the flags are still 0 the
 * transform is an identity, and the world matrix is simply the parent's.
 */
#include "engine/Scenegraph/NodeTransform.h"

#include "engine/Core/Assert.h"
#include "engine/Scenegraph/Node.h"

namespace Kelvane::Engine {

namespace {

// Expects a unit quaternion: (0, 0, 0, 1) gives the identity, while (0, 0, 0, 2) would scale by 4.
void WriteRotation(Mtx44& _m, const Quaternion& _q)
{
    const float x = _q.x, y = _q.y, z = _q.z, w = _q.w;
    _m[0] = w * w + x * x - y * y - z * z;
    _m[5] = w * w - x * x + y * y - z * z;
    _m[10] = w * w - x * x - y * y + z * z;
    _m[1] = 2.0f * (x * y + z * w);
    _m[4] = 2.0f * (x * y - z * w);
    _m[2] = 2.0f * (x * z - y * w);
    _m[8] = 2.0f * (x * z + y * w);
    _m[6] = 2.0f * (y * z + x * w);
    _m[9] = 2.0f * (y * z - x * w);
}

void WriteTranslation(Mtx44& _m, const Vec3& _p)
{
    _m[3] = _p.x;
    _m[7] = _p.y;
    _m[11] = _p.z;
}

void WriteScale(Mtx44& _m, const Vec3& _s)
{
    _m[0] = _s.x;
    _m[5] = _s.y;
    _m[10] = _s.z;
}

} // namespace

void NodeTransform::SetScale(const Vec3& _scale)
{
    if (_scale == m_scale)
        return;
    m_scale = _scale;
    Changed(kScale);
}

void NodeTransform::SetScaleX(float _x)
{
    if (_x == m_scale.x)
        return;
    m_scale.x = _x;
    Changed(kScale);
}

void NodeTransform::SetScaleY(float _y)
{
    if (_y == m_scale.y)
        return;
    m_scale.y = _y;
    Changed(kScale);
}

void NodeTransform::SetRotation(const Quaternion& _rotation)
{
    if (_rotation == m_rotation)
        return;
    m_rotation = _rotation;
    Changed(kRotation);
}

void NodeTransform::SetPosition(const Vec3& _position)
{
    if (_position == m_position)
        return;
    m_position = _position;
    Changed(kPosition);
}

void NodeTransform::SetPosition(const Vec2& _position)
{
    if (_position.x == m_position.x && _position.y == m_position.y && m_position.z == 0.0f)
        return;
    m_position = Vec3(_position.x, _position.y, 0.0f);
    Changed(kPosition);
}

void NodeTransform::SetPositionX(float _x)
{
    if (_x == m_position.x)
        return;
    m_position.x = _x;
    Changed(kPosition);
}

void NodeTransform::SetPositionY(float _y)
{
    if (_y == m_position.y)
        return;
    m_position.y = _y;
    Changed(kPosition);
}

uint64_t NodeTransform::NextStamp()
{
    // 64 bits: a stamp per computation never wraps in a process's life.
    static uint64_t s_last = 0;
    return ++s_last;
}

void NodeTransform::StampIfStale()
{
    // A stamp left at 0 would make transformed descendants recompute on each read.
    if (m_stamp == 0)
        m_stamp = NextStamp();
}

const Mtx44& NodeTransform::GetLocalMatrix()
{
    if (m_flags == 0) {
        StampIfStale();
        return m_local;
    }
    // An ancestor's change does not affect the local matrix, so only this transform's own stamp
    // counts.
    if (m_stamp == 0)
        Recompute();
    return m_local;
}

const Mtx44& NodeTransform::GetWorldMatrix()
{
    if (m_flags == 0) {
        StampIfStale();
        Node* parent = m_owner->GetParent();
        if (parent != nullptr)
            return parent->GetWorldTransform();
        static const Mtx44 s_identity = Mtx44::MakeIdentity();
        return s_identity;
    }
    // Starts at the owner, so its own 0 stamp is caught too. A parent stamped 7 above a child
    // stamped 5 was computed later, so the child's world matrix is out of date.
    for (Node* node = m_owner; node != nullptr; node = node->GetParent()) {
        const NodeTransform* transform = node->GetTransform();
        if (transform == nullptr)
            continue;
        if (transform->m_stamp == 0 || transform->m_stamp > m_stamp) {
            Recompute();
            break;
        }
    }
    return m_world;
}

void NodeTransform::Recompute()
{
    KELVANE_ASSERT(m_flags != 0, "Engine/Scenegraph/NodeTransform");
    if (m_flags & kRotation)
        WriteRotation(m_local, m_rotation);
    else if (m_flags & kScale)
        WriteScale(m_local, m_scale);
    if (m_flags & kPosition)
        WriteTranslation(m_local, m_position);
    // WriteScale would overwrite the diagonal that the rotation has just filled, so with both set
    // the scale is multiplied in instead.
    if ((m_flags & (kRotation | kScale)) == (kRotation | kScale))
        m_local *= Mtx44::MakeScale(m_scale);

    m_world = m_local;
    for (Node* node = m_owner->GetParent(); node != nullptr; node = node->GetParent()) {
        NodeTransform* transform = node->GetTransform();
        if (transform == nullptr)
            continue;
        Mtx44 product;
        Mtx44::Multiply(transform->GetLocalMatrix(), m_world, product);
        m_world = product;
    }
    // Taken last, because GetLocalMatrix above may have stamped stale ancestors. If the parent has
    // just got 6, this one gets 7; with a lower stamp than the parent's, the next read would
    // recompute again.
    m_stamp = NextStamp();
}

} // namespace Kelvane::Engine
