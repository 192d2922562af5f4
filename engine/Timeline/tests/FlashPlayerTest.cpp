#include "engine/Timeline/FlashPlayer.h"

#include "engine/Timeline/FlashAnimationLayer.h"
#include "engine/Timeline/tests/TimelineFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Engine {
namespace {

using Testing::LoadTimeline;
using Testing::MakeLayer;
using Testing::StraightCurve;
using Tools::TimelineChannel;
using Tools::TimelineLayer;
using Tools::TimelineSource;

struct Recorder : FlashPlayer::ILoadListener, FlashPlayer::IUpdateListener {
    void OnLayerLoaded(FlashAnimationLayer* _layer) override { loaded.push_back(_layer->id); }
    void OnLayerUpdated(FlashAnimationLayer* _layer) override { updated.push_back(_layer->id); }
    void OnAnimationFinished(FlashPlayer*) override { ++finished; }

    std::vector<uint32_t> loaded;
    std::vector<uint32_t> updated;
    int finished = 0;
};

TimelineLayer ChannelLayer(uint32_t _id, uint32_t _channel, float _x = 0, float _y = 0)
{
    TimelineLayer layer = MakeLayer(_id, kLayerAnimated, _channel);
    layer.x = _x;
    layer.y = _y;
    return layer;
}

TimelineLayer GraphicLayer(uint32_t _id, uint32_t _graphic, uint32_t _parent = 0)
{
    return MakeLayer(_id, kLayerGraphic, _graphic, _parent);
}

// A channel moving x from 0 to _distance over _seconds.
TimelineChannel Slide(uint32_t _id, float _seconds, float _distance = 100)
{
    return TimelineChannel{_id, 0, {StraightCurve(kSlotPositionX, {{0, 0}, {_seconds, _distance}})}};
}

struct Played {
    std::unique_ptr<FlashAnimationData> data;
    std::unique_ptr<FlashPlayer> player;
    Recorder recorder;
};

std::unique_ptr<Played> Load(const TimelineSource& _source)
{
    auto played = std::make_unique<Played>();
    played->data = LoadTimeline(_source);
    EXPECT_NE(played->data, nullptr);
    played->player.reset(played->data->CreatePlayer());
    played->player->Load(&played->recorder);
    return played;
}

TEST(TimelinePlayer, LayersAreMadeInIdOrderWithEarlierParents)
{
    TimelineSource source;
    source.layers = {GraphicLayer(5, 1, 2), GraphicLayer(2, 1), GraphicLayer(3, 1, 9)};
    auto p = Load(source);
    EXPECT_EQ(p->recorder.loaded, (std::vector<uint32_t>{2, 3, 5}));
    EXPECT_EQ(p->player->FindLayer(5)->parent, p->player->FindLayer(2));
    EXPECT_EQ(p->player->FindLayer(3)->parent, nullptr);
    EXPECT_EQ(p->player->FindLayer(2)->graphicId, 1u);
}

TEST(TimelinePlayer, GraphicOnlyAnimationFinishesInsidePlay)
{
    TimelineSource source;
    source.layers = {GraphicLayer(1, 7)};
    for (int32_t mode : {kFlashOnce, kFlashLoop, kFlashRepeat}) {
        auto p = Load(source);
        p->player->Play(mode, &p->recorder, 3);
        EXPECT_EQ(p->recorder.finished, 1) << mode;
        EXPECT_FALSE(p->player->IsPlaying()) << mode;
    }
}

TEST(TimelinePlayer, FirstFrameModeShowsTimeZeroAndStops)
{
    TimelineSource source;
    source.channels = {Slide(1, 1)};
    source.layers = {ChannelLayer(1, 1, 30, 40), GraphicLayer(2, 7)};
    auto p = Load(source);
    p->player->Play(kFlashFirstFrame, &p->recorder, 0);
    EXPECT_EQ(p->recorder.updated, (std::vector<uint32_t>{1, 2}));
    EXPECT_FALSE(p->player->IsPlaying());
    p->player->Update(0.5f, &p->recorder);
    EXPECT_EQ(p->recorder.updated.size(), 2u);
    EXPECT_EQ(p->player->FindLayer(1)->position, Vec2(30, 40));
}

TEST(TimelinePlayer, PlaysChannelValuesFrameByFrame)
{
    // Version 1 at scale 1 and no rotation: the rest position plus the change
    // of the x channel since time 0.
    TimelineSource source;
    source.version = 1;
    source.channels = {Slide(1, 2, 100)};
    source.layers = {ChannelLayer(1, 1, 30, 40)};
    auto p = Load(source);
    p->player->Play(kFlashOnce, &p->recorder, 0);
    const FlashAnimationLayer& layer = *p->player->FindLayer(1);
    EXPECT_EQ(layer.position, Vec2(30, 40));
    const float expected[] = {55, 80, 105, 130};
    for (float x : expected) {
        p->player->Update(0.5f, &p->recorder);
        EXPECT_NEAR(layer.position.x, x, 0.01f);
        EXPECT_NEAR(layer.position.y, 40, 0.01f);
    }
    EXPECT_EQ(p->recorder.finished, 1);
    EXPECT_FALSE(p->player->IsPlaying());
}

TEST(TimelinePlayer, VersionTwoLayerStartsAtRestPlusPivot)
{
    TimelineSource source;
    TimelineChannel channel{1, 0,
                            {StraightCurve(kSlotPositionX, {{0, 70}, {1, 90}}),
                             StraightCurve(kSlotPositionY, {{0, -20}, {1, -20}}),
                             StraightCurve(kSlotScaleX, {{0, 2}, {1, 2}}),
                             StraightCurve(kSlotRotation, {{0, 30}, {1, 30}})}};
    source.channels = {channel};
    TimelineLayer layer = ChannelLayer(1, 1, 100, 200);
    layer.pivotX = 10;
    layer.pivotY = 5;
    source.layers = {layer};
    auto p = Load(source);
    p->player->Play(kFlashOnce, &p->recorder, 0);
    EXPECT_NEAR(p->player->FindLayer(1)->position.x, 110, 1e-3f);
    EXPECT_NEAR(p->player->FindLayer(1)->position.y, 205, 1e-3f);
}

TEST(TimelinePlayer, MissingChannelKeepsTheRestPosition)
{
    TimelineSource source;
    source.layers = {ChannelLayer(1, 99, 12, 34)};
    auto p = Load(source);
    p->player->Play(kFlashOnce, &p->recorder, 0);
    EXPECT_EQ(p->player->FindLayer(1)->position, Vec2(12, 34));
    EXPECT_EQ(p->player->FindLayer(1)->duration, 0.0f);
}

TEST(TimelinePlayer, LateStartHidesAndFreezesTheLayer)
{
    TimelineSource source;
    source.channels = {Slide(1, 1, 100)};
    TimelineLayer layer = ChannelLayer(1, 1);
    layer.start = 0.5f;
    source.layers = {layer};
    auto p = Load(source);
    p->player->Play(kFlashOnce, &p->recorder, 0);
    const FlashAnimationLayer& l = *p->player->FindLayer(1);
    EXPECT_FLOAT_EQ(l.duration, 1.5f);
    p->player->Update(0.4f, &p->recorder);
    EXPECT_FALSE(l.visible);
    EXPECT_EQ(l.alpha, 0.0f);
    EXPECT_EQ(l.x, 0.0f);
    // Crossing 0.5 s: only the 0.1 s past the start reaches the channel.
    p->player->Update(0.2f, &p->recorder);
    EXPECT_TRUE(l.visible);
    EXPECT_NEAR(l.x, 10.0f, 0.01f);
}

TEST(TimelinePlayer, LoopingLayersRepeatUntilTheLongestEnds)
{
    TimelineSource source;
    source.channels = {Slide(1, 1), Slide(2, 3)};
    source.layers = {ChannelLayer(1, 1), ChannelLayer(2, 2)};
    auto p = Load(source);
    p->player->Play(kFlashOnceLoopingLayers, &p->recorder, 0);
    const FlashAnimationLayer& shortLayer = *p->player->FindLayer(1);
    for (int frame = 0; frame < 11; ++frame)
        p->player->Update(0.25f, &p->recorder);
    EXPECT_EQ(shortLayer.passCount, 3);
    EXPECT_NEAR(shortLayer.x, 75.0f, 0.01f);
    EXPECT_TRUE(p->player->IsPlaying());
    p->player->Update(0.25f, &p->recorder);
    EXPECT_FALSE(p->player->IsPlaying());
    EXPECT_EQ(p->recorder.finished, 1);
}

TEST(TimelinePlayer, RepeatPlaysOneMoreTimeThanItsParameterAndLoopReportsEachEnd)
{
    TimelineSource source;
    source.channels = {Slide(1, 1)};
    source.layers = {ChannelLayer(1, 1)};
    auto repeat = Load(source);
    repeat->player->Play(kFlashRepeat, &repeat->recorder, 2);
    int frames = 0;
    while (repeat->player->IsPlaying() && frames < 100) {
        repeat->player->Update(0.5f, &repeat->recorder);
        ++frames;
    }
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(repeat->recorder.finished, 1);

    auto loop = Load(source);
    loop->player->Play(kFlashLoop, &loop->recorder, 0);
    for (int frame = 0; frame < 6; ++frame)
        loop->player->Update(0.5f, &loop->recorder);
    EXPECT_EQ(loop->recorder.finished, 3);
    EXPECT_TRUE(loop->player->IsPlaying());

    auto forever = Load(source);
    forever->player->Play(kFlashLoopForever, &forever->recorder, 0);
    for (int frame = 0; frame < 9; ++frame)
        forever->player->Update(0.25f, &forever->recorder);
    EXPECT_EQ(forever->recorder.finished, 0);
    EXPECT_NEAR(forever->player->FindLayer(1)->x, 25.0f, 0.01f);
}

TEST(TimelinePlayer, DurationTakesEachLayersEndOverItsLength)
{
    TimelineSource source;
    source.channels = {Slide(1, 2), Slide(2, 4)};
    TimelineLayer ended = ChannelLayer(2, 2);
    ended.end = 1.5f;
    source.layers = {ChannelLayer(1, 1), ended};
    auto p = Load(source);
    EXPECT_FLOAT_EQ(p->player->GetDuration(), 2.0f);
    EXPECT_EQ(FlashPlayer(p->data.get()).GetDuration(), 0.0f);
}

TEST(TimelinePlayer, FrameSequenceLayerShowsItsFrames)
{
    TimelineSource source;
    source.frameLists = {{8, {{0.1f, 501, 1, 2}, {0.2f, 502, 3, 4}, {0.3f, 503, 0, 0}, {0.4f, 0, 0, 0}}}};
    source.layers = {MakeLayer(1, kLayerFrameSequence, 8)};
    auto p = Load(source);
    p->player->Play(kFlashOnce, &p->recorder, 0);
    const FlashAnimationLayer& l = *p->player->FindLayer(1);
    EXPECT_EQ(l.graphicId, 501u);
    EXPECT_EQ(l.graphicOffset, Vec2(1, 2));
    p->player->Update(0.15f, &p->recorder);
    EXPECT_EQ(l.graphicId, 502u);
    p->player->Update(0.15f, &p->recorder);
    EXPECT_EQ(l.graphicId, 503u);
    p->player->Update(0.15f, &p->recorder);
    EXPECT_EQ(p->recorder.finished, 1);
}

} // namespace
} // namespace Kelvane::Engine
