/*
 * Checks the row of dots used for the aim line: how dots are added, hidden and shown again, and
 * which picture and tint each one gets. SetBubble chooses the cycle of looks, NextTexture and
 * NextTint draw from it, and SetDot stores the result in a dot. The mode decides whether the looks
 * differ by frame or by tint, so the tests that need one set it before the bubble.
 */
#include "engine/Drawers/TextureDrawer.h"
#include "source/game/base/DotsNode.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

const Engine::Quaternion kNoTurn(0.0f, 0.0f, 0.0f, 1.0f);
const Engine::Colour kWhite(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));

// Places dots 0.._count-1 the way the aim line does: new dots take the next look.
void PlaceNew(DotsNode& _dots, uint32_t _count)
{
    // Starting at the current count leaves existing dots alone. The texture is drawn in its own
    // statement because the order in which call arguments are evaluated is not fixed.
    for (uint32_t i = _dots.GetDotCount(); i < _count; ++i) {
        const uint32_t texture = _dots.NextTexture();
        _dots.SetDot(i, Vec2(float(i), 0.0f), texture, _dots.NextTint(), kNoTurn, 1.0f);
    }
}

TEST(DotsNode, GrowsOnlyAtTheEndAndHidingKeepsTheDots)
{
    Engine::SharedPtr<DotsNode> dots(new DotsNode());
    dots->SetBubble({1, 2, 0});
    // Index 1 on an empty row would leave a gap, so the call is ignored; a new dot must take the
    // index equal to the count.
    dots->SetDot(1, Vec2(1.0f, 1.0f), 5, kWhite, kNoTurn, 1.0f);
    EXPECT_EQ(dots->GetDotCount(), 0u);
    PlaceNew(*dots, 2);
    ASSERT_EQ(dots->GetDotCount(), 2u);
    EXPECT_EQ(dots->GetChildCount(), 2u);

    // Hiding detaches the dots from the scene but keeps their records, so index 0 still answers
    // and only index 2, past the end, gives null.
    dots->HideFrom(0);
    EXPECT_EQ(dots->GetChildCount(), 0u);
    ASSERT_NE(dots->GetDot(0), nullptr);
    EXPECT_FALSE(dots->GetDot(0)->attached);
    EXPECT_EQ(dots->GetDot(0)->owner, nullptr);
    EXPECT_EQ(dots->GetDot(2), nullptr);

    // Setting a hidden dot attaches it again, and only that one: dot 0 stays hidden, so the child
    // count is 1.
    dots->SetDot(1, Vec2(3.0f, 4.0f), dots->GetDot(1)->textureId, kWhite, kNoTurn, 1.0f);
    EXPECT_EQ(dots->GetChildCount(), 1u);
    EXPECT_EQ(dots->GetDot(1)->owner, dots.Get());
    EXPECT_EQ(dots->GetDot(1)->position, Vec2(3.0f, 4.0f));
}

TEST(DotsNode, FireballFramesCycleThroughItsColoursInOrder)
{
    Engine::SharedPtr<DotsNode> dots(new DotsNode());
    dots->SetMode(DotsNode::eMode_NextFrame);
    dots->SetBubble({6, 0, 0});
    PlaceNew(*dots, 6);
    // Dot i takes base i % 3 and frame (i + 1) % 4. Dot 3 is back at the first base with frame 0,
    // and the next draw, i = 6, gives the first base with frame 3, as ShiftDots shows below.
    const uint32_t expected[] = {0xB6BF77A4 + 1, 0x8156DEBF + 2, 0x32119383 + 3,
                                 0xB6BF77A4 + 0, 0x8156DEBF + 1, 0x32119383 + 2};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(dots->GetDot(i)->textureId, expected[i]) << i;
        EXPECT_EQ(dots->GetDot(i)->colour, kWhite) << i;
    }

    // The row's looks move one dot along; the first takes the cycle's next.
    dots->ShiftDots();
    EXPECT_EQ(dots->GetDot(1)->textureId, expected[0]);
    EXPECT_EQ(dots->GetDot(5)->textureId, expected[4]);
    EXPECT_EQ(dots->GetDot(0)->textureId, 0xB6BF77A4 + 3);
}

TEST(DotsNode, TintedModeGivesOnePictureInTheBubblesTint)
{
    Engine::SharedPtr<DotsNode> dots(new DotsNode());
    dots->SetMode(DotsNode::eMode_Tinted);
    dots->SetBubble({1, 7, 0});
    PlaceNew(*dots, 3);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(dots->GetDot(i)->textureId, DotsNode::kTintedTexture);
        EXPECT_EQ(dots->GetDot(i)->colour, Engine::Colour(1.0f, 0.2f, 0.266f));
    }
    // A rainbow rebuilds the cycle over the existing dots.
    dots->SetBubble({9, 0, 0});
    // SetBubble recolours the three existing dots without a SetDot call; the cycle runs 7, 8, then
    // 2.
    EXPECT_EQ(dots->GetDot(0)->colour, DotsNode::TintOf(7));
    EXPECT_EQ(dots->GetDot(1)->colour, DotsNode::TintOf(8));
    EXPECT_EQ(dots->GetDot(2)->colour, DotsNode::TintOf(2));
}

TEST(DotsNode, RandomFramesStayWithinTheColoursFourAndNothingShowsBeforeABubble)
{
    Engine::SharedPtr<DotsNode> dots(new DotsNode());
    EXPECT_EQ(dots->NextTexture(), DotsNode::kNoTexture);
    EXPECT_EQ(dots->NextTint(), kWhite);
    dots->SetBubble({1, 3, 0});
    // The frame is random, so only its range of four can be checked, over 20 draws.
    for (int i = 0; i < 20; ++i) {
        const uint32_t texture = dots->NextTexture();
        EXPECT_GE(texture, 0x7BABFD7Fu);
        EXPECT_LT(texture, 0x7BABFD7Fu + 4);
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
