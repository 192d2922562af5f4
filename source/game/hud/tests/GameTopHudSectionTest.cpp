/*
 * Checks the level's top bar over a dialog built by hand: how the shown score catches up with the
 * real one, how the objective counts and changes colour, and what happens when a widget is
 * missing. The section is given the dialog and a Score; it swaps the placeholders for widgets of
 * its own and reads the score when CountScore is called. Scores and objective values are then
 * pushed in, and the section's label, meter and text are read back.
 */
#include "engine/Scenegraph/Node.h"
#include "source/game/base/Score.h"
#include "source/game/hud/GameTopHudSection.h"
#include "source/game/hud/ScoreMeter.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Vec2;

Engine::SharedPtr<Engine::Node> LayoutImage(const char* _name, uint32_t _texture)
{
    return Engine::SharedPtr<Engine::Node>(
        new Image(_name, Vec2(320.0f, 40.0f), Vec2(1.0f, 1.0f), _texture, Vec2(0.0f, 0.0f), false, false, false));
}

// The bar's dialog as the layout gives it, optionally without its objective text.
Engine::SharedPtr<Engine::Node> MakeDialog(bool _withObjectiveText)
{
    Engine::SharedPtr<Engine::Node> dialog(new Engine::Node());
    dialog->SetName("game_top_hud");
    dialog->AddChild(LayoutImage("background", GameTopHudSection::kBackgroundTexture).Get());
    // Plain nodes are enough here: the section finds them by name and puts its own widgets in
    // their place.
    for (const char* name : {"score_text", "progress_bar"}) {
        Engine::SharedPtr<Engine::Node> placeholder(new Engine::Node());
        placeholder->SetName(name);
        dialog->AddChild(placeholder.Get());
    }
    dialog->AddChild(LayoutImage("objective_icon", 0x50641A20).Get());
    if (_withObjectiveText) {
        Engine::SharedPtr<Engine::Node> text(new TextLabel("objective_text", "", GameTopHudSection::kScoreFont, 1));
        dialog->AddChild(text.Get());
    }
    return dialog;
}

class GameTopHudSectionTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { UseHudBundle(); }

    void SetUp() override { score.SetThresholds(1000, 2000, 3000, 0); }

    // The section holds pointers to the score and the dialog, so both are declared before it and
    // outlive it. SetUp sets the thresholds only after the section has been made.
    Score score;
    Engine::SharedPtr<Engine::Node> dialog = MakeDialog(true);
    GameTopHudSection section{dialog.Get(), HudSection::eAnchor_Top, &score, {}};
};

TEST_F(GameTopHudSectionTest, TheScoreClosesItsGapByTheFrameTimeOver125)
{
    EXPECT_EQ(dialog->FindDescendant("score_text"), nullptr);
    ASSERT_NE(section.GetScoreMeter(), nullptr);
    score.Add(1000, 1);
    // The gap is 1000 and the frame 16 ms, so the step is 1000 * 16 / 125 = 128.
    section.CountScore(16.0f);
    EXPECT_EQ(section.GetDisplayedScore(), 128);
    EXPECT_EQ(section.GetScoreLabel()->GetText(), Engine::String("128"));

    Score small;
    Engine::SharedPtr<Engine::Node> otherDialog = MakeDialog(true);
    GameTopHudSection other(otherDialog.Get(), HudSection::eAnchor_Top, &small, {});
    small.Add(10, 1);
    // With a gap of 10 the share is 1.28, shown as 1. At a gap of 3 it is only 0.38, so a step of
    // at least one point is what keeps the count moving.
    for (int32_t frame = 1; frame <= 10; ++frame) {
        other.CountScore(16.0f);
        EXPECT_EQ(other.GetDisplayedScore(), frame);
    }
    // Once the gap is closed, a further frame must not carry the count past 10.
    other.CountScore(16.0f);
    EXPECT_EQ(other.GetDisplayedScore(), 10);
}

TEST_F(GameTopHudSectionTest, TheObjectiveCountsToItsTargetAndTurnsGreen)
{
    const Engine::Colour yellow(uint8_t(255), uint8_t(255), uint8_t(0));
    const Engine::Colour green(uint8_t(0), uint8_t(255), uint8_t(0));
    section.SetObjective(0x50641A20, 6, false);
    EXPECT_EQ(section.GetObjectiveText()->GetColour(), yellow);
    section.SetObjectiveValue(3, false);
    EXPECT_EQ(section.GetObjectiveText()->GetText(), Engine::String("3/6"));
    // A value above the target of 6 is refused, and the 3 stays.
    section.SetObjectiveValue(7, false);
    EXPECT_EQ(section.GetObjectiveValue(), 3);
    // 3 + 3 reaches the target, which turns the text green; raising the target to 8 turns it
    // yellow again.
    section.AddObjectiveValue(3, true);
    EXPECT_EQ(section.GetObjectiveText()->GetColour(), green);
    section.SetObjective(0x50641A20, 8, false);
    EXPECT_EQ(section.GetObjectiveText()->GetColour(), yellow);

    // Without a target the value stands alone, and 9 is taken although the last target was 8.
    section.SetObjectiveMode(GameTopHudSection::eObjectiveMode_Infinite);
    section.SetObjectiveValue(9, false);
    EXPECT_EQ(section.GetObjectiveText()->GetText(), Engine::String("9"));
    EXPECT_FALSE(section.GetScoreLabel()->IsVisible());

    // The timed mode has no objective text, so the 1 is ignored and the 9 remains.
    section.SetObjectiveMode(GameTopHudSection::eObjectiveMode_Timed);
    EXPECT_EQ(section.GetObjectiveText(), nullptr);
    section.SetObjectiveValue(1, true);
    EXPECT_EQ(section.GetObjectiveValue(), 9);
}

TEST_F(GameTopHudSectionTest, AMissingWidgetLeavesItsPartOut)
{
    Engine::SharedPtr<Engine::Node> bare = MakeDialog(false);
    GameTopHudSection without(bare.Get(), HudSection::eAnchor_Top, &score, {});
    without.SetObjective(0x50641A20, 6, false);
    // With no text to show it in, the value is not taken either and stays 0.
    without.SetObjectiveValue(2, false);
    EXPECT_EQ(without.GetObjectiveText(), nullptr);
    EXPECT_EQ(without.GetObjectiveValue(), 0);
    // The animated objective replaces the icon where it stood.
    without.SetObjective(0, 6, true);
    EXPECT_EQ(bare->FindDescendant("objective_icon"), nullptr);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
