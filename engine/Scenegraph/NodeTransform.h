#pragma once
#include "engine/Core/Matrix.h"
#include "engine/Core/Quaternion.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {

class Node;

// A node's local position, scale and rotation with its local and world matrices
// cached. A change marks only this transform stale (stamp 0); readers compare
// stamps up the ancestor chain, so nothing is propagated on change. Stamps are
// handed out in order, one per computation, so an ancestor stamped after a
// descendant (even within one frame) makes that descendant recompute, and a tree
// that did not change recomputes nothing from frame to frame.
class NodeTransform {
public:
    enum : uint32_t { kScale = 1, kRotation = 2, kPosition = 4 };

    explicit NodeTransform(Node* _owner) : m_owner(_owner) {}

    // Each returns at once when the value is unchanged.
    void SetScale(const Vec3& _scale);
    void SetScale(float _scale) { SetScale(Vec3(_scale, _scale, _scale)); }
    void SetScaleX(float _x);
    void SetScaleY(float _y);
    void SetRotation(const Quaternion& _rotation);
    void SetPosition(const Vec3& _position);
    // Also a change when only the stored z is not 0.
    void SetPosition(const Vec2& _position);
    void SetPositionX(float _x);
    void SetPositionY(float _y);

    const Mtx44& GetLocalMatrix();
    const Mtx44& GetWorldMatrix();
    void Recompute();
    void Invalidate() { m_stamp = 0; }

    uint64_t GetStamp() const { return m_stamp; }
    uint32_t GetFlags() const { return m_flags; }
    const Vec3& GetScale() const { return m_scale; }
    const Vec3& GetPosition() const { return m_position; }
    const Quaternion& GetRotation() const { return m_rotation; }

private:
    // An identity transform is stamped when it goes stale, not on every read: a newer stamp
    // makes every transformed descendant recompute its world matrix.
    void StampIfStale();
    static uint64_t NextStamp();
    void Changed(uint32_t _flag)
    {
        m_flags |= _flag;
        m_stamp = 0;
    }

    Node* m_owner;
    uint64_t m_stamp = 0;
    uint32_t m_flags = 0;
    Vec3 m_scale{1.0f, 1.0f, 1.0f};
    Vec3 m_position{0.0f, 0.0f, 0.0f};
    Quaternion m_rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Mtx44 m_local = Mtx44::MakeIdentity();
    Mtx44 m_world = Mtx44::MakeIdentity();
};

} // namespace Kelvane::Engine
