#pragma once
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Kelvane::Engine::Testing {

// The shared offscreen view, a queue of its own and temporary folders holding the test
// skeleton "spine_assets/hero" (atlas, skeleton and its x2 WebP page).
class SpineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The hero skeleton's JSON description: bones root, upper (at (10, 0) on root, turned 90
    // degrees) and lower (at (20, 0) on upper, scaled 2 along x); slots body (region on root),
    // arm (mesh on lower) and hat (region on upper, no setup attachment); animations walk
    // (1 s: upper turns 0 to 90), rotate (0.5 s: root turns 0 to 180) and idle (2 s).
    static std::string HeroJson();
    // Writes "spine_assets/<name>.atlas" and ".skel" from a JSON description.
    void WriteSkeleton(const std::string& _json);
    void WriteFile(const std::string& _path, const std::string& _bytes);

    std::unique_ptr<TempFolders> m_folders;
    DrawCallQueue m_queue;
};

} // namespace Kelvane::Engine::Testing
