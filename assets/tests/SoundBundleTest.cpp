/*
 * Takes the sounds manifest as the list of what the bundle must hold and tries each entry by its
 * ending: .wav files are read whole and parsed as wave data, .ogg files are started as music. The
 * manifest path is relative, so the tests depend on the working directory. An unopened manifest
 * gives an empty list, which the counts at the end of both tests turn into a failure.
 */
#include "assets/tests/BundleTesting.h"

#include "engine/Audio/CricketAppComponent.h"
#include "engine/Audio/WaveData.h"
#include "platform/audio/tests/WaveOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace Kelvane::Content::Testing {
namespace {

// The paths of the sounds manifest, in its order.
std::vector<std::string> ManifestPaths()
{
    std::ifstream in("tools/sounds/sounds.txt");
    std::vector<std::string> paths;
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', find gives npos and substr keeps the whole line. Only the first word
        // counts, so "a.wav loud # note" gives "a.wav" and a blank or comment line gives nothing.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string path;
        if (words >> path)
            paths.push_back(path);
    }
    return paths;
}

bool EndsWith(const std::string& _text, const std::string& _end)
{
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the ending.
    return _text.size() >= _end.size() && _text.compare(_text.size() - _end.size(), _end.size(), _end) == 0;
}

TEST(SoundBundle, EverySoundFileReadsAsPcmWave)
{
    const std::vector<std::string> paths = ManifestPaths();
    // A sample from each table of the game's sound paths, the manifest's completeness kept honest.
    for (const char* path : {"audio/sfx/bubble_match_03.wav", "audio/sfx/splash_06.wav", "audio/sfx/ambience_area51.wav",
                             "audio/sfx/levelintro_dromund.wav", "audio/sfx/treetrunk_shoot_05.wav",
                             "audio/sfx/ui_scroll_open.wav", "audio/sfx/smashpop_hit.wav", "audio/sfx/spinfruit_hit_03.wav",
                             "audio/characters/pig/pig_tongue_02.wav", "audio/characters/dromund/dromund_win2_02.wav",
                             "audio/characters/tuskarch/tuskarch_lightning.wav", "audio/characters/yselde/yselde_win03_02.wav",
                             "audio/characters/skeens/skeens_hitwin_03.wav"}) {
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
    }
    int waves = 0;
    for (const std::string& path : paths) {
        if (!EndsWith(path, ".wav"))
            continue;
        ++waves;
        std::ifstream in(BundlePath(path), std::ios::binary);
        ASSERT_TRUE(in) << path;
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Fizzgrove::WaveData wave;
        // An empty string means the file was read without a problem.
        const Engine::String problem = wave.Read(bytes.data(), uint32_t(bytes.size()));
        EXPECT_TRUE(problem.IsEmpty()) << path << ": " << problem.CStr();
        EXPECT_GT(wave.m_SampleBytes, 0u) << path;
    }
    EXPECT_GT(waves, 400);
}

TEST(SoundBundle, TheTwelveMusicTracksStream)
{
    AudioKit::Tests::UseWaveOutput();
    // The result is ignored here, whereas the skeleton test stops on false.
    UseBuiltBundle(); // the folders; streaming needs no GL
    Engine::CricketAppComponent music;
    int tracks = 0;
    for (const std::string& path : ManifestPaths()) {
        if (!EndsWith(path, ".ogg"))
            continue;
        ++tracks;
        // One component plays all the tracks in turn, so each is stopped before the next starts.
        EXPECT_EQ(music.PlayMusic(Engine::String(path.c_str()), -1), 0) << path;
        music.Update();
        music.StopAll();
    }
    EXPECT_EQ(tracks, 12);
}

} // namespace
} // namespace Kelvane::Content::Testing
