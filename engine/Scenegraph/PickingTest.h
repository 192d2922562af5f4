#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Matrix.h"
#include "engine/Core/Vector.h"

namespace Kelvane::Engine {

class Node;

// Which nodes lie under a point, ordered by world depth ascending; equal depths
// keep the walk's order, which is draw order, so the last result is the topmost.
class PickingTest {
public:
    struct Result {
        Node* node; // no reference held
        Vec3 local; // the point in the node's coordinates, z = 0
        float depth;

        // A result is the node it picked; where and how deep take no part.
        bool operator==(const Result& _other) const { return node == _other.node; }
    };

    virtual ~PickingTest() = default;
    // Tests one node, appending a result when it is hit.
    virtual void Test(Node* _node) = 0;
    virtual const Vec2& GetPoint() const = 0;

    // Walks the visible, active, not zero-scaled subtrees from the root in draw
    // order, then sorts the hits by depth.
    void Pick(Node* _root);
    const Array<Result>& GetResults() const { return m_results; }

protected:
    Array<Result> m_results;

private:
    void PickChildren(Node* _first);
};

// The test of a point in screen pixels.
class PickingTest2d : public PickingTest {
public:
    explicit PickingTest2d(const Vec2& _point) : m_point(_point) {}
    void Test(Node* _node) override;
    const Vec2& GetPoint() const override { return m_point; }

private:
    Vec2 m_point;
    // The last world matrix tested and the point in it: a node without a transform of its own
    // shares its parent's, and inverting every node's again was most of a pick's time.
    bool m_hasLast = false;
    Mtx44 m_lastWorld;
    bool m_lastInvertible = false;
    Vec2 m_lastLocal;
};

} // namespace Kelvane::Engine
