/*
 * These tests drive a count label and fill meter directly, then through the HUD slot that feeds
 * it, and read the results back from the nodes and the value generator the meter writes to. The
 * fixture owns those parts and hands the meter raw pointers, so a test can look at a part without
 * asking the meter. Time passes only through Update in milliseconds, or by one step per SetValue
 * call on the slot.
 */
#include "source/gui/FillMeter.h"
#include "source/gui/HudMeterSlot.h"

#include "engine/Animation/ValueGenerator.h"
#include "engine/Core/FrameClock.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/TextLabel.h"

#include <gtest/gtest.h>

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::Node;
using Kelvane::Engine::SharedPtr;
using Kelvane::Engine::Vec2;

namespace {

class FillMeters : public testing::Test {
protected:
    // Each test keeps the returned meter as a local, so it is gone before the fixture releases the
    // parts it points to.
    FillMeter Make()
    {
        return FillMeter(FillMeter::Parts{m_value.Get(), m_fill.Get(), m_base.Get(), m_marker.Get(), m_label.Get(),
                                          200.0f, 30.0f, 162.0f, Vec2(100.0f, 300.0f)});
    }

    SharedPtr<Kelvane::Engine::ValueF32> m_value{new Kelvane::Engine::ValueF32()};
    SharedPtr<Node> m_fill{new Node()};
    SharedPtr<Node> m_base{new Node()};
    SharedPtr<Node> m_marker{new Node()};
    SharedPtr<TextLabel> m_label{new TextLabel("count", "", uint32_t(0), TextLabel::kCentre)};
};

} // namespace

TEST_F(FillMeters, CountTurnsDudAndPulsesAtTenOrLess)
{
    // Ten is the last count that pulses. The two later updates carry the time to 1116 ms, past the
    // one-second pulse, so the scale must have come back to exactly 1.
    FillMeter meter = Make();
    meter.SetCount(10);
    EXPECT_STREQ(m_label->GetText().CStr(), "10");
    meter.Update(500);
    EXPECT_FLOAT_EQ(m_label->GetTransform()->GetScale().y, 1.8f) << "the top of the pulse after half a second";
    meter.Update(600);
    meter.Update(16);
    EXPECT_FLOAT_EQ(m_label->GetTransform()->GetScale().y, 1.0f);
    meter.SetCount(11);
    EXPECT_STREQ(m_label->GetText().CStr(), "11");
}

TEST_F(FillMeters, MilestonesAndTheFillGrowingFromTheBottom)
{
    FillMeter meter = Make();
    meter.SetFill(20.0f);
    EXPECT_FALSE(meter.IsMarkerPulsing());
    // One jump from 20 to 80 passes 25, 50 and 75, and all three must be recorded.
    meter.SetFill(80.0f);
    EXPECT_TRUE(meter.IsMarkerPulsing());
    EXPECT_TRUE(meter.HasMilestone(25) && meter.HasMilestone(50) && meter.HasMilestone(75));
    // 40 equals 200 × (1 − 0.8), the unfilled part of the first length given in Make.
    EXPECT_FLOAT_EQ(m_value->m_from, 40.0f);
    // 81 is half the height of 162 and 64.8 is half of its 80 per cent, so the fill's centre moves
    // as it grows and its bottom edge stays put.
    EXPECT_FLOAT_EQ(m_fill->GetTransform()->GetPosition().y, 81.0f - 64.8f);
    meter.SetFill(10.0f);
    EXPECT_FALSE(meter.HasMilestone(25));
    EXPECT_TRUE(meter.HasMilestone(50) && meter.HasMilestone(75)) << "only milestone 25 clears in one fall";
}

TEST_F(FillMeters, CountRisesToItsTargetInFiveSeconds)
{
    FillMeter meter = Make();
    meter.CountTo(50);
    meter.Update(2500);
    EXPECT_EQ(meter.GetShownCount(), 25);
    // The total is now 5100 ms, so the count must stop at its target instead of running on to 51.
    meter.Update(2600);
    EXPECT_EQ(meter.GetShownCount(), 50);
}

TEST_F(FillMeters, TheHudSlotEasesTowardsTheShareUsedAndToZeroWhenMoreRemainsThanTheTotal)
{
    Kelvane::Engine::ResetFrameClock(); // 16 ms frames: 0.4 per cent a call
    FillMeter meter = Make();
    HudMeterSlot slot(40, meter);
    // The slot takes what remains: 30 left of 40 means 10 used, a target of 25 per cent.
    slot.SetValue(30);
    EXPECT_FLOAT_EQ(slot.GetTracker().GetTargetPercent(), 25.0f);
    EXPECT_FLOAT_EQ(slot.GetTracker().GetShownPercent(), 0.4f) << "one step, not the whole way";
    // At 0.4 a call, 25 per cent takes 63 calls; the rest show that the value rests on its target
    // without overshooting.
    for (int call = 0; call < 100; ++call)
        slot.SetValue(30);
    EXPECT_FLOAT_EQ(slot.GetTracker().GetShownPercent(), 25.0f);
    EXPECT_TRUE(meter.HasMilestone(25)) << "the meter was given the eased value";
    slot.SetValue(50);
    EXPECT_FLOAT_EQ(slot.GetTracker().GetTargetPercent(), 0.0f);
    EXPECT_LT(slot.GetTracker().GetShownPercent(), 25.0f);
    EXPECT_GT(slot.GetTracker().GetShownPercent(), 0.0f) << "eased, not dropped";
    for (int call = 0; call < 100; ++call)
        slot.SetValue(50);
    EXPECT_FLOAT_EQ(slot.GetTracker().GetShownPercent(), 0.0f);
}
