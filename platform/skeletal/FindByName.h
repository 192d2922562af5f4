#pragma once

#include <string>
#include <vector>

namespace skeletal {

// The first item of _list whose name, as _nameOf reads it, is _name; null for a null
// name. Bones and slots keep their names in their data, skins behind a pointer.
template <typename T, typename NameOf>
T* FindByName(std::vector<T>& _list, const char* _name, NameOf _nameOf)
{
    if (_name == nullptr)
        return nullptr;
    for (T& item : _list)
    {
        if (_nameOf(item) == _name)
            return &item;
    }
    return nullptr;
}

template <typename T>
T* FindByName(std::vector<T>& _list, const char* _name)
{
    return FindByName(_list, _name, [](const T& _item) -> const std::string& { return _item.name; });
}

} // namespace skeletal
