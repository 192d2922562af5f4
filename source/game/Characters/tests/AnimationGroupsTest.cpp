/*
 * Tests the animation groups with real bird assets, first as timelines and then as a skeleton. The
 * timeline fixture hangs a manager under a parent node and checks which node is attached, which
 * group is current and which sounds play. The skeleton fixture drives the same manager interface
 * over a Spine group, where missing groups and entries abort rather than being ignored. Tests that
 * wait for an animation to end step frames by hand and listen to the finished signal. The random
 * generator, the audio manager and the loaded bundle are shared by the process, so the tests seed,
 * stop or load them explicitly.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Core/Random.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/audio/AudioManager.h"
#include "source/game/Characters/AnimationGroup.h"
#include "source/game/Characters/AnimationNames.h"
#include "source/game/Characters/CharacterAnimationManager.h"
#include "source/game/Characters/tests/CharactersTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::SharedPtr;

// Thudo's Bored timelines, Idle and Dizzy (which plays the aim voice, 28).
constexpr uint32_t kBored[] = {1999768683, 844057456, 551529219};
constexpr uint32_t kIdle = 565900462;
constexpr uint32_t kDizzy = 191324349;
// Differs from 28, the voice Dizzy's own timeline plays, so the sound checks see only the sound
// given to the entry.
constexpr int32_t kPopSound = 106;

using FlashManager = AnimationGroupManagerFlash<CharacterFlashPlayerNode>;

// Holds a timeline manager whose parent node sits under a separate root. Members are destroyed in
// reverse order, so the manager goes before the nodes it plays under.
class AnimationGroupsTest : public ::testing::Test {
protected:
    // The bundle is loaded once for the suite, and Thudo's timelines must be in it before a test
    // calls AddAnimation.
    static void SetUpTestSuite() { UseCharacterBundle({"Bird_Thudo"}); }
    void SetUp() override
    {
        // A fixed seed makes the random picks the same on every run, so the play counts below
        // cannot fail by chance.
        Engine::SeedRandom(11);
        m_root = new Engine::Node();
        m_parent = new Engine::Node();
        m_root->AddChild(m_parent.Get());
        // A y above 0 matters: entry sounds stay silent at 0 and higher up the screen.
        m_parent->SetPosition(Engine::Vec2(120.0f, 770.0f));
        m_manager = std::make_unique<CharacterAnimationManager>(m_parent.Get(), CharacterAnimationManager::kTimeline,
                                                                std::string());
    }
    // The cast holds only because SetUp asks for kTimeline; a skeletal manager has another
    // implementation type.
    FlashManager& Flash() { return *static_cast<FlashManager*>(m_manager->GetImplementation()); }
    // Each frame advances by 50. Stepping the root also reaches the animation, which hangs under
    // m_parent.
    void Frames(int _count)
    {
        for (int i = 0; i < _count; ++i)
            Content::Testing::StepFrame(50, *m_root);
    }

    SharedPtr<Engine::Node> m_root;
    SharedPtr<Engine::Node> m_parent;
    std::unique_ptr<CharacterAnimationManager> m_manager;
};

TEST(AnimationNames, NamesMapToTheirValuesAndNothingElse)
{
    EXPECT_EQ(FindAnimationByName("eAnimation_SpitBubble"), 13);
    EXPECT_EQ(FindAnimationByName("eAnimation_Idle"), 0);
    EXPECT_EQ(FindAnimationByName("eAnimation_ScrollComplete"), 8);
    // The match is case sensitive, so a small "i" is enough to miss.
    EXPECT_EQ(FindAnimationByName("eAnimation_idle"), -1);
    EXPECT_EQ(FindAnimationByName(""), -1);
}

TEST(AnimationGroupEntries, EntriesCountUpAndEachHoldsOneReference)
{
    AnimationGroup<Engine::FlashPlayerNode> group(1);
    SharedPtr<Engine::FlashPlayerNode> node(new Engine::FlashPlayerNode(1, nullptr));
    // Read after the local SharedPtr has taken its own reference, so the difference later on comes
    // from the group alone.
    const int32_t before = node->GetRefCount();
    EXPECT_TRUE(group.AddAnimation(node.Get(), 29));
    EXPECT_TRUE(group.AddAnimation(node.Get(), -1));
    EXPECT_TRUE(group.AddAnimation(nullptr, -1));
    EXPECT_TRUE(group.AddAnimation(node.Get(), -1));
    EXPECT_TRUE(group.AddAnimation(node.Get(), -1));
    // Five entries were added, but one has no node, which leaves four references. Adding the same
    // node again makes a new entry and is not refused.
    EXPECT_EQ(node->GetRefCount(), before + 4);
    ASSERT_EQ(group.GetCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(group.GetAnimation(i)->m_index, int32_t(i));
    EXPECT_EQ(group.GetAnimation(0)->m_soundId, 29);
    EXPECT_EQ(group.GetAnimation(1)->m_soundId, -1);
    EXPECT_EQ(group.GetAnimation(2)->m_node.Get(), nullptr);
}

TEST_F(AnimationGroupsTest, PlayingAGroupDrawsEveryEntryInTurnAndSwapsTheNode)
{
    for (const uint32_t id : kBored)
        Flash().AddAnimation(eAnimation_Bored, id, -1);
    Flash().AddAnimation(eAnimation_Idle, kIdle, -1);
    EXPECT_EQ(Flash().GetEntryCount(eAnimation_Bored), 3u);

    std::map<int32_t, int> plays;
    for (int i = 0; i < 300; ++i) {
        // Three entries over 300 plays average 100 each, so the floor of 50 used below leaves wide
        // room while still catching an entry that is hardly ever picked.
        m_manager->PlayGroup(eAnimation_Bored, 0, 1);
        ++plays[Flash().GetCurrentIndex()];
        // One child after every play shows that the previous node is detached before or as the
        // next is attached, even when the same entry is drawn twice running.
        EXPECT_EQ(m_parent->GetChildCount(), 1u);
    }
    EXPECT_EQ(plays.size(), 3u);
    for (const auto& [index, count] : plays)
        EXPECT_GT(count, 50) << index;

    // The raw pointer stays usable after the swap because the group's entry keeps a reference to
    // its node; only the parent link is cleared.
    CharacterFlashPlayerNode* bored = Flash().GetCurrentAnimation();
    m_manager->PlayGroup(eAnimation_Idle, 0, 1);
    EXPECT_EQ(bored->GetParent(), nullptr);
    EXPECT_EQ(Flash().GetCurrentAnimation()->GetParent(), m_parent.Get());
    EXPECT_EQ(m_parent->GetChildCount(), 1u);
}

TEST_F(AnimationGroupsTest, AnEndedEntryStaysCurrentAndReportsItsGroup)
{
    Flash().AddAnimation(eAnimation_Idle, kIdle, -1);
    std::vector<int32_t> ended;
    // A local struct cannot capture the vector, so it carries a pointer to it.
    struct Recorder {
        std::vector<int32_t>* ended;
        void OnFinished(CharacterFlashPlayerNode*, int32_t _group) { ended->push_back(_group); }
    } recorder{&ended};
    Flash().GetAnimationFinishedSignal().Connect({&recorder, &Recorder::OnFinished});
    m_manager->PlayGroup(eAnimation_Idle, 0, 1);
    EXPECT_TRUE(Flash().IsGroupPlaying(eAnimation_Idle));
    // The loop ends at the first report, or after 100 frames, so an animation that never ends
    // fails the test instead of hanging it.
    for (int i = 0; i < 100 && ended.empty(); ++i)
        Frames(1);
    EXPECT_EQ(ended, std::vector<int32_t>{eAnimation_Idle});
    // Ending and stopping differ: after an end the group remains current but no longer counts as
    // playing, while StopCurrentAnimation resets it to -1.
    EXPECT_EQ(Flash().GetCurrentGroup(), eAnimation_Idle);
    EXPECT_FALSE(Flash().IsGroupPlaying(eAnimation_Idle));
    // The signal lives in the fixture's manager and outlasts the local recorder, so the link must
    // be cut before the recorder goes out of scope.
    Flash().GetAnimationFinishedSignal().Disconnect({&recorder, &Recorder::OnFinished});
}

TEST_F(AnimationGroupsTest, GroupsAndEntriesThatDoNotExistPlayNothing)
{
    Flash().AddAnimation(eAnimation_Idle, kIdle, -1);
    // A group that was never filled is ignored here and nothing becomes current; the skeletal
    // manager aborts in the same case.
    m_manager->PlayGroup(eAnimation_Hit, 0, 1);
    EXPECT_EQ(Flash().GetCurrentGroup(), -1);
    m_manager->PlayGroup(eAnimation_Idle, 0, 1);
    // An index past the group's entries is logged and leaves what plays.
    m_manager->PlayIndexInGroup(eAnimation_Idle, 3, 0, 1);
    EXPECT_EQ(Flash().GetCurrentGroup(), eAnimation_Idle);
    EXPECT_EQ(Flash().GetCurrentIndex(), 0);
    Flash().StopCurrentAnimation();
    EXPECT_EQ(Flash().GetCurrentGroup(), -1);
    EXPECT_EQ(m_parent->GetChildCount(), 0u);
    // Nothing current: positioning and flipping do nothing.
    Flash().SetCurrentAnimationPosition(Engine::Vec2(1.0f, 2.0f));
    Flash().FlipCurrentAnimation();
}

TEST_F(AnimationGroupsTest, AnEntrysSoundPlaysOnlyBelowTheTopOfTheScreen)
{
    AudioManager& audio = AudioManager::GetInstance();
    Flash().AddAnimation(eAnimation_Dizzy, kDizzy, kPopSound);
    Flash().AddAnimation(eAnimation_Idle, kIdle, -1);
    // The value 0 tests the boundary, which is strict: only 100 lets the sound through. The root
    // is never moved, so the parent's y is the one that counts.
    for (const float y : {0.0f, -40.0f, 100.0f}) {
        // Clears what the previous round or an earlier test may have left playing, which would
        // otherwise pass for a new sound.
        audio.StopSound(kPopSound);
        m_parent->SetPosition(Engine::Vec2(120.0f, y));
        // Idle is registered with sound -1 and must stay silent at every height. Playing it first
        // also makes Dizzy a fresh start each round.
        m_manager->PlayGroup(eAnimation_Idle, 0, 1);
        EXPECT_FALSE(audio.IsSoundPlaying(kPopSound)) << y;
        m_manager->PlayGroup(eAnimation_Dizzy, 0, 1);
        EXPECT_EQ(audio.IsSoundPlaying(kPopSound), y > 0.0f) << y;
    }
    // The audio manager is a singleton, so a sound left running would carry over into later tests.
    audio.StopSound(kPopSound);
}

TEST_F(AnimationGroupsTest, HiddenLayersAreListedOnce)
{
    m_manager->AddHiddenLayer("Tammel_Goggles");
    m_manager->AddHiddenLayer("Tammel_Goggles");
    m_manager->AddHiddenLayer("Nosepeg_Back");
    EXPECT_EQ(m_manager->GetHiddenLayers().GetCount(), 2u);
}

// GoogleTest runs suites whose names end in DeathTest before the others, so this one loads its own
// bundle.
TEST(AnimationGroupsDeathTest, ATimelineThatIsNotLoadedStopsTheGame)
{
    UseCharacterBundle();
    SharedPtr<Engine::Node> parent(new Engine::Node());
    CharacterAnimationManager manager(parent.Get(), CharacterAnimationManager::kTimeline, std::string());
    // The id is in no loaded pack. Registering it aborts at once, so a missing timeline shows up
    // at AddAnimation and not when the group is first played.
    EXPECT_DEATH(manager.GetImplementation()->AddAnimation(eAnimation_Idle, 0x0BADF00D, -1),
                 "ANIMATION NOT LOADED CANNOT PROCEED");
}

// A bird skeleton, as the skeleton factory's birds have, in a group of its own.
class SkeletalGroupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseCharacterBundle();
        m_group = new Engine::SpineGroup();
        // The name given to AddSkeleton must be the one passed to the manager, which finds its
        // skeleton by it.
        m_group->AddSkeleton("Thudo/Thudo", "Thudo/Thudo", Engine::Vec2(0.0f, 0.0f), nullptr, 1.0f);
        m_manager = std::make_unique<CharacterAnimationManager>(m_group.Get(), CharacterAnimationManager::kSkeletal,
                                                                "Thudo/Thudo");
    }

    SharedPtr<Engine::SpineGroup> m_group;
    std::unique_ptr<CharacterAnimationManager> m_manager;
};

TEST_F(SkeletalGroupsTest, AnEndedSkeletonAnimationReportsItsGroup)
{
    auto* implementation = m_manager->GetImplementation();
    // For a skeleton the second argument is an animation number within the skeleton, not an asset
    // id.
    implementation->AddAnimation(eAnimation_Idle, 10, -1);
    implementation->AddAnimation(eAnimation_Dizzy, 3, -1);
    std::vector<int32_t> ended;
    struct Recorder {
        std::vector<int32_t>* ended;
        void OnFinished(CharacterFlashPlayerNode* _node, int32_t _group)
        {
            // A skeleton has no node for each animation, so the listener can tell what ended only
            // by the group.
            EXPECT_EQ(_node, nullptr);
            ended->push_back(_group);
        }
    } recorder{&ended};
    implementation->GetAnimationFinishedSignal().Connect({&recorder, &Recorder::OnFinished});
    // The last argument of 1 makes the skeleton play once; any other value loops, and the wait
    // below would run out.
    m_manager->PlayGroup(eAnimation_Dizzy, 0, 1);
    EXPECT_TRUE(implementation->IsGroupPlaying(eAnimation_Dizzy));
    // This is the place within the group, hence 0 for its single entry and not the skeleton's
    // animation number 3.
    EXPECT_EQ(implementation->GetCurrentIndex(), 0);
    for (int i = 0; i < 200 && ended.empty(); ++i)
        Content::Testing::StepFrame(50, *m_group);
    EXPECT_EQ(ended, std::vector<int32_t>{eAnimation_Dizzy});
    implementation->GetAnimationFinishedSignal().Disconnect({&recorder, &Recorder::OnFinished});
}

TEST_F(SkeletalGroupsTest, MissingGroupsAndEntriesStopTheGame)
{
    auto* implementation = m_manager->GetImplementation();
    implementation->AddAnimation(eAnimation_Idle, 10, -1);
    // EXPECT_DEATH runs its statement in a child process, so this manager is unchanged by the
    // aborts and still has no current group at the end.
    EXPECT_DEATH(m_manager->PlayGroup(eAnimation_Hit, 0, 1),
                 "AnimationGroupManagerSpine<T>::PlayGroup - Group didn't exist!");
    // Idle has one entry, which makes 1 the first index out of range.
    EXPECT_DEATH(m_manager->PlayIndexInGroup(eAnimation_Idle, 1, 0, 1),
                 "AnimationGroupManagerSpine<T>::PlayIndexInGroup - Index didn't exist for Group!");
    // A group never registered plays nothing when asked for by index.
    m_manager->PlayIndexInGroup(eAnimation_Hit, 0, 0, 1);
    EXPECT_EQ(implementation->GetCurrentGroup(), -1);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
