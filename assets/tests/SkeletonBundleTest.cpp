/*
 * Walks the game registry and holds each Skeleton row against the built bundle. The row drives
 * every check: its id gives the file paths, its template the least number of animations, its
 * layers the skin names. Rows of the pig template are also compared with their JSON metadata. An
 * ASSERT ends the whole test at the first bad row, while an EXPECT lets the later rows report too.
 */
#include "assets/tests/BundleTesting.h"

#include "engine/Spine/SpineObject.h"
#include "platform/skeletal/Skeletal.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>

namespace Kelvane::Content::Testing {
namespace {

using Tools::AssetRegistry;

// Animation indices the views and groups play: the birds' skeletal column goes up to 16,
// the peeplets play 0 to 10, an escaping wanted pig plays 3, the happy-hour popup's faces 0 to 5,
// the win-streak meter's intros and loops 0 to 11.
size_t NeededAnimations(const std::string& _template)
{
    // Each number is the highest index played plus one, so index 16 needs 17 animations. A
    // template not named here needs just one.
    return _template == "bird"        ? 17
           : _template == "peeplet"   ? 11
           : _template == "happyhour" ? 6
           : _template == "streakmeter" ? 12
           : _template == "pig"       ? 4
                                      : 1;
}

TEST(SkeletonBundle, EverySkeletonLoadsWithItsSkinsAndAnimations)
{
    ASSERT_TRUE(UseBuiltBundle()) << "no offscreen GL context on this machine";
    int checked = 0;
    for (const AssetRegistry::Row& row : GameRegistry().GetRows()) {
        if (row.kind != AssetRegistry::Kind::Skeleton)
            continue;
        ++checked;
        Engine::SpineObject skeleton(("spine_assets/" + row.id).c_str(), Engine::Vec2(0.0f, 0.0f), 1.0f);
        ASSERT_TRUE(skeleton.IsLoaded()) << row.Describe();
        spSkeletonData* data = skeleton.GetSkeletonData();
        EXPECT_GE(data->animations.size(), NeededAnimations(row.templateName)) << row.Describe();
        for (const std::string& skin : row.layers) {
            EXPECT_NE(spSkeletonData_findSkin(data, skin.c_str()), nullptr) << row.Describe() << " skin " << skin;
        }
        // An id may hold folders: for "a/b" the images looked for are wp/x2/b.webp and
        // wp/x4/b.webp inside spine_assets/a.
        const std::filesystem::path folder = std::filesystem::path(BundlePath("spine_assets/" + row.id)).parent_path();
        const std::string stem = std::filesystem::path(row.id).filename().string();
        for (const char* scale : {"x2", "x4"}) {
            EXPECT_TRUE(std::filesystem::exists(folder / "wp" / scale / (stem + ".webp"))) << row.Describe() << " " << scale;
        }
        if (row.templateName != "pig")
            continue;
        // The pig metadata: its skins, and its animations by name in skeleton order.
        std::ifstream in(BundlePath("spine_assets/" + row.id + ".pig.json"));
        Json::Value metadata;
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &metadata, nullptr)) << row.Describe();
        // The sizes must match before the loop, because row.layers is indexed by the metadata's
        // count.
        ASSERT_EQ(metadata["skins"].size(), row.layers.size());
        for (Json::ArrayIndex i = 0; i < metadata["skins"].size(); ++i)
            EXPECT_EQ(metadata["skins"][i].asString(), row.layers[i]);
        ASSERT_EQ(metadata["animations"].size(), data->animations.size());
        for (Json::ArrayIndex i = 0; i < metadata["animations"].size(); ++i)
            EXPECT_EQ(metadata["animations"][i].asString(), data->animations[i].name);
        // With the loop above, this also ties index 0 of the skeleton itself to the idle
        // animation.
        EXPECT_EQ(metadata["animations"][0].asString(), "eAnimation_Idle");
    }
    // An exact count, so adding or removing a skeleton row means changing it; it also fails a run
    // where no row matched.
    EXPECT_EQ(checked, 33);
}

} // namespace
} // namespace Kelvane::Content::Testing
