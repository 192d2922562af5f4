/*
 * Checks two separate things: that the pig voice bank registers and removes its clips in an
 * AudioManager, and that Game picks the expected sound ids for a bubble type. The bank tests need
 * the built voice files, so the fixture copies the pig folder into a temporary bundle before each
 * test. Groups are found through the same lookup as single clips and told apart by a cast. The
 * sound table test needs no fixture, since the functions it calls take just the bubble type.
 */
#include "source/game/PigSoundBank.h"

#include "engine/IO/tests/TempFolders.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/audio/AudioClipGroup.h"
#include "source/audio/AudioManager.h"
#include "source/game/Game.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Kelvane::Fizzgrove {
namespace {

class PigSoundBankTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AudioKit::Tests::UseWaveOutput(); }

    // The built bundle's pig voices, in a bundle folder of the test's own.
    void SetUp() override
    {
        const std::filesystem::path pig = "audio/characters/pig";
        std::filesystem::create_directories(m_folders.Bundle() / pig);
        std::filesystem::copy(std::filesystem::path(KELVANE_BUNDLE) / pig, m_folders.Bundle() / pig,
                              std::filesystem::copy_options::recursive);
    }

    uint32_t MembersOf(int32_t _group) const
    {
        // The cast gives null both for an id that is not registered and for a clip that is no
        // group, so either case reads as 0 members and fails the expected count.
        auto* group = dynamic_cast<AudioClipGroup*>(m_audio.FindClip(_group));
        return group ? group->GetMemberCount() : 0;
    }

    Engine::Testing::TempFolders m_folders;
    AudioManager m_audio;
};

TEST_F(PigSoundBankTest, LoadsEveryVoiceAndGroupAndUnloadsThemAll)
{
    PigSoundBank::Load(m_audio);
    for (int32_t id = 56; id <= 95; ++id)
        EXPECT_NE(m_audio.FindClip(id), nullptr) << id;
    const std::pair<int32_t, uint32_t> groups[] = {
        {87, 3}, {88, 7}, {89, 3}, {90, 3}, {91, 3}, {92, 3}, {93, 3}, {94, 4}, {95, 2}, {307, 7}};
    for (const auto& [group, members] : groups)
        EXPECT_EQ(MembersOf(group), members) << group;

    // 306 lies next to the bank's 307. Whatever the lookup gives before the unload, null included,
    // must come out the same afterwards.
    IAudioClip* otherGroup = m_audio.FindClip(306);
    PigSoundBank::Unload(m_audio);
    for (int32_t id = 56; id <= 95; ++id)
        EXPECT_EQ(m_audio.FindClip(id), nullptr) << id;
    EXPECT_EQ(m_audio.FindClip(307), nullptr);
    EXPECT_EQ(m_audio.FindClip(306), otherGroup);
}

TEST_F(PigSoundBankTest, WhatIsAlreadyLoadedStays)
{
    ASSERT_TRUE(m_audio.RegisterClip(57, "audio/characters/pig/pig_bored_02", 256));
    IAudioClip* held = m_audio.FindClip(57);
    PigSoundBank::Load(m_audio);
    IAudioClip* group = m_audio.FindClip(87);
    PigSoundBank::Load(m_audio);
    EXPECT_EQ(m_audio.FindClip(57), held);
    EXPECT_EQ(m_audio.FindClip(87), group);
    // A second load that added the members again would give 6 here.
    EXPECT_EQ(MembersOf(87), 3u);
    PigSoundBank::Unload(m_audio);
}

// The level's sound tables: each moment of a shot and a pop by bubble kind, the candy's
// extra data ahead of the kind.
TEST(LevelSounds, ChosenByBubbleKindWithTheFreedCandyFirst)
{
    // The extra value goes into the type's flags. For kind 12, 256 gives pop sound 333 while 257
    // gives 321 like 0 does, so having bit 256 set among others is not enough.
    struct Case {
        int32_t kind;
        uint64_t extra;
        int32_t shoot, bounce, hit, pop;
    };
    const Case cases[] = {
        {0, 0, 297, 300, 300, 286},   {6, 0, 312, 300, 300, 286},   {9, 0, 311, 310, 130, 286},
        {69, 0, 311, 300, 300, 286},  {42, 0, 238, 300, 300, 286},  {12, 256, 297, 300, 300, 333},
        {12, 0, 297, 300, 300, 321},  {12, 257, 297, 300, 300, 321}, {66, 0, 297, 300, 300, 94},
        {33, 0, 297, 300, 138, 286},  {59, 0, 297, 300, 280, 286},  {70, 0, 297, 300, 141, 286},
        {65, 0, 297, 300, 300, 337},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        BubbleBase::BubbleType type;
        type.kind = c.kind;
        type.flags = c.extra;
        EXPECT_EQ(Game::GetShootSound(type), c.shoot);
        EXPECT_EQ(Game::GetBounceSound(type), c.bounce);
        EXPECT_EQ(Game::GetHitSound(type), c.hit);
        EXPECT_EQ(Game::GetPopSound(type), c.pop);
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
