/*
 * Tests the score meter's bar and its markers: three stars and, for some birds, a feather above
 * them. Meter builds a controller over the fixture's Score and collects each marker the view
 * reports; a test then feeds scores to Update and compares the bar, the markers and the pictures.
 * Reaching a marker and lighting it are two steps: Update reports it, and ShowNextReachedStar
 * shows it later. Thresholds have to be set before Meter is called, because Meter resets the
 * controller's thresholds at once.
 */
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/Characters/BirdKinds.h"
#include "source/game/base/Score.h"
#include "source/game/hud/ScoreMeter.h"
#include "source/game/hud/tests/HudTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Vec2;

class ScoreMeterTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { UseHudBundle(); }

    // A last value of 0 means no feather threshold, so gold at 4000 is the full bar.
    void SetUp() override { score.SetThresholds(1000, 2000, 4000, 0); }

    // _birdKind's feather marker shows when the bird earns feathers.
    ScoreMeterController& Meter(int32_t _birdKind = 1)
    {
        const BirdKinds::FeatherMarkers feathers = BirdKinds::GetFeatherMarkers(_birdKind);
        meter = std::make_unique<ScoreMeterController>(parent.Get(), &score, kAt, feathers.on != 0, feathers.off,
                                                       feathers.on);
        // Connected before the first Update, so that no marker goes unrecorded.
        meter->GetView().GetMarkerSignal().Connect({this, &ScoreMeterTest::OnMarker});
        meter->ResetThresholds();
        return *meter;
    }
    void OnMarker(Vec2 _position, bool _star) { markers.push_back({_position, _star}); }

    struct Marker {
        Vec2 position;
        bool star;
    };
    static constexpr float kAt[2] = {320.0f, 40.0f};
    Engine::SharedPtr<Engine::Node> parent{new Engine::Node()};
    Score score;
    // Declared after parent and score, whose addresses it is given, so it is destroyed before
    // them.
    std::unique_ptr<ScoreMeterController> meter;
    std::vector<Marker> markers;
};

TEST_F(ScoreMeterTest, AStarLightsAtEqualityOnceAndTheBarStopsFull)
{
    ScoreMeterController& controller = Meter();
    ScoreMeterView& view = controller.GetView();
    const float width = view.GetBarWidth();
    ASSERT_GT(width, 0.0f);
    // The bar is centred on its node: 1000 of 4000 is a quarter of the way from the left edge at
    // -width / 2.
    EXPECT_FLOAT_EQ(view.GetStarOff(0)->GetTransform()->GetPosition().x, -width / 2.0f + width * 0.25f);
    EXPECT_TRUE(view.GetStarOff(2)->IsVisible());

    controller.Update(999);
    EXPECT_TRUE(markers.empty());
    controller.Update(1000);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_TRUE(view.IsStarReached(0));
    controller.Update(2500);
    // The same score again must not report the second star twice.
    controller.Update(2500);
    EXPECT_EQ(markers.size(), 2u);
    controller.Update(9000); // past gold: the bar stays full
    EXPECT_FLOAT_EQ(controller.GetModel().GetPercent(), 100.0f);
    ASSERT_EQ(markers.size(), 3u);
    // Markers report their world position.
    const float starX = kAt[0] - width / 2.0f + width * 0.5f;
    EXPECT_FLOAT_EQ(markers[1].position.x, starX);
    EXPECT_FLOAT_EQ(markers[1].position.y, kAt[1]);

    // Stars light one per call, in order.
    view.ShowNextReachedStar();
    EXPECT_TRUE(view.GetStarOn(0)->IsVisible());
    EXPECT_FALSE(view.GetStarOn(1)->IsVisible());
}

TEST_F(ScoreMeterTest, TwoStarsPassedInOneUpdateEmitInStarOrder)
{
    ScoreMeterController& controller = Meter();
    // 2100 passes both 1000 and 2000 in a single step.
    controller.Update(2100);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_LT(markers[0].position.x, markers[1].position.x);
    EXPECT_TRUE(markers[0].star && markers[1].star);
}

// A guest bird's meter: its feather marker, once reached, draws the HUD pack's picture.
TEST_F(ScoreMeterTest, AFeatherAboveGoldScalesTheBarAndShowsTheGuestBirdsFeather)
{
    score.SetThresholds(1000, 2000, 4000, 8000);
    constexpr int32_t kGuestBirdKind = 4;
    ASSERT_TRUE(BirdKinds::BirdEarnsFeathers(kGuestBirdKind));
    ScoreMeterController& controller = Meter(kGuestBirdKind);
    // The feather at 8000 is now the full bar, so gold at 4000 fills only half of it.
    controller.Update(4000);
    EXPECT_FLOAT_EQ(controller.GetModel().GetPercent(), 50.0f);
    EXPECT_TRUE(controller.GetView().IsStarReached(2));
    EXPECT_FALSE(controller.GetView().IsFeatherReached());
    controller.Update(8000);
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_FALSE(markers[3].star);
    EXPECT_TRUE(controller.GetView().IsFeatherReached());
    // Each call lights one marker, so the feather needs a fourth after three stars.
    for (int star = 0; star < 4; ++star)
        controller.GetView().ShowNextReachedStar();
    Engine::TextureDrawer* feather = controller.GetView().GetFeatherOn();
    ASSERT_NE(feather, nullptr);
    EXPECT_TRUE(feather->IsVisible());
    ASSERT_NE(feather->GetRegion(), nullptr) << "the feather marker has no picture";
    EXPECT_NE(feather->GetRegion()->GetTexture(), nullptr);
}

TEST_F(ScoreMeterTest, ABirdWithoutFeathersHasNoFeatherMarker)
{
    score.SetThresholds(1000, 2000, 4000, 8000);
    ScoreMeterController& controller = Meter(1);
    // The feather threshold is set, yet bird kind 1 gets no marker for it, leaving the three
    // stars.
    controller.Update(8000);
    EXPECT_EQ(markers.size(), 3u);
    EXPECT_EQ(controller.GetView().GetFeatherOn(), nullptr);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
