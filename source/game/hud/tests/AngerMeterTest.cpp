#include "engine/Scenegraph/Node.h"
#include "source/game/IAngerMeterDelegate.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/AngerMeterView.h"

#include <gtest/gtest.h>

#include <functional>

namespace Kelvane::Fizzgrove {
namespace {

// The level's side of the meter: a launcher lock signal and a pause flag.
class Level final : public IAngerMeterDelegate {
public:
    void OnMeterFull(float, float) override { ++fullFrames; }
    void FireBirdPower() override {}
    void CloseSettingsPanel() override { ++pressed; }
    void OpenSettingsPanel() override {}
    Crosslane_Legacy::Signal2<bool, uint32_t>& GetLauncherStateSignal() override { return lockChanged; }
    bool IsGamePaused() override { return paused; }

    Crosslane_Legacy::Signal2<bool, uint32_t> lockChanged;
    bool paused = false;
    int fullFrames = 0;
    int pressed = 0;
};

class AngerMeterTest : public ::testing::Test {
protected:
    AngerMeterTest()
    {
        m_meter.SetDelegate(&m_level);
        m_level.lockChanged.Emit(false, 0);
    }
    void Steps(int _count)
    {
        for (int i = 0; i < _count; ++i)
            m_meter.StepUp();
    }
    // Long enough for the value to reach its target (0.005 per ms).
    void Settle()
    {
        for (int frame = 0; frame < 250; ++frame)
            m_meter.Refresh(16);
    }

    Engine::SharedPtr<Engine::Node> m_layer{new Engine::Node()};
    Level m_level;
    AngerMeter m_meter{m_layer.Get(), 40, Engine::Vec2(35.0f, 700.0f), 1};
};

TEST_F(AngerMeterTest, StepsSetTheValueAndHalfACharge)
{
    struct Case {
        int steps;
        float value;
        bool activatable;
        bool charged;
    };
    for (const Case c : {Case{2, 4.75f, false, false}, Case{3, 7.0f, true, false}, Case{5, 11.5f, true, false},
                         Case{6, 15.0f, false, true}, Case{9, 15.0f, false, true}}) {
        SCOPED_TRACE(c.steps);
        m_meter.Empty();
        Steps(c.steps);
        Settle();
        EXPECT_FLOAT_EQ(m_meter.GetValue(), c.value);
        EXPECT_EQ(m_meter.CanActivate(), c.activatable);
        EXPECT_EQ(m_meter.GetView().IsEnabled(), c.activatable);
        EXPECT_EQ(m_meter.IsCharged(), c.charged);
        EXPECT_EQ(m_meter.GetSteps(), std::min(c.steps, 6));
    }
    EXPECT_GT(m_level.fullFrames, 0);
}

TEST_F(AngerMeterTest, AMissFromHalfOrMoreStaysActivatableUntilTheNextStep)
{
    Steps(4);
    m_meter.ResetOnMiss();
    Settle();
    EXPECT_EQ(m_meter.GetValue(), 0.0f);
    EXPECT_TRUE(m_meter.CanActivate());
    m_meter.StepUp();
    EXPECT_FALSE(m_meter.CanActivate());
    // A miss below half leaves nothing to activate.
    m_meter.ResetOnMiss();
    EXPECT_FALSE(m_meter.CanActivate());
}

TEST_F(AngerMeterTest, NoActivationWhilePausedOrWhileTheLauncherIsLocked)
{
    Steps(3);
    m_level.paused = true;
    EXPECT_FALSE(m_meter.CanActivate());
    m_level.paused = false;
    m_level.lockChanged.Emit(true, 128);
    EXPECT_FALSE(m_meter.CanActivate());
    EXPECT_FALSE(m_meter.GetView().IsHighlighted());
    // The swap lock lights the meter even so.
    m_level.lockChanged.Emit(true, 4);
    EXPECT_TRUE(m_meter.GetView().IsHighlighted());
    m_level.lockChanged.Emit(false, 0);
    m_meter.GetView().m_clicked.Emit();
    EXPECT_EQ(m_level.pressed, 1);
}

TEST_F(AngerMeterTest, TheLookTurnsAlmostFullAt925)
{
    for (const auto& [value, look] : {std::pair{9.0f, AngerMeterView::kNormal}, std::pair{9.25f, AngerMeterView::kAlmostFull},
                                      std::pair{15.0f, AngerMeterView::kFull}}) {
        m_meter.SetValue(value);
        EXPECT_EQ(m_meter.GetView().GetLook(), look) << value;
    }
}

TEST_F(AngerMeterTest, PulsesAboveFourStepsAndHintsWhenRestingBelowHalf)
{
    Steps(5);
    m_meter.Refresh(125);
    EXPECT_GT(m_meter.GetView().GetNode()->GetLocalMatrix().TransformPoint(Engine::Vec2(1.0f, 0.0f)).x, 1.05f);
    m_meter.Empty();
    Steps(1);
    m_meter.Refresh(1000);
    EXPECT_FALSE(m_meter.GetView().IsHintOn());
    for (int i = 0; i < 4; ++i)
        m_meter.Refresh(1000);
    EXPECT_TRUE(m_meter.GetView().IsHintOn());
}

} // namespace
} // namespace Kelvane::Fizzgrove
