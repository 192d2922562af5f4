/*
 * Maps channel numbers to records and drives OpenAL sources through them. A caller takes a number
 * from FindFreeChannel, sets the volume, then calls PlayOnChannel, which applies the stored
 * volume; setting it later does not change a sound already playing. Channels are not handed back:
 * whether one is free is read from its source's state in OpenAL, so the effects' context must be
 * current.
 */
#include "engine/Audio/SoundChannels.h"

#include "engine/Audio/OpenAlDevice.h"
#include "engine/Collections/Map.h"
#include "engine/Core/Assert.h"

#include <AL/al.h>

namespace Kelvane::Fizzgrove::SoundChannels {

namespace {

constexpr const char* kSource = "Engine/Audio/SoundChannels";

int32_t s_outputRate = 0;

Engine::Map<int, Channel>& GetChannels()
{
    // Filled on first use. kNoSource is set explicitly because a new Channel starts with source 0.
    static Engine::Map<int, Channel> channels;
    if (channels.GetCount() == 0) {
        for (int index = 0; index < kChannelCount; ++index) {
            Channel channel;
            channel.m_Index = index;
            channel.m_Source = kNoSource;
            channels.Insert(index, channel);
        }
    }
    return channels;
}

// Null for a number that is no channel.
Channel* FindChannel(int _channel)
{
    Engine::Map<int, Channel>::Node* node = GetChannels().FindNode(_channel);
    // The key is compared too, so a node with a different key counts as no channel.
    return node != nullptr && node->m_Key == _channel ? &node->m_Value : nullptr;
}

// A source deleted since it was put on the channel reads as not playing.
bool IsSourcePlaying(uint32_t _source)
{
    if (_source == kNoSource)
        return false;
    // An error left by an earlier call is cleared first, so the later check concerns this query
    // alone. A paused source also reads as not playing, which makes its channel free.
    ALint state = AL_STOPPED;
    alGetError();
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    return alGetError() == AL_NO_ERROR && state == AL_PLAYING;
}

} // namespace

int FindFreeChannel()
{
    Engine::Map<int, Channel>& channels = GetChannels();
    using Map = Engine::Map<int, Channel>;
    for (const Map::Node* node = channels.GetHeader()->m_pLeft; !node->m_bNil; node = Map::Successor(node)) {
        if (!IsSourcePlaying(node->m_Value.m_Source))
            return node->m_Key;
    }
    return -1;
}

bool PlayOnChannel(int _channel, uint32_t _source, bool _loop)
{
    Channel* channel = FindChannel(_channel);
    KELVANE_ASSERT(channel != nullptr, kSource);
    channel->m_Source = _source;
    // A stored volume of 128 becomes a gain of 0.5. This replaces whatever gain the source had
    // before.
    alSourcef(_source, AL_GAIN, float(channel->m_Volume) / 256.0f);
    alSourcei(_source, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
    // OpenAL restarts a source that is already playing from its beginning.
    alSourcePlay(_source);
    return true;
}

void ForgetSource(uint32_t _source)
{
    Engine::Map<int, Channel>& channels = GetChannels();
    using Map = Engine::Map<int, Channel>;
    // The walk goes on after a match, as several channels can hold one source: a clip replayed
    // while it sounds on channel 0 goes on channel 1, and channel 0 keeps its record.
    for (Map::Node* node = channels.GetHeader()->m_pLeft; !node->m_bNil; node = Map::Successor(node)) {
        if (node->m_Value.m_Source == _source)
            node->m_Value.m_Source = kNoSource;
    }
}

bool StopChannel(int _channel)
{
    const Channel* channel = FindChannel(_channel);
    if (channel == nullptr || channel->m_Source == kNoSource)
        return false;
    // The record stays on the channel, so a second stop also returns true; the channel is free
    // because the source no longer plays.
    alSourceStop(channel->m_Source);
    return true;
}

bool IsChannelPlaying(int _channel)
{
    const Channel* channel = FindChannel(_channel);
    return channel != nullptr && IsSourcePlaying(channel->m_Source);
}

bool SetChannelVolume(int _channel, int32_t _volume)
{
    Channel* channel = FindChannel(_channel);
    if (channel == nullptr)
        return false;
    channel->m_Volume = _volume;
    return true;
}

bool SetChannelRate(int _channel, int32_t _rate)
{
    Channel* channel = FindChannel(_channel);
    if (channel == nullptr)
        return false;
    channel->m_Param = _rate;
    return true;
}

bool SetOutputRate(int32_t _rate)
{
    s_outputRate = _rate;
    return true;
}

void SuspendAudio()
{
    ALCcontext* context = OpenAlDevice::GetContext();
    if (context == nullptr)
        return;
    alcSuspendContext(context);
    alcMakeContextCurrent(nullptr);
}

void ResumeAudio()
{
    // Fetched again rather than remembered from SuspendAudio, since the last holder may have
    // released the output in between.
    ALCcontext* context = OpenAlDevice::GetContext();
    if (context == nullptr)
        return;
    alcMakeContextCurrent(context);
    alcProcessContext(context);
}

} // namespace Kelvane::Fizzgrove::SoundChannels
