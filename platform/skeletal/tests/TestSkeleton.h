#pragma once

#include "tools/skeletal/SkeletonSource.h"

struct spAtlas;
struct spSkeleton;
struct spSkeletonData;

namespace skeletal::test {

// How far a posed angle or position may stray from its expected value.
constexpr float kTolerance = 1e-4f;

// The tests' skeleton "hero": bones root, upper (at (10, 0), turned 90 degrees) and lower (at
// (20, 0) on upper, scaled 2 along x); slots body (region), arm (mesh, additive) and hat;
// skins "default" and "red"; animations walk (1 s), rotate (0.5 s) and idle (2 s).
tools::SkeletonSource HeroSource();

// Puts the source's ".atlas" and ".skel" into the test host as spine_assets/<name>.*.
void InstallFiles(const tools::SkeletonSource& _source);

// Fresh host files holding only the hero, for a fixture's skeleton to load; its name.
const char* InstallHero();

// An atlas, skeleton data and skeleton loaded from installed files, freed at the end.
struct LoadedSkeleton
{
    explicit LoadedSkeleton(const char* _name, float _scale = 1.0f);
    ~LoadedSkeleton();
    LoadedSkeleton(const LoadedSkeleton&) = delete;
    LoadedSkeleton& operator=(const LoadedSkeleton&) = delete;

    spAtlas* atlas = nullptr;
    spSkeletonData* data = nullptr;
    spSkeleton* skeleton = nullptr;
};

} // namespace skeletal::test
