/*
 * Checks what the timeline nodes put under their layers: pictures, digits, badges and markers, or
 * nothing. The tests mostly build a small timeline with MakeTimeline, hand its raw pointer to a
 * node class and then look up layers by name. FindLayerNode finds the node of a layer and
 * OnlyDrawer turns it into its single picture or null, so empty and filled layers can be compared
 * in one step. The timeline data is declared before the nodes that point to it and is therefore
 * destroyed after them.
 */
#include "assets/tests/BundleApplication.h"
#include "assets/tests/BundleTesting.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/game/Characters/CharacterFlashPlayerNode.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/Characters/FlashPlayerNodeMapMarkers.h"
#include "source/game/Characters/tests/CharactersTesting.h"
#include "tools/content/PackWriter.h"
#include "tools/timeline/TimelineWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::SharedPtr;
using Engine::TextureDrawer;

// Pictures of the level pack.
constexpr uint32_t kShine = 0x71691EDF;
// Must differ from kShine: the tests tell a replaced texture from a layer's own graphic by these
// two ids.
constexpr uint32_t kPlainBase = 0x24D991AC;

class TimelineNodesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseCharacterBundle(); }
};

// Null covers a missing layer node, no child, several children and a child that is not a
// TextureDrawer. The drawer stays owned by the tree, so it is valid only as long as its node.
TextureDrawer* OnlyDrawer(Engine::Node* _layerNode)
{
    if (_layerNode == nullptr || _layerNode->GetChildCount() != 1)
        return nullptr;
    Engine::Node* child = _layerNode->GetFirstChild();
    return Engine::IsInstanceOf<TextureDrawer>(child) ? static_cast<TextureDrawer*>(child) : nullptr;
}

TEST_F(TimelineNodesTest, CharacterAnimationsLeaveHiddenLayersEmptyInAnyCapitalisation)
{
    // The layer names differ in capitals from the hidden names added below, so hiding must ignore
    // case. "holder" has picture 0 and is empty without being hidden, while "Wing" is the layer
    // that must still be drawn.
    const auto data = MakeTimeline({{"nosepeg_back", kShine}, {"NOSEPEG_FRONT", kShine}, {"Wing", kShine}, {"holder", 0}});
    Engine::ObjectArray<Engine::String> hidden;
    hidden.Add("Nosepeg_Back");
    hidden.Add("Nosepeg_Front");
    SharedPtr<CharacterFlashPlayerNode> node(new CharacterFlashPlayerNode(data.get(), hidden, 1, nullptr));
    EXPECT_EQ(node->GetClass()->GetParent(), Engine::FlashPlayerNode::StaticClass());

    EXPECT_EQ(FindLayerNode(*node, "nosepeg_back")->GetChildCount(), 0u);
    EXPECT_EQ(FindLayerNode(*node, "NOSEPEG_FRONT")->GetChildCount(), 0u);
    EXPECT_EQ(FindLayerNode(*node, "holder")->GetChildCount(), 0u);
    TextureDrawer* wing = OnlyDrawer(FindLayerNode(*node, "Wing"));
    ASSERT_NE(wing, nullptr);

    const Engine::Colour black(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255));
    node->SetLayerSpritesColour(black);
    // Or-ing the three channels gives 0 only if red, green and blue are all 0, and each of the
    // four corners is checked.
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(wing->GetCornerColour(corner).r | wing->GetCornerColour(corner).g | wing->GetCornerColour(corner).b, 0);
}

TEST_F(TimelineNodesTest, OwnLayersAreFoundByTheLowerCasedLayerName)
{
    // "LOGO" has no picture of its own, so anything drawn there was put in by the node. "Logo2"
    // has one and shows whether a node leaves other layers alone.
    const auto data = MakeTimeline({{"Reward", kShine}, {"LOGO", 0}, {"Logo2", kShine}});
    struct Case {
        const char* what;
        SharedPtr<ContentFlashPlayerNode> node;
        int rewardChildren;
        uint32_t logoTexture; // 0: the LOGO layer stays empty
    };
    // The layer name is lower-cased and the given name is not. So "logo" finds the LOGO layer,
    // while "LOGO" is compared with "logo" and finds nothing. In the last case the name fits a
    // drawn layer but the texture is 0, and the layer's own graphic must survive.
    const Case cases[] = {
        {"scroll opening", SharedPtr<ContentFlashPlayerNode>(new FlashPlayerNodeScrollOpenAnim(data.get(), 0)), 0, 0},
        {"intro without texture",
         SharedPtr<ContentFlashPlayerNode>(new FlashPlayerNodeGameIntro(data.get(), 0, "logo", nullptr)), 1, 0},
        {"intro with a lower-case name",
         SharedPtr<ContentFlashPlayerNode>(new FlashPlayerNodeGameIntro(data.get(), kPlainBase, "logo", nullptr)), 1,
         kPlainBase},
        {"intro with a capitalised name",
         SharedPtr<ContentFlashPlayerNode>(new FlashPlayerNodeGameIntro(data.get(), kPlainBase, "LOGO", nullptr)), 1,
         0},
        {"intro without texture named after a drawn layer",
         SharedPtr<ContentFlashPlayerNode>(new FlashPlayerNodeGameIntro(data.get(), 0, "logo2", nullptr)), 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(FindLayerNode(*c.node, "Reward")->GetChildCount()), c.rewardChildren) << c.what;
        const TextureDrawer* logo = OnlyDrawer(FindLayerNode(*c.node, "LOGO"));
        // An empty layer counts as texture 0, so one comparison serves the cases with and without
        // a logo.
        EXPECT_EQ(logo != nullptr ? logo->GetTextureId() : 0u, c.logoTexture) << c.what;
        const TextureDrawer* drawn = OnlyDrawer(FindLayerNode(*c.node, "Logo2"));
        EXPECT_EQ(drawn != nullptr ? drawn->GetTextureId() : 0u, kShine) << c.what << ": its own graphic";
    }
}

TEST_F(TimelineNodesTest, TimeLeftDigitsSitSideBySideAroundTheLayer)
{
    const auto data = MakeTimeline({{"1_graphic", kShine}, {"BubblesLeft_Graphic", kShine}});
    SharedPtr<FlashPlayerNodeTimeLeft> node(
        new FlashPlayerNodeTimeLeft(data.get(), kShine, kPlainBase, kPlainBase, 0, nullptr));
    // The digits hang under a node of their own inside the layer, so they can be centred as a
    // pair.
    Engine::Node* digits = FindLayerNode(*node, "1_graphic")->GetFirstChild();
    ASSERT_EQ(digits->GetChildCount(), 2u);
    const Engine::Vec3 first = digits->GetChildAt(0)->GetTransform()->GetPosition();
    const Engine::Vec3 second = digits->GetChildAt(1)->GetTransform()->GetPosition();
    EXPECT_FLOAT_EQ(second.x - first.x, 146.0f);
    // Together with the distance of 146 this fixes both places: the digits sit at -73 and 73,
    // centred on the layer.
    EXPECT_FLOAT_EQ(first.x + second.x, 0.0f);
    EXPECT_EQ(static_cast<TextureDrawer*>(digits->GetChildAt(1))->GetTextureId(), kPlainBase);
    EXPECT_EQ(OnlyDrawer(FindLayerNode(*node, "BubblesLeft_Graphic"))->GetTextureId(), kPlainBase);
}

TEST_F(TimelineNodesTest, StreakTextTakesItsRegionSizeAndTheBadgeRidesOnIt)
{
    // Id 0 means no badge: the text must then have no child at all, not an empty one.
    for (const uint32_t badge : {0u, kPlainBase}) {
        SharedPtr<FlashPlayerNodeStreak> node(new FlashPlayerNodeStreak(kShine, badge, 3, nullptr));
        TextureDrawer* text = OnlyDrawer(FindLayerNode(*node, "streak_temptext"));
        ASSERT_NE(text, nullptr) << badge;
        // The expected size is read from the region and not written as numbers, so the test holds
        // when the picture changes size.
        const Engine::TextureRegion* region = text->GetRegion();
        EXPECT_EQ(node->GetTextSize().x, float(region->m_width));
        EXPECT_EQ(node->GetTextSize().y, float(region->m_height));
        EXPECT_EQ(text->GetChildCount(), badge == 0 ? 0u : 1u);
        if (badge != 0) {
            // The badge is a child of the text, so 50 and 60 are offsets from the text and move
            // along with it.
            const Engine::Vec3 at = text->GetFirstChild()->GetTransform()->GetPosition();
            EXPECT_EQ(at.x, 50.0f);
            EXPECT_EQ(at.y, 60.0f);
        }
        EXPECT_EQ(node->GetValue(), 3);
    }
}

TEST_F(TimelineNodesTest, AFixedTimelineThatIsNotLoadedDrawsNothing)
{
    // No timeline is loaded under this id. The node must still be usable: it has no player and no
    // children, and Play has to accept that.
    SharedPtr<FlashPlayerNodeAnimation> node(new FlashPlayerNodeAnimation(0x0BADF00D, true, nullptr));
    EXPECT_EQ(node->GetPlayer(), nullptr);
    EXPECT_EQ(node->GetChildCount(), 0u);
    node->Play(Engine::kFlashLoop, 0, 0.0f);
    EXPECT_EQ(node->GetPlayer(), nullptr);
}

TEST_F(TimelineNodesTest, MapMarkersSwapTheirTextureAndShowTheHardLevelMarkerOnce)
{
    const auto data = MakeTimeline({{"map_marker_dud", kShine}});
    SharedPtr<FlashPlayerNodeMapNodeAttract> marker(new FlashPlayerNodeMapNodeAttract(data.get(), kShine, 3, nullptr));
    // The pointer is kept across the texture changes below, which checks that the marker changes
    // its sprite in place and does not replace it.
    TextureDrawer* sprite = marker->GetMarkerSprite();
    ASSERT_NE(sprite, nullptr);
    marker->SetMarkerTexture(kShine);
    EXPECT_EQ(sprite->GetTextureId(), kShine);
    marker->SetMarkerTexture(kPlainBase);
    EXPECT_EQ(sprite->GetTextureId(), kPlainBase);

    // The hard-level animation is no bundle asset: a pack of ours brings it.
    marker->ShowHardLevelMarker(true);
    // Asking for the marker while its timeline is not loaded leaves null and does not spoil later
    // requests: the same marker object succeeds once the pack is there.
    EXPECT_EQ(marker->GetHardLevelNode(), nullptr);
    Tools::PackWriter pack;
    pack.AddBlob(FlashPlayerNodeMapNodeAttract::kHardLevelAssetId, Tools::kTimelineTag,
                 Tools::MakeTimelinePayload(Tools::TimelineSource{2, {Engine::Testing::MakeLayer(1, Engine::kLayerGraphic, kShine)}, {}, {}}));
    std::string error;
    // The loader is given "HardLevel" and the file is called "HardLevel_anims.pack", so the suffix
    // has to stay. The file must be written before LoadPackfile looks for it.
    ASSERT_TRUE(pack.Write(Content::Testing::DocumentsPath("HardLevel_anims.pack"), error)) << error;
    Content::Testing::BundleAssets()->LoadPackfile("HardLevel");

    // Hiding something that was never shown must not create the node.
    marker->ShowHardLevelMarker(false);
    EXPECT_EQ(marker->GetHardLevelNode(), nullptr);
    marker->ShowHardLevelMarker(true);
    Engine::FlashPlayerNode* hard = marker->GetHardLevelNode();
    ASSERT_NE(hard, nullptr);
    EXPECT_EQ(hard->GetParent(), sprite);
    // A second request returns the same node, so repeated calls do not stack markers on the
    // sprite.
    marker->ShowHardLevelMarker(true);
    EXPECT_EQ(marker->GetHardLevelNode(), hard);
    // Hiding only switches visibility off. The node stays under the sprite and can be shown again.
    marker->ShowHardLevelMarker(false);
    EXPECT_EQ(hard->GetParent(), sprite);
    EXPECT_FALSE(hard->IsVisible());

    // A marker whose animation has no marker layer shows it nowhere.
    const auto bare = MakeTimeline({{"other", kShine}});
    SharedPtr<FlashPlayerNodeMapNodeAttract> plain(new FlashPlayerNodeMapNodeAttract(bare.get(), kShine, 3, nullptr));
    // The timeline is loaded by now, so null here can only come from the missing "map_marker_dud"
    // layer.
    plain->ShowHardLevelMarker(true);
    EXPECT_EQ(plain->GetHardLevelNode(), nullptr);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
