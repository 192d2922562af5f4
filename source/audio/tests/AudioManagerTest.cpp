/*
 * Checks the audio manager's sound side: delayed plays, variation groups, the sound switch, the
 * ambience loop and the registration of ids. Each test gets a newly made manager, which knows the
 * start effects but not the level ones until LoadLevelSounds is called. Time passes only through
 * Update, so the tests count updates of kFrame milliseconds instead of waiting. The sound channels
 * and the player's switches outlive a manager, which is why TearDown resets them.
 */
#include "source/audio/AudioClipGroup.h"
#include "source/audio/AudioManager.h"
#include "source/audio/AudioManagerComponent.h"
#include "source/audio/tests/AudioTesting.h"
#include "source/gui/Button.h"
#include "source/state/LocalDataStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::Tests;

namespace {

// "bubble_pop_01" is registered as the manager is made, so it can be played without a level load.
constexpr int32_t kPop = 106;
// Holds only kPop until a level load adds 107, which makes it fit to show how groups are
// completed.
constexpr int32_t kPopGroup = 286;

// A manager of its own over the bundle's sounds, with a fixed random sequence.
class AudioManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseBundleSounds(); }
    void SetUp() override
    {
        std::srand(7);
        m_manager = std::make_unique<AudioManager>();
    }
    void TearDown() override
    {
        // The manager goes first, so nothing can start another sound once the channels have been
        // stopped.
        m_manager.reset();
        ResetSound();
    }

    std::unique_ptr<AudioManager> m_manager;
};

// Each case queues kPop and counts the updates until it sounds. With 16 ms a frame, a delay of 32
// ms has 16 left after the first update and is used up in the second; a negative one is due in the
// first, but not in the PlaySound call itself.
TEST_F(AudioManagerTest, DelayedSoundsFallDueInTheUpdateThatUsesUpTheirDelay)
{
    struct Case {
        const char* what;
        int32_t delay;
        bool pausesWithGame;
        bool gameRunning;
        int updatesBeforeItPlays; // -1: not within ten updates
    };
    const Case cases[] = {
        {"a negative delay", -5, false, false, 1},
        {"a delay of two frames", 2 * kFrame, false, false, 2},
        {"a delay that pauses with a running game", 2 * kFrame, true, true, 2},
        {"a delay that pauses with a paused game", 2 * kFrame, true, false, -1},
    };
    for (const Case& c : cases) {
        // The first two cases run with the game paused, which shows that a sound queued with
        // pausesWithGame false counts down all the same.
        m_manager->SetGameRunning(c.gameRunning);
        ASSERT_TRUE(m_manager->PlaySound(kPop, c.pausesWithGame, c.delay, 0)) << c.what;
        EXPECT_FALSE(m_manager->IsSoundPlaying(kPop)) << c.what;
        int updates = 0;
        // Ten updates are the limit, so a sound that never falls due ends the loop instead of
        // hanging the test.
        while (updates < 10 && !m_manager->IsSoundPlaying(kPop)) {
            m_manager->Update(kFrame);
            ++updates;
        }
        EXPECT_EQ(m_manager->IsSoundPlaying(kPop) ? updates : -1, c.updatesBeforeItPlays) << c.what;
        if (c.updatesBeforeItPlays == -1) {
            // Resumed, the sound still has its whole delay ahead of it.
            m_manager->SetGameRunning(true);
            // The ten updates spent paused, 160 ms in all, must have taken nothing from the 32 ms,
            // so two more are needed from here.
            m_manager->Update(kFrame);
            EXPECT_FALSE(m_manager->IsSoundPlaying(kPop)) << c.what;
            m_manager->Update(kFrame);
            EXPECT_TRUE(m_manager->IsSoundPlaying(kPop)) << c.what;
        }
        EXPECT_EQ(m_manager->GetPendingCount(), 0u) << c.what;
        // The cases share one manager and one sound; without the stop, the next case would find
        // kPop still playing right after its request.
        m_manager->StopSound(kPop);
    }
}

// Only the rows for 116, 117 and 121 name group 299; 118 to 120 are ordinary effects of group 0
// and must stay out of it. Playing goes through 301, which reaches the splashes by way of 299.
TEST_F(AudioManagerTest, SplashGroupsPlayOnlySplashesOneTwoAndSix)
{
    auto* splashes = static_cast<AudioClipGroup*>(m_manager->FindClip(299));
    ASSERT_NE(splashes, nullptr);
    EXPECT_EQ(splashes->GetMemberCount(), 3u);
    for (int32_t splash = 116; splash <= 121; ++splash)
        EXPECT_EQ(splashes->ContainsClip(splash), splash == 116 || splash == 117 || splash == 121) << splash;

    std::set<int32_t> chosen;
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(m_manager->PlaySound(301));
        EXPECT_TRUE(m_manager->IsSoundPlaying(301));
        // The choice is read from the inner group, since that is where the splash is picked. It is
        // an index into the group's members, not a sound id, hence the 0, 1 and 2 expected below.
        chosen.insert(splashes->GetLastChoice());
        m_manager->StopSound(301);
        // Stopping the outer group has to silence the clip that was started two levels down.
        EXPECT_FALSE(m_manager->IsSoundPlaying(301));
    }
    EXPECT_EQ(chosen, (std::set<int32_t>{0, 1, 2}));
}

TEST_F(AudioManagerTest, SoundSwitchedOffRefusesRequestsAndStopsTheAmbienceWithinOneUpdate)
{
    // SetAmbience only loads the loop; it stays silent until StartAmbience.
    m_manager->SetAmbience(191);
    EXPECT_FALSE(m_manager->IsSoundPlaying(191));
    m_manager->StartAmbience();
    ASSERT_TRUE(m_manager->IsSoundPlaying(191));
    // Due after 10 ms, so within the 16 ms of the next update, by which time the sound is switched
    // off.
    ASSERT_TRUE(m_manager->PlaySound(kPop, false, 10, 0));

    // The manager is not told of the switch; it finds the change in its next Update.
    LocalDataStore::GetInstance().SetSoundOn(false);
    m_manager->Update(kFrame);
    EXPECT_FALSE(m_manager->IsSoundPlaying(191));
    EXPECT_FALSE(m_manager->IsAmbiencePlaying());
    EXPECT_FALSE(m_manager->IsSoundPlaying(kPop)); // dropped when it fell due
    EXPECT_EQ(m_manager->GetPendingCount(), 0u);
    EXPECT_FALSE(m_manager->PlaySound(kPop));
    // A delayed request is refused at once too, rather than queued and dropped later, so the
    // pending count stays 0.
    EXPECT_FALSE(m_manager->PlaySound(kPop, false, 10));
    EXPECT_EQ(m_manager->GetPendingCount(), 0u);

    LocalDataStore::GetInstance().SetSoundOn(true);
    m_manager->Update(kFrame);
    // The loop comes back without another StartAmbience: the switch silences the ambience but does
    // not cancel it.
    EXPECT_TRUE(m_manager->IsSoundPlaying(191));
    EXPECT_TRUE(m_manager->PlaySound(kPop));
}

TEST_F(AudioManagerTest, AmbienceChangesUnloadTheOldLoopAndLeaveTheNewOneSilent)
{
    m_manager->SetAmbience(191);
    m_manager->StartAmbience();
    // Setting the ambience that is already set must leave the loop running, neither reloading nor
    // silencing it.
    m_manager->SetAmbience(191);
    EXPECT_TRUE(m_manager->IsSoundPlaying(191));

    m_manager->SetAmbience(192);
    EXPECT_EQ(m_manager->FindClip(191), nullptr);
    ASSERT_NE(m_manager->FindClip(192), nullptr);
    EXPECT_FALSE(m_manager->IsAmbiencePlaying());
    EXPECT_FALSE(m_manager->IsSoundPlaying(192));

    m_manager->StartAmbience();
    EXPECT_TRUE(m_manager->IsSoundPlaying(192));
    // An interruption stops the loop and the return starts it again.
    m_manager->Pause();
    EXPECT_FALSE(m_manager->IsAmbiencePlaying());
    // Unlike a change of ambience, a pause remembers that the loop was playing, so no
    // StartAmbience is needed.
    m_manager->Resume();
    EXPECT_TRUE(m_manager->IsSoundPlaying(192));
    m_manager->ClearAmbience();
    EXPECT_EQ(m_manager->GetAmbience(), -1);
    EXPECT_EQ(m_manager->FindClip(192), nullptr);
}

TEST_F(AudioManagerTest, RegistrationKeepsWhatIsStored)
{
    // A missing file leaves its id free.
    EXPECT_FALSE(m_manager->RegisterClip(400, "audio/sfx/no_such_sound", 256));
    EXPECT_EQ(m_manager->FindClip(400), nullptr);
    EXPECT_FALSE(m_manager->PlaySound(400));

    // A taken id keeps its clip, and a group made under it reaches nothing.
    IAudioClip* pop = m_manager->FindClip(kPop);
    EXPECT_FALSE(m_manager->RegisterClip(kPop, "audio/sfx/splash_01", 256));
    EXPECT_EQ(m_manager->FindClip(kPop), pop);
    // The caller gets a usable group even though the id is taken, so a chain of AddClip calls
    // needs no null check; FindClip goes on returning the old clip.
    AudioClipGroup* unstored = m_manager->CreateClipGroup(kPop);
    ASSERT_NE(unstored, nullptr);
    unstored->AddClip(116);
    EXPECT_EQ(m_manager->FindClip(kPop), pop);

    // A level load completes the groups; unloading a group leaves its members.
    auto* pops = static_cast<AudioClipGroup*>(m_manager->FindClip(kPopGroup));
    EXPECT_EQ(pops->GetMemberCount(), 1u);
    m_manager->LoadLevelSounds();
    // The second load must find every member in place: 107 is not added twice and the count stays
    // 2.
    m_manager->LoadLevelSounds();
    EXPECT_EQ(pops->GetMemberCount(), 2u);
    EXPECT_TRUE(pops->ContainsClip(107));
    m_manager->UnloadSound(kPopGroup);
    EXPECT_EQ(m_manager->FindClip(kPopGroup), nullptr);
    EXPECT_EQ(m_manager->FindClip(kPop), pop);
    EXPECT_NE(m_manager->FindClip(107), nullptr);
}

TEST_F(AudioManagerTest, GroupsDrawEveryMemberAndAddNothingUnknown)
{
    AudioClipGroup* group = m_manager->CreateClipGroup(500);
    // An empty group has nothing to choose, and both the play and the last choice report -1.
    EXPECT_EQ(group->Play(true), -1);
    EXPECT_EQ(group->GetLastChoice(), -1);
    // Two members result: AddClip accepts kPop twice, 999 is dropped because no such sound is
    // registered, and AddClipUnique skips kPop because it is already there.
    group->AddClip(kPop)->AddClip(kPop)->AddClip(999)->AddClipUnique(kPop);
    EXPECT_EQ(group->GetMemberCount(), 2u);
    EXPECT_FALSE(group->ContainsClip(999));
    group->AddClipUnique(116);
    EXPECT_EQ(group->GetMemberCount(), 3u);
    std::set<int32_t> chosen;
    for (int i = 0; i < 40; ++i) {
        m_manager->PlaySound(500);
        chosen.insert(group->GetLastChoice());
    }
    // The choices are member indices, so kPop counts under two of the three, and each of them has
    // to come up within the 40 plays.
    EXPECT_EQ(chosen, (std::set<int32_t>{0, 1, 2}));
}

// A seeded level's rules draw over rand: a group's choice must not take from that stream, or
// a replay's outcome would hang on whether sound plays. Two groups of one id choose alike.
TEST_F(AudioManagerTest, GroupChoicesLeaveTheRulesStreamAloneAndFollowTheGroupsId)
{
    // Takes the first number that seed 11 yields, then seeds again so that the stream stands
    // before that number once more.
    std::srand(11);
    const int expected = std::rand();
    std::srand(11);
    // Made after the seeding on purpose: its construction, like the twenty plays below, must not
    // draw from rand.
    AudioManager other;
    auto* splashes = static_cast<AudioClipGroup*>(m_manager->FindClip(299));
    auto* otherSplashes = static_cast<AudioClipGroup*>(other.FindClip(299));
    ASSERT_NE(splashes, nullptr);
    ASSERT_NE(otherSplashes, nullptr);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(m_manager->PlaySound(299));
        ASSERT_TRUE(other.PlaySound(299));
        EXPECT_EQ(splashes->GetLastChoice(), otherSplashes->GetLastChoice()) << i;
    }
    // Had anything in between drawn even once, this would be a later number of the stream.
    EXPECT_EQ(std::rand(), expected);
}

TEST_F(AudioManagerTest, AButtonClickSoundsThroughTheManagerWhileTheComponentRuns)
{
    const Kelvane::Engine::Vec2 inside(10.0f, 5.0f);
    Kelvane::Engine::SharedPtr<Button> button(
        new Button("ok", Kelvane::Engine::Vec2(100.0f, 100.0f), 1u, 0u, Kelvane::Engine::Vec2(80.0f, 40.0f),
                   Kelvane::Engine::Vec2(1.0f, 1.0f), 0));
    {
        AudioManagerComponent component;
        ASSERT_TRUE(button->OnTouchBegin(inside, inside));
        button->OnTouchEnd(inside, inside, false);
        EXPECT_TRUE(AudioManager::GetInstance().IsSoundPlaying(173)); // the select click
        // Silences the first click, so that the check after the component has gone can only be
        // answered by the second one.
        AudioManager::GetInstance().StopSound(173);
    }
    ASSERT_TRUE(button->OnTouchBegin(inside, inside));
    button->OnTouchEnd(inside, inside, false);
    EXPECT_FALSE(AudioManager::GetInstance().IsSoundPlaying(173));
}

} // namespace
