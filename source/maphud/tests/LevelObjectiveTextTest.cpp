// What the screens show about a level's objective.
#include "source/maphud/LevelObjectiveText.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kelvane::Fizzgrove;

// Objectives without an entry get a title of one space, not an empty string, and share the picture
// and size of objective 0.
TEST(LevelObjectiveText, EachObjectiveHasItsTitlesPictureAndIconAndUnknownOnesTheBlankOnes)
{
    // Objective 5 is the row whose two titles differ, so it catches a mix-up between GetTitle and
    // GetTitleForContinue.
    const struct {
        int32_t objective;
        const char* title;
        const char* continueTitle;
        const char* picture;
        float width, height;
    } cases[] = {
        {0, "Pop the Top", "Pop the Top", "intros/wp/IntroScreen_ClearBubbles.webp", 480, 200},
        {1, "Beat the Clock", "Beat the Clock", "intros/wp/IntroScreen_TreasureDash.webp", 480, 240},
        {5, "Piggy in the Middle", "Drop the Pig", "intros/wp/IntroScreen_DropStarfish.webp", 501, 245},
        {6, " ", " ", "intros/wp/IntroScreen_ClearBubbles.webp", 480, 200},
        {-1, " ", " ", "intros/wp/IntroScreen_ClearBubbles.webp", 480, 200},
    };
    for (const auto& each : cases) {
        // Both sides are compared as std::string, by their characters; comparing the bare pointers
        // would test addresses instead.
        EXPECT_EQ(std::string(LevelObjectiveText::GetTitle(each.objective).CStr()), each.title) << each.objective;
        EXPECT_EQ(std::string(LevelObjectiveText::GetTitleForContinue(each.objective).CStr()), each.continueTitle);
        EXPECT_EQ(std::string(LevelObjectiveText::GetIntroImage(each.objective)), each.picture);
        EXPECT_EQ(LevelObjectiveText::GetIntroImageSize(each.objective).x, each.width);
        EXPECT_EQ(LevelObjectiveText::GetIntroImageSize(each.objective).y, each.height);
    }
    // Icons are compared with each other rather than with fixed ids: 0 and 3 share one, 0 and 1 do
    // not. Just the unknown objectives have a fixed value, 0.
    EXPECT_EQ(LevelObjectiveText::GetObjectiveIcon(0), LevelObjectiveText::GetObjectiveIcon(3));
    EXPECT_NE(LevelObjectiveText::GetObjectiveIcon(0), LevelObjectiveText::GetObjectiveIcon(1));
    for (const int32_t unknown : {6, -1, 99})
        EXPECT_EQ(LevelObjectiveText::GetObjectiveIcon(unknown), 0u) << unknown;
}
