/*
 * Checks the voice sets by building a CharacterAudio and asking the shared audio manager what its
 * ids now lead to. The sets reuse the same ids, so each one here is destroyed before the next is
 * made, which the scopes and loop bodies take care of.
 */
#include "source/audio/AudioClipGroup.h"
#include "source/audio/CharacterAudio.h"
#include "source/audio/tests/AudioTesting.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::Tests;

namespace {

std::vector<int32_t> Ids(const CharacterAudio& _audio)
{
    // A copy, because the ids are still needed after the set that listed them has been destroyed.
    return {_audio.GetSoundIds().begin(), _audio.GetSoundIds().end()};
}

class CharacterAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseBundleSounds(); }
    void TearDown() override { ResetSound(); }
};

TEST_F(CharacterAudioTest, EverySetRegistersWholeAndLeavesNothingBehind)
{
    AudioManager& manager = AudioManager::GetInstance();
    // 0 and 19 lie just outside the valid range and must give empty sets.
    for (int32_t character = 0; character <= 19; ++character) {
        std::vector<int32_t> ids;
        {
            CharacterAudio audio(character);
            ids = Ids(audio);
            EXPECT_EQ(ids.empty(), character < 1 || character > 18) << character;
            for (const int32_t id : ids)
                EXPECT_NE(manager.FindClip(id), nullptr) << "character " << character << " id " << id;
        }
        for (int32_t id = 0; id <= 55; ++id)
            EXPECT_EQ(manager.FindClip(id), nullptr) << "character " << character << " id " << id;
        // Covers what the sweep over 0 to 55 cannot reach, such as the power-shot effect 227 in
        // Karro's set.
        for (const int32_t id : ids)
            EXPECT_EQ(manager.FindClip(id), nullptr) << "character " << character << " id " << id;
    }
}

TEST_F(CharacterAudioTest, TheKarrosShareKarrosSet)
{
    std::vector<int32_t> karro;
    {
        CharacterAudio audio(6);
        karro = Ids(audio);
    }
    EXPECT_EQ(karro, (std::vector<int32_t>{0, 1, 2, 3, 4, 9, 10, 11, 14, 15, 17, 18, 20, 21, 23, 24, 25, 28, 29, 31, 33,
                                           34, 35, 36, 227}));
    for (const int32_t character : {15, 16, 17}) {
        CharacterAudio audio(character);
        EXPECT_EQ(Ids(audio), karro) << character;
    }
}

TEST_F(CharacterAudioTest, GroupsCollectTheirRoleSlots)
{
    AudioManager& manager = AudioManager::GetInstance();
    CharacterAudio dromund(18);
    // The cast is unchecked, so only ids that hold groups may be passed.
    const auto group = [&](int32_t _id) { return static_cast<AudioClipGroup*>(manager.FindClip(_id)); };
    ASSERT_NE(group(32), nullptr);
    EXPECT_EQ(group(32)->GetMemberCount(), 2u);
    EXPECT_TRUE(group(32)->ContainsClip(12));
    EXPECT_TRUE(group(32)->ContainsClip(13));
    EXPECT_EQ(group(37)->GetMemberCount(), 2u);
    EXPECT_EQ(group(34)->GetMemberCount(), 3u);
    EXPECT_EQ(manager.FindClip(30), nullptr); // Dromund has no second hit
    EXPECT_TRUE(manager.PlaySound(36));
    EXPECT_TRUE(manager.IsSoundPlaying(36));
}

// The boss's ids run from 38 to 55, clear of the birds' slots, so even the aim voice 28 is absent.
TEST_F(CharacterAudioTest, TheBossUsesItsOwnSlots)
{
    AudioManager& manager = AudioManager::GetInstance();
    CharacterAudio tuskarch(14);
    EXPECT_EQ(Ids(tuskarch), (std::vector<int32_t>{38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55}));
    EXPECT_EQ(static_cast<AudioClipGroup*>(manager.FindClip(53))->GetMemberCount(), 1u);
    EXPECT_EQ(manager.FindClip(28), nullptr);
}

} // namespace
