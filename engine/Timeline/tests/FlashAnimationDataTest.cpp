#include "engine/Timeline/FlashAnimationData.h"

#include "engine/Serialisation/AssetManager.h"
#include "engine/Timeline/ChannelBaker.h"

#include "engine/Timeline/tests/TimelineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kelvane::Engine {
namespace {

using Testing::LoadTimeline;
using Testing::MakeTimelineBlob;
using Testing::StraightCurve;
using Tools::TimelineChannel;
using Tools::TimelineCurve;
using Tools::TimelineLayer;
using Tools::TimelineSource;

const FlashChannelTrack& TrackOf(const FlashAnimationData& _data, uint32_t _channel, uint32_t _slot)
{
    const FlashAnimationChannel* channel = _data.FindLayerAnimation(_channel);
    EXPECT_NE(channel, nullptr);
    EXPECT_NE(channel->tracks[_slot], nullptr);
    return *channel->tracks[_slot];
}

TEST(TimelineLayers, VersionWordChoosesTheLayout)
{
    TimelineSource source;
    source.version = 2;
    TimelineLayer layer;
    layer.id = 4;
    layer.type = 2;
    layer.reference = 77;
    layer.x = 10;
    layer.y = 20;
    layer.pivotX = 3;
    layer.width = 50;
    layer.height = 60;
    layer.start = 0.5f;
    layer.end = 2;
    layer.name = "badge";
    source.layers = {layer};
    auto v2 = LoadTimeline(source);
    ASSERT_NE(v2, nullptr);
    const FlashAnimationLayerDesc& read = *v2->GetLayers().GetHeader()->m_pLeft->m_Value;
    EXPECT_EQ(read.version, 2);
    EXPECT_EQ(read.reference, 77u);
    EXPECT_EQ(read.pivot, Vec2(3, 0));
    EXPECT_EQ(read.size, Vec2(50, 60));
    EXPECT_EQ(read.start, 0.5f);
    EXPECT_EQ(read.stop, -1.0f);
    EXPECT_EQ(read.end, 2.0f);
    EXPECT_STREQ(read.name.GetData(), "badge");

    // A positive first word counts version-1 layers, which carry no pivot, size or times.
    source.version = 1;
    source.layers = {layer, layer, layer};
    source.layers[1].id = 5;
    source.layers[2].id = 6;
    auto v1 = LoadTimeline(source);
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->GetLayers().GetCount(), 3u);
    const FlashAnimationLayerDesc& first = *v1->GetLayers().GetHeader()->m_pLeft->m_Value;
    EXPECT_EQ(first.version, 1);
    EXPECT_EQ(first.pivot, Vec2(0, 0));
    EXPECT_EQ(first.size, Vec2(-1, -1));
    EXPECT_EQ(first.start, -1.0f);
    EXPECT_EQ(first.end, -1.0f);
    EXPECT_EQ(first.position, Vec2(10, 20));
}

TEST(TimelineBaking, RotationKeysEveryTwentyDegrees)
{
    TimelineSource source;
    TimelineChannel channel;
    channel.id = 1;
    channel.curves = {TimelineCurve{4, 0, 0, {{0, 0, 0, 0}, {90, 60, 90, 1}}}};
    channel.curves[0].points[0].outControl = 30;
    source.channels = {channel};
    auto data = LoadTimeline(source);
    ASSERT_NE(data, nullptr);
    const FlashChannelTrack& track = TrackOf(*data, 1, kSlotRotation);
    const float times[] = {0, 20 / 90.0f, 40 / 90.0f, 60 / 90.0f, 80 / 90.0f, 1};
    const float values[] = {0, 20, 40, 60, 80, 90};
    ASSERT_EQ(track.times.GetCount(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(track.times[i], times[i], 1e-5f) << i;
        EXPECT_NEAR(track.values[i], values[i], 1e-4f) << i;
    }
    EXPECT_FLOAT_EQ(data->FindLayerAnimation(1)->endTime, 1.0f);
}

TEST(TimelineBaking, SmallChangeGivesTheTwoEndKeys)
{
    TimelineSource source;
    source.channels = {TimelineChannel{1, 0, {StraightCurve(kSlotScaleX, {{0, 1}, {0.5f, 1.5f}})}}};
    auto data = LoadTimeline(source);
    ASSERT_NE(data, nullptr);
    const FlashChannelTrack& track = TrackOf(*data, 1, kSlotScaleX);
    ASSERT_EQ(track.times.GetCount(), 2u);
    EXPECT_EQ(track.times[1], 0.5f);
    EXPECT_FLOAT_EQ(track.values[1], 1.5f);
}

TEST(TimelineBaking, PathKeysFollowTravelledDistance)
{
    // 100 units along x in 2 s: the path is sampled at 8 points (every 100/7
    // units) and keyed at the samples where the travel passes each 20 units.
    TimelineSource source;
    source.channels = {TimelineChannel{
        1, 0, {StraightCurve(kSlotPositionX, {{0, 0}, {2, 100}}), StraightCurve(kSlotPositionY, {{0, 5}, {2, 5}})}}};
    auto data = LoadTimeline(source);
    ASSERT_NE(data, nullptr);
    const FlashChannelTrack& x = TrackOf(*data, 1, kSlotPositionX);
    const FlashChannelTrack& y = TrackOf(*data, 1, kSlotPositionY);
    const float keys[] = {0, 200 / 7.0f, 300 / 7.0f, 500 / 7.0f, 600 / 7.0f};
    ASSERT_GE(x.times.GetCount(), 6u);
    ASSERT_EQ(x.times.GetCount(), y.times.GetCount());
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(x.values[i], keys[i], 1e-3f) << i;
        EXPECT_NEAR(x.times[i], keys[i] / 50.0f, 1e-5f) << i;
        EXPECT_EQ(y.times[i], x.times[i]);
        EXPECT_FLOAT_EQ(y.values[i], 5.0f);
    }
    EXPECT_EQ(x.times[x.times.GetCount() - 1], 2.0f);
    EXPECT_FLOAT_EQ(x.values[x.values.GetCount() - 1], 100.0f);
    EXPECT_NE(x.times[x.times.GetCount() - 2], 2.0f); // the end key only once
}

TEST(TimelineBaking, LonePositionCurveBakesAlone)
{
    TimelineSource source;
    source.channels = {TimelineChannel{1, 0, {StraightCurve(kSlotPositionY, {{0, 0}, {1, 90}})}}};
    auto data = LoadTimeline(source);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->FindLayerAnimation(1)->tracks[kSlotPositionX], nullptr);
    EXPECT_EQ(TrackOf(*data, 1, kSlotPositionY).times.GetCount(), 6u);
}

TEST(TimelineBaking, CurvePointsNeverCompareEqual)
{
    FlashCurve curve;
    curve.Add(FlashCurvePoint{1, 2, 3, 4});
    EXPECT_FALSE(curve.Contains(curve[0]));
}

TEST(TimelineChannels, EndTimeIsRaisedToTheLastKey)
{
    TimelineSource source;
    source.channels = {TimelineChannel{1, 2.0f, {StraightCurve(kSlotAlpha, {{0, 0}, {1.2f, 1}})}},
                       TimelineChannel{2, 0.0f, {StraightCurve(kSlotAlpha, {{0, 0}, {1.2f, 1}})}},
                       TimelineChannel{1, 9.0f, {}}};
    auto data = LoadTimeline(source);
    ASSERT_NE(data, nullptr);
    EXPECT_FLOAT_EQ(data->FindLayerAnimation(1)->endTime, 2.0f); // the first record of id 1 stays
    EXPECT_FLOAT_EQ(data->FindLayerAnimation(2)->endTime, 1.2f);
}

TEST(TimelineLookups, FindRecordsByIdInTheirOwnMap)
{
    TimelineSource source;
    source.channels = {TimelineChannel{3, 1, {}}, TimelineChannel{9, 1, {}}};
    source.frameLists = {{4, {{0.1f, 7, 0, 0}}}};
    auto data = LoadTimeline(source);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->FindLayerAnimation(3), nullptr);
    EXPECT_EQ(data->FindLayerAnimation(9)->id, 9u);
    EXPECT_EQ(data->FindLayerAnimation(5), nullptr);
    EXPECT_EQ(data->FindLayerAnimation(10), nullptr);
    EXPECT_EQ(data->FindSpriteFrameAnimation(3), nullptr);
    ASSERT_NE(data->FindSpriteFrameAnimation(4), nullptr);
    EXPECT_EQ(data->FindSpriteFrameAnimation(4)->frames[0].graphicId, 7u);
    EXPECT_EQ(FlashAnimationData().FindLayerAnimation(3), nullptr);
}

TEST(TimelineChecks, CurvesPastTheSampleBudgetFailTheLoadQuickly)
{
    // Each segment of this zig-zag path asks for the most samples a segment takes:
    // five of them pass the budget of the whole animation, four fit.
    TimelineCurve x{kSlotPositionX, 0, 0, {}};
    for (uint32_t i = 0; i < 6; ++i) {
        const float value = i % 2 ? 1.0e6f : 0.0f;
        x.points.push_back({value, value, value, float(i)});
    }
    TimelineCurve y = x;
    y.slot = kSlotPositionY;
    TimelineSource source;
    source.channels = {TimelineChannel{1, 0, {x, y}}};
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadTimeline(source), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("curves need more samples than any animation (record 1)"),
              std::string::npos);

    x.points.resize(5);
    y.points.resize(5);
    source.channels = {TimelineChannel{1, 0, {x, y}}};
    EXPECT_NE(LoadTimeline(source), nullptr);
}

TEST(TimelineAssets, EveryAssetManagerReadsThemFromTheStart)
{
    TimelineSource source;
    source.channels = {TimelineChannel{1, 0, {StraightCurve(kSlotAlpha, {{0, 0}, {1, 1}})}}};
    const std::vector<uint8_t> bytes = MakeTimelineBlob(source);
    AssetManager manager;
    std::unique_ptr<Object> made(manager.CreateFromBlob(bytes.data(), uint32_t(bytes.size())));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(IsInstanceOf<FlashAnimationData>(made.get()));
}

// Blobs that break the format's limits fail their load instead of being misread.
TEST(TimelineChecks, BadBlobsFailTheirLoad)
{
    auto withCurves = [](std::vector<TimelineCurve> _curves) {
        TimelineSource source;
        source.channels = {TimelineChannel{1, 0, std::move(_curves)}};
        return source;
    };
    const TimelineCurve x = StraightCurve(kSlotPositionX, {{0, 0}, {1, 50}, {2, 0}});
    std::vector<TimelineCurve> seven;
    for (uint32_t slot = 0; slot < 7; ++slot)
        seven.push_back(StraightCurve(slot % 6, {{0, 0}, {1, 1}}));
    TimelineSource emptyFrames;
    emptyFrames.frameLists = {{1, {}}};
    const TimelineSource cases[] = {
        withCurves(seven),
        withCurves({StraightCurve(6, {{0, 0}, {1, 1}})}),
        withCurves({StraightCurve(2, {{0, 0}}), StraightCurve(2, {{0, 0}})}),
        withCurves({TimelineCurve{5, 0, 0, {}}}),
        withCurves({x, StraightCurve(kSlotPositionY, {{0, 0}, {2, 0}})}),
        emptyFrames,
    };
    for (const TimelineSource& source : cases)
        EXPECT_EQ(LoadTimeline(source), nullptr);

    // Every cut of a sound blob fails too.
    TimelineSource sound = withCurves({x, StraightCurve(kSlotPositionY, {{0, 0}, {1, 9}, {2, 0}})});
    sound.layers = {TimelineLayer{}};
    sound.frameLists = {{1, {{0.1f, 7, 0, 0}}}};
    std::vector<uint8_t> bytes = MakeTimelineBlob(sound);
    for (uint32_t size = Blob::kHeadSize; size < bytes.size(); ++size) {
        Blob blob(bytes.data(), size);
        FlashAnimationData data;
        EXPECT_FALSE(data.LoadFromBlob(blob)) << size;
    }
    Blob whole(bytes.data(), uint32_t(bytes.size()));
    FlashAnimationData data;
    EXPECT_TRUE(data.LoadFromBlob(whole));

    // A huge count is refused before anything is made for it.
    bytes[Blob::kHeadSize + 4] = 0xFF;
    bytes[Blob::kHeadSize + 5] = 0xFF;
    bytes[Blob::kHeadSize + 6] = 0xFF;
    bytes[Blob::kHeadSize + 7] = 0x7F;
    Blob huge(bytes.data(), uint32_t(bytes.size()));
    FlashAnimationData refused;
    EXPECT_FALSE(refused.LoadFromBlob(huge));
    EXPECT_EQ(refused.GetLayers().GetCount(), 0u);
}

} // namespace
} // namespace Kelvane::Engine
