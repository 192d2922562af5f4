#pragma once

#include "platform/skeletal/Colour.h"

#include <vector>

struct spAttachment;
struct spBoneData;
struct spSkeleton;
struct spSkeletonData;
struct spSkin;
struct spSlotData;

// A bone's current local pose and its world transform: world = [a b; c d] * local + (worldX, worldY).
struct spBone
{
    spBoneData* data = nullptr;
    spSkeleton* skeleton = nullptr;
    spBone* parent = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f; // degrees, counter-clockwise
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float worldX = 0.0f;
    float worldY = 0.0f;
};

struct spSlot
{
    spSlotData* data = nullptr;
    spBone* bone = nullptr;
    spColour colour;
    spAttachment* attachment = nullptr;
};

// One posable instance of skeleton data.
struct spSkeleton
{
    spSkeleton() = default;
    spSkeleton(const spSkeleton&) = delete;
    spSkeleton& operator=(const spSkeleton&) = delete;

    spSkeletonData* data = nullptr;
    std::vector<spBone> bones;       // in the data's order
    std::vector<spSlot> slots;       // in the data's order
    std::vector<spSlot*> drawOrder;  // back to front
    spBone* root = nullptr;
    spSkin* skin = nullptr;          // null: only the default skin
    spColour colour;
    float time = 0.0f;
    bool flipX = false;              // mirror the world across the vertical axis
    bool flipY = false;              // mirror the world across the horizontal axis
    float x = 0.0f;
    float y = 0.0f;
};

// A skeleton in its setup pose with world transforms computed; the data must outlive it.
spSkeleton* spSkeleton_create(spSkeletonData* _data);
void spSkeleton_dispose(spSkeleton* _skeleton);
// Advances the skeleton's own clock.
void spSkeleton_update(spSkeleton* _skeleton, float _deltaTime);
// Computes every bone's world transform from the local poses, parents first.
void spSkeleton_updateWorldTransform(spSkeleton* _skeleton);
void spSkeleton_setToSetupPose(spSkeleton* _skeleton);
void spSkeleton_setBonesToSetupPose(spSkeleton* _skeleton);
// Setup colours and attachments, and the setup draw order.
void spSkeleton_setSlotsToSetupPose(spSkeleton* _skeleton);
// Chooses the skin by name (null for none); false, with nothing changed, when no skin has the name.
// Attachments change only when the slots are next set to the setup pose or keyed.
bool spSkeleton_setSkinByName(spSkeleton* _skeleton, const char* _skinName);
spBone* spSkeleton_findBone(spSkeleton* _skeleton, const char* _name);
spSlot* spSkeleton_findSlot(spSkeleton* _skeleton, const char* _name);
// The named attachment of a slot in the current skin, else in the default skin; null when neither has it.
spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* _skeleton, int _slotIndex, const char* _name);

void spSlot_setAttachment(spSlot* _slot, spAttachment* _attachment);
void spSlot_setToSetupPose(spSlot* _slot);
void spBone_setToSetupPose(spBone* _bone);
