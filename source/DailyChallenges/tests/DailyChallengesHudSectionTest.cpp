// The map HUD's daily challenges banner: its countdown texts and the title it keeps
// between the settings' answers.
#include "source/DailyChallenges/DailyChallengesHudSection.h"

#include "engine/Core/SharedPtr.h"
#include "engine/Drawers/TextureDrawer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

// Checks that the countdown names one unit only and drops the remainder.
TEST(DailyChallengesHudSection, TheCountdownShowsItsLargestUnit)
{
    struct Case {
        uint32_t seconds;
        const char* text;
    };
    // 90001 seconds are one day, an hour and a second, and show as 1 day. 3599 / 60 rounds down to
    // 59 minutes, one second short of the hour. The unit stays plural even for 1.
    const Case cases[] = {
        {86400 + 3600 + 1, "1 Days Left!"}, {7200, "2 Hours Left!"}, {3599, "59 Minutes Left!"},
        {59, "59 Seconds Left!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DailyChallengesHudSection::TimeLeftText(c.seconds), c.text) << c.seconds;
}

TEST(DailyChallengesHudSection, ANoAnswerKeepsTheSummerTreatsTitleAndArt)
{
    // The plain pointer is kept because the test looks up the icon through it after the section is
    // built on the node.
    auto* face = new Dialog("face");
    face->AddWidget(new Image("image_banner", Vec2(0, 0), Vec2(1, 1), 0, Vec2(100, 60), false, false, false));
    face->AddWidget(new Image("image_icon", Vec2(10, 5), Vec2(1, 1), 0, Vec2(40, 40), false, false, false));
    face->AddWidget(new TextLabel("text", "", 0u, TextLabel::kCentre));
    face->AddWidget(new TextLabel("time", "", 0u, TextLabel::kCentre));
    Engine::SharedPtr<Dialog> node(new Dialog("daily_challenges_hud"));
    node->AddWidget(new Button("button", Vec2(0, 0), face, Vec2(0, 0), 0));
    // No settings component answers: the daily tasks, whose art is none.
    DailyChallengesHudSection section(node.Get(), HudSection::eAnchor_Left);
    ASSERT_NE(section.GetTitle(), nullptr);
    EXPECT_EQ(section.GetTitle()->GetText(), "DAILY TASKS");
    auto* icon = static_cast<Image*>(face->FindWidget("image_icon"));
    EXPECT_FALSE(icon->IsVisible());

    struct Step {
        int32_t answer;
        int32_t kind;
        const char* title;
    };
    // Answer 1 selects the summer treats, 0 leaves the kind and title as they were, and 2 returns
    // to the daily tasks. The closing 1 puts the summer treats back, so the icon and asset checks
    // after the loop see their art.
    const Step steps[] = {{1, 1, "SUMMER TREATS"}, {0, 1, "SUMMER TREATS"}, {2, 0, "DAILY TASKS"}, {1, 1, "SUMMER TREATS"}};
    for (const Step& step : steps) {
        section.ApplyShownAnswer(step.answer);
        EXPECT_EQ(section.GetDisplayKind(), step.kind) << step.answer;
        EXPECT_EQ(section.GetTitle()->GetText(), step.title) << step.answer;
    }
    // The icon was hidden after construction, so this shows that applying an answer also switches
    // the art on, not just the title.
    EXPECT_TRUE(icon->IsVisible());
    EXPECT_EQ(icon->GetDrawer()->GetTextureId(), 0xE0B93F14u);
    EXPECT_EQ(section.GetAssets().size(), 11u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
