#include "source/game/PigSoundBank.h"

#include "engine/IO/tests/TempFolders.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/audio/AudioClipGroup.h"
#include "source/audio/AudioManager.h"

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
    EXPECT_EQ(MembersOf(87), 3u);
    PigSoundBank::Unload(m_audio);
}

} // namespace
} // namespace Kelvane::Fizzgrove
