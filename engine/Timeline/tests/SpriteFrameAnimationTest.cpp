#include "engine/Timeline/SpriteFrameAnimation.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

FlashFrameList MakeList(std::initializer_list<float> _times)
{
    FlashFrameList list;
    uint32_t graphic = 100;
    for (float time : _times) {
        list.times.Add(time);
        list.frames.Add(FlashFrame{graphic++, float(graphic), 0.0f});
    }
    return list;
}

// The index the clip shows after running to _time from its start.
uint32_t IndexAt(const FlashFrameList& _list, float _time)
{
    SpriteFrameAnimation clip(_list);
    clip.Play(kPlayOnce);
    clip.Update(_time);
    EXPECT_EQ(clip.GetCurrent().graphicId, _list.frames[clip.GetCurrentIndex()].graphicId);
    return clip.GetCurrentIndex();
}

TEST(SpriteFrames, SelectsTheFirstFrameWhoseTimeHasNotPassed)
{
    const FlashFrameList four = MakeList({0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_FLOAT_EQ(SpriteFrameAnimation(four).GetDuration(), 0.4f);
    const struct {
        float time;
        uint32_t index;
    } cases[] = {{0.05f, 0}, {0.1f, 0}, {0.15f, 1}, {0.2f, 1}, {0.25f, 2}, {0.35f, 2}, {0.9f, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(IndexAt(four, c.time), c.index) << c.time;
}

TEST(SpriteFrames, OneOrTwoFramesKeepTheFirst)
{
    EXPECT_EQ(IndexAt(MakeList({0.1f, 0.2f}), 0.15f), 0u);
    EXPECT_EQ(IndexAt(MakeList({0.1f, 0.2f}), 5.0f), 0u);
    EXPECT_EQ(IndexAt(MakeList({0.3f}), 0.2f), 0u);
}

TEST(SpriteFrames, NeverCompareEqualEvenToACopy)
{
    const FlashFrameList list = MakeList({0.5f});
    const SpriteFrame copy = list.frames[0];
    EXPECT_FALSE(list.frames.Contains(copy));
    EXPECT_EQ(list.frames.IndexOf(copy), -1);
}

} // namespace
} // namespace Kelvane::Engine
