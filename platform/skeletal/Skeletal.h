#pragma once

// Everything a host of the skeletal runtime uses.
#include "platform/skeletal/AnimationState.h"
#include "platform/skeletal/AnimationStateData.h"
#include "platform/skeletal/Atlas.h"
#include "platform/skeletal/HostHooks.h"
#include "platform/skeletal/Skeleton.h"
#include "platform/skeletal/SkeletonBinary.h"
#include "platform/skeletal/SkeletonData.h"
