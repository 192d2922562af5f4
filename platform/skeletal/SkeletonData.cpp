#include "platform/skeletal/SkeletonData.h"

namespace {

template <typename T>
T* FindByName(std::vector<T>& _list, const char* _name)
{
    if (_name == nullptr)
        return nullptr;
    for (T& item : _list)
    {
        if (item.name == _name)
            return &item;
    }
    return nullptr;
}

} // namespace

spAttachment* spSkin_getAttachment(const spSkin* _skin, int _slotIndex, const char* _name)
{
    if (_skin == nullptr || _name == nullptr)
        return nullptr;
    auto found = _skin->attachments.find({_slotIndex, _name});
    return found == _skin->attachments.end() ? nullptr : found->second.get();
}

void spSkeletonData_dispose(spSkeletonData* _data)
{
    delete _data;
}

spSkin* spSkeletonData_findSkin(spSkeletonData* _data, const char* _name)
{
    if (_name == nullptr)
        return nullptr;
    for (const auto& skin : _data->skins)
    {
        if (skin->name == _name)
            return skin.get();
    }
    return nullptr;
}

spAnimation* spSkeletonData_findAnimation(spSkeletonData* _data, const char* _name)
{
    return FindByName(_data->animations, _name);
}
