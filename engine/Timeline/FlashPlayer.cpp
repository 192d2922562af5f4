#include "engine/Timeline/FlashPlayer.h"

#include "engine/Core/Assert.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "engine/Timeline/FlashAnimationLayer.h"

#include <cmath>

namespace Kelvane::Engine {

FlashPlayer::~FlashPlayer()
{
    for (FlashAnimationLayer* layer : m_layers)
        delete layer;
}

void FlashPlayer::Load(ILoadListener* _listener)
{
    const Map<uint32_t, FlashAnimationLayerDesc*>& records = m_data->GetLayers();
    const auto* header = records.GetHeader();
    for (const auto* node = header->m_pLeft; !node->m_bNil; node = records.Successor(node)) {
        auto* layer = new FlashAnimationLayer(*this, *m_data, *node->m_Value);
        m_layers.Add(layer);
        if (_listener != nullptr)
            _listener->OnLayerLoaded(layer);
    }
}

void FlashPlayer::Play(int32_t _mode, IUpdateListener* _listener, int32_t _parameter)
{
    m_playParameter = _parameter;
    m_playMode = _mode;
    m_playing = true;
    for (FlashAnimationLayer* layer : m_layers) {
        layer->passCount = 0;
        layer->SetTime(0.0f);
    }
    Update(0.0f, _listener);
    if (_mode == kFlashFirstFrame)
        m_playing = false;
}

void FlashPlayer::Update(float _dt, IUpdateListener* _listener)
{
    if (!m_playing)
        return;
    KELVANE_ASSERT(_listener != nullptr, "Engine/Timeline/FlashPlayer");
    bool anyInFirstPass = false;
    for (FlashAnimationLayer* layer : m_layers) {
        layer->Advance(_dt);
        const float end = layer->GetEnd();
        if (layer->time < end && layer->passCount == 1)
            anyInFirstPass = true;
        if (layer->time >= end && (m_playMode == kFlashOnceLoopingLayers || m_playMode == kFlashLoopForever)) {
            if (m_playMode == kFlashLoopForever)
                layer->passCount = 0;
            layer->SetTime(end > 0.0f ? std::fmod(layer->time, end) : 0.0f);
        }
        _listener->OnLayerUpdated(layer);
    }
    if (anyInFirstPass)
        return;
    switch (m_playMode) {
    case kFlashOnce:
    case kFlashOnceLoopingLayers:
        m_playing = false;
        _listener->OnAnimationFinished(this);
        break;
    case kFlashLoop:
        // Without length a restart would finish again inside its own Play.
        if (GetDuration() > 0.0f)
            Play(kFlashLoop, _listener, 0);
        else
            m_playing = false;
        _listener->OnAnimationFinished(this);
        break;
    case kFlashLoopForever:
        break;
    case kFlashRepeat:
        if (--m_playParameter < 0 || GetDuration() <= 0.0f) {
            m_playing = false;
            _listener->OnAnimationFinished(this);
        } else {
            Play(kFlashRepeat, _listener, m_playParameter);
        }
        break;
    default:
        _listener->OnAnimationFinished(this);
        break;
    }
}

void FlashPlayer::Stop()
{
    m_playing = false;
    m_playParameter = 0;
}

float FlashPlayer::GetDuration() const
{
    float longest = 0.0f;
    for (const FlashAnimationLayer* layer : m_layers) {
        if (layer->GetEnd() > longest)
            longest = layer->GetEnd();
    }
    return longest;
}

FlashAnimationLayer* FlashPlayer::FindLayer(uint32_t _id) const
{
    for (FlashAnimationLayer* layer : m_layers) {
        if (layer->id == _id)
            return layer;
    }
    return nullptr;
}

} // namespace Kelvane::Engine
