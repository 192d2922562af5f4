/*
 * Checks the event's tiered progress bar and the level blast bar against a scene built from layout
 * text held in memory. The fixture fills the event properties and a context of raw pointers; each
 * case then stores its progress with the player's save data before calling Setup, since the bar's
 * target is expected to be right as soon as Setup returns. Update afterwards moves the shown fill
 * towards that target. The player belongs to the ProgressLogic singleton, so it is reset after
 * each case.
 */
#include "source/screens/EventHub/ProgressBarWidget.h"
#include "source/screens/EventHub/LevelBlastProgressBarWidget.h"

#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/hud/ProgressBar.h"
#include "source/gui/Button.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/gui/loading/LayoutFile.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::SharedPtr;

namespace {

// Both fill images share one 400 wide rectangle, which the bar takes over. The two composite
// dialogs are the patterns for the pegs, and the cases look their parts up by these ids, so a
// renamed id breaks them.
const char* kLayout = R"({"id": "event", "dialogs": [
  {"id": "event_panel", "weburl": "",
   "images": [{"id": "image_fillbar_empty", "image_src": "", "x": 200, "y": 50, "preferredWidth": 400,
               "preferredHeight": 20},
              {"id": "image_fillbar_fill", "image_src": "", "x": 200, "y": 50, "preferredWidth": 400,
               "preferredHeight": 20}]},
  {"id": "prize_peg_comp", "weburl": "", "composite": true,
   "images": [{"id": "image_prize", "image_src": "", "x": 20, "y": 20, "preferredWidth": 40, "preferredHeight": 40},
              {"id": "image_tick", "image_src": "", "x": 20, "y": 20, "preferredWidth": 20, "preferredHeight": 20}],
   "textLabels": [{"id": "reward_amount", "text": "", "halign": "", "x": 20, "y": 40}]},
  {"id": "star_peg_comp", "weburl": "", "composite": true,
   "images": [{"id": "image_star", "image_src": "", "x": 15, "y": 11, "preferredWidth": 30,
               "preferredHeight": 22}]}]})";

class ProgressBarWidgets : public testing::Test {
protected:
    // The context keeps plain pointers into m_scene and m_properties, so it has to be filled last
    // and filled again whenever the scene is replaced.
    void SetUp() override
    {
        auto layout = std::make_unique<GUIScene>();
        std::vector<std::string> errors;
        // The message is evaluated only when the assertion fails, so errors[0] is not touched
        // after a clean read.
        ASSERT_TRUE(ReadLayoutText(kLayout, std::strlen(kLayout), "event", *layout, errors)) << errors[0];
        m_scene = SharedPtr<Scene>(Scene::Build(std::move(layout)));
        m_properties.eventName = "berries";
        m_properties.eventType = "Collection_Mini";
        m_properties.goalCount = 40;
        // The first number of a tier is its goal and the second the amount its peg shows. The last
        // goal equals goalCount, so the last peg stands at the bar's right end.
        m_properties.rewardTiers = {{10, 5, 0, {}}, {20, 10, 0, {}}, {40, 50, 0, {}}};
        m_context = EventContext{m_scene.Get(), static_cast<Dialog*>(m_scene->FindWidget("event_panel")),
                                 &m_properties};
    }
    // Without the reset, collected tiers and progress would carry over into the next case through
    // the singleton's player.
    void TearDown() override { ProgressLogic::GetInstance().ResetPlayer(); }

    EventSaveDataService& Saves() { return ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService(); }

    Kelvane::Engine::Testing::TempFolders m_folders;

    SharedPtr<Scene> m_scene;
    EventCollectionProperties m_properties;
    EventContext m_context;
};

} // namespace

TEST_F(ProgressBarWidgets, ABarWithAPegPerTierInTheFillImagesPlace)
{
    // Tiers are stored under the event type, not the event name, and count from 1: tier 1 is
    // pegs[0].
    Saves().AddRewardTierCollected("Collection_Mini", 1);
    Saves().AddCollectionProgress(20);
    ProgressBarWidget widget;
    widget.Setup(m_context);
    TieredProgressBar* bar = widget.GetBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetParent(), m_context.dialog);
    EXPECT_EQ(m_context.dialog->GetChildCount(), 1u) << "both images gave way to the bar";

    const auto& pegs = bar->GetMilestones();
    ASSERT_EQ(pegs.GetCount(), 3u);
    const char* names[] = {"prize_peg1", "prize_peg2", "prize_peg3"};
    // The bar's origin is its middle, so its left edge is -200. Goal 10 of 40 lies 100 along, at
    // -100; goal 20 lies at 0 and goal 40 at 200.
    const float along[] = {-100.0f, 0.0f, 200.0f}; // goal / last goal of the 400 wide bar from its left edge
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(pegs[i].peg->GetName().CStr(), names[i]);
        EXPECT_FALSE(pegs[i].peg->IsActive());
        EXPECT_EQ(pegs[i].peg->GetTransform()->GetPosition().x, along[i]);
    }
    // A granted tier shows the tick instead of its amount, and an open tier the amount instead of
    // the tick.
    EXPECT_TRUE(pegs[0].peg->GetWidget("image_tick")->IsVisible()) << "the first tier was granted";
    EXPECT_FALSE(pegs[0].peg->GetTextLabel("reward_amount")->IsVisible());
    EXPECT_FALSE(pegs[1].peg->GetWidget("image_tick")->IsVisible());
    EXPECT_STREQ(pegs[1].peg->GetTextLabel("reward_amount")->GetText().CStr(), "10");

    // The target is 20 / 40 at once, while the shown fill starts at 0 and waits for Update.
    EXPECT_EQ(bar->m_target, 0.5f);
    EXPECT_EQ(bar->GetCurrent(), 0.0f);
    widget.Update(500); // 500 x 5 / 10000 a frame
    EXPECT_FLOAT_EQ(bar->GetCurrent(), 0.25f);
    // Two more steps of 0.25 would reach 0.75, so this also covers the clamp at 0.5.
    widget.Update(500);
    widget.Update(500);
    EXPECT_FLOAT_EQ(bar->GetCurrent(), 0.5f) << "stops at the target";
}

TEST_F(ProgressBarWidgets, ProgressAboveTheGoalFillsTheBarNoFurther)
{
    // 90 of 40 would be 2.25, which has to be cut to 1.
    Saves().AddCollectionProgress(90);
    ProgressBarWidget widget;
    widget.Setup(m_context);
    ASSERT_NE(widget.GetBar(), nullptr);
    EXPECT_EQ(widget.GetBar()->m_target, 1.0f);
}

TEST_F(ProgressBarWidgets, ADialogWithoutTheFillImagesGetsNoBar)
{
    ProgressBarWidget widget;
    SharedPtr<Dialog> bare(new Dialog("bare"));
    widget.Setup(EventContext{m_scene.Get(), bare.Get(), &m_properties});
    EXPECT_EQ(widget.GetBar(), nullptr);
    // Update has to cope with there being no bar, as a screen may go on updating the widget.
    widget.Update(16);
}

// Scores 1000, 2000 and 4000 on the 400 wide fill: the first three pegs rest at
// x -100, 0 and 197 above the bar, each marked by a star peg, and the bar fills
// by the best score on the blast level, never past full.
TEST_F(ProgressBarWidgets, TheLevelBlastBarPlacesItsPegsAtTheStarScoresAndFillsByTheBestScore)
{
    const LevelBlastProgressBarWidget::StarScores scores{1000, 2000, 4000};
    struct Case {
        uint32_t best;
        float fill;
    };
    // The top score is the full bar: 1000 / 4000 gives 0.25, and 9000 / 4000 = 2.25 is cut to 1.
    for (const Case c : {Case{0, 0.0f}, Case{1000, 0.25f}, Case{9000, 1.0f}}) {
        // Setup swaps the fill images for a bar, so each score needs a fresh scene. The framework
        // has already run SetUp once before the loop; running it again simply replaces that scene.
        SetUp();
        Saves().SetLevelBlastScore(c.best);
        LevelBlastProgressBarWidget widget;
        widget.SetStarScores(scores);
        widget.Setup(m_context);
        TieredProgressBar* bar = widget.GetBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->m_target, c.fill) << c.best;
        // 4000 of 4000 would land at 200, but the last star peg rests 3 short of the right end,
        // unlike the last peg of the tiered bar.
        const float anchors[] = {-100.0f, 0.0f, 197.0f};
        const auto& pegs = bar->GetMilestones();
        ASSERT_EQ(pegs.GetCount(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(pegs[i].rest.x, anchors[i]) << i;
            EXPECT_FLOAT_EQ(pegs[i].rest.y, LevelBlastProgressBarWidget::kPegY) << i;
        }
        // The star pegs share one name, so a lookup by name could not tell three from one; the
        // children are counted instead.
        int32_t stars = 0;
        for (Kelvane::Engine::Node* child = bar->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            stars += child->GetName() == "star_peg_comp" ? 1 : 0;
        EXPECT_EQ(stars, 3);
        TearDown();
    }
    // No three-star score: the first two stand at the left end.
    EXPECT_FLOAT_EQ(LevelBlastProgressBarWidget::StarAnchor(1, 400.0f, {}).x, -200.0f);
}
