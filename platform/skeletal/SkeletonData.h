#pragma once

#include "platform/skeletal/Animation.h"
#include "platform/skeletal/Attachment.h"
#include "platform/skeletal/Colour.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A bone's setup pose, relative to its parent (null for the root).
struct spBoneData
{
    int index = 0;
    std::string name;
    spBoneData* parent = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f; // degrees, counter-clockwise
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

enum spBlendMode
{
    SP_BLEND_MODE_NORMAL,
    SP_BLEND_MODE_ADDITIVE,
    SP_BLEND_MODE_MULTIPLY,
    SP_BLEND_MODE_SCREEN,
};

// A slot's setup: its bone, colour, blend mode and the attachment it shows (empty for none).
struct spSlotData
{
    int index = 0;
    std::string name;
    spBoneData* boneData = nullptr;
    spColour colour;
    spBlendMode blendMode = SP_BLEND_MODE_NORMAL;
    std::string attachmentName;
};

// Attachments by slot and name; the skin named "default" is the fallback of every other.
struct spSkin
{
    std::string name;
    std::map<std::pair<int, std::string>, std::unique_ptr<spAttachment>> attachments;
};

spAttachment* spSkin_getAttachment(const spSkin* _skin, int _slotIndex, const char* _name);

// Everything read from one skeleton file; shared by every skeleton made from it.
struct spSkeletonData
{
    spSkeletonData() = default;
    spSkeletonData(const spSkeletonData&) = delete;
    spSkeletonData& operator=(const spSkeletonData&) = delete;

    std::vector<spBoneData> bones; // parents come before their children; bones[0] is the root
    std::vector<spSlotData> slots; // setup draw order
    std::vector<std::unique_ptr<spSkin>> skins;
    spSkin* defaultSkin = nullptr;
    std::vector<spAnimation> animations;
};

void spSkeletonData_dispose(spSkeletonData* _data);
spSkin* spSkeletonData_findSkin(spSkeletonData* _data, const char* _name);
spAnimation* spSkeletonData_findAnimation(spSkeletonData* _data, const char* _name);
