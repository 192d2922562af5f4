/*
 * Stores how long the change from one animation to another takes, keyed by the ordered pair of
 * animation pointers, with a default for the other pairs.
 */
#include "platform/skeletal/AnimationStateData.h"

#include "platform/skeletal/SkeletonData.h"

spAnimationStateData* spAnimationStateData_create(spSkeletonData* _skeletonData)
{
    auto* data = new spAnimationStateData();
    data->skeletonData = _skeletonData;
    return data;
}

void spAnimationStateData_dispose(spAnimationStateData* _data)
{
    delete _data;
}

void spAnimationStateData_setMixByName(spAnimationStateData* _data, const char* _fromName, const char* _toName,
                                       float _duration)
{
    const spAnimation* from = spSkeletonData_findAnimation(_data->skeletonData, _fromName);
    const spAnimation* to = spSkeletonData_findAnimation(_data->skeletonData, _toName);
    // Setting a pair again replaces its duration.
    if (from != nullptr && to != nullptr)
        _data->mixes[{from, to}] = _duration;
}

float spAnimationStateData_getMix(const spAnimationStateData* _data, const spAnimation* _from, const spAnimation* _to)
{
    // Direction counts: a mix set from walk to run does not apply from run to walk.
    auto found = _data->mixes.find({_from, _to});
    return found == _data->mixes.end() ? _data->defaultMix : found->second;
}
