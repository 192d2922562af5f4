/*
 * Drives the map's avatar, the wanted pig's marker and the animated decoration table by hand,
 * without a running map. Time passes only through Update calls with chosen milliseconds, so
 * positions can be worked out exactly. Positions are read twice, from the object itself and from
 * its scene node, because the two may differ by a drawing offset. In these coordinates a smaller y
 * is higher up.
 */
#include "engine/Scenegraph/NodeTransform.h"
#include "source/map/AnimatedDecorations.h"
#include "source/map/MapAvatar.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove::Tests {
namespace {

Engine::Vec2 NodePosition(Engine::Node* _node)
{
    // A node without a transform counts as sitting at the origin, so a picture that was never
    // moved can be compared like the others.
    if (_node->GetTransform() == nullptr)
        return Engine::Vec2(0.0f, 0.0f); // never moved
    const Engine::Vec3& p = _node->GetTransform()->GetPosition();
    return Engine::Vec2(p.x, p.y);
}

struct ArrivalCounter : Crosslane_Legacy::SignalListener {
    void OnArrived() { ++count; }
    int count = 0;
};

TEST(MapAvatarTest, WalksEachLegInEqualTimeAndArrivesOnce)
{
    MovablePlayerAvatar avatar(1);
    ArrivalCounter arrivals;
    avatar.m_arrived.Connect({&arrivals, &ArrivalCounter::OnArrived});
    // The time is shared by legs, not by distance: 1000 ms over two legs gives 500 ms each. Steps
    // of 250 ms therefore stop halfway along the 100-unit leg (-50), at its end (-100), halfway
    // along the 300-unit leg (-250) and at the last point (-400).
    avatar.MoveAlongPath({Engine::Vec2(0, 0), Engine::Vec2(0, -100), Engine::Vec2(0, -400)}, 1000);
    for (const float y : {-50.0f, -100.0f, -250.0f, -400.0f}) {
        avatar.Update(250);
        EXPECT_FLOAT_EQ(avatar.GetPosition().y, y);
        EXPECT_FLOAT_EQ(NodePosition(avatar.GetNode().Get()).y, y);
    }
    EXPECT_EQ(arrivals.count, 1);
    EXPECT_FALSE(avatar.IsWalking());
    // Updates after the arrival must not signal again, and the finished path stays readable.
    avatar.Update(250);
    EXPECT_EQ(arrivals.count, 1);
    EXPECT_EQ(avatar.GetPath().size(), 3u);

    // A step past the end lands exactly on the last point.
    avatar.MoveAlongPath({Engine::Vec2(3, 7), Engine::Vec2(11, 13)}, 100);
    avatar.Update(60);
    // This step is larger than a signed 32-bit integer can hold, so treating it as signed would
    // turn it negative. The exact comparisons below also leave no room for interpolation rounding.
    avatar.Update(4000000000u);
    EXPECT_EQ(avatar.GetPosition().x, 11.0f);
    EXPECT_EQ(avatar.GetPosition().y, 13.0f);
    EXPECT_EQ(arrivals.count, 2);

    // No points start no walk; one point is reached on the first update (no leg to read past).
    avatar.MoveAlongPath({}, 100);
    EXPECT_FALSE(avatar.IsWalking());
    avatar.MoveAlongPath({Engine::Vec2(8, 9)}, 100);
    avatar.Update(10);
    EXPECT_EQ(avatar.GetPosition().x, 8.0f);
    // The count runs on through the whole test: going from 2 to 3 shows that the empty path
    // signalled no arrival.
    EXPECT_EQ(arrivals.count, 3);

    // A walk of no time ends on its first update.
    avatar.MoveAlongPath({Engine::Vec2(0, 0), Engine::Vec2(5, 5)}, 0);
    avatar.Update(0);
    EXPECT_EQ(avatar.GetPosition().x, 5.0f);
    EXPECT_EQ(arrivals.count, 4);
}

TEST(MapAvatarTest, TheWantedPigIsDrawnAboveItsPointAndLeavesTheMap)
{
    Engine::SharedPtr<Engine::Node> layer(new Engine::Node());
    WantedPigMapMarker marker;
    layer->AddChild(marker.GetNode().Get());
    marker.SetPosition(Engine::Vec2(10, 20));
    EXPECT_FLOAT_EQ(NodePosition(marker.GetNode().Get()).x, 10.0f);
    // The node is drawn 100 units above the point, 20 - 100 = -80, while GetPosition still returns
    // the point itself.
    EXPECT_FLOAT_EQ(NodePosition(marker.GetNode().Get()).y, -80.0f);
    EXPECT_FLOAT_EQ(marker.GetPosition().y, 20.0f);

    // The pig hops on the spot (its root stays on its point); the player's avatar stands still.
    MovablePlayerAvatar player(0x6A7A3E11);
    marker.Update(MapAvatarView::kHopMs / 2);
    player.Update(MapAvatarView::kHopMs / 2);
    EXPECT_FLOAT_EQ(NodePosition(marker.GetView().GetPicture()).y, -MapAvatarView::kHopHeight) << "top of the hop";
    EXPECT_FLOAT_EQ(NodePosition(marker.GetNode().Get()).y, -80.0f);
    EXPECT_FLOAT_EQ(NodePosition(player.GetView().GetPicture()).y, 0.0f);
    // With the half hop already made, this adds up to four whole hops, so the picture is back on
    // the ground. The tolerance allows for float rounding.
    marker.Update(MapAvatarView::kHopMs * 3 + MapAvatarView::kHopMs / 2);
    EXPECT_NEAR(NodePosition(marker.GetView().GetPicture()).y, 0.0f, 1e-3f) << "landed, however long the frame";

    marker.Hide();
    EXPECT_FALSE(marker.GetNode()->IsVisible());
    marker.RemoveFromMap();
    EXPECT_EQ(layer->GetChildCount(), 0u);
}

TEST(AnimatedDecorationsTest, StillPicturesMapToTheirAnimationsWhileFilled)
{
    // Starts at a value no case expects, and the last pair follows a successful lookup, so its 0
    // must be written by the failed lookup itself.
    uint32_t animation = 1;
    EXPECT_FALSE(FindAnimatedDecoration(0x386093C1, animation));
    // The table is shared by the free functions, so it must be empty when the test starts and is
    // cleared again at the end.
    FillAnimatedDecorationTable();
    for (const auto& [still, expected] : {std::pair{0x386093C1u, 0xB2D30868u}, {0x13232794u, 0xAEC1B7C2u},
                                          {0x2E631F29u, 0x8859CA0Fu}, {0x12345678u, 0u}}) {
        EXPECT_EQ(FindAnimatedDecoration(still, animation), expected != 0) << std::hex << still;
        EXPECT_EQ(animation, expected) << std::hex << still;
    }
    ClearAnimatedDecorationTable();
    EXPECT_FALSE(FindAnimatedDecoration(0x386093C1, animation));
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
