// The tower strip's stages over a small dialog and a tower progress of our own.
#include "source/game/ChallengeTowerProgressStrip.h"

#include "engine/Drawers/TextureDrawer.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

Image* AddImage(Dialog& _dialog, const std::string& _name)
{
    // Every image gets the same one-by-one scale and ten-by-ten size at the origin, since the
    // cases look only at names, textures and visibility, never at placement.
    auto* image = new Image(_name.c_str(), Engine::Vec2(0, 0), Engine::Vec2(1, 1), 0, Engine::Vec2(10, 10), false,
                            false, false);
    _dialog.AddWidget(image);
    return image;
}

// Stages _stages with every sprite, a chest and the lose arrow.
Engine::SharedPtr<Dialog> StripDialog(std::initializer_list<int> _stages)
{
    Engine::SharedPtr<Dialog> dialog(new Dialog("strip"));
    // Each number gives five plain sprites, so stage 2 brings "Node_2", "Dud_2", "Tick_2",
    // "Number_2" and "Cross_2". A number left out of the list leaves a real gap in the dialog.
    for (const int n : _stages)
        for (const char* prefix : {"Node_", "Dud_", "Tick_", "Number_", "Cross_"})
            AddImage(*dialog, prefix + std::to_string(n));
    for (const int n : _stages)
        AddImage(*dialog, "Node_" + std::to_string(n) + "_Hard");
    AddImage(*dialog, "Chest");
    AddImage(*dialog, "Arrow_Lose");
    return dialog;
}

Image* Find(const Dialog& _dialog, const std::string& _name)
{
    // Gives null both for a missing name and for a widget that is not an Image.
    return dynamic_cast<Image*>(_dialog.FindWidget(_name.c_str()));
}

uint32_t TextureOf(const Dialog& _dialog, const std::string& _name)
{
    // The result of Find is used unchecked, so the name must belong to an image the test put in
    // the dialog.
    return Find(_dialog, _name)->GetDrawer()->GetTextureId();
}

TEST(ChallengeTowerProgressStrip, StagesStopAtTheFirstMissingNode)
{
    // Stage 4 is left out while 5 has all its sprites: counting ends at 3, and stage 5 is not
    // picked up beyond the gap.
    Engine::SharedPtr<Dialog> dialog = StripDialog({1, 2, 3, 5});
    ChallengeTowerProgressStrip strip(*dialog, false);
    EXPECT_EQ(strip.GetStageCount(), 3u);
    // No Refresh has run yet, so the chest and the lose arrow must get their textures when the
    // strip is constructed.
    EXPECT_EQ(TextureOf(*dialog, "Chest"), 1934836814u);
    EXPECT_EQ(TextureOf(*dialog, "Arrow_Lose"), 1118466376u);
}

TEST(ChallengeTowerProgressStrip, MarksWonLockedOpenAndTheCurrentLevel)
{
    Engine::SharedPtr<Dialog> dialog = StripDialog({1, 2, 3, 4, 5});
    MapProgress tower(kChallengeTowerMapId, nullptr, nullptr);
    // Levels 1 and 2 are open and won, 3 and 4 open without a win. Level 5 is not touched and
    // serves as the locked one.
    for (const uint32_t level : {1u, 2u, 3u, 4u}) {
        tower.GetLevelProgress(level)->isLocked = false;
        tower.GetLevelProgress(level)->numWins = level <= 2 ? 1 : 0;
    }
    ChallengeTowerProgressStrip strip(*dialog, true);
    strip.Refresh(false, 3, &tower);

    struct Expect {
        int stage;
        uint32_t node;
        bool tick;
        bool cross;
    };
    // Stages 3 and 4 share the open node's texture with the won ones; the tick tells a win, and
    // the cross stands only on the current stage 3.
    for (const Expect& e : {Expect{1, 4052873267u, true, false}, Expect{2, 4052873267u, true, false},
                            Expect{3, 4052873267u, false, true}, Expect{4, 4052873267u, false, false},
                            Expect{5, 3709361432u, false, false}}) {
        const std::string n = std::to_string(e.stage);
        EXPECT_EQ(TextureOf(*dialog, "Node_" + n), e.node) << n;
        EXPECT_EQ(Find(*dialog, "Tick_" + n)->IsVisible(), e.tick) << n;
        EXPECT_EQ(Find(*dialog, "Cross_" + n)->IsVisible(), e.cross) << n;
        // The number textures are expected to be consecutive: stage 1 uses the base id and stage 5
        // the base plus 4.
        EXPECT_EQ(TextureOf(*dialog, "Number_" + n), 913959711u + uint32_t(e.stage - 1)) << n;
        EXPECT_EQ(TextureOf(*dialog, "Node_" + n + "_Hard"), 2425954504u) << n;
    }

    // Passed: the current stage shows its dud marker; normal mode hides the hard badges.
    ChallengeTowerProgressStrip normal(*dialog, false);
    // This strip works on the same widgets, which still carry the first strip's cross and badges,
    // so Refresh has to hide them and not merely leave them unset.
    normal.Refresh(true, 3, &tower);
    EXPECT_TRUE(Find(*dialog, "Dud_3")->IsVisible());
    EXPECT_EQ(TextureOf(*dialog, "Dud_3"), 1808695905u);
    EXPECT_FALSE(Find(*dialog, "Cross_3")->IsVisible());
    EXPECT_FALSE(Find(*dialog, "Node_1_Hard")->IsVisible());
}

TEST(ChallengeTowerProgressStrip, AStageWithoutNumberOrBadgeIsDrawnWithoutThem)
{
    Engine::SharedPtr<Dialog> dialog(new Dialog("bare"));
    AddImage(*dialog, "Node_1");
    ChallengeTowerProgressStrip strip(*dialog, true);
    ASSERT_EQ(strip.GetStageCount(), 1u);
    // With no tower progress at all, the stage still gets the texture of an open node.
    strip.Refresh(false, 1, nullptr);
    EXPECT_EQ(TextureOf(*dialog, "Node_1"), 4052873267u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
