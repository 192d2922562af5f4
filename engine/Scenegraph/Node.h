#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/Matrix.h"
#include "engine/Core/Quaternion.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/NodeExtents.h"

#include <cstdint>

namespace Kelvane::Engine {

class NodeTransform;

// The base of everything that is updated, drawn or touched. Children form a
// singly linked list of shared links: the parent holds its first child, each
// child its next sibling, so a list keeps its nodes alive. The parent link holds
// no reference.
class Node : public Object {
    KELVANE_CLASS(Node, Object)

public:
    // The frame loop adds one per frame. Starts at 1.
    static uint32_t s_frameNumber;
    // The alpha every drawing node multiplies its colours by; 1 outside a render.
    static float s_drawAlpha;
    // The id the next node takes.
    static int32_t s_nextId;

    Node();
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The node heads a chain (usually of one) linked through its next-sibling links.
    virtual void AddChildFirst(Node* _chain);
    // A null node is ignored.
    virtual void AddChild(Node* _chain);
    // Whether an ancestor takes over a touch its descendant owns (during a move).
    virtual bool InterceptsTouch(const Vec2& _start, const Vec2& _current);
    virtual bool HitTest(const Vec2& _local);
    // Whether picking looks at this node and its subtree for a point in screen
    // pixels; containers that clip refuse points outside what they show.
    virtual bool PassesClipCheck(const Vec2& /*_point*/) { return true; }
    virtual void Draw() {}
    virtual void Render();
    virtual void Prepare() {}
    virtual void PrepareTree();
    virtual NodeExtents* GetExtents() { return m_extents; }
    virtual const Mtx44& GetWorldTransform();
    virtual const String& GetName() const { return m_name; }
    // Told by a container that it skipped drawing this node (a scroll pane's
    // culled child); _sender is the container. Nothing here.
    virtual void OnNotify(Object* /*_sender*/) {}
    virtual void OnTouchEnd(const Vec2& /*_touch*/, const Vec2& /*_local*/, bool /*_cancelled*/) {}
    virtual void OnTouchMove(const Vec2& /*_touch*/, const Vec2& /*_local*/) {}
    // True takes the touch: its moves and end come here.
    virtual bool OnTouchBegin(const Vec2& /*_touch*/, const Vec2& /*_local*/) { return false; }
    // A direct child; it is destroyed when the list held its last reference.
    virtual void RemoveChild(Node* _child);
    virtual void RemoveAllChildren();
    // May destroy this node: a caller that goes on using it holds its own reference.
    virtual void RemoveFromParent();
    virtual void SetActive(bool _active) { m_active = _active; }
    // Centred rectangular extents of that size.
    virtual void SetSize(const Vec2& _size);
    virtual void SetExtents(const Rect& _rect);
    virtual void SetScale(float _scale);
    virtual void SetScale(const Vec3& _scale);
    virtual void SetScaleX(float _x);
    virtual void SetScaleY(float _y);
    virtual void SetPosition(const Vec2& _position);
    virtual void SetVisible(bool _visible, bool _alsoActive);
    virtual void SetVisible(bool _visible) { SetVisible(_visible, false); }
    virtual void SetAlpha(float _alpha);
    // False ends the node: UpdateTree takes it out of its parent.
    virtual bool Update() { return true; }
    virtual void UpdateTree();

    // When the old child is a direct child, the new one (leaving its own parent)
    // takes its place in the list.
    void ReplaceChild(Node* _old, Node* _new);
    uint32_t GetChildCount() const;
    // The child count for a node that is not a child.
    uint32_t GetChildIndex(const Node* _child) const;
    Node* GetChildAt(uint32_t _index) const;
    Node* GetFirstChild() const { return m_firstChild.Get(); }
    Node* GetNextSibling() const { return m_nextSibling.Get(); }
    Node* GetParent() const { return m_parent; }

    Node* FindChildById(int32_t _id) const;
    Node* FindChild(const String& _name) const;
    // Depth first, this node included.
    Node* FindDescendant(const String& _name);

    // Width and height of the extents, truncated; 0 without extents.
    int32_t GetWidth();
    int32_t GetHeight();
    const Mtx44& GetLocalMatrix();
    NodeTransform* GetTransform() const { return m_transform; }
    void SetRotation(const Quaternion& _rotation);
    void SetPosition(const Vec3& _position);
    void SetPositionX(float _x);
    void SetPositionY(float _y);
    // The node's world matrix is recomputed when next read: its transform's, or without one
    // those of the nearest transformed nodes below it.
    void InvalidateTransform();
    void InvalidateSubtreeTransforms();

    void SetName(const String& _name) { m_name = _name; }
    void ClearAlpha()
    {
        m_hasAlpha = false;
        m_alpha = 1.0f;
    }
    float GetAlpha() const { return m_alpha; }
    bool IsVisible() const { return m_visible; }
    bool IsActive() const { return m_active; }
    int32_t GetId() const { return m_id; }
    // A node that has finished its job asks to be taken out after its update.
    void SetRemoveAfterUpdate(bool _remove) { m_removeAfterUpdate = _remove; }

private:
    NodeTransform& Transform();
    // Parent links and stale transforms for every node of a chain; its last node.
    Node* Adopt(Node* _chain);

    String m_name;
    Node* m_parent = nullptr;
    SharedPtr<Node> m_firstChild;
    SharedPtr<Node> m_nextSibling;
    // Null or the last child, so adding at the end of a long list costs nothing;
    // whatever removes or replaces a child forgets it.
    Node* m_lastChild = nullptr;
    NodeExtents* m_extents = nullptr;
    NodeTransform* m_transform = nullptr;
    int32_t m_id;
    float m_alpha = 1.0f;
    bool m_visible = true;
    bool m_active = true;
    bool m_removeAfterUpdate = false;
    bool m_hasAlpha = false;
};

} // namespace Kelvane::Engine
