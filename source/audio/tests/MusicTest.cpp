/*
 * Checks the music side of the manager: fades between tracks, the return to the previous one, the
 * music switch, and looping. PlayMusic only records a request, and later updates fade the old
 * track out, start the new one and raise its volume, so most tests step frame by frame and compare
 * track and volume. The looping test instead renders the output and counts the blocks that sound.
 */
#include "engine/Audio/MusicHelper.h"
#include "engine/IO/PlatformFile.h"
#include "platform/audio/tests/LoopbackOutput.h"
#include "source/audio/AudioManager.h"
#include "source/audio/tests/AudioTesting.h"
#include "source/state/LocalDataStore.h"
#include "tools/sounds/OggWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::Tests;
using Kelvane::Engine::MusicHelper::GetMusicVolume;

namespace {

class MusicTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseBundleSounds(); }
    void SetUp() override
    {
        ASSERT_NE(m_output.GetContext(), nullptr);
        // The music helper looks for the component inside an application, so this has to exist
        // before the manager is updated; TearDown removes the two in reverse order.
        m_application = std::make_unique<MusicApplication>(m_output.GetContext());
        m_manager = std::make_unique<AudioManager>();
    }
    void TearDown() override
    {
        m_manager.reset();
        m_application.reset();
        ResetSound();
    }

    struct Frame {
        int32_t track;
        int32_t volume;
        bool operator==(const Frame&) const = default;
    };
    std::vector<Frame> RunFrames(int _count)
    {
        std::vector<Frame> frames;
        for (int i = 0; i < _count; ++i) {
            m_manager->Update(kFrame);
            frames.push_back({m_manager->GetCurrentTrack(), GetMusicVolume()});
        }
        return frames;
    }

    // Declared before the application, and so destroyed after it, because the music plays into
    // this output's context.
    Kelvane::AudioKit::Tests::LoopbackOutput m_output;
    std::vector<bool> FindHeardBlocks() const { return Kelvane::AudioKit::Tests::FindSoundingBlocks(m_output.GetHeard()); }

    std::unique_ptr<MusicApplication> m_application;
    std::unique_ptr<AudioManager> m_manager;
};

TEST_F(MusicTest, ATrackChangeFadesTheOldTrackOutThenTheNewOneIn)
{
    m_manager->PlayMusic(5);
    // Silent, started, 80 %, full.
    EXPECT_EQ(RunFrames(4), (std::vector<Frame>{{-1, 0}, {5, 0}, {5, 204}, {5, 256}}));
    EXPECT_TRUE(m_application->GetMusic().IsMusicPlaying());

    m_manager->PlayMusic(6);
    // The first update brings track 5 down to 0 and the second starts 6 in silence. Then come 204,
    // which is 80 % of 256 (204.8) cut to a whole number, and the full 256.
    EXPECT_EQ(RunFrames(5), (std::vector<Frame>{{5, 0}, {6, 0}, {6, 204}, {6, 256}, {6, 256}}));

    // Asking for the playing track while the fade-out runs cancels the change where it stands.
    m_manager->PlayMusic(5);
    // One millisecond leaves the fade-out half done; a whole frame would already have reached 0.
    m_manager->Update(1);
    const int32_t faded = GetMusicVolume();
    EXPECT_LT(faded, 256);
    m_manager->PlayMusic(6);
    m_manager->PlayMusic(6);
    EXPECT_EQ(RunFrames(2), (std::vector<Frame>{{6, faded}, {6, faded}}));
}

TEST_F(MusicTest, PreviousMusicReturnsUntilMusicIsStopped)
{
    m_manager->PlayMusic(1);
    RunFrames(2);
    m_manager->PlayMusic(6);
    RunFrames(2);
    m_manager->PlayPreviousMusic();
    EXPECT_EQ(m_manager->GetRequestedTrack(), 1);
    RunFrames(2);
    EXPECT_EQ(m_manager->GetCurrentTrack(), 1);

    m_manager->StopMusic();
    EXPECT_FALSE(m_application->GetMusic().IsMusicPlaying());
    // StopMusic also forgets the previous track, so this request has nothing to return to and both
    // tracks stay at -1.
    m_manager->PlayPreviousMusic();
    RunFrames(3);
    EXPECT_EQ(m_manager->GetCurrentTrack(), -1);
    EXPECT_EQ(m_manager->GetRequestedTrack(), -1);
}

TEST_F(MusicTest, MusicSwitchSilencesAndRestoresTheStream)
{
    m_manager->PlayMusic(5);
    RunFrames(5);
    LocalDataStore::GetInstance().SetMusicOn(false);
    m_manager->Update(kFrame);
    EXPECT_EQ(GetMusicVolume(), 0);
    m_manager->PlayMusic(6);
    // Track changes go on while the music is off, only without volume, so switching it on again
    // brings in the track asked for last.
    RunFrames(4);
    EXPECT_EQ(m_manager->GetCurrentTrack(), 6);
    EXPECT_EQ(GetMusicVolume(), 0);
    LocalDataStore::GetInstance().SetMusicOn(true);
    m_manager->Update(kFrame);
    // The switch acts at once: a single update restores the full volume, with no fade.
    EXPECT_EQ(GetMusicVolume(), 256);
}

TEST_F(MusicTest, TheLevelFailedTrackPlaysOnceAndTheOthersLoop)
{
    // Short tracks in Documents, which the search finds before the bundle's.
    const std::filesystem::path music =
        std::filesystem::path(Kelvane::Engine::Platform::File::GetDocumentsPath().CStr()) / "audio/music";
    std::filesystem::create_directories(music);
    const Kelvane::Tools::Pcm tone = Kelvane::Tools::MakeTone(440.0, 150, 22050, 1, 0.5f);
    ASSERT_TRUE(Kelvane::Tools::WriteOgg((music / "mus_levelfailed.ogg").string(), tone, 0.4f));
    ASSERT_TRUE(Kelvane::Tools::WriteOgg((music / "mus_levelwon.ogg").string(), tone, 0.4f));

    // A frame of the game each 10 ms heard; the kit's thread feeds the stream.
    const auto frame = [this] {
        m_manager->Update(kFrame);
        m_application->GetMusic().Update();
    };
    m_manager->PlayMusic(3);
    ASSERT_TRUE(m_output.RenderUntil([this] { return m_application->GetMusic().IsMusicPlaying(); }, frame));
    // The failed track ends by itself, yet the manager still reports it as the current one.
    ASSERT_TRUE(m_output.RenderUntil([this] { return !m_application->GetMusic().IsMusicPlaying(); }, frame));
    EXPECT_EQ(m_manager->GetCurrentTrack(), 3);
    const size_t failedBlocks = Kelvane::AudioKit::Tests::CountSounding(FindHeardBlocks());
    // The 150 ms tone fills 15 blocks of 10 ms; the margin of 4 allows for blurred edges but not
    // for a second pass, which would give about 30.
    EXPECT_NEAR(double(failedBlocks), 15.0, 4.0) << "once";

    // The won track sounds three times over and still plays.
    m_manager->PlayMusic(4);
    // The count covers everything heard since the start, so the failed track's blocks are added to
    // the 45 that three passes of 15 make.
    ASSERT_TRUE(m_output.RenderUntil(
        [&] { return Kelvane::AudioKit::Tests::CountSounding(FindHeardBlocks()) >= failedBlocks + 45; }, frame));
    EXPECT_TRUE(m_application->GetMusic().IsMusicPlaying());
    EXPECT_EQ(m_manager->GetCurrentTrack(), 4);
    // Left in place, the short tones would be found before the bundle's tracks by later tests.
    std::filesystem::remove_all(music);
}

// Tracks run from 0 to 11. PlayMusic accepts 12, the first update passes its silent step, and only
// the second, which would start the track, stops the program. The "threadsafe" style runs the test
// afresh in a child process, as the audio output may have threads that a plain fork would not
// carry over.
TEST(MusicTrack, TrackTwelveIsAProgrammingError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UseBundleSounds();
    AudioManager manager;
    manager.PlayMusic(12);
    manager.Update(kFrame);
    EXPECT_DEATH(manager.Update(kFrame), "source/audio/AudioManager");
}

} // namespace
