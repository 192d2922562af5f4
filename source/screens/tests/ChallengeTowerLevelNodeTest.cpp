// The tower level node's pictures, stars, overlay and click.
#include "source/screens/ChallengeTower/ChallengeTowerLevelNode.h"

#include "engine/Drawers/TextureDrawer.h"
#include "source/gui/Button.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

TEST(ChallengeTowerLevelNode, StartsLockedWithItsKindsPictureAndUnlocks)
{
    // Level number 3 of kind 2; the locked and the unlocked state of a kind have different
    // pictures.
    Engine::SharedPtr<ChallengeTowerLevelNode> node(new ChallengeTowerLevelNode(3, 2));
    EXPECT_EQ(node->GetButton()->GetUpDrawer()->GetTextureId(), 725887004u);
    EXPECT_FALSE(node->GetStars()->IsVisible());
    EXPECT_EQ(node->GetHardOverlay(), nullptr);
    node->Unlock();
    EXPECT_FALSE(node->IsLocked());
    EXPECT_EQ(node->GetButton()->GetUpDrawer()->GetTextureId(), 3975739093u);

    // An unknown kind is drawn as kind 0, never read past the table.
    Engine::SharedPtr<ChallengeTowerLevelNode> odd(new ChallengeTowerLevelNode(4, 6));
    EXPECT_EQ(odd->GetButton()->GetUpDrawer()->GetTextureId(), 600845612u);
}

TEST(ChallengeTowerLevelNode, StarsShowTheirCountAndOddCountsShowOne)
{
    struct Case {
        int32_t count;
        bool shown;
        uint32_t image;
    };
    // Only 0 hides the stars. The counts 4 and -1 have no picture of their own, so they stay
    // visible with the same picture that 0 leaves set.
    for (const Case& test : {Case{0, false, 1051383989u}, Case{2, true, 1051383990u}, Case{3, true, 1051383991u},
                             Case{4, true, 1051383989u}, Case{-1, true, 1051383989u}}) {
        // A new node for each count, so that no picture or visibility carries over from the case
        // before.
        Engine::SharedPtr<ChallengeTowerLevelNode> node(new ChallengeTowerLevelNode(1, 0));
        node->SetStars(test.count);
        EXPECT_EQ(node->GetStars()->IsVisible(), test.shown) << test.count;
        EXPECT_EQ(node->GetStars()->GetTextureId(), test.image) << test.count;
    }
}

TEST(ChallengeTowerLevelNode, HardModeMakesOneOverlayAndTheButtonIsNamedForTheLevel)
{
    Engine::SharedPtr<ChallengeTowerLevelNode> node(new ChallengeTowerLevelNode(12, 1));
    node->SetHardMode(true);
    Engine::TextureDrawer* overlay = node->GetHardOverlay();
    ASSERT_NE(overlay, nullptr);
    // Counted once the first overlay is in place, so a repeated call that added a second one would
    // raise the number.
    const uint32_t children = node->GetButton()->GetChildCount();
    node->SetHardMode(true);
    EXPECT_EQ(node->GetButton()->GetChildCount(), children);
    // Switching off hides the overlay but keeps the node, which is why the pointer taken above may
    // still be read and must come back unchanged when hard mode returns.
    node->SetHardMode(false);
    EXPECT_FALSE(overlay->IsVisible());
    node->SetHardMode(true);
    EXPECT_EQ(node->GetHardOverlay(), overlay);
    EXPECT_TRUE(overlay->IsVisible());

    // The button's name is what its click passes.
    EXPECT_STREQ(node->GetButton()->GetName().CStr(), "12");
    EXPECT_STREQ(node->GetName().CStr(), "12");
}

} // namespace
} // namespace Kelvane::Fizzgrove
