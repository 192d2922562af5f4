/*
 * Checks how a settings panel shares out its buttons and how long it holds them. Timelines are
 * built in memory, loaded through the fixture and handed to the two concrete panel classes, whose
 * constructors do all the work. The assertions then compare each button's parent with the node
 * made for a layer, and count references before and after the panel is gone.
 */
#include "engine/TimelineNodes/FlashPlayerNodeSettings.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Timeline/FlashAnimationLayer.h"
#include "engine/Timeline/tests/TimelineFixture.h"

#include <gtest/gtest.h>

#include <array>

namespace Kelvane::Engine {
namespace {

using Testing::LoadTimeline;
using Tools::TimelineLayer;
using Tools::TimelineSource;

// Builds a graphic layer placed at _x; a _graphic of 0 makes a layer without a picture.
TimelineLayer Layer(uint32_t _id, uint32_t _graphic, const char* _name, float _x, uint32_t _parent = 0)
{
    TimelineLayer layer = Testing::MakeLayer(_id, kLayerGraphic, _graphic, _parent, _name);
    layer.x = _x;
    return layer;
}

// Holds one reference to each button, so a button that nothing else holds has a count of 1.
struct Buttons {
    Buttons()
    {
        for (SharedPtr<Node>& button : nodes)
            button = SharedPtr<Node>(new Node());
    }
    Node* operator[](int _i) const { return nodes[_i].Get(); }
    std::array<SharedPtr<Node>, 5> nodes;
};

TEST(TimelineSettingsNode, ButtonsTakeTheMenuButtonLayersInOrder)
{
    TimelineSource source;
    // Layer 4 has the name but no graphic, and layer 5 names a parent, 9, that does not exist.
    source.layers = {Layer(1, 5, "menu_button", 100), Layer(2, 5, "MENU_BUTTON", 200), Layer(3, 5, "panel", 0),
                     Layer(4, 0, "menu_button", 300), Layer(5, 5, "Menu_Button", 400, 9)};
    auto data = LoadTimeline(source);
    ASSERT_NE(data, nullptr);
    Buttons buttons;
    // Button 1 gets a parent first, so the matching layers 1, 2 and 5 receive buttons 0, 2 and 3.
    SharedPtr<Node> taken(new Node());
    taken->AddChild(buttons[1]);

    SharedPtr<FlashPlayerNodeSettingsAnimation> node(
        new FlashPlayerNodeSettingsAnimation(buttons[0], buttons[1], buttons[2], buttons[3], data.get(), nullptr));
    FlashPlayer* player = node->GetPlayer();
    EXPECT_FALSE(player->IsPlaying()) << "the first frame stays";
    auto layerNode = [&](uint32_t _id) { return node->FindLayerNode(player->FindLayer(_id)); };

    EXPECT_EQ(buttons[0]->GetParent(), layerNode(1));
    EXPECT_EQ(buttons[1]->GetParent(), taken.Get()) << "a button with a parent is passed over";
    EXPECT_EQ(buttons[2]->GetParent(), layerNode(2)) << "the name in capitals";
    EXPECT_EQ(layerNode(4)->GetChildCount(), 0u) << "no graphic, no button";
    EXPECT_EQ(buttons[3]->GetParent(), layerNode(5));
    EXPECT_EQ(layerNode(5)->GetParent(), node.Get()) << "a missing parent layer";
    EXPECT_TRUE(IsInstanceOf<TextureDrawer>(layerNode(3)->GetFirstChild()));
    EXPECT_FLOAT_EQ(layerNode(2)->GetTransform()->GetPosition().x, 200.0f) << "placed by the first frame";
    EXPECT_TRUE(node->GetClass()->GetName() == "FlashPlayerNodeSettingsAnimation");
    // The reflected parent is the one named in KELVANE_CLASS, Node, not the C++ base class.
    EXPECT_EQ(node->GetClass()->GetParent(), Node::StaticClass());
}

TEST(TimelineSettingsNode, SurplusLayersStayEmptyAndButtonsAreReleasedWithTheNode)
{
    TimelineSource source;
    // Six matching layers for five buttons: the sixth finds none free.
    for (uint32_t id = 1; id <= 6; ++id)
        source.layers.push_back(Layer(id, 5, "menu_button", float(id)));
    auto data = LoadTimeline(source);
    ASSERT_NE(data, nullptr);
    Buttons buttons;
    {
        // The inner scope releases the panel before the final counts are read.
        SharedPtr<FlashPlayerNodeSettingsFourButtons> node(new FlashPlayerNodeSettingsFourButtons(
            buttons[0], buttons[1], buttons[2], buttons[3], buttons[4], data.get(), nullptr));
        EXPECT_TRUE(node->GetClass()->GetName() == "FlashPlayerNodeSettingsFourButtons");
        EXPECT_EQ(node->FindLayerNode(node->GetPlayer()->FindLayer(6))->GetChildCount(), 0u);
        EXPECT_EQ(buttons[4]->GetRefCount(), 3) << "ours, the node's and the tree's";
    }
    // Back to 1 only if both the panel's array and the tree have let go.
    for (const SharedPtr<Node>& button : buttons.nodes)
        EXPECT_EQ(button->GetRefCount(), 1);
}

} // namespace
} // namespace Kelvane::Engine
