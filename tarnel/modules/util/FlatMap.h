#pragma once
#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace lang {

namespace detail {

template <class T = void>
struct less;

// Byte order over the shorter length; on an equal prefix the shorter name first.
template <>
struct less<void> {
    using is_transparent = void;
    bool operator()(std::string_view _a, std::string_view _b) const { return _a < _b; }
};

} // namespace detail

// A sorted vector of (key, value) pairs with unique keys: bisection look-up and
// insertion at the lower bound. Cheap to walk and compact for small maps.
template <class Key, class Value, class Compare = detail::less<void>>
class flat_map {
public:
    using value_type = std::pair<Key, Value>;
    using container_type = std::vector<value_type>;
    using iterator = typename container_type::iterator;
    using const_iterator = typename container_type::const_iterator;

    flat_map() = default;

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void reserve(std::size_t _count) { m_items.reserve(_count); }
    void clear() { m_items.clear(); }

    template <class K>
    iterator lower_bound(const K& _key)
    {
        return std::lower_bound(m_items.begin(), m_items.end(), _key,
                                [this](const value_type& _item, const K& _k) { return m_less(_item.first, _k); });
    }
    template <class K>
    const_iterator lower_bound(const K& _key) const
    {
        return const_cast<flat_map*>(this)->lower_bound(_key);
    }

    template <class K>
    iterator find(const K& _key)
    {
        iterator it = lower_bound(_key);
        return it != m_items.end() && !m_less(_key, it->first) ? it : m_items.end();
    }
    template <class K>
    const_iterator find(const K& _key) const
    {
        return const_cast<flat_map*>(this)->find(_key);
    }

    // Leaves an existing value untouched and reports false.
    template <class K, class V>
    std::pair<iterator, bool> emplace(K&& _key, V&& _value)
    {
        iterator it = lower_bound(_key);
        if (it != m_items.end() && !m_less(_key, it->first))
            return {it, false};
        return {m_items.emplace(it, std::forward<K>(_key), std::forward<V>(_value)), true};
    }
    std::pair<iterator, bool> insert(value_type _item) { return emplace(std::move(_item.first), std::move(_item.second)); }

    template <class K>
    std::size_t erase(const K& _key)
    {
        iterator it = find(_key);
        if (it == m_items.end())
            return 0;
        m_items.erase(it);
        return 1;
    }

    // Appends a pair known to sort after every present key.
    void appendSorted(Key _key, Value _value) { m_items.emplace_back(std::move(_key), std::move(_value)); }

private:
    container_type m_items;
    [[no_unique_address]] Compare m_less;
};

} // namespace lang
