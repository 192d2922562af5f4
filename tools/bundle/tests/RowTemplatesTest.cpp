/*
 * Builds a three-layer timeline by hand, instantiates it with two named layers and checks which
 * one is reused and which one is added.
 */
#include "tools/bundle/RowTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Kelvane::Tools::TimelineLayer;
using Kelvane::Tools::TimelineSource;

TimelineLayer Layer(uint32_t _id, uint32_t _type, uint32_t _parent, const std::string& _name)
{
    TimelineLayer layer;
    layer.id = _id;
    layer.type = _type;
    layer.parentId = _parent;
    layer.name = _name;
    return layer;
}

TEST(RowTemplates, ANamedLayerTheTemplatePlacesKeepsItsPlaceAndTheOthersAreAddedAboveTheMiddle)
{
    TimelineSource reveal;
    // "star" is in the template already and "glow" is not, so the two requested names take the two
    // different paths.
    reveal.layers = {Layer(1, 1, 0, "root"), Layer(2, 2, 1, "picture"), Layer(3, 2, 1, "star")};
    const TimelineSource timeline = Kelvane::Tools::InstantiateTimeline(reveal, 77, 120.0f, 120.0f, {"star", "glow"});
    // Three template layers and the added glow make four. Stopping here on another count protects
    // the fixed indexes 2 and 3 below.
    ASSERT_EQ(timeline.layers.size(), 4u);
    const auto named = [&](const std::string& _name) {
        return std::count_if(timeline.layers.begin(), timeline.layers.end(),
                             [&](const TimelineLayer& _layer) { return _layer.name == _name; });
    };
    EXPECT_EQ(named("star"), 1) << "the template's star layer was added again";
    const TimelineLayer& star = timeline.layers[2];
    EXPECT_EQ(star.reference, 77u);
    EXPECT_FLOAT_EQ(star.x, 0.0f);
    EXPECT_FLOAT_EQ(star.y, 0.0f);
    EXPECT_FLOAT_EQ(star.width, 120.0f);
    const TimelineLayer& glow = timeline.layers[3];
    EXPECT_EQ(glow.name, "glow");
    EXPECT_EQ(glow.parentId, 1u);
    // Against the size of 120, the glow sits a quarter up (30) and is a third wide (40); negative
    // y points upwards.
    EXPECT_FLOAT_EQ(glow.y, -30.0f);
    EXPECT_FLOAT_EQ(glow.width, 40.0f);
}

} // namespace
