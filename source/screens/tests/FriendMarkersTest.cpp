// The friends' markers on the authored world map, drawn on the 64 x 48 offscreen view
// (one map unit is 1/12 of a pixel; at offset 0 tile 0's centre is at (32, 29.25)).
#include "source/screens/Map/FriendMarkers.h"

#include "engine/Core/Platform.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/map/MapAvatar.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/view/WorldRenderView.h"
#include "source/screens/tests/AuthoredMapFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

// Leaves the view without an avatar and ignores clicks, so these tests set the scroll and place
// the markers themselves.
class NoController : public IWorldRenderViewController {
public:
    MovablePlayerAvatar* GetPlayerAvatar() const override { return nullptr; }
    void OnLevelNodeClicked(int32_t, uint32_t, uint32_t) override {}
};

class FriendMarkersTest : public AuthoredMapFixture {
public:
    // The marker frame is given one flat colour, so a pixel equal to kFrame shows that a marker
    // was drawn there.
    void SetUp() override { SetUpMapOne({{FriendMarkers::kFrameId, kFrame}}); }

    // Friends by account id: "stranger" is nobody's friend; the others have "<id>.png".
    static std::optional<std::string> PictureOf(const std::string& _id)
    {
        // The three answers differ: nullopt means no friend, an empty string a friend without a
        // picture, anything else the picture's URL.
        return _id == "stranger" ? std::nullopt : std::optional<std::string>(_id == "nopic" ? "" : _id + ".png");
    }
    static Engine::Vec2 PositionOf(Engine::Node* _marker)
    {
        const Engine::Vec3 position = _marker->GetTransform()->GetPosition();
        return Engine::Vec2(position.x, position.y);
    }

    const Engine::Colour kFrame{uint8_t(250), uint8_t(10), uint8_t(200)};
    NoController m_controller;
    Engine::SharedPtr<Engine::Node> m_host{new Engine::Node()};
};

TEST_F(FriendMarkersTest, FriendsAheadAndBehindStandAboveTheirLevelsInTheirGroups)
{
    WorldRenderView view(&m_controller, &m_model, m_sources);
    view.AttachTo(m_host.Get());
    FriendMarkers markers(view.GetLayerBelowAvatar());
    for (size_t slot = 0; slot < FriendMarkers::kCount; ++slot)
        EXPECT_FALSE(markers.GetMarker(slot)->IsVisible()) << "made hidden";

    // Reached level 2: twelve friends ahead on level 3, one behind on level 1.
    std::vector<LeaderboardManager::FriendProgress> progress = {
        {"nopic", 1}, {"same", 2}, {"none", 0}, {"far", 99}, {"stranger", 4}};
    // Every entry already in the list except "nopic" must be passed over without using up a slot,
    // because slot 0 is expected to hold "ahead0". Twelve are more than the group takes, since
    // slot 10 already belongs to the friend behind; the surplus is dropped.
    for (int32_t i = 0; i < 12; ++i)
        progress.push_back({"ahead" + std::to_string(i), 3});
    markers.Place(progress, 2, m_model, &PictureOf);

    for (size_t slot = 0; slot < FriendMarkers::kGroupSize; ++slot) {
        ASSERT_TRUE(markers.GetMarker(slot)->IsVisible()) << slot;
        EXPECT_EQ(markers.GetPictureUrl(slot), "ahead" + std::to_string(slot) + ".png");
        // The marker stands 85 units above its level, and y grows downwards: -450 + 120 - 85 =
        // -415.
        EXPECT_EQ(PositionOf(markers.GetMarker(slot)), Engine::Vec2(-60.0f, -450.0f + 120.0f - 85.0f)) << slot;
    }
    // This is "nopic", so an empty picture URL must not hide the marker.
    ASSERT_TRUE(markers.GetMarker(10)->IsVisible());
    EXPECT_EQ(PositionOf(markers.GetMarker(10)), Engine::Vec2(-120.0f, 140.0f - 85.0f));
    for (size_t slot = 11; slot < FriendMarkers::kCount; ++slot)
        EXPECT_FALSE(markers.GetMarker(slot)->IsVisible()) << "the player's level, no level and no friend: " << slot;

    // The pixels read below hold only for offset 0.
    view.SetScroll(0.0f);
    view.UpdateVisibleTiles();
    DrawFrame(*m_host);
    using Engine::Testing::ReadPixel;
    // The marker at (-120, 55) lands at x = 32 - 120/12 = 22 and y = 29.25 + 55/12, about 33.8.
    EXPECT_EQ(ReadPixel(22, 34), kFrame) << "the friend behind, above level 1";
    EXPECT_EQ(ReadPixel(41, 20), TileColour(1)) << "nobody shown above the player's level 2";

    // New progress moves them: the friend behind has caught up with the player.
    markers.Place({{"nopic", 2}}, 2, m_model, &PictureOf);
    // Place has to hide slots that the new list no longer fills, or the old marker would still
    // cover this pixel. The frame is drawn again before the pixel is read.
    DrawFrame(*m_host);
    EXPECT_EQ(ReadPixel(22, 34), TileColour(1));
    for (size_t slot = 0; slot < FriendMarkers::kCount; ++slot)
        EXPECT_FALSE(markers.GetMarker(slot)->IsVisible()) << slot;
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
