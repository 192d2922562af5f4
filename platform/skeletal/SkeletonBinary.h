#pragma once

#include <string>

struct spAtlas;
struct spSkeletonData;

// Reads ".skel" files; attachments find their pictures in the atlas by region name.
struct spSkeletonBinary
{
    spAtlas* atlas = nullptr;
    float scale = 1.0f; // multiplies positions, sizes and mesh vertices as they are read
    std::string error;  // why the last read failed
};

spSkeletonBinary* spSkeletonBinary_create(spAtlas* _atlas);
void spSkeletonBinary_dispose(spSkeletonBinary* _binary);
// Reads the file through the host's file hook; null (with the error logged and kept) when it is
// missing or malformed. The caller disposes the data with spSkeletonData_dispose; the data points
// into the atlas, which must outlive its use.
spSkeletonData* spSkeletonBinary_readSkeletonDataFile(spSkeletonBinary* _binary, const char* _path);
