/*
 * Finds attachments, skins and animations by name and frees the loaded data; the pointers handed
 * out stay owned by the skin or data they came from.
 */
#include "platform/skeletal/SkeletonData.h"

#include "platform/skeletal/FindByName.h"

spAttachment* spSkin_getAttachment(const spSkin* _skin, int _slotIndex, const char* _name)
{
    if (_skin == nullptr || _name == nullptr)
        return nullptr;
    // Slot index and name form one key, so equal names in two slots stay apart.
    auto found = _skin->attachments.find({_slotIndex, _name});
    return found == _skin->attachments.end() ? nullptr : found->second.get();
}

void spSkeletonData_dispose(spSkeletonData* _data)
{
    delete _data;
}

spSkin* spSkeletonData_findSkin(spSkeletonData* _data, const char* _name)
{
    std::unique_ptr<spSkin>* skin =
        skeletal::FindByName(_data->skins, _name, [](const std::unique_ptr<spSkin>& _skin) -> const std::string& {
            return _skin->name;
        });
    // FindByName gives the address of the owning unique_ptr, so null must be ruled out before
    // get().
    return skin == nullptr ? nullptr : skin->get();
}

spAnimation* spSkeletonData_findAnimation(spSkeletonData* _data, const char* _name)
{
    return skeletal::FindByName(_data->animations, _name);
}
