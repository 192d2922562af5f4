/*
 * Checks Envelope directly and the recipes through MakeRecipe, by measuring properties of the
 * result instead of comparing with stored waveforms. Zero crossings stand in for pitch, the peak
 * for loudness and the largest step between samples for smoothness. The recipes can thus be
 * retuned without touching the tests, as long as these properties hold.
 */
#include "tools/sounds/Recipes.h"
#include "tools/sounds/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Kelvane::Tools;

namespace {

// Settings not passed in keep their defaults, including one channel, so a test can index samples
// as frames unless it changes that.
SoundRequest Request(SoundRequest::Kind _kind, double _frequency, uint32_t _milliseconds)
{
    SoundRequest request;
    request.kind = _kind;
    request.frequency = _frequency;
    request.milliseconds = _milliseconds;
    request.rate = 22050;
    return request;
}

// Sign changes per frame over [_from, _to) of the buffer: twice the frequency over the rate.
double CrossingRate(const std::vector<float>& _samples, size_t _from, size_t _to)
{
    int crossings = 0;
    // Zero counts as positive, so a wave that only touches zero from above adds no crossing. A 440
    // Hz sine at 22050 Hz gives about 0.04.
    for (size_t i = _from + 1; i < _to; ++i)
        crossings += (_samples[i - 1] < 0.0f) != (_samples[i] < 0.0f);
    return double(crossings) / double(_to - _from);
}

// Also works on stereo with equal channels: the steps within a frame are then 0, and those between
// frames are still seen.
float LargestStep(const std::vector<float>& _samples)
{
    float largest = 0.0f;
    for (size_t i = 1; i < _samples.size(); ++i)
        largest = std::max(largest, std::fabs(_samples[i] - _samples[i - 1]));
    return largest;
}

} // namespace

TEST(Envelope, RisesThenEndsAtSilence)
{
    // The cases include a straight fall, an attack longer than the sound, and the shortest
    // lengths. An attack of 0 is raised to 1 frame, so even there the first gain is 0.
    const struct {
        size_t frames;
        double attack, sharpness;
    } cases[] = {{1000, 10, 4}, {1000, 400, 0}, {50, 100, 8}, {3, 1, 2}, {2, 0, 1}};
    for (const auto& c : cases) {
        double loudest = 0.0;
        for (size_t i = 0; i < c.frames; ++i) {
            const double gain = Envelope(i, c.frames, c.attack, c.sharpness);
            ASSERT_GE(gain, 0.0) << c.frames << " frame " << i;
            ASSERT_LE(gain, 1.0) << c.frames << " frame " << i;
            loudest = std::max(loudest, gain);
        }
        EXPECT_EQ(Envelope(0, c.frames, c.attack, c.sharpness), 0.0);
        EXPECT_EQ(Envelope(c.frames - 1, c.frames, c.attack, c.sharpness), 0.0) << "ends at silence";
        // With two frames the first and last are the whole sound and both are 0, so there is no
        // loud frame to find.
        if (c.frames > 2)
            EXPECT_GT(loudest, 0.4) << c.frames;
    }
}

TEST(Recipes, SweepsGoTheWayTheySay)
{
    // The pop has 0 as its end, which leaves the end to the recipe; it must still rise.
    const struct {
        SoundRequest::Kind kind;
        double from, to;
        bool rises;
    } cases[] = {
        {SoundRequest::Kind::Fall, 1600, 400, false},
        {SoundRequest::Kind::Chirp, 1500, 3000, true},
        {SoundRequest::Kind::Chirp, 3000, 1500, false},
        {SoundRequest::Kind::Grunt, 150, 300, true},
        {SoundRequest::Kind::Pop, 500, 0, true},
        {SoundRequest::Kind::Whoosh, 400, 4000, true},
        {SoundRequest::Kind::Whoosh, 4000, 400, false},
    };
    for (const auto& c : cases) {
        SoundRequest request = Request(c.kind, c.from, 400);
        request.to = c.to;
        request.seed = 3; // one chirp
        const Pcm pcm = MakeRecipe(request);
        const size_t frames = pcm.GetFrameCount();
        // The first and last fifths of the first (or only) chirp.
        const double early = CrossingRate(pcm.samples, frames / 20, frames / 5);
        // For 400 ms, or 8820 frames, the windows are frames 441 to 1764 and 5292 to 6615. They
        // leave out the very start and the last quarter. With several chirps the late one could
        // fall into another chirp, hence the chosen seed.
        const double late = CrossingRate(pcm.samples, frames * 3 / 5, frames * 3 / 4);
        EXPECT_EQ(late > early, c.rises) << int(c.kind) << " from " << c.from << ": " << early << " then " << late;
    }
}

// Every kind: as long as asked, as loud as asked, the same each time, and a one-shot sound
// ends at silence while a loop's end runs on into its start.
TEST(Recipes, EveryKindIsRepeatableAndEndsCleanly)
{
    using Kind = SoundRequest::Kind;
    for (Kind kind : {Kind::Pop, Kind::Bounce, Kind::Land, Kind::Fall, Kind::Click, Kind::Chime, Kind::Jingle, Kind::Blast,
                      Kind::Whoosh, Kind::Chirp, Kind::Grunt, Kind::Ambience, Kind::Music}) {
        SoundRequest request = Request(kind, 440, kind == Kind::Music ? 2000 : 300);
        // Notes are set for all kinds, which ParseSoundRequest would refuse; calling MakeRecipe
        // directly goes round that rule.
        request.notes = {72, 76, 79};
        request.channels = 2;
        request.amplitude = 0.6f;
        request.seed = 5;
        const Pcm pcm = MakeRecipe(request);
        ASSERT_EQ(pcm.GetFrameCount(), size_t(request.rate * request.milliseconds / 1000)) << int(kind);
        // The comparison is exact, so any difference between two runs fails, however small.
        EXPECT_EQ(pcm.samples, MakeRecipe(request).samples) << int(kind);
        float loudest = 0.0f;
        for (float sample : pcm.samples) {
            // The maximum below would pass over a NaN, since comparing with it is false, so it has
            // to be caught here.
            ASSERT_TRUE(std::isfinite(sample)) << int(kind);
            loudest = std::max(loudest, std::fabs(sample));
        }
        EXPECT_NEAR(loudest, 0.6f, 1e-4f) << int(kind);
        EXPECT_EQ(pcm.samples[0], pcm.samples[1]) << "both channels carry the sound";
        // For a loop, the jump from the last sample back to the first may be no bigger than a step
        // the sound already contains. A one-shot must end on exactly 0, not merely near it.
        const float last = pcm.samples.back();
        if (kind == Kind::Ambience || kind == Kind::Music)
            EXPECT_LE(std::fabs(last - pcm.samples.front()), LargestStep(pcm.samples)) << int(kind) << ": the loop jumps";
        else
            EXPECT_EQ(last, 0.0f) << int(kind) << " ends on a click";
    }
}
