/*
 * Sends made-up touches through a real TouchInputManager to a Cannon and checks its aim, its locks
 * and the shots it fires. Touches go down by priority until a handler takes them; the cannon
 * passes them to the touch handler of its aiming mode, Update swings the aim, and a release far
 * enough out hands a shot to RecordingLevel. The mode comes from the local player's profile, so
 * the fixture writes the setting before it creates the cannon and resets the player afterwards.
 */
#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/Cannon.h"
#include "source/game/base/CannonTouchHandlers.h"
#include "source/game/FingerBombTouch.h"
#include "source/gui/TouchInputManager.h"
#include "source/game/tests/BoardTesting.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
// Screen y grows downwards, so points above the launcher have a smaller y. An aim angle of 0 is
// straight up, and positive angles lean to the right.
const Vec2 kBase(320.0f, 900.0f);

// The level's side of the launcher: keeps every shot fired.
class RecordingLevel : public ICannonCB {
public:
    void OnCannonFired(ShotDescription& _shot) override { shots.push_back(_shot); }
    std::vector<ShotDescription> shots;
};

// A handler that logs each touch it is offered and takes none.
class LoggingHandler : public ITouchHandler {
public:
    LoggingHandler(std::vector<int32_t>& _log, int32_t _name) : m_log(_log), m_name(_name) {}
    bool OnTouchBegin(const Vec2&) override { return Log(); }
    bool OnTouchMove(const Vec2&) override { return Log(); }
    bool OnTouchEnd(const Vec2&) override { return Log(); }

private:
    // Returning false leaves the touch free for the handlers of lower priority. Several handlers
    // can write to one log, which then shows the order between them.
    bool Log()
    {
        m_log.push_back(m_name);
        return false;
    }
    std::vector<int32_t>& m_log;
    int32_t m_name;
};

struct LockLog {
    std::vector<std::pair<bool, uint32_t>> changes;
    void OnLockChanged(bool _locked, uint32_t _bits) { changes.emplace_back(_locked, _bits); }
};

// A launcher at (320, 900) behind a real touch manager, its setting read from
// the local player's profile.
class CannonTest : public ::testing::Test {
protected:
    explicit CannonTest(bool _slingShot = false)
    {
        ProgressLogic::GetInstance().GetPlayer()->use_crossbow_controls = _slingShot;
        m_cannon = std::make_unique<Cannon>(&m_level, kBase);
        m_touches->AddTouchHandler(m_cannon.get(), 100);
    }
    ~CannonTest() override
    {
        // The cannon follows the player's setting, so it goes before the player is reset.
        m_cannon.reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }

    void Begin(const Vec2& _p) { m_touches->OnTouchBegin(_p, _p); }
    void Move(const Vec2& _p) { m_touches->OnTouchMove(_p, _p); }
    void End(const Vec2& _p) { m_touches->OnTouchEnd(_p, _p, false); }
    // A touch dragged from _from to _to and lifted there.
    void Drag(const Vec2& _from, const Vec2& _to)
    {
        Begin(_from);
        Move(_to);
        End(_to);
    }

    Testing::WindowlessApplication m_app;
    Engine::Testing::TempFolders m_folders;
    RecordingLevel m_level;
    Engine::SharedPtr<TouchInputManager> m_touches{new TouchInputManager()};
    std::unique_ptr<Cannon> m_cannon;
};

TEST_F(CannonTest, TouchesReachTheHandlersHighestPriorityFirst)
{
    std::vector<int32_t> log;
    LoggingHandler swapTarget(log, 400);
    LoggingHandler bomb(log, 500);
    m_touches->AddTouchHandler(&swapTarget, 400);
    m_touches->AddTouchHandler(&bomb, 500);
    // The handlers were added as 100, 400 and 500 but are asked as 500, 400. Both decline, which
    // lets the touch get through to the cannon.
    Begin(kBase - Vec2(0.0f, 200.0f));
    EXPECT_EQ(log, (std::vector<int32_t>{500, 400}));
    EXPECT_TRUE(m_cannon->IsTouching());

    // An enabled finger bomb above the launcher takes the touch first.
    struct Bombs : IFingerBombTouchCB {
        void OnFingerBomb(const Vec2& _p) override { taps.push_back(_p); }
        std::vector<Vec2> taps;
    } bombs;
    FingerBombTouch fingerBomb(&bombs, 640, 1040);
    fingerBomb.SetEnabled(true);
    m_touches->RemoveTouchHandler(&bomb);
    m_touches->AddTouchHandler(&fingerBomb, 500);
    log.clear();
    // The launcher still holds the first touch. The finger bomb saw no beginning of it and reports
    // no tap, so the release passes down to the launcher and fires the single shot counted at the
    // end.
    End(Vec2(100.0f, 100.0f));
    EXPECT_EQ(log, (std::vector<int32_t>{400}));
    Begin(Vec2(100.0f, 100.0f));
    End(Vec2(110.0f, 100.0f));
    EXPECT_EQ(bombs.taps, std::vector<Vec2>{Vec2(110.0f, 100.0f)});
    // Only the launcher's own release fired.
    EXPECT_EQ(m_level.shots.size(), 1u);
}

TEST_F(CannonTest, PointAimFollowsTheTouchAboveTheLauncher)
{
    struct Case {
        Vec2 touch;
        bool aims;
        float angle;
    };
    const Case cases[] = {
        {kBase + Vec2(0.0f, -41.0f), true, 0.0f},
        {kBase + Vec2(500.0f, -41.0f), true, 1.489f},
        {kBase + Vec2(-500.0f, -41.0f), true, -1.489f},
        {kBase + Vec2(3.0f, -4.0f), false, 0.0f},
        {kBase + Vec2(0.0f, -30.0f), false, 0.0f},
    };
    for (const Case& c : cases) {
        Begin(c.touch);
        EXPECT_EQ(m_cannon->IsTouching(), c.aims) << c.touch.x << "," << c.touch.y;
        // UpdateAimAngle goes straight to the target, without the swing that Update applies. For
        // (500, -41) that is atan(500 / 41), about 1.489 radians; a touch that was not taken gives
        // 0, even after the sideways cases.
        m_cannon->UpdateAimAngle();
        EXPECT_NEAR(m_cannon->GetAimAngle(), c.angle, 0.001f);
        m_cannon->CancelAim();
    }
}

TEST_F(CannonTest, PointReleasesFireOnlyPastSixtyPixels)
{
    // The distance at the release counts, not where the touch began: both drags start 100 pixels
    // up, and the one that ends at 50 is dropped without a shot but still ends the touch.
    Drag(kBase - Vec2(0.0f, 100.0f), kBase - Vec2(0.0f, 50.0f));
    EXPECT_TRUE(m_level.shots.empty());
    EXPECT_FALSE(m_cannon->IsTouching());
    Drag(kBase - Vec2(0.0f, 100.0f), kBase - Vec2(0.0f, 61.0f));
    ASSERT_EQ(m_level.shots.size(), 1u);
    EXPECT_NEAR(m_level.shots[0].direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(m_level.shots[0].direction.y, -1.0f, 1e-6f);
    EXPECT_TRUE(m_level.shots[0].counted);

    // Locked, the same release fires nothing.
    m_cannon->AddLock(8);
    Drag(kBase - Vec2(0.0f, 100.0f), kBase - Vec2(0.0f, 61.0f));
    EXPECT_EQ(m_level.shots.size(), 1u);
}

TEST_F(CannonTest, AHeldPointAimChargesThreePixelsPerTenMilliseconds)
{
    Begin(kBase - Vec2(0.0f, 100.0f));
    ICannonTouchHandler* handler = m_cannon->GetActiveHandler();
    handler->Update(100);
    // A step of 3 pixels needs more than 10 ms in store. From 100 ms nine steps are spent, 9 * 3 =
    // 27, and 10 ms stay; one more millisecond makes 11 and releases the tenth step. The pull
    // points down because the aim points up.
    EXPECT_FLOAT_EQ(handler->GetPullVector().y, 60.0f + 27.0f);
    // The 10 ms kept from the last update count with the next 1 ms.
    handler->Update(1);
    EXPECT_FLOAT_EQ(handler->GetPullVector().y, 60.0f + 30.0f);
}

TEST_F(CannonTest, TheAimSwingsAHundredthOfARadianPerMillisecond)
{
    Begin(kBase + Vec2(500.0f, -41.0f));
    m_cannon->Update(16);
    // Sixteen milliseconds give 0.16 and nine such frames 1.44. A full tenth step would reach
    // 1.60, so the swing has to stop at the target of 1.489 instead of overshooting.
    EXPECT_FLOAT_EQ(m_cannon->GetAimAngle(), 0.16f);
    for (int frame = 0; frame < 8; ++frame)
        m_cannon->Update(16);
    EXPECT_NEAR(m_cannon->GetAimAngle(), 1.44f, 1e-4f);
    m_cannon->Update(16);
    EXPECT_NEAR(m_cannon->GetAimAngle(), 1.489f, 1e-3f);
}

TEST_F(CannonTest, ASpreadBubbleKeepsWithin45DegreesAndFiresTwoSideShots)
{
    // Loaded before the angle is set, because the narrower limit comes with this bubble: 60
    // degrees is cut to 45. The side shots then leave 35 degrees to either side, at 10 and 80.
    m_cannon->LoadBubble(BubbleBase::BubbleType{42, 0, 0});
    m_cannon->SetAimAngle(60.0f * kDegree);
    EXPECT_FLOAT_EQ(m_cannon->GetAimAngle(), 45.0f * kDegree);
    m_cannon->Fire();
    ASSERT_EQ(m_level.shots.size(), 1u);
    const ShotDescription& shot = m_level.shots[0];
    EXPECT_NEAR(std::atan2(shot.direction.x, -shot.direction.y), 45.0f * kDegree, 1e-5f);
    ASSERT_EQ(shot.extraCount, 2u);
    ASSERT_EQ(shot.extraDirections.size(), 2u);
    EXPECT_NEAR(std::atan2(shot.extraDirections[0].x, -shot.extraDirections[0].y), 10.0f * kDegree, 1e-5f);
    EXPECT_NEAR(std::atan2(shot.extraDirections[1].x, -shot.extraDirections[1].y), 80.0f * kDegree, 1e-5f);
}

TEST_F(CannonTest, LockChangesAreSignalledOnlyAtTheEdges)
{
    LockLog log;
    m_cannon->GetLockChangedSignal().Connect({&log, &LockLog::OnLockChanged});
    // The locks are bits of one mask. Going from 0 to 128 is signalled; 130 and then 2 are still
    // locked and stay silent; clearing the 2 is signalled with the bits of that call. Removing it
    // once more changes nothing and sends no signal.
    m_cannon->AddLock(128);
    m_cannon->AddLock(2);
    m_cannon->RemoveLock(128);
    EXPECT_EQ(log.changes, (std::vector<std::pair<bool, uint32_t>>{{true, 128}}));
    m_cannon->RemoveLock(2);
    m_cannon->RemoveLock(2);
    EXPECT_EQ(log.changes, (std::vector<std::pair<bool, uint32_t>>{{true, 128}, {false, 2}}));
    EXPECT_TRUE(m_cannon->IsUnlocked());
}

TEST_F(CannonTest, ChangingTheAimingSettingSwapsTheHandlerNextFrame)
{
    Begin(kBase - Vec2(0.0f, 100.0f));
    const ICannonTouchHandler* before = m_cannon->GetActiveHandler();
    ProgressLogic::GetInstance().GetPlayer()->use_crossbow_controls = true;
    // The setting is changed in the middle of a touch, and the old handler stays in charge until
    // the next Update. The new one starts with an empty aim, so the running touch is not carried
    // over.
    EXPECT_EQ(m_cannon->GetActiveHandler(), before);
    m_cannon->Update(16);
    EXPECT_EQ(m_cannon->GetAimMode(), 0);
    EXPECT_NE(dynamic_cast<CannonSlingShotTouchHandler*>(m_cannon->GetActiveHandler()), nullptr);
    EXPECT_EQ(m_cannon->GetActiveHandler()->GetAimVector(), Vec2(0.0f, 0.0f));
}

// Sling-shot aiming: the rest point lies 26 pixels below the launcher.
class SlingShotTest : public CannonTest {
protected:
    SlingShotTest() : CannonTest(true) {}
    const Vec2 m_rest = kBase + Vec2(0.0f, 26.0f);
};

TEST_F(SlingShotTest, OnlyAGrabNearTheRestPointTakesTheTouch)
{
    // The grab is measured from the rest point and ends between 64 and 65 pixels.
    Begin(m_rest + Vec2(65.0f, 0.0f));
    EXPECT_FALSE(m_cannon->IsTouching());
    Begin(m_rest + Vec2(64.0f, 0.0f));
    EXPECT_TRUE(m_cannon->IsTouching());
}

TEST_F(SlingShotTest, ReleasesBelowTheLauncherFireOnlyPastSixtyPixels)
{
    for (const float below : {40.0f, 70.0f}) {
        // The distance is taken from the launcher, not from the rest point: 70 below the launcher
        // is just 44 below the rest point and still fires. The shorter pull runs first because the
        // recorded shots add up over both passes.
        m_cannon->LoadBubble(BubbleBase::BubbleType{1, 3, 0});
        Begin(m_rest);
        Move(kBase + Vec2(0.0f, below));
        m_cannon->Update(16);
        End(kBase + Vec2(0.0f, below));
        EXPECT_EQ(m_level.shots.size(), below > 60.0f ? 1u : 0u) << below;
    }
    EXPECT_EQ(m_level.shots[0].bubble, (BubbleBase::BubbleType{1, 3, 0}));
}

TEST_F(SlingShotTest, PullsPastSixtyPixelsDrawTheLauncherBackUpTo65)
{
    // The draw-back is the pull from the rest point less 60 pixels: 100 gives 40, while 200 would
    // give 140 and is held at 65.
    for (const auto& [length, pull] : {std::pair{100.0f, 40.0f}, std::pair{200.0f, 65.0f}}) {
        Begin(m_rest);
        Move(m_rest + Vec2(0.0f, length));
        m_cannon->Update(16);
        EXPECT_FLOAT_EQ(m_cannon->GetDisplayPull(), pull) << length;
        m_cannon->CancelAim();
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
