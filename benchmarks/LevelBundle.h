#pragma once
#include "assets/tests/BundleApplication.h"
#include "assets/tests/BundleTesting.h"
#include "platform/audio/tests/WaveOutput.h"

#include <filesystem>

// The built bundle's packs for the tallest authored level (level_0009: its objective,
// background, bird and pigs, and the common screen pack the game screen's settings button
// draws from), for the boss level (level_0006: its objective) and for the
// timed level (level_0004: its objective), and the level files copied where the file
// layer looks first, for the benchmarks that set those levels up. False when this machine
// has no offscreen GL context.
inline bool OpenLevelBundle()
{
    using namespace Kelvane;
    AudioKit::Tests::UseWaveOutput();
    if (Content::Testing::BundleAssets() == nullptr)
        return false;
    for (const char* pack : {"GUI", "Objective_ClearTop", "Objective_Boss", "Objective_Timed", "Background_Jungle",
                             "Bird_Quilla", "Pigs_Classic"})
        Content::Testing::LoadBundlePack(pack);
    std::filesystem::copy(Content::Testing::BundlePath("locale/EN/world"), Content::Testing::DocumentsPath("world"),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    return true;
}
