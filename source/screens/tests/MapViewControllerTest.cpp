// The map's view controller over the authored world map, drawn on the offscreen view.
#include "engine/Core/Platform.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/map/MapAvatar.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/screens/Map/MapViewController.h"
#include "source/state/ConnectionManager.h"
#include "source/screens/tests/AuthoredMapFixture.h"

#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

// Records the levels the controller reports, in order, so a case can check both that a level was
// opened and that it was opened once.
class LevelChoices : public IMapController {
public:
    void OnLevelSelected(int32_t _level) override { levels.push_back(_level); }
    std::vector<int32_t> levels;
};

// At offset 0 on the 64 x 48 view one map unit is 1/12 of a pixel; level 1's marker is at
// pixel (22, 41) and level 2's at (41, 27).
class MapViewControllerTest : public AuthoredMapFixture {
public:
    void SetUp() override
    {
        // The avatar starts where the player's profile stands: a profile an earlier case moved
        // (this suite's walk, or another's game) would start it past level 1.
        ProgressLogic::GetInstance().ResetPlayer();
        // The avatar's picture gets a colour of its own, so a single pixel tells whether the
        // avatar or a marker is on top.
        SetUpMapOne({{0x05FB0519, kMarker}, {0xD5719662, kMarker}, {MapViewController::kAvatarPictureId, kAvatar}});
    }
    void TearDown() override
    {
        // The screen size is static engine state, so it goes back to the view's size before the
        // base fixture tears down, whatever a case did to it.
        Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
        MapViewFixture::TearDown();
    }
    // Each update passes 100, so 3 frames and then 13 more bring the walk below to 300 and then
    // 1600.
    void Frames(MapViewController& _controller, int _count)
    {
        for (int i = 0; i < _count; ++i)
            _controller.Update(100.0f);
    }

    const Engine::Colour kMarker{uint8_t(250), uint8_t(10), uint8_t(10)};
    const Engine::Colour kAvatar{uint8_t(10), uint8_t(10), uint8_t(250)};
    LevelChoices m_choices;
    // The node the controllers draw under. It belongs to the fixture and so outlives the
    // controllers, which are locals of the cases.
    Engine::SharedPtr<Engine::Node> m_host{new Engine::Node()};
};

TEST_F(MapViewControllerTest, TheAvatarStartsOnLevelOneThenWalksToTheNextLevelAndItsInformationOpens)
{
    MapViewController controller(&m_choices, nullptr, m_host.Get(), m_model, m_sources, 0);
    Frames(controller, 2);
    EXPECT_TRUE(controller.IsInUserInteraction()) << "nothing queued: the map waits for the player";
    DrawFrame(*m_host);
    using Engine::Testing::ReadPixel;
    EXPECT_EQ(ReadPixel(22, 41), kAvatar) << "the avatar on level 1";
    EXPECT_EQ(ReadPixel(41, 27), kMarker) << "level 2's marker";
    EXPECT_EQ(ReadPixel(5, 20), TileColour(1)) << "tile 0";

    // Queueing alone moves nothing that is checked here; the walk runs in the updates that follow.
    // After 3 frames the avatar must still be on its way and no level reported.
    controller.QueueMoveToNextLevel();
    Frames(controller, 3);
    EXPECT_FALSE(controller.IsInUserInteraction()) << "walking";
    EXPECT_TRUE(m_choices.levels.empty());
    Frames(controller, 13);
    EXPECT_TRUE(controller.IsInUserInteraction());
    // The size is compared with 1 instead of testing for non-empty, so a level reported again on a
    // later update would fail the case.
    EXPECT_EQ(m_choices.levels.size(), 1u) << "the level's information opened once";
    DrawFrame(*m_host);
    EXPECT_EQ(ReadPixel(41, 27), kAvatar) << "the avatar on level 2";
    EXPECT_EQ(ReadPixel(22, 41), kMarker) << "level 1's marker uncovered";
}

TEST_F(MapViewControllerTest, ThePlayersPictureAboveTheAvatarFollowsTheSocialSignIn)
{
    MapViewController controller(&m_choices, nullptr, m_host.Get(), m_model, m_sources, 0);
    // The cast is unchecked and relies on the controller having made its avatar a
    // PlayerImageAvatar.
    auto* avatar = static_cast<PlayerImageAvatar*>(controller.GetPlayerAvatar());
    ASSERT_NE(avatar->GetImageDrawer(), nullptr);
    // The picture hangs under the avatar's own node, so it follows the avatar as that moves.
    EXPECT_EQ(avatar->GetImageDrawer()->GetParent(), avatar->GetNode().Get());
    EXPECT_EQ(avatar->GetImageUrl(), "") << "signed out: no picture";
    avatar->LoadImage("https://pictures.example/me.png");
    EXPECT_EQ(avatar->GetImageUrl(), "https://pictures.example/me.png");
    // The signal is emitted by hand, so no real sign-in is needed. The URL must be cleared within
    // the call, as no update runs before the check.
    ConnectionManager::GetInstance().onConnectionCompleted.Emit(ConnectionManager::eConnection_Disconnected, 0);
    EXPECT_EQ(avatar->GetImageUrl(), "") << "a sign-in change without a social user clears it";
    Frames(controller, 2);
    DrawFrame(*m_host);
    EXPECT_EQ(Engine::Testing::ReadPixel(22, 41), kAvatar) << "the empty picture hides nothing";
}

TEST_F(MapViewControllerTest, ABarCoveringTheBottomLiftsTheStartSoLevelOneClearsIt)
{
    // The cover is a constructor argument, so each measurement builds a fresh controller. The
    // marker's origin is taken through its world transform, which includes the map's placement. A
    // missing marker gives -1, which the check for a positive value stops on.
    const auto levelOneY = [this](float _cover) {
        MapViewController controller(&m_choices, nullptr, m_host.Get(), m_model, m_sources, 0, _cover);
        MapLevelGraphicsNode* marker = controller.GetView().GetLevelGraphicsNode(1);
        return marker != nullptr ? marker->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f)).y : -1.0f;
    };
    const float uncovered = levelOneY(0.0f);
    const float covered = levelOneY(12.0f);
    ASSERT_GT(uncovered, 0.0f);
    // Smaller y is higher on the view: a cover of 12 must lower level 1's y by 12.
    EXPECT_NEAR(uncovered - covered, 12.0f, 0.1f) << "the map's bottom rises by the bar's height";
}

TEST_F(MapViewControllerTest, ASnapScrollsTheViewToTheOffset)
{
    MapViewController controller(&m_choices, nullptr, m_host.Get(), m_model, m_sources, 0);
    // The scroll position is the vertical offset negated, -450 giving 450, and the snap takes
    // effect without an update.
    controller.GetMachine().SnapTo(0.0f, -450.0f);
    EXPECT_FLOAT_EQ(controller.GetScrollPosition(), 450.0f);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
