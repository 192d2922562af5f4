/*
 * Tests the JSON reader with one sound document and a table of broken ones. The sound one is the
 * example in the README, read from disk at run time, so the tests must run from the folder that
 * holds "tools", and editing that example can make them fail. Its parsed form also goes through
 * both writers, which ties the documented input to the final output. The broken ones must each be
 * refused with a message that starts with the place of the mistake.
 */
#include "tools/skeletal/JsonSource.h"
#include "tools/skeletal/SkeletalWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace skeletal::tools {
namespace {

// Returns the text inside the first json code block.
std::string ReadmeExample()
{
    std::ifstream readme("tools/skeletal/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    const std::string all = text.str();
    // The 8 skips the marker itself: seven characters and the line break.
    const std::size_t start = all.find("```json\n") + 8;
    // Searching from start finds the closing fence; a search from the beginning would find an
    // opening one.
    return all.substr(start, all.find("```", start) - start);
}

TEST(JsonSource, TheReadmeExampleResolvesNamesAndFillsDefaults)
{
    SkeletonSource hero;
    std::string error;
    // An ASSERT, because the lines below index into vectors that a failed read may leave empty.
    // The size checks further down are ASSERTs for the same reason.
    ASSERT_TRUE(ReadJsonSource(ReadmeExample(), hero, error)) << error;
    EXPECT_EQ(hero.name, "hero");
    ASSERT_EQ(hero.atlas.pages.size(), 1u);
    EXPECT_EQ(hero.atlas.pages[0].regions[1].x, 64);

    ASSERT_EQ(hero.bones.size(), 3u);
    EXPECT_EQ(hero.bones[0].parent, -1);
    // The third bone's parent comes back as 1, the position of the second bone, which shows that
    // the name was resolved.
    EXPECT_EQ(hero.bones[2].parent, 1);
    EXPECT_FLOAT_EQ(hero.bones[1].rotation, 90.0f);
    EXPECT_FLOAT_EQ(hero.bones[1].scaleY, 1.0f);

    EXPECT_EQ(hero.slots[1].bone, 2);
    EXPECT_EQ(hero.slots[1].blendMode, 1);
    EXPECT_EQ(hero.slots[1].colour[3], 200);
    EXPECT_EQ(hero.slots[0].colour[0], 255);

    const AttachmentSource& body = hero.skins[0].attachments[0];
    EXPECT_EQ(body.type, format::kRegionAttachment);
    EXPECT_EQ(body.region, "body");
    EXPECT_FLOAT_EQ(body.width, 64.0f);
    const AttachmentSource& arm = hero.skins[0].attachments[1];
    EXPECT_EQ(arm.slot, 1);
    EXPECT_EQ(arm.type, format::kMeshAttachment);
    EXPECT_EQ(arm.triangles, (std::vector<int>{0, 1, 2, 0, 2, 3}));

    const AnimationSource& walk = hero.animations[0];
    ASSERT_EQ(walk.timelines.size(), 5u);
    EXPECT_EQ(walk.timelines[1].target, 2);
    EXPECT_TRUE(walk.timelines[1].keys[0].stepped);
    EXPECT_FLOAT_EQ(walk.timelines[1].keys[1].values[1], 0.0f);
    EXPECT_FLOAT_EQ(walk.timelines[2].keys[0].values[0], 1.0f);
    EXPECT_EQ(walk.timelines[3].kind, format::kColourTimeline);
    EXPECT_FLOAT_EQ(walk.timelines[3].keys[0].values[1], 0.0f);
    // This target is compared with a slot-sized index again, not a name, as for the timelines
    // above.
    EXPECT_EQ(walk.timelines[4].target, 1);
    EXPECT_EQ(walk.timelines[4].keys[0].attachment, "");

    EXPECT_EQ(WriteAtlas(hero.atlas), "kelvane-atlas 1\n"
                                      "page hero.png 128 64\n"
                                      "region body 0 0 64 32\n"
                                      "region arm 64 0 32 32\n");
    // Four magic bytes, then version 1 with its low byte first. The explicit length of 6 is needed
    // because the literal contains a zero byte, at which a plain conversion to string would stop.
    EXPECT_EQ(WriteSkel(hero).substr(0, 6), std::string("KSKL\x01\x00", 6));
}

// One broken document and the start of the message it must produce.
struct BadSource
{
    const char* json;
    const char* error;
};

TEST(JsonSource, MistakesAreReportedWithTheirPlace)
{
    // Each document holds just enough sound data to reach the check it is meant for: the slot
    // cases, for example, first declare bone "r", so that the bone list is not what fails. Places
    // are written as paths with zero-based indices, such as "skins[0].attachments[0]".
    const BadSource cases[] = {
        {"{", "not valid JSON"},
        {"[]", "the document: is not an object"},
        {"{}", "the document: \"name\" is missing"},
        {R"({"name": "a/b"})", "name: must be a plain file name"},
        {R"({"name": "a", "bones": {}})", "the document: \"bones\" is not an array"},
        {R"({"name": "a", "bones": [{"name": "x", "parent": "y"}]})", "bones[0]: no earlier bone named \"y\""},
        {R"({"name": "a", "bones": [{"name": "x", "x": "1"}]})", "bones[0]: \"x\" is not a number"},
        {R"({"name": "a", "bones": [7]})", "bones[0]: is not an object"},
        {R"({"name": "a", "bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "q"}]})",
         "slots[0]: no bone named \"q\""},
        {R"({"name": "a", "bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "blend": "glow"}]})",
         "slots[0]: unknown blend mode \"glow\""},
        {R"({"name": "a", "bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "colour": [1, 2, 3, 256]}]})",
         "slots[0]: \"colour\" has a channel outside 0 to 255"},
        {R"({"name": "a", "atlas": [{"file": "p.png", "width": 0, "height": 8}]})",
         "atlas[0]: \"width\" is not a whole number from 1 to 65535"},
        {R"({"name": "a", "bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r"}],
             "skins": [{"name": "default", "attachments": [{"slot": "s", "name": "m", "type": "mesh",
             "vertices": [0, 0, 1], "uvs": [0, 0, 1]}]}]})",
         "skins[0].attachments[0]: \"vertices\" and \"uvs\" must be x, y pairs"},
        {R"({"name": "a", "bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r"}],
             "skins": [{"name": "default", "attachments": [{"slot": "s", "name": "m", "type": "mesh",
             "triangles": [0, -1, 2]}]}]})",
         "skins[0].attachments[0]: \"triangles\" holds something other than vertex numbers"},
        {R"({"name": "a", "bones": [{"name": "r"}], "animations": [{"name": "w", "timelines": [{"kind": "spin"}]}]})",
         "animations[0].timelines[0]: unknown timeline kind \"spin\""},
        {R"({"name": "a", "bones": [{"name": "r"}], "animations": [{"name": "w", "timelines":
             [{"kind": "rotate", "bone": "r", "keys": [{"time": 0, "stepped": 1}]}]}]})",
         "animations[0].timelines[0].keys[0]: \"stepped\" is not true or false"},
    };
    for (const BadSource& bad : cases)
    {
        // Adds the document to any failure message, since all the cases share the same two checks.
        SCOPED_TRACE(bad.json);
        // Fresh objects for each case, so that an error left by one cannot satisfy the next.
        SkeletonSource skeleton;
        std::string error;
        EXPECT_FALSE(ReadJsonSource(bad.json, skeleton, error));
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // prefix test. Whatever detail the reader adds after the prefix is accepted, and the full
        // text is printed on a mismatch.
        EXPECT_EQ(error.rfind(bad.error, 0), 0u) << error;
    }
    // Past the JSON reader's nesting limit, where it throws.
    SkeletonSource skeleton;
    std::string error;
    // The exception has to be turned into an ordinary false with a message; one that escaped would
    // fail the test.
    EXPECT_FALSE(ReadJsonSource(std::string(1000, '['), skeleton, error));
    EXPECT_EQ(error.rfind("not valid JSON", 0), 0u) << error;
}

} // namespace
} // namespace skeletal::tools
