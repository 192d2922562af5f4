/*
 * Checks ReadTimelineJson from both sides: one document with layers, channels and frame lists is
 * compared with the structs it fills, and a table of small broken documents is compared with the
 * exact error text. The payload writer plays no part here.
 */
#include "tools/timeline/TimelineJson.h"

#include <gtest/gtest.h>

namespace Kelvane::Tools {
namespace {

TEST(TimelineJson, ReadsLayersChannelsAndFrameLists)
{
    // Layer 1 leaves out "stop" and "end", and layer 2 leaves out its position, size and times, so
    // defaults occur beside given values. The rotation curve has two-number keys and the alpha
    // curve four-number ones, one for each way the controls are set.
    const std::string text = R"({
        "version": 2,
        "layers": [{"id": 1, "type": "channel", "ref": 10, "position": [5, 6], "pivot": [1, 2],
                    "size": [30, 40], "name": "ball", "start": 0.5},
                   {"id": 2, "type": "frames", "ref": 4, "parent": 1}],
        "channels": [{"id": 10, "end": 2,
                      "curves": [{"slot": "rotation", "ease": 3, "keys": [[0, 0], [1, 90]]},
                                 {"slot": "alpha", "keys": [[0, 1, 1, 0.5], [2, 0, 0.2, 0]]}]}],
        "frameLists": [{"id": 4, "frames": [[0.1, 501, 2, 3]]}]
    })";
    TimelineSource source;
    std::string error;
    ASSERT_TRUE(ReadTimelineJson(text, source, error)) << error;
    // Fatal on a mismatch, since the lines below index into the list.
    ASSERT_EQ(source.layers.size(), 2u);
    const TimelineLayer& ball = source.layers[0];
    EXPECT_EQ(ball.type, 1u);
    EXPECT_EQ(ball.reference, 10u);
    EXPECT_EQ(ball.x, 5.0f);
    EXPECT_EQ(ball.pivotY, 2.0f);
    EXPECT_EQ(ball.height, 40.0f);
    EXPECT_EQ(ball.start, 0.5f);
    EXPECT_EQ(ball.stop, -1.0f);
    EXPECT_EQ(ball.name, "ball");
    EXPECT_EQ(source.layers[1].type, 3u);
    EXPECT_EQ(source.layers[1].parentId, 1u);

    const TimelineCurve& rotation = source.channels[0].curves[0];
    EXPECT_EQ(rotation.slot, 4u);
    EXPECT_EQ(rotation.easeId, 3u);
    // Two-number keys make a straight segment: controls at the thirds.
    EXPECT_FLOAT_EQ(rotation.points[0].outControl, 30.0f);
    // 90 - (90 - 0) / 3 = 60.
    EXPECT_FLOAT_EQ(rotation.points[1].inControl, 60.0f);
    EXPECT_EQ(rotation.points[1].time, 1.0f);
    const TimelineCurve& alpha = source.channels[0].curves[1];
    EXPECT_EQ(alpha.slot, 5u);
    EXPECT_EQ(alpha.points[0].outControl, 0.5f);
    // Given controls are taken as they are; thirds between 1 and 0 would have put 1/3 here.
    EXPECT_EQ(alpha.points[1].inControl, 0.2f);
    EXPECT_EQ(source.frameLists[0].frames[0].graphicId, 501u);
    EXPECT_EQ(source.frameLists[0].frames[0].offsetY, 3.0f);
}

TEST(TimelineJson, NamesWhatIsWrong)
{
    // Each text holds a single problem, and the expected message shows how the place is built up:
    // a missing id leaves just "a layer", a known one gives "layer 3", and a curve adds its slot
    // to its channel.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"[1]", "the document: is not an object"},
        {R"({"layers": [{"type": "channel"}]})", "a layer: has no \"id\""},
        {R"({"layers": [{"id": 3, "type": "sprite"}]})", "layer 3: \"type\" is not channel, graphic or frames"},
        {R"({"channels": [{"id": 2, "curves": [{"slot": "x"}]}]})", "channel 2 curve \"x\": has no keys"},
        {R"({"channels": [{"id": 2, "curves": [{"slot": "skew", "keys": [[0, 1]]}]}]})",
         "channel 2 curve \"skew\": \"slot\" is not x, y, scaleX, scaleY, rotation or alpha"},
        {R"({"channels": [{"id": 2, "curves": [{"slot": "y", "keys": [[0, 1, 2]]}]}]})",
         "channel 2 curve \"y\": a key is not [time, value] or [time, value, in, out]"},
        {R"({"frameLists": [{"id": 4, "frames": [[0.1, -5, 0, 0]]}]})",
         "frame list 4: a frame is not [time, graphic id, offset x, offset y]"},
    };
    for (const auto& c : cases) {
        TimelineSource source;
        std::string error;
        EXPECT_FALSE(ReadTimelineJson(c.text, source, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Past the JSON reader's nesting limit, where it throws.
    TimelineSource source;
    std::string error;
    EXPECT_FALSE(ReadTimelineJson(std::string(1000, '['), source, error));
    // rfind from position 0 can match only at the start, so this tests the prefix; the rest is the
    // JSON reader's own wording.
    EXPECT_EQ(error.rfind("not JSON: ", 0), 0u) << error;
}

} // namespace
} // namespace Kelvane::Tools
