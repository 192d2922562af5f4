#pragma once

#include <cstdint>

// The 24 sound channels the effects play on: at most one source each, a channel
// being free when it has no source or its source is not playing.
namespace Kelvane::Fizzgrove::SoundChannels {

constexpr int kChannelCount = 24;
constexpr uint32_t kNoSource = 0xFFFFFFFF;

struct Channel {
    int32_t m_Index = 0;
    // Gain in 1/256 steps: 256 is full gain.
    int32_t m_Volume = 256;
    // Stored by the clip that starts on the channel; playback does not read it.
    int32_t m_Param = 0;
    int32_t m_Reserved = 0;
    // The OpenAL source on the channel; kNoSource for none.
    uint32_t m_Source = 0;

    // Channels are told apart by their number alone.
    bool operator==(const Channel& _other) const { return m_Index == _other.m_Index; }
};

// The first channel in number order that is free; -1 when all 24 play.
int FindFreeChannel();
// Puts the source on the channel at the channel's volume, looping or not, and plays it.
bool PlayOnChannel(int _channel, uint32_t _source, bool _loop);
// Takes a source about to be deleted off every channel that holds it: OpenAL gives its name
// to a later source, whose sound the channel would otherwise read, stop and turn up or down.
void ForgetSource(uint32_t _source);
// True when the channel had a source to stop.
bool StopChannel(int _channel);
bool IsChannelPlaying(int _channel);
bool SetChannelVolume(int _channel, int32_t _volume);
bool SetChannelRate(int _channel, int32_t _rate);
// Kept for the audio manager, which sets 22050; playback does not use it.
bool SetOutputRate(int32_t _rate);
// Around the audio manager's own pause: the effects' context stops processing and
// is no longer current, then comes back.
void SuspendAudio();
void ResumeAudio();

} // namespace Kelvane::Fizzgrove::SoundChannels
