/*
 * Builds a posable skeleton from its data and turns the bones' local poses into world transforms.
 * Creation sizes the lists, links each bone and slot to its data entry and to its parent or bone
 * by index, applies the setup pose and computes the transforms once. After a later change to a
 * local pose, spSkeleton_updateWorldTransform must run again, since nothing else here refreshes
 * the matrices and world positions. Attachments are looked up by slot index and name, first in the
 * chosen skin, then in the default one.
 */
#include "platform/skeletal/Skeleton.h"

#include "platform/skeletal/FindByName.h"
#include "platform/skeletal/SkeletonData.h"

#include <cmath>
#include <numbers>

spSkeleton* spSkeleton_create(spSkeletonData* _data)
{
    if (_data == nullptr || _data->bones.empty())
        return nullptr;
    auto* skeleton = new spSkeleton();
    skeleton->data = _data;
    // Both lists are sized once here, so the pointers between them stay valid.
    skeleton->bones.resize(_data->bones.size());
    for (std::size_t i = 0; i < _data->bones.size(); ++i)
    {
        spBone& bone = skeleton->bones[i];
        bone.data = &_data->bones[i];
        bone.skeleton = skeleton;
        // The data's parent is a setup entry, not a posed bone, so its index is used to reach the
        // matching bone of this skeleton.
        bone.parent = bone.data->parent ? &skeleton->bones[bone.data->parent->index] : nullptr;
    }
    skeleton->root = &skeleton->bones[0];
    skeleton->slots.resize(_data->slots.size());
    for (std::size_t i = 0; i < _data->slots.size(); ++i)
    {
        spSlot& slot = skeleton->slots[i];
        slot.data = &_data->slots[i];
        slot.bone = &skeleton->bones[slot.data->boneData->index];
    }
    // Needs the links made above: a slot finds its skeleton, and through it the skins, by way of
    // its bone.
    spSkeleton_setToSetupPose(skeleton);
    spSkeleton_updateWorldTransform(skeleton);
    return skeleton;
}

void spSkeleton_dispose(spSkeleton* _skeleton)
{
    delete _skeleton;
}

void spSkeleton_update(spSkeleton* _skeleton, float _deltaTime)
{
    _skeleton->time += _deltaTime;
}

void spSkeleton_updateWorldTransform(spSkeleton* _skeleton)
{
    // Only a bone without a parent uses the flips directly; the others inherit them through the
    // parent's matrix. Applied to every bone, they would cancel out at each second level.
    const float flipX = _skeleton->flipX ? -1.0f : 1.0f;
    const float flipY = _skeleton->flipY ? -1.0f : 1.0f;
    // Runs in list order, so each parent must stand before its children, else a child would use
    // its parent's values from the previous call.
    for (spBone& bone : _skeleton->bones)
    {
        const float radians = bone.rotation * std::numbers::pi_v<float> / 180.0f;
        const float cosine = std::cos(radians);
        const float sine = std::sin(radians);
        // Rotation combined with scale, before the parent is applied: at 90 degrees with scaleX 2,
        // la is 0 and lc is 2, so the bone's x axis points along y at twice its length.
        const float la = cosine * bone.scaleX;
        const float lb = -sine * bone.scaleY;
        const float lc = sine * bone.scaleX;
        const float ld = cosine * bone.scaleY;
        // The root's parent is the skeleton: its flips, then its position.
        float pa = flipX, pb = 0.0f, pc = 0.0f, pd = flipY;
        float px = _skeleton->x, py = _skeleton->y;
        if (bone.parent != nullptr)
        {
            pa = bone.parent->a;
            pb = bone.parent->b;
            pc = bone.parent->c;
            pd = bone.parent->d;
            px = bone.parent->worldX;
            py = bone.parent->worldY;
        }
        // With a parent matrix of [0 -1; 1 0] at (10, 0), a bone at local (5, 0) gets worldX 0 * 5
        // - 1 * 0 + 10 = 10 and worldY 1 * 5 + 0 * 0 + 0 = 5.
        bone.worldX = pa * bone.x + pb * bone.y + px;
        bone.worldY = pc * bone.x + pd * bone.y + py;
        bone.a = pa * la + pb * lc;
        bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
    }
}

void spSkeleton_setToSetupPose(spSkeleton* _skeleton)
{
    spSkeleton_setBonesToSetupPose(_skeleton);
    spSkeleton_setSlotsToSetupPose(_skeleton);
}

void spSkeleton_setBonesToSetupPose(spSkeleton* _skeleton)
{
    for (spBone& bone : _skeleton->bones)
        spBone_setToSetupPose(&bone);
}

void spSkeleton_setSlotsToSetupPose(spSkeleton* _skeleton)
{
    // Rebuilt from empty, otherwise each call would append every slot once more.
    _skeleton->drawOrder.clear();
    for (spSlot& slot : _skeleton->slots)
    {
        spSlot_setToSetupPose(&slot);
        _skeleton->drawOrder.push_back(&slot);
    }
}

bool spSkeleton_setSkinByName(spSkeleton* _skeleton, const char* _skinName)
{
    if (_skinName == nullptr)
    {
        _skeleton->skin = nullptr;
        return true;
    }
    spSkin* skin = spSkeletonData_findSkin(_skeleton->data, _skinName);
    if (skin == nullptr)
        return false;
    _skeleton->skin = skin;
    return true;
}

spBone* spSkeleton_findBone(spSkeleton* _skeleton, const char* _name)
{
    return skeletal::FindByName(_skeleton->bones, _name,
                                [](const spBone& _bone) -> const std::string& { return _bone.data->name; });
}

spSlot* spSkeleton_findSlot(spSkeleton* _skeleton, const char* _name)
{
    return skeletal::FindByName(_skeleton->slots, _name,
                                [](const spSlot& _slot) -> const std::string& { return _slot.data->name; });
}

spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* _skeleton, int _slotIndex, const char* _name)
{
    spAttachment* attachment = spSkin_getAttachment(_skeleton->skin, _slotIndex, _name);
    return attachment ? attachment : spSkin_getAttachment(_skeleton->data->defaultSkin, _slotIndex, _name);
}

void spSlot_setAttachment(spSlot* _slot, spAttachment* _attachment)
{
    _slot->attachment = _attachment;
}

void spSlot_setToSetupPose(spSlot* _slot)
{
    _slot->colour = _slot->data->colour;
    const std::string& name = _slot->data->attachmentName;
    // Goes through the skeleton's current skin, so the same setup name can give another attachment
    // after spSkeleton_setSkinByName.
    _slot->attachment = name.empty() ? nullptr
                                     : spSkeleton_getAttachmentForSlotIndex(_slot->bone->skeleton, _slot->data->index,
                                                                            name.c_str());
}

void spBone_setToSetupPose(spBone* _bone)
{
    const spBoneData& setup = *_bone->data;
    _bone->x = setup.x;
    _bone->y = setup.y;
    _bone->rotation = setup.rotation;
    _bone->scaleX = setup.scaleX;
    _bone->scaleY = setup.scaleY;
}
