/*
 * Checks the timed release of a queue of randomly drawn shots, with a recording owner standing in
 * for the game. The tests seed std::rand, queue shots with AddShots, pass time with Update, and
 * compare what the owner received with what was queued. Snapshot copies the drawn values out of
 * the queue, and is taken before any Update because a shot leaves the queue once it is fired.
 */
#include "source/game/FireRemainingShots.h"
#include "source/game/FinalBubbleDrop.h"
#include "source/game/IFireRemainingShotsCB.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// Records the shots in the order the firer hands them over.
class ShotRecorder : public IFireRemainingShotsCB {
public:
    void FireRemainingShot(float) override {}
    void FireRemainingShotWith(RemainingShot& _shot) override { fired.push_back(&_shot); }
    void AimRemainingShot(int32_t, int32_t, float, float) override {}

    // Compared as addresses only: the recorder takes no reference, so an entry must not be
    // dereferenced once the firer has let its shot go.
    std::vector<const RemainingShot*> fired;
};

struct Drawn {
    float speed;
    float angle;
    int32_t delay;
    float x;
};

std::vector<Drawn> Snapshot(const FireRemainingShots& _firer)
{
    std::vector<Drawn> out;
    for (uint32_t i = 0; i < _firer.GetShots().GetCount(); ++i) {
        const RemainingShot* shot = _firer.GetShots()[i];
        out.push_back({shot->m_speed, shot->m_angle, shot->m_delay, shot->m_position.x});
    }
    return out;
}

TEST(FireRemainingShotsTest, NoShotsLeavesItInactive)
{
    ShotRecorder owner;
    FireRemainingShots firer(&owner);
    firer.AddShots(0);
    EXPECT_FALSE(firer.IsActive());
    firer.Update(1000);
    EXPECT_TRUE(owner.fired.empty());
}

TEST(FireRemainingShotsTest, LaterShotsQueueBehindWaitingOnesEachHeldOnce)
{
    ShotRecorder owner;
    std::srand(11);
    FireRemainingShots alone(&owner);
    alone.AddShots(3);
    const std::vector<Drawn> firstThree = Snapshot(alone);

    // The same seed restarts the same sequence, so this firer's first three shots must equal those
    // of the other one unless the second AddShots disturbs the shots already waiting.
    std::srand(11);
    FireRemainingShots firer(&owner);
    firer.AddShots(3);
    firer.AddShots(2);
    ASSERT_TRUE(firer.IsActive());
    ASSERT_EQ(firer.GetShots().GetCount(), 5u);
    const std::vector<Drawn> all = Snapshot(firer);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i].speed, firstThree[i].speed) << i;
        EXPECT_EQ(all[i].delay, firstThree[i].delay) << i;
    }
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(firer.GetShots()[i]->GetRefCount(), 1) << i;
}

TEST(FireRemainingShotsTest, EveryDrawStaysInItsRange)
{
    ShotRecorder owner;
    std::srand(3);
    FireRemainingShots firer(&owner);
    firer.AddShots(400);
    for (uint32_t i = 0; i < firer.GetShots().GetCount(); ++i) {
        const RemainingShot* shot = firer.GetShots()[i];
        EXPECT_GE(shot->m_speed, 65.0f);
        EXPECT_LE(shot->m_speed, 109.0f);
        EXPECT_GE(shot->m_angle, -45.0f);
        EXPECT_LE(shot->m_angle, 44.0f);
        EXPECT_GE(shot->m_delay, 0);
        EXPECT_LE(shot->m_delay, 999);
        EXPECT_GE(shot->m_position.x, 0.0f);
        EXPECT_LE(shot->m_position.x, 639.0f);
        EXPECT_EQ(shot->m_position.y, 960.0f);
    }
}

TEST(FireRemainingShotsTest, OneLongFrameFiresEveryShotInQueueOrder)
{
    ShotRecorder owner;
    std::srand(5);
    FireRemainingShots firer(&owner);
    // The range test allows delays up to 999 ms, so a single Update of 1000 makes all six due at
    // once.
    firer.AddShots(6);
    std::vector<const RemainingShot*> queued;
    for (uint32_t i = 0; i < 6; ++i)
        queued.push_back(firer.GetShots()[i]);
    // The owner sees every shot while the firer still holds it.
    firer.Update(1000);
    EXPECT_EQ(owner.fired, queued);
    EXPECT_FALSE(firer.IsActive());
    EXPECT_EQ(firer.GetShots().GetCount(), 0u);
}

TEST(FireRemainingShotsTest, ShotsLeaveAsTheirDelaysRunOut)
{
    ShotRecorder owner;
    std::srand(9);
    FireRemainingShots firer(&owner);
    firer.AddShots(8);
    // Taken before the first Update, while all eight shots are still queued.
    const std::vector<Drawn> drawn = Snapshot(firer);
    size_t due = 0;
    // The limit is inclusive: a delay of 400 is due by the second 200 ms frame, one of 401 still
    // waits.
    for (const Drawn& shot : drawn)
        due += shot.delay <= 400 ? 1 : 0;
    // Frames of 0 ms fire only the shots with no delay; 400 ms counted in two frames
    // fire every shot whose delay is within it.
    firer.Update(0);
    size_t zero = 0;
    for (const Drawn& shot : drawn)
        zero += shot.delay == 0 ? 1 : 0;
    EXPECT_EQ(owner.fired.size(), zero);
    firer.Update(200);
    firer.Update(200);
    EXPECT_EQ(owner.fired.size(), due);
    EXPECT_EQ(firer.IsActive(), due < drawn.size());
}

} // namespace
} // namespace Kelvane::Fizzgrove
