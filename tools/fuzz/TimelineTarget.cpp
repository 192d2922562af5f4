/*
 * Loads the bytes as a timeline blob, creates a player from the data and runs it through a few
 * updates. Data that fails to load ends the call before a player exists. The seed is built from a
 * small timeline description and wrapped in a tag and a length.
 */
#include "engine/Serialisation/Blob.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "engine/Timeline/FlashPlayer.h"
#include "tools/content/ByteWriter.h"
#include "tools/fuzz/FuzzTargets.h"
#include "tools/timeline/TimelineWriter.h"

#include <memory>

namespace Kelvane::Tools {

namespace {

// Ignores both callbacks, as the target needs a listener but judges nothing it is told.
struct Quiet : Engine::FlashPlayer::IUpdateListener {
    void OnLayerUpdated(Engine::FlashAnimationLayer*) override {}
    void OnAnimationFinished(Engine::FlashPlayer*) override {}
};

} // namespace

int FuzzTimeline(const uint8_t* _data, size_t _size)
{
    using namespace Kelvane::Engine;
    if (_size > 0xFFFFFFFFu)
        return 0;
    Blob blob(_data, uint32_t(_size));
    FlashAnimationData data;
    if (!data.LoadFromBlob(blob))
        return 0;
    // Declared after the data, so the player is destroyed before the data it came from.
    std::unique_ptr<FlashPlayer> player(data.CreatePlayer());
    Quiet listener;
    player->Load(nullptr);
    player->Play(kFlashLoopForever, &listener, 0);
    // Playback time reaches 0, 0.016, 0.516 and 3.516 seconds: no step, one short frame, then two
    // long jumps.
    for (float dt : {0.0f, 0.016f, 0.5f, 3.0f})
        player->Update(dt, &listener);
    return 0;
}

std::vector<std::vector<uint8_t>> TimelineSeeds()
{
    TimelineSource source;
    source.version = 2;
    TimelineLayer root;
    root.id = 1;
    root.type = 1;
    // Matches the id of the channel below, just as the second layer's 5 matches the frame list and
    // its parentId this layer.
    root.reference = 10;
    root.name = "root";
    TimelineLayer frames;
    frames.id = 2;
    frames.type = 3;
    frames.reference = 5;
    frames.parentId = 1;
    source.layers = {root, frames};
    TimelineCurve x{0, 3, 0.5f, {{0, 0, 30, 0}, {120, 90, 120, 1}, {0, 60, 0, 2}}};
    TimelineCurve y{1, 0, 0, {{0, 0, 0, 0}, {-80, -80, -80, 1}, {0, 0, 0, 2}}};
    TimelineCurve turn{4, 0, 0, {{0, 0, 120, 0}, {360, 240, 360, 2}}};
    source.channels = {TimelineChannel{10, 2, {x, y, turn}}};
    source.frameLists = {{5, {{0.0f, 7, 0, 0}, {0.5f, 8, 1, 2}}}};
    const std::vector<uint8_t> payload = MakeTimelinePayload(source);
    ByteWriter out;
    out.WriteU32(kTimelineTag);
    out.WriteU32(uint32_t(payload.size() + 8));
    out.WriteBytes(payload);
    return {out.TakeBytes()};
}

} // namespace Kelvane::Tools
