/*
 * Holds the scene tree together and walks it. The child list owns its nodes while parent links are
 * plain pointers, so the methods that change the list also set or clear the parent link and mind
 * who still holds a node. UpdateTree, PrepareTree and Render go from parent to children in list
 * order. A node gets a transform only when a setter first needs one; until then its world matrix
 * is that of the nearest transformed ancestor.
 */
#include "engine/Scenegraph/Node.h"

#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Window.h"

namespace Kelvane::Engine {

uint32_t Node::s_frameNumber = 1;
float Node::s_drawAlpha = 1.0f;
int32_t Node::s_nextId = 0;

Node::Node() : m_id(s_nextId++) {}

Node::~Node()
{
    // The window's touch owner is a plain pointer: it must not outlive its node.
    Window::ForgetTouchOwner(this);
    // Children may live on through references held elsewhere, so they lose the pointer to this
    // node and the world matrices that were built from it.
    for (Node* child = m_firstChild.Get(); child != nullptr; child = child->m_nextSibling.Get()) {
        child->m_parent = nullptr;
        child->InvalidateTransform();
    }
    delete m_transform;
    delete m_extents;
    m_nextSibling = SharedPtr<Node>();
    // One sibling at a time, so a long list is not released recursively.
    SharedPtr<Node> chain = m_firstChild;
    m_firstChild = SharedPtr<Node>();
    while (chain) {
        SharedPtr<Node> next = chain->m_nextSibling;
        chain->m_nextSibling = SharedPtr<Node>();
        chain = next;
    }
}

// Sets parent links only; the caller splices the chain into the list, using the returned end.
// World matrices go stale because they now depend on other ancestors.
Node* Node::Adopt(Node* _chain)
{
    Node* last = _chain;
    for (Node* node = _chain; node != nullptr; node = node->m_nextSibling.Get()) {
        node->m_parent = this;
        node->InvalidateTransform();
        last = node;
    }
    return last;
}

void Node::AddChild(Node* _chain)
{
    if (_chain == nullptr)
        return;
    Node* chainLast = Adopt(_chain);
    if (!m_firstChild) {
        m_firstChild = SharedPtr<Node>(_chain);
        m_lastChild = chainLast;
        return;
    }
    // m_lastChild is null after a removal, and then the walk starts at the first child. With A, B,
    // C in the list it steps to C once, and the next add starts from the remembered end.
    Node* last = m_lastChild != nullptr ? m_lastChild : m_firstChild.Get();
    while (last->m_nextSibling)
        last = last->m_nextSibling.Get();
    last->m_nextSibling = SharedPtr<Node>(_chain);
    m_lastChild = chainLast;
}

void Node::AddChildFirst(Node* _chain)
{
    Node* last = Adopt(_chain);
    // Putting nodes in front leaves the end of a non-empty list where it was, so m_lastChild is
    // set only for an empty one.
    if (!m_firstChild)
        m_lastChild = last;
    last->m_nextSibling = m_firstChild;
    m_firstChild = SharedPtr<Node>(_chain);
}

bool Node::InterceptsTouch(const Vec2& /*_start*/, const Vec2& /*_current*/)
{
    return false;
}

bool Node::HitTest(const Vec2& _local)
{
    return m_extents != nullptr && m_extents->Contains(_local);
}

void Node::Render()
{
    if (!m_visible)
        return;
    const float saved = s_drawAlpha;
    // Alphas multiply down the tree: 0.5 on a parent and 0.5 on its child draw the child's subtree
    // at 0.25. The saved value is put back at the end, so the next sibling starts from the
    // parent's alpha again.
    if (m_hasAlpha)
        s_drawAlpha = saved * m_alpha;
    Draw();
    for (Node* child = m_firstChild.Get(); child != nullptr; child = child->m_nextSibling.Get())
        child->Render();
    s_drawAlpha = saved;
}

void Node::PrepareTree()
{
    Prepare();
    for (Node* child = m_firstChild.Get(); child != nullptr; child = child->m_nextSibling.Get())
        child->PrepareTree();
}

const Mtx44& Node::GetWorldTransform()
{
    if (m_transform != nullptr)
        return m_transform->GetWorldMatrix();
    if (m_parent != nullptr)
        return m_parent->GetWorldTransform();
    static const Mtx44 s_identity = Mtx44::MakeIdentity();
    return s_identity;
}

void Node::RemoveChild(Node* _child)
{
    if (_child == nullptr || _child->m_parent != this)
        return;
    // Unlinking may drop the list's last reference, yet the child's own links are still used
    // below.
    const SharedPtr<Node> keep(_child);
    m_lastChild = nullptr;
    if (m_firstChild.Get() == _child) {
        m_firstChild = _child->m_nextSibling;
    } else {
        Node* previous = m_firstChild.Get();
        while (previous != nullptr && previous->m_nextSibling.Get() != _child)
            previous = previous->m_nextSibling.Get();
        if (previous == nullptr)
            return;
        previous->m_nextSibling = _child->m_nextSibling;
    }
    _child->m_parent = nullptr;
    // Otherwise the removed child would keep the siblings after it alive.
    _child->m_nextSibling = SharedPtr<Node>();
}

void Node::RemoveAllChildren()
{
    m_lastChild = nullptr;
    while (m_firstChild) {
        const SharedPtr<Node> child = m_firstChild;
        child->m_parent = nullptr;
        m_firstChild = child->m_nextSibling;
        child->m_nextSibling = SharedPtr<Node>();
    }
}

void Node::RemoveFromParent()
{
    if (m_parent != nullptr)
        m_parent->RemoveChild(this);
}

void Node::ReplaceChild(Node* _old, Node* _new)
{
    if (_old == nullptr || _new == nullptr || _old == _new || _old->m_parent != this)
        return;
    const SharedPtr<Node> keepOld(_old);
    const SharedPtr<Node> keepNew(_new);
    // The new node may already be a sibling, even the next one. With old, new, C the removal
    // leaves old, C; the new node then takes C as its next and the list ends as new, C.
    if (_new->m_parent != nullptr)
        _new->m_parent->RemoveChild(_new);
    m_lastChild = nullptr;
    _new->m_parent = this;
    _new->InvalidateTransform();
    _new->m_nextSibling = _old->m_nextSibling;
    if (m_firstChild.Get() == _old) {
        m_firstChild = keepNew;
    } else {
        Node* previous = m_firstChild.Get();
        while (previous->m_nextSibling.Get() != _old)
            previous = previous->m_nextSibling.Get();
        previous->m_nextSibling = keepNew;
    }
    _old->m_parent = nullptr;
    _old->m_nextSibling = SharedPtr<Node>();
}

uint32_t Node::GetChildCount() const
{
    uint32_t count = 0;
    for (Node* child = m_firstChild.Get(); child != nullptr; child = child->m_nextSibling.Get())
        ++count;
    return count;
}

uint32_t Node::GetChildIndex(const Node* _child) const
{
    uint32_t index = 0;
    for (Node* child = m_firstChild.Get(); child != nullptr && child != _child; child = child->m_nextSibling.Get())
        ++index;
    return index;
}

Node* Node::GetChildAt(uint32_t _index) const
{
    Node* child = m_firstChild.Get();
    while (_index-- > 0 && child != nullptr)
        child = child->m_nextSibling.Get();
    return child;
}

Node* Node::FindChildById(int32_t _id) const
{
    for (Node* child = m_firstChild.Get(); child != nullptr; child = child->m_nextSibling.Get()) {
        if (child->m_id == _id)
            return child;
    }
    return nullptr;
}

Node* Node::FindChild(const String& _name) const
{
    for (Node* child = m_firstChild.Get(); child != nullptr; child = child->m_nextSibling.Get()) {
        if (child->GetName() == _name)
            return child;
    }
    return nullptr;
}

Node* Node::FindDescendant(const String& _name)
{
    if (GetName() == _name)
        return this;
    for (Node* child = m_firstChild.Get(); child != nullptr; child = child->m_nextSibling.Get()) {
        if (Node* found = child->FindDescendant(_name))
            return found;
    }
    return nullptr;
}

int32_t Node::GetWidth()
{
    // Goes through the virtual GetExtents, so extents supplied by a derived class are measured. A
    // width of 10.5 gives 10.
    const Rect* rect = RectOf(GetExtents());
    return rect != nullptr ? int32_t(rect->maxX - rect->minX) : 0;
}

int32_t Node::GetHeight()
{
    const Rect* rect = RectOf(GetExtents());
    return rect != nullptr ? int32_t(rect->maxY - rect->minY) : 0;
}

const Mtx44& Node::GetLocalMatrix()
{
    if (m_transform != nullptr)
        return m_transform->GetLocalMatrix();
    static const Mtx44 s_identity = Mtx44::MakeIdentity();
    return s_identity;
}

NodeTransform& Node::Transform()
{
    // Created on first use, even when the value being set equals the default; such a transform
    // keeps flags 0 and counts as an identity.
    if (m_transform == nullptr)
        m_transform = new NodeTransform(this);
    return *m_transform;
}

void Node::SetRotation(const Quaternion& _rotation) { Transform().SetRotation(_rotation); }
void Node::SetPosition(const Vec3& _position) { Transform().SetPosition(_position); }
void Node::SetPositionX(float _x) { Transform().SetPositionX(_x); }
void Node::SetPositionY(float _y) { Transform().SetPositionY(_y); }
void Node::SetScale(float _scale) { Transform().SetScale(_scale); }
void Node::SetScale(const Vec3& _scale) { Transform().SetScale(_scale); }
void Node::SetScaleX(float _x) { Transform().SetScaleX(_x); }
void Node::SetScaleY(float _y) { Transform().SetScaleY(_y); }
void Node::SetPosition(const Vec2& _position) { Transform().SetPosition(_position); }

void Node::InvalidateTransform()
{
    if (m_transform != nullptr) {
        // Stopping here is enough: transforms further down find the 0 stamp when they walk up
        // their ancestors.
        m_transform->Invalidate();
        return;
    }
    // Without a transform of its own the node passes its parent's on: what reads a world
    // matrix below it compares only the transforms it finds.
    for (Node* child = m_firstChild.Get(); child != nullptr; child = child->m_nextSibling.Get())
        child->InvalidateTransform();
}

// Unlike InvalidateTransform, goes on below a transform and marks each one in the subtree.
void Node::InvalidateSubtreeTransforms()
{
    if (m_transform != nullptr)
        m_transform->Invalidate();
    for (Node* child = m_firstChild.Get(); child != nullptr; child = child->m_nextSibling.Get())
        child->InvalidateSubtreeTransforms();
}

void Node::SetSize(const Vec2& _size)
{
    // A size of (10, 4) gives min (-5, -2) and max (5, 2).
    const Vec2 min = _size * -0.5f;
    SetExtents(Rect{min.x, min.y, _size.x + min.x, _size.y + min.y});
}

void Node::SetExtents(const Rect& _rect)
{
    // Extents handed out earlier by GetExtents end here, with the rect inside them, so neither may
    // be kept across this call.
    delete m_extents;
    m_extents = new RectangularExtents(_rect);
}

void Node::SetVisible(bool _visible, bool _alsoActive)
{
    m_visible = _visible;
    if (_alsoActive)
        SetActive(_visible);
}

void Node::SetAlpha(float _alpha)
{
    m_alpha = _alpha;
    m_hasAlpha = true;
}

void Node::UpdateTree()
{
    if (!m_active)
        return;
    // When Update returns false the children get no update and the node leaves its parent at once;
    // with m_removeAfterUpdate set they are updated first. A root has no parent to leave.
    if (Update()) {
        // The next sibling is read first: a child that ends itself leaves the list.
        Node* child = m_firstChild.Get();
        while (child != nullptr) {
            Node* next = child->m_nextSibling.Get();
            child->UpdateTree();
            child = next;
        }
        if (!m_removeAfterUpdate)
            return;
    }
    // May destroy this node, so nothing after it may touch a member.
    if (m_parent != nullptr)
        m_parent->RemoveChild(this);
}

} // namespace Kelvane::Engine
