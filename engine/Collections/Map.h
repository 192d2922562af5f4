#pragma once
#include "engine/Collections/Collection.h"
#include "engine/Core/Assert.h"

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace Kelvane::Engine {

// Ordered map: one entry per key, kept in a red-black tree whose header node is
// embedded in the map. The header is the tree's single nil node (every missing
// link points at it) and the end position of a walk; its m_pLeft, m_pParent and
// m_pRight name the smallest entry, the root and the largest entry.
//
// As a Collection the map is the collection of its values, walked in ascending
// key order. Adding or removing by value is refused; use Insert and RemoveKey.
// The map owns its nodes, keys and values, never what a pointer value points to
// (except DeleteAll).
template <typename K, typename V>
class Map final : public Collection<V> {
public:
    using Iterator = typename Collection<V>::Iterator;

    enum : uint8_t { Red = 0, Black = 1 };

    struct Node {
        Node* m_pLeft;   // smaller keys; the header when none
        Node* m_pParent; // the header for the root
        Node* m_pRight;  // greater keys; the header when none
        K m_Key;
        V m_Value;
        uint8_t m_Colour;
        uint8_t m_bNil; // 1 only in the header
    };

    Map()
        : m_Header{&m_Header, &m_Header, &m_Header, K(), V(), Black, 1}
    {
    }

    // Same entries, same shape and colours.
    Map(const Map& _other)
        : Map()
    {
        CopyFrom(_other);
    }

    Map& operator=(const Map& _other)
    {
        if (this != &_other) {
            Clear();
            CopyFrom(_other);
        }
        return *this;
    }

    ~Map() override { Clear(); }

    // Collection face.

    bool Add(const V&) override { AssertFailed(kSource, __LINE__); }
    bool Remove(const V&) override { AssertFailed(kSource, __LINE__); }

    Iterator GetIterator() override { return std::as_const(*this).GetIterator(); }
    Iterator GetIterator() const override
    {
        return {const_cast<Map*>(this), -1, int32_t(this->GetCount()), nullptr};
    }

    // One step of the in-order walk; stepping past the count or off the end stops.
    V& Next(Iterator& _iterator) override
    {
        ++_iterator.m_index;
        KELVANE_ASSERT(uint32_t(_iterator.m_index) < uint32_t(_iterator.m_count), kSource);
        Node* node;
        if (_iterator.m_index == 0) {
            node = m_Header.m_pLeft;
        } else {
            node = static_cast<Node*>(_iterator.m_current);
            KELVANE_ASSERT(!node->m_bNil, kSource);
            node = Successor(node);
        }
        _iterator.m_current = node;
        return node->m_Value;
    }

    void Clear() override
    {
        DeleteTree(Root());
        ResetHeader();
    }

    // Where keys and values share an integer type, the value search is the key lookup.
    bool Contains(const V& _value) const override
    {
        if constexpr (s_keysAreValues)
            return ContainsKey(_value);
        else
            return Collection<V>::Contains(_value);
    }

    // Keyed operations.

    // Adds an entry for an absent key; a present key keeps its stored value.
    bool Insert(const K& _key, const V& _value)
    {
        Node* parent = Root();
        if (parent->m_bNil) {
            InsertNode(true, &m_Header, _key, _value);
            return true;
        }
        bool left = true;
        for (Node* next = parent; !next->m_bNil;) {
            parent = next;
            left = Less(_key, parent->m_Key);
            next = left ? parent->m_pLeft : parent->m_pRight;
        }
        // Only less-than is known: the key is present when the neighbour
        // below the insertion point is not less than it.
        const Node* below = left ? (parent == m_Header.m_pLeft ? nullptr : Predecessor(parent)) : parent;
        if (below && !Less(below->m_Key, _key))
            return false;
        InsertNode(left, parent, _key, _value);
        return true;
    }

    bool ContainsKey(const K& _key) const { return FindEntry(_key) != nullptr; }

    // On a miss the out parameter is left as it was.
    bool TryGetValue(const K& _key, V& _value) const
    {
        const Node* node = FindEntry(_key);
        if (!node)
            return false;
        _value = node->m_Value;
        return true;
    }

    // The entry with the smallest key not less than _key (lower bound), or null.
    Node* FindNode(const K& _key) const
    {
        Node* result = nullptr;
        for (Node* node = Root(); !node->m_bNil;) {
            if (Less(node->m_Key, _key)) {
                node = node->m_pRight;
            } else {
                result = node;
                node = node->m_pLeft;
            }
        }
        return result;
    }

    // Removes the entry (if any) whose key is equivalent to _key under less-than.
    void RemoveKey(const K& _key)
    {
        Node* removed = FindNode(_key);
        if (!removed || Less(_key, removed->m_Key))
            return;
        Unlink(removed);
        delete removed;
        if (this->m_count > 0)
            --this->m_count;
    }

    // For maps of owned object pointers: deletes every non-null value's object
    // (in key order, while the entries still exist), then every entry.
    void DeleteAll()
        requires std::is_pointer_v<V> && std::is_object_v<std::remove_pointer_t<V>>
    {
        for (Node* node = m_Header.m_pLeft; !node->m_bNil; node = Successor(node))
            delete node->m_Value;
        Clear();
    }

    // Tree navigation.

    const Node* GetHeader() const { return &m_Header; }

    // The next entry in key order; the header after the last one.
    static Node* Successor(const Node* _node)
    {
        KELVANE_ASSERT(!_node->m_bNil, kSource);
        return Neighbour(_node, &Node::m_pLeft, &Node::m_pRight);
    }

    // The previous entry in key order; from the header, the last entry. The
    // header again before the first entry.
    static Node* Predecessor(const Node* _node)
    {
        if (_node->m_bNil) {
            KELVANE_ASSERT(!_node->m_pRight->m_bNil, kSource);
            return _node->m_pRight;
        }
        return Neighbour(_node, &Node::m_pRight, &Node::m_pLeft);
    }

    // Values side by side in key order; keys are not compared.
    friend bool operator==(const Map& _a, const Map& _b)
    {
        if (_a.GetCount() != _b.GetCount())
            return false;
        Iterator a = _a.GetIterator();
        Iterator b = _b.GetIterator();
        while (a.m_index < a.m_count - 1) {
            if (!ElementsEqual(a.m_collection->Next(a), b.m_collection->Next(b)))
                return false;
        }
        return true;
    }

private:
    using Link = Node* Node::*;

    static constexpr const char* kSource = "Engine/Collections/Map";
    static constexpr bool s_keysAreValues =
        std::is_same_v<K, V> && (std::is_same_v<K, int> || std::is_same_v<K, unsigned int>);

    // std::less orders pointer keys by address as well.
    static bool Less(const K& _a, const K& _b) { return std::less<K>()(_a, _b); }

    Node* Root() const { return m_Header.m_pParent; }

    // The last node from _node on the _side links before the header.
    static Node* Extreme(Node* _node, Link _side)
    {
        while (!(_node->*_side)->m_bNil)
            _node = _node->*_side;
        return _node;
    }

    // The closest entry on the _far side of _node; the header past the end.
    static Node* Neighbour(const Node* _node, Link _near, Link _far)
    {
        if (!(_node->*_far)->m_bNil)
            return Extreme(_node->*_far, _near);
        while (!_node->m_pParent->m_bNil && _node == _node->m_pParent->*_far)
            _node = _node->m_pParent;
        return _node->m_pParent;
    }

    // The entry whose key equals _key, after the lower-bound search.
    const Node* FindEntry(const K& _key) const
    {
        const Node* node = FindNode(_key);
        return node && _key == node->m_Key ? node : nullptr;
    }

    void ResetHeader()
    {
        m_Header.m_pLeft = m_Header.m_pParent = m_Header.m_pRight = &m_Header;
        this->m_count = 0;
    }

    void CopyFrom(const Map& _other)
    {
        m_Header.m_pParent = CopyTree(_other.Root(), &m_Header);
        this->m_count = _other.GetCount();
        if (!Root()->m_bNil) {
            m_Header.m_pLeft = Extreme(Root(), &Node::m_pLeft);
            m_Header.m_pRight = Extreme(Root(), &Node::m_pRight);
        }
    }

    Node* CopyTree(const Node* _source, Node* _parent)
    {
        if (_source->m_bNil)
            return &m_Header;
        Node* node = new Node{&m_Header, _parent, &m_Header, _source->m_Key, _source->m_Value, _source->m_Colour, 0};
        node->m_pLeft = CopyTree(_source->m_pLeft, node);
        node->m_pRight = CopyTree(_source->m_pRight, node);
        return node;
    }

    // Frees _node's subtree; recursion only to the right keeps the depth to the height.
    void DeleteTree(Node* _node)
    {
        while (!_node->m_bNil) {
            DeleteTree(_node->m_pRight);
            Node* left = _node->m_pLeft;
            delete _node;
            _node = left;
        }
    }

    // Puts _new where _old hangs: as the root, or as the child of _old's parent on _old's side.
    void Replace(Node* _old, Node* _new)
    {
        Node* parent = _old->m_pParent;
        if (_old == Root())
            m_Header.m_pParent = _new;
        else if (_old == parent->m_pLeft)
            parent->m_pLeft = _new;
        else
            parent->m_pRight = _new;
    }

    // Rotates _x down to the _down side: its child on the _up side takes its place.
    // Rotating left is Rotate(x, &Node::m_pLeft, &Node::m_pRight).
    void Rotate(Node* _x, Link _down, Link _up)
    {
        Node* y = _x->*_up;
        _x->*_up = y->*_down;
        if (!(y->*_down)->m_bNil)
            (y->*_down)->m_pParent = _x;
        y->m_pParent = _x->m_pParent;
        Replace(_x, y);
        y->*_down = _x;
        _x->m_pParent = y;
    }

    // Makes the entry node, links it on the given side of _parent (as the root
    // when _parent is the header) and rebalances.
    void InsertNode(bool _left, Node* _parent, const K& _key, const V& _value)
    {
        Node* node = new Node{&m_Header, _parent, &m_Header, _key, _value, Red, 0};
        ++this->m_count;
        if (_parent->m_bNil) {
            m_Header.m_pParent = m_Header.m_pLeft = m_Header.m_pRight = node;
        } else if (_left) {
            _parent->m_pLeft = node;
            if (_parent == m_Header.m_pLeft)
                m_Header.m_pLeft = node;
        } else {
            _parent->m_pRight = node;
            if (_parent == m_Header.m_pRight)
                m_Header.m_pRight = node;
        }
        FixAfterInsert(node);
    }

    // Restores "no red node has a red child"; the black header ends the loop at the root.
    void FixAfterInsert(Node* _x)
    {
        while (_x->m_pParent->m_Colour == Red) {
            Node* parent = _x->m_pParent;
            Node* grandparent = parent->m_pParent;
            const bool onLeft = parent == grandparent->m_pLeft;
            const Link side = onLeft ? &Node::m_pLeft : &Node::m_pRight;
            const Link other = onLeft ? &Node::m_pRight : &Node::m_pLeft;
            Node* uncle = grandparent->*other;
            if (uncle->m_Colour == Red) {
                parent->m_Colour = Black;
                uncle->m_Colour = Black;
                grandparent->m_Colour = Red;
                _x = grandparent;
                continue;
            }
            if (_x == parent->*other) {
                _x = parent;
                Rotate(_x, side, other);
            }
            _x->m_pParent->m_Colour = Black;
            _x->m_pParent->m_pParent->m_Colour = Red;
            Rotate(_x->m_pParent->m_pParent, other, side);
        }
        Root()->m_Colour = Black;
    }

    // Takes _z out of the tree and rebalances; _z's key and value stay for the caller to destroy.
    void Unlink(Node* _z)
    {
        Node* x;  // takes the removed position; may be the header
        Node* xp; // x's new parent, kept apart since the header's links are never written as a child's
        if (!_z->m_pLeft->m_bNil && !_z->m_pRight->m_bNil) {
            Node* y = Extreme(_z->m_pRight, &Node::m_pLeft);
            x = y->m_pRight;
            y->m_pLeft = _z->m_pLeft;
            _z->m_pLeft->m_pParent = y;
            if (y != _z->m_pRight) {
                xp = y->m_pParent;
                if (!x->m_bNil)
                    x->m_pParent = xp;
                xp->m_pLeft = x;
                y->m_pRight = _z->m_pRight;
                _z->m_pRight->m_pParent = y;
            } else {
                xp = y;
            }
            Replace(_z, y);
            y->m_pParent = _z->m_pParent;
            std::swap(y->m_Colour, _z->m_Colour);
        } else {
            x = _z->m_pLeft->m_bNil ? _z->m_pRight : _z->m_pLeft;
            xp = _z->m_pParent;
            if (!x->m_bNil)
                x->m_pParent = xp;
            Replace(_z, x);
            if (m_Header.m_pLeft == _z)
                m_Header.m_pLeft = x->m_bNil ? xp : Extreme(x, &Node::m_pLeft);
            if (m_Header.m_pRight == _z)
                m_Header.m_pRight = x->m_bNil ? xp : Extreme(x, &Node::m_pRight);
        }
        if (_z->m_Colour == Black)
            FixAfterRemove(x, xp);
    }

    // Restores equal black heights after a black node left from above _x.
    void FixAfterRemove(Node* _x, Node* _xp)
    {
        while (_x != Root() && _x->m_Colour == Black) {
            const bool onLeft = _x == _xp->m_pLeft;
            const Link side = onLeft ? &Node::m_pLeft : &Node::m_pRight;
            const Link other = onLeft ? &Node::m_pRight : &Node::m_pLeft;
            Node* sibling = _xp->*other;
            if (sibling->m_Colour == Red) {
                sibling->m_Colour = Black;
                _xp->m_Colour = Red;
                Rotate(_xp, side, other);
                sibling = _xp->*other;
            }
            if ((sibling->*side)->m_Colour == Black && (sibling->*other)->m_Colour == Black) {
                if (!sibling->m_bNil)
                    sibling->m_Colour = Red;
                _x = _xp;
                _xp = _x->m_pParent;
                continue;
            }
            if ((sibling->*other)->m_Colour == Black) {
                (sibling->*side)->m_Colour = Black;
                sibling->m_Colour = Red;
                Rotate(sibling, other, side);
                sibling = _xp->*other;
            }
            sibling->m_Colour = _xp->m_Colour;
            _xp->m_Colour = Black;
            (sibling->*other)->m_Colour = Black;
            Rotate(_xp, side, other);
            break;
        }
        _x->m_Colour = Black;
    }

    Node m_Header;
};

} // namespace Kelvane::Engine
