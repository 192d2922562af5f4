#pragma once
#include "engine/Collections/Map.h"

namespace Kelvane::Engine {

// The record a map of owned pointers holds under exactly this key, or null; the
// caller borrows it. Shared by the keyed tables of fonts and animation data.
template <typename K, typename V>
V* FindRecord(const Map<K, V*>& _map, const K& _key)
{
    V* record = nullptr;
    _map.TryGetValue(_key, record);
    return record;
}

} // namespace Kelvane::Engine
