#pragma once
#include "engine/Collections/Map.h"
#include "engine/Core/Class.h"
#include "engine/Serialisation/Packfile.h"
#include "engine/Timeline/FlashAnimationRecords.h"

#include <cstdint>

namespace Kelvane::Engine {

class Blob;
class FlashPlayer;

// One timeline animation as a pack asset ("FlAn"): layer records, channels whose
// curves were baked into key tracks when read, and frame lists, each by id.
// Read-only once loaded; players keep a plain pointer and must not outlive it.
class FlashAnimationData : public Object {
    KELVANE_CLASS(FlashAnimationData, Object)

public:
    static constexpr uint32_t kTypeTag = MakeTypeTag('F', 'l', 'A', 'n');
    // Curves a channel may hold: one per slot.
    static constexpr uint32_t kMaxCurves = kSlotCount;

    FlashAnimationData() = default;
    ~FlashAnimationData() override;
    FlashAnimationData(const FlashAnimationData&) = delete;
    FlashAnimationData& operator=(const FlashAnimationData&) = delete;

    // False (logged, with what was wrong) when the blob is cut short or breaks
    // the format's limits; the data is then left empty.
    virtual bool LoadFromBlob(Blob& _blob);
    // Timelines are written by the content tools, never by the engine.
    virtual void Serialise() {}
    virtual uint32_t GetTypeTag() const { return kTypeTag; }

    // The frame list or channel of that id, borrowed; null when there is none.
    const FlashFrameList* FindSpriteFrameAnimation(uint32_t _id) const;
    const FlashAnimationChannel* FindLayerAnimation(uint32_t _id) const;
    // Layer records in ascending id order.
    const Map<uint32_t, FlashAnimationLayerDesc*>& GetLayers() const { return m_layers; }

    // A new player of this data; the caller owns it.
    FlashPlayer* CreatePlayer();

private:
    bool ReadLayers(Blob& _blob);
    bool ReadChannels(Blob& _blob);
    bool ReadFrameLists(Blob& _blob);
    void Clear();

    Map<uint32_t, FlashFrameList*> m_frameLists;
    Map<uint32_t, FlashAnimationChannel*> m_channels;
    Map<uint32_t, FlashAnimationLayerDesc*> m_layers;
};

} // namespace Kelvane::Engine
