#pragma once

#include <map>
#include <utility>

struct spAnimation;
struct spSkeletonData;

// How long one animation takes to blend into the next on a track.
struct spAnimationStateData
{
    spSkeletonData* skeletonData = nullptr;
    float defaultMix = 0.0f; // seconds, for pairs without their own duration
    std::map<std::pair<const spAnimation*, const spAnimation*>, float> mixes;
};

spAnimationStateData* spAnimationStateData_create(spSkeletonData* _skeletonData);
void spAnimationStateData_dispose(spAnimationStateData* _data);
// Sets the mix from one named animation to another; nothing when either name is unknown.
void spAnimationStateData_setMixByName(spAnimationStateData* _data, const char* _fromName, const char* _toName,
                                       float _duration);
float spAnimationStateData_getMix(const spAnimationStateData* _data, const spAnimation* _from, const spAnimation* _to);
