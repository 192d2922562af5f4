#pragma once
#include "engine/Collections/Array.h"

#include <cstdint>

namespace Kelvane::Engine {

class FlashAnimationData;
class FlashAnimationLayer;

enum FlashPlayMode : int32_t {
    kFlashOnce = 0,
    kFlashOnceLoopingLayers = 1,
    kFlashLoop = 2,
    kFlashLoopForever = 3,
    kFlashRepeat = 4,
    kFlashFirstFrame = 5
};

// Plays one timeline animation: one layer instance per layer record, advanced
// together. It draws nothing; its listeners (the owning node) make a node per
// layer and copy each layer's state onto it. Times are seconds.
class FlashPlayer {
public:
    class ILoadListener {
    public:
        virtual ~ILoadListener() = default;
        virtual void OnLayerLoaded(FlashAnimationLayer* _layer) = 0;
    };

    class IUpdateListener {
    public:
        virtual ~IUpdateListener() = default;
        virtual void OnLayerUpdated(FlashAnimationLayer* _layer) = 0;
        virtual void OnAnimationFinished(FlashPlayer* _player) = 0;
    };

    // The data must outlive the player.
    explicit FlashPlayer(FlashAnimationData* _data) : m_data(_data) {}
    ~FlashPlayer();
    FlashPlayer(const FlashPlayer&) = delete;
    FlashPlayer& operator=(const FlashPlayer&) = delete;

    // Makes the layer instances in ascending id order; once per player.
    void Load(ILoadListener* _listener);
    // _parameter: the repeats of kFlashRepeat (it plays _parameter + 1 times).
    void Play(int32_t _mode, IUpdateListener* _listener, int32_t _parameter);
    void Update(float _dt, IUpdateListener* _listener);
    void Stop();

    float GetDuration() const;
    FlashAnimationLayer* FindLayer(uint32_t _id) const;
    const Array<FlashAnimationLayer*>& GetLayers() const { return m_layers; }
    bool IsPlaying() const { return m_playing; }
    int32_t GetPlayMode() const { return m_playMode; }
    FlashAnimationData* GetData() const { return m_data; }

private:
    FlashAnimationData* m_data;
    int32_t m_playParameter = 0;
    int32_t m_playMode = kFlashOnce;
    bool m_playing = false;
    Array<FlashAnimationLayer*> m_layers;
};

} // namespace Kelvane::Engine
