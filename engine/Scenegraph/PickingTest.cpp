/*
 * Collects the nodes under a point and orders them by depth. Pick walks the tree as Render does,
 * parent before children, and drops a whole subtree when its top node fails a check. Test takes
 * the point into the node's coordinates through the inverse world matrix. Hits are only appended,
 * so a second Pick on the same object adds to the earlier results.
 */
#include "engine/Scenegraph/PickingTest.h"

#include "engine/Graphics/MergeSorter.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"

#include <algorithm>

namespace Kelvane::Engine {

namespace {

class ResultDepthSorter : public MergeSorter<PickingTest::Result> {
public:
    int32_t Compare(const PickingTest::Result& _a, const PickingTest::Result& _b) const override
    {
        if (_a.depth < _b.depth)
            return -1;
        if (_a.depth > _b.depth)
            return 1;
        return 0;
    }
};

bool IsScaledToNothing(const Node* _node)
{
    const NodeTransform* transform = _node->GetTransform();
    return transform != nullptr && transform->GetScale() == Vec3(0.0f, 0.0f, 0.0f);
}

} // namespace

void PickingTest2d::Test(Node* _node)
{
    const Mtx44& world = _node->GetWorldTransform();
    if (!m_hasLast || !std::equal(world.GetData(), world.GetData() + 16, m_lastWorld.GetData())) {
        m_hasLast = true;
        m_lastWorld = world;
        Mtx44 inverse = world;
        m_lastInvertible = inverse.Invert();
        if (m_lastInvertible)
            m_lastLocal = inverse.TransformPoint(m_point);
    }
    // A singular matrix, as from a scale of 0 on one axis, leaves no local point to test.
    if (!m_lastInvertible)
        return;
    const Vec2 local = m_lastLocal;
    if (!_node->HitTest(local))
        return;
    const float depth = _node->GetWorldTransform().TransformPoint(Vec3(local.x, local.y, 0.0f)).z;
    m_results.Add(Result{_node, Vec3(local.x, local.y, 0.0f), depth});
}

void PickingTest::Pick(Node* _root)
{
    if (_root == nullptr || !_root->IsVisible() || !_root->IsActive())
        return;
    // The root is tested without the zero-scale and clip checks that its descendants go through.
    Test(_root);
    PickChildren(_root->GetFirstChild());
    const uint32_t count = m_results.GetCount();
    if (count == 0)
        return;
    Array<Result> scratch(count);
    // The sort gets a buffer as long as the results, and the index of the last one, which is why 0
    // results return above.
    scratch.Grow(count);
    ResultDepthSorter().Sort(m_results.GetItems(), scratch.GetItems(), 0, int32_t(count) - 1);
}

void PickingTest::PickChildren(Node* _first)
{
    for (Node* node = _first; node != nullptr; node = node->GetNextSibling()) {
        if (!node->IsVisible() || !node->IsActive() || IsScaledToNothing(node) || !node->PassesClipCheck(GetPoint()))
            continue;
        Test(node);
        PickChildren(node->GetFirstChild());
    }
}

} // namespace Kelvane::Engine
