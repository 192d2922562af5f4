/*
 * Plays a bird's animations to their end and checks what the character manager picks next, along
 * with how it holds back changes to its bubble spawner. The Level struct stands in for the level:
 * the manager asks it whether the player aims or the anger meter is full, and reports bubble
 * arrivals to it. Tests flip those answers between calls of NextAfterEnd and compare the list of
 * groups played. App toggles and events are global, so the fixture resets both after each test.
 */
#include "source/game/actors/CharacterManager.h"

#include "engine/Core/Random.h"
#include "source/game/Characters/AnimationNames.h"
#include "source/game/Characters/CharacterAnimationManager.h"
#include "source/game/Characters/CharacterView.h"
#include "source/game/actors/tests/BubbleTypeTesting.h"
#include "source/game/actors/tests/CharacterTesting.h"
#include "source/game/base/BubbleSpawner.h"
#include "source/state/AppToggles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

constexpr int32_t kThudo = 10;
constexpr uint32_t kFrameMs = 50;

// The level's side of the character manager.
struct Level : ICharacterManagerCB {
    void OnBubbleArrived() override { ++arrived; }
    void OnQueueSettled() override { ++settled; }
    bool IsPlayerAiming() override { return aiming; }
    bool IsAngerMeterFull() override { return angerFull; }

    // The tests change these two while a manager is running; it asks again as it goes, so no call
    // is needed to announce a change.
    bool aiming = false;
    bool angerFull = false;
    int arrived = 0;
    int settled = 0;
};

struct Scrolls {
    int count = 0;
    void OnScroll(CharacterFlashPlayerNode*) { ++count; }
};

struct Ends {
    int count = 0;
    void OnEnd(int32_t) { ++count; }
};

class CharacterManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseLevelBundle({"Bird_Thudo", "Objective_Boss"}); }
    void SetUp() override
    {
        // A fixed seed keeps any random choice the same from run to run, which the exact animation
        // lists below rely on.
        Engine::SeedRandom(3);
        GetAppToggles().showSpineBirds = false;
        m_root = new Engine::Node();
    }
    void TearDown() override
    {
        // Both are global. A toggle or an event left behind would change the skin a later test's
        // bird wears.
        GetAppToggles() = AppToggles();
        EventService::Find()->RemoveAllEvents();
    }

    std::unique_ptr<CharacterManager> Make(int32_t _number)
    {
        return std::make_unique<CharacterManager>(m_root.Get(), &m_level, _number, 1);
    }
    static IAnimationGroupManager<CharacterFlashPlayerNode>& Animations(CharacterManager& _manager)
    {
        return *_manager.GetView()->GetAnimationManager()->GetImplementation();
    }
    void Frame(CharacterManager& _manager, uint32_t _ms = kFrameMs)
    {
        // The manager decides first and the scene then advances, so an animation it starts already
        // plays during this frame.
        _manager.Update(_ms);
        Content::Testing::StepFrame(_ms, *m_root);
    }
    // Lets the current animation end; the group the manager plays next, or -1 when it
    // plays nothing more.
    int32_t NextAfterEnd(CharacterManager& _manager)
    {
        Ends ends;
        // The counter lives on this stack frame, so it must be disconnected before the return; the
        // signal would otherwise keep pointing at it.
        _manager.GetAnimationFinishedSignal().Connect({&ends, &Ends::OnEnd});
        // Ends with the first finished animation, after 400 frames (20 s at 50 ms), or at once
        // when nothing plays. The last case is why asking a silent bird again simply gives -1
        // again.
        for (int i = 0; i < 400 && ends.count == 0 && Animations(_manager).IsPlaying(); ++i)
            Frame(_manager);
        _manager.GetAnimationFinishedSignal().Disconnect({&ends, &Ends::OnEnd});
        return Animations(_manager).IsPlaying() ? Animations(_manager).GetCurrentGroup() : -1;
    }

    Engine::SharedPtr<Engine::Node> m_root;
    Level m_level;
};

TEST_F(CharacterManagerTest, AWonBirdCelebratesThreeTimesThenIdles)
{
    std::unique_ptr<CharacterManager> manager = Make(kThudo);
    EXPECT_EQ(Animations(*manager).GetCurrentGroup(), eAnimation_Idle);
    manager->OnWon();
    std::vector<int32_t> played;
    for (int i = 0; i < 5; ++i)
        played.push_back(NextAfterEnd(*manager));
    // The celebration is one laugh and two hits. The bird then returns to idle and stays there.
    EXPECT_EQ(played, (std::vector<int32_t>{eAnimation_EvilLaugh, eAnimation_Hit, eAnimation_Hit, eAnimation_Idle,
                                            eAnimation_Idle}));
    EXPECT_FALSE(manager->GetSpawner()->IsActive());
}

TEST_F(CharacterManagerTest, ALostBirdShowsItsScrollOnceAndTheBossForever)
{
    for (const int32_t number : {kThudo, CharacterManager::kBoss}) {
        std::unique_ptr<CharacterManager> manager = Make(number);
        Scrolls scrolls;
        manager->GetScrollCompleteSignal().Connect({&scrolls, &Scrolls::OnScroll});
        manager->OnLost();
        std::vector<int32_t> played;
        for (int i = 0; i < 3; ++i)
            played.push_back(NextAfterEnd(*manager));
        if (number == kThudo) {
            // The scroll plays once and nothing follows it, so the second and third calls both
            // return -1.
            EXPECT_EQ(played, (std::vector<int32_t>{eAnimation_ScrollComplete, -1, -1}));
            EXPECT_EQ(scrolls.count, 1);
        } else {
            EXPECT_EQ(played, (std::vector<int32_t>(3, eAnimation_ScrollComplete)));
            // The boss restarts its scroll each time. The first call only begins it and the next
            // two each play it out, so at least two completions have been signalled.
            EXPECT_GE(scrolls.count, 2);
        }
    }
}

TEST_F(CharacterManagerTest, AimingMakesTheBirdBreatheInAndHoldIt)
{
    std::unique_ptr<CharacterManager> manager = Make(kThudo);
    m_level.aiming = true;
    std::vector<int32_t> played;
    for (int i = 0; i < 3; ++i)
        played.push_back(NextAfterEnd(*manager));
    // The bird looks at the aiming state when an animation ends. The running breath therefore
    // finishes, one HoldAir still follows, and only then does it go back to idle.
    m_level.aiming = false;
    for (int i = 0; i < 2; ++i)
        played.push_back(NextAfterEnd(*manager));
    EXPECT_EQ(played, (std::vector<int32_t>{eAnimation_Dizzy, eAnimation_SuckInAir, eAnimation_SuckInAir,
                                            eAnimation_HoldAir, eAnimation_Idle}));
}

TEST_F(CharacterManagerTest, AFullAngerMeterScaresTheBirdAndDropsRequests)
{
    std::unique_ptr<CharacterManager> manager = Make(kThudo);
    m_level.angerFull = true;
    // Asked for while the meter is full, this request is lost, not postponed: BlowBubble does not
    // appear in the list below, even after the meter empties.
    manager->RequestAnimation(eAnimation_BlowBubble, 1);
    std::vector<int32_t> played;
    for (int i = 0; i < 3; ++i)
        played.push_back(NextAfterEnd(*manager));
    m_level.angerFull = false;
    played.push_back(NextAfterEnd(*manager));
    EXPECT_EQ(played, (std::vector<int32_t>{eAnimation_Scared, eAnimation_Falling, eAnimation_Falling,
                                            eAnimation_Laugh}));

    // Served newest first, one a frame.
    manager->RequestAnimation(eAnimation_BlowBubble, 1);
    manager->RequestAnimation(eAnimation_SpitBubble, 0);
    // A frame of 1 ms is too short to end an animation, so a change of group here can only come
    // from serving a request.
    Frame(*manager, 1);
    EXPECT_EQ(Animations(*manager).GetCurrentGroup(), eAnimation_SpitBubble);
    Frame(*manager, 1);
    EXPECT_EQ(Animations(*manager).GetCurrentGroup(), eAnimation_BlowBubble);
}

TEST_F(CharacterManagerTest, AnUnlockedFurywingDressesTheScaredBirdUntilItHasLaughed)
{
    GetAppToggles().showSpineBirds = true;
    auto* event = new EventProperties();
    event->SetEventType("Furywing");
    event->SetState(5);
    event->SetLevelUnlocked(0);
    // The toggle and the event are both in place before the manager is made.
    EventService::Find()->AddEvent(event);
    std::unique_ptr<CharacterManager> manager = Make(kThudo);
    CharacterView& view = *manager->GetView();
    EXPECT_STREQ(view.GetSkin().CStr(), "Thudo");
    m_level.angerFull = true;
    EXPECT_EQ(NextAfterEnd(*manager), eAnimation_Scared);
    // The skin changes together with the scared animation, not at the moment the meter fills.
    EXPECT_STREQ(view.GetSkin().CStr(), "Thudo_Furier");
    EXPECT_EQ(NextAfterEnd(*manager), eAnimation_Falling);
    m_level.angerFull = false;
    EXPECT_EQ(NextAfterEnd(*manager), eAnimation_Laugh);
    // The meter is already empty here, but the special skin is kept until the laugh has ended.
    EXPECT_STREQ(view.GetSkin().CStr(), "Thudo_Furier");
    EXPECT_EQ(NextAfterEnd(*manager), eAnimation_Idle);
    EXPECT_STREQ(view.GetSkin().CStr(), "Thudo");
}

TEST_F(CharacterManagerTest, SpawnerChangesWaitUntilTheSpawnerAndTheRequestsAreIdle)
{
    std::unique_ptr<CharacterManager> manager = Make(kThudo);
    BubbleSpawner& spawner = *manager->GetSpawner();
    manager->QueueLoad(Colour(2), {Colour(3)});
    // QueueLoad only stores the change. The spawner is untouched until the next Update hands it
    // over.
    EXPECT_TRUE(manager->IsSpawnerIdle());
    Frame(*manager, 1);
    EXPECT_FALSE(manager->IsSpawnerIdle());
    EXPECT_EQ(spawner.GetLoadedNode()->GetBubbleType(), Colour(2));

    // Changed twice while the first still moves: the later one waits, then goes at once.
    manager->QueueLoad(Colour(4), {Colour(5)});
    // The waiting change is replaced, not lined up behind: Colour(4) is never shown, and Colour(6)
    // directly follows Colour(2).
    manager->QueueLoad(Colour(6), {Colour(7)});
    manager->RequestAnimation(eAnimation_BlowBubble, 1);
    int frames = 0;
    while (frames < 400 && spawner.GetLoadedNode()->GetBubbleType() == Colour(2)) {
        // Read before the frame, because the frame that hands over the new load makes the spawner
        // busy again.
        const bool idleBefore = manager->IsSpawnerIdle();
        Frame(*manager, 16);
        ++frames;
        if (spawner.GetLoadedNode()->GetBubbleType() == Colour(6))
            EXPECT_TRUE(idleBefore);
    }
    EXPECT_EQ(spawner.GetLoadedNode()->GetBubbleType(), Colour(6));
    // One arrival and one settled queue, both from the first load; the second has only just
    // started to move.
    EXPECT_EQ(m_level.arrived, 1);
    EXPECT_EQ(m_level.settled, 1);
    EXPECT_GT(frames, 20);
}

TEST_F(CharacterManagerTest, TheBirdStandsBesideTheLauncherUntilDetached)
{
    std::unique_ptr<CharacterManager> manager = Make(kThudo);
    const Engine::Vec2 at = manager->GetCharacterPosition();
    EXPECT_EQ(at.x, 120.0f);
    EXPECT_EQ(at.y, 770.0f);
    std::unique_ptr<CharacterManager> boss = Make(CharacterManager::kBoss);
    EXPECT_EQ(boss->GetSpawner(), nullptr);
    // The boss has no spawner at all, so this question must be answered without one, and the
    // answer is idle.
    EXPECT_TRUE(boss->IsSpawnerIdle());
    manager->DetachView();
    // Detaching takes the view's root out of the scene, but the manager keeps the view, so GetView
    // still works.
    EXPECT_EQ(manager->GetView()->GetRoot()->GetParent(), nullptr);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
