/*
 * Checks a Map's tree by reading its nodes directly, so a broken link shows even where keyed
 * lookups still succeed. IsWellFormed tests the header first, then passes the root to
 * CheckSubtree, which recurses in key order and appends each node to one shared vector. The end of
 * that vector serves as the previous key during the walk, and afterwards its size and ends are
 * compared with the map's count and header links. Height and WalkValues stand apart from this and
 * give tests the depth and the values seen through the iterator.
 */
#pragma once
#include "engine/Collections/Map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace Kelvane::Engine::MapTesting {

// Walks the subtree under _node and checks links, order and colours; returns
// its black height (the header counts as black) or -1 after the first failure.
template <typename K, typename V>
int CheckSubtree(const typename Map<K, V>::Node* _node, const typename Map<K, V>::Node* _header,
                 std::vector<const typename Map<K, V>::Node*>& _nodes, ::testing::AssertionResult& _result)
{
    using MapType = Map<K, V>;
    // The header stands in for each missing child, so it ends the recursion. A lone black root
    // gets 1 from both sides and returns 2.
    if (_node == _header)
        return 1;
    if (_node->m_bNil) {
        _result = ::testing::AssertionFailure() << "an entry node is marked nil";
        return -1;
    }
    for (const auto* child : {_node->m_pLeft, _node->m_pRight}) {
        // The header is shared by all missing children and its parent link names the root, so it
        // is exempt here.
        if (child != _header && child->m_pParent != _node) {
            _result = ::testing::AssertionFailure() << "a child does not name its parent";
            return -1;
        }
        // A missing child cannot trip this test, because IsWellFormed has already found the header
        // black.
        if (_node->m_Colour == MapType::Red && child->m_Colour == MapType::Red) {
            _result = ::testing::AssertionFailure() << "a red node has a red child";
            return -1;
        }
    }
    const int left = CheckSubtree<K, V>(_node->m_pLeft, _header, _nodes, _result);
    if (left < 0)
        return -1;
    // The left subtree is already in the vector, so its back is the in-order predecessor. This
    // also catches a key misplaced several levels down, and equal keys fail because the comparison
    // is strict.
    if (!_nodes.empty() && !std::less<K>()(_nodes.back()->m_Key, _node->m_Key)) {
        _result = ::testing::AssertionFailure() << "keys are not strictly ascending in order";
        return -1;
    }
    _nodes.push_back(_node);
    const int right = CheckSubtree<K, V>(_node->m_pRight, _header, _nodes, _result);
    if (right < 0)
        return -1;
    // Comparing at each node makes the height of one side stand for all paths below it.
    if (left != right) {
        _result = ::testing::AssertionFailure() << "black heights differ below a node";
        return -1;
    }
    return left + (_node->m_Colour == MapType::Black ? 1 : 0);
}

// Every invariant of the tree: header state, order, red-black balance, count.
template <typename K, typename V>
::testing::AssertionResult IsWellFormed(const Map<K, V>& _map)
{
    const auto* header = _map.GetHeader();
    // Must come first: the walk uses the header as its black end marker.
    if (header->m_bNil != 1 || header->m_Colour != Map<K, V>::Black)
        return ::testing::AssertionFailure() << "the header is not a black nil node";
    const auto* root = header->m_pParent;
    // An empty tree has to return here, since front and back further down need at least one node.
    if (root == header) {
        if (header->m_pLeft != header || header->m_pRight != header || _map.GetCount() != 0)
            return ::testing::AssertionFailure() << "an empty tree does not point at its header";
        return ::testing::AssertionSuccess();
    }
    if (root->m_pParent != header || root->m_Colour != Map<K, V>::Black)
        return ::testing::AssertionFailure() << "the root is not black under the header";
    std::vector<const typename Map<K, V>::Node*> nodes;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (CheckSubtree<K, V>(root, header, nodes, result) < 0)
        return result;
    if (nodes.size() != _map.GetCount())
        return ::testing::AssertionFailure() << "count " << _map.GetCount() << " for " << nodes.size() << " entries";
    if (header->m_pLeft != nodes.front() || header->m_pRight != nodes.back())
        return ::testing::AssertionFailure() << "the header does not name the smallest and largest entries";
    return ::testing::AssertionSuccess();
}

// Height of the tree in nodes.
template <typename K, typename V>
int Height(const typename Map<K, V>::Node* _node)
{
    // Stops on the nil mark, so passing an empty map's header gives 0.
    if (_node->m_bNil)
        return 0;
    return 1 + std::max(Height<K, V>(_node->m_pLeft), Height<K, V>(_node->m_pRight));
}

// The values in walk order, by the protocol of the collection interface.
template <typename K, typename V>
std::vector<V> WalkValues(const Map<K, V>& _map)
{
    std::vector<V> values;
    auto it = _map.GetIterator();
    // Next must advance m_index itself; nothing else in the loop moves it towards m_count - 1.
    while (it.m_index < it.m_count - 1)
        values.push_back(it.m_collection->Next(it));
    return values;
}

} // namespace Kelvane::Engine::MapTesting
