#include "engine/Audio/AudioClip.h"

#include "engine/Audio/OpenAlDevice.h"
#include "engine/Audio/SoundChannels.h"
#include "engine/Audio/WaveData.h"
#include "engine/Core/Log.h"
#include "engine/IO/File.h"

#include <AL/al.h>

#include <cstdint>

namespace Kelvane::Fizzgrove {

namespace {

AudioClip::SoundSwitch s_isSoundOn = nullptr;

ALenum GetFormat(const WaveData& _wave)
{
    if (_wave.m_BitsPerSample == 8)
        return _wave.m_Channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    return _wave.m_Channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

void LogClipError(const Engine::String& _path, const char* _what)
{
    Engine::LogError((Engine::String("Sound \"") + _path + "\" " + _what).CStr());
}

} // namespace

void AudioClip::SetSoundSwitch(SoundSwitch _isSoundOn)
{
    s_isSoundOn = _isSoundOn;
}

AudioClip::AudioClip(const Engine::String& _name, int32_t _rate, int32_t _volume)
    : m_Volume(_volume)
{
    const Engine::String path = _name + ".wav";
    const Engine::File file(path);
    if (!file.Exists()) {
        m_bHoldsDevice = false;
        LogClipError(path, "is missing");
        return;
    }
    m_Rate = _rate;
    if (!OpenAlDevice::Acquire())
        return;
    alGetError();
    alGenBuffers(1, &m_Buffer);
    if (alGetError() != AL_NO_ERROR) {
        m_Buffer = 0;
        LogClipError(path, "gets no OpenAL buffer");
        return;
    }
    alGenSources(1, &m_Source);
    if (alGetError() != AL_NO_ERROR) {
        m_Source = 0;
        LogClipError(path, "gets no OpenAL source");
        return;
    }
    // OpenAL keeps its own copy of the samples: the file's bytes go once they are in.
    const std::unique_ptr<Engine::ByteArray> data(file.ReadAll());
    if (data == nullptr) {
        LogClipError(path, "cannot be read");
        return;
    }
    m_bReady = Load(path, *data);
}

AudioClip::~AudioClip()
{
    if (m_Source != 0)
        alDeleteSources(1, &m_Source);
    if (m_Buffer != 0)
        alDeleteBuffers(1, &m_Buffer);
    if (m_bHoldsDevice)
        OpenAlDevice::Release();
}

bool AudioClip::Load(const Engine::String& _path, const Engine::ByteArray& _data)
{
    WaveData wave;
    const Engine::String reason = wave.Read(_data.GetItems(), _data.GetCount());
    if (!reason.IsEmpty()) {
        LogClipError(_path, reason.CStr());
        return false;
    }
    if (wave.m_SampleBytes > uint32_t(INT32_MAX) || wave.m_SampleRate > uint32_t(INT32_MAX)) {
        LogClipError(_path, "is too large to play");
        return false;
    }
    m_SampleRate = wave.m_SampleRate;
    alBufferData(m_Buffer, GetFormat(wave), wave.m_pSamples, ALsizei(wave.m_SampleBytes), ALsizei(m_SampleRate));
    if (alGetError() != AL_NO_ERROR) {
        LogClipError(_path, "has samples OpenAL refuses (a partial frame or a sample rate of 0)");
        return false;
    }
    alSourcei(m_Source, AL_BUFFER, ALint(m_Buffer));
    alSourcef(m_Source, AL_PITCH, 1.0f);
    alSourcef(m_Source, AL_GAIN, 1.0f);
    alSource3f(m_Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(m_Source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSourcei(m_Source, AL_LOOPING, AL_FALSE);
    return true;
}

int AudioClip::Play(bool _once)
{
    if (!m_bReady)
        return -1;
    if (s_isSoundOn != nullptr && !s_isSoundOn()) {
        m_Channel = -1;
        return -1;
    }
    m_Channel = SoundChannels::FindFreeChannel();
    if (m_Channel == -1)
        return -1;
    SoundChannels::SetChannelVolume(m_Channel, m_Volume);
    SoundChannels::SetChannelRate(m_Channel, m_Rate);
    if (SoundChannels::IsChannelPlaying(m_Channel)) {
        m_Channel = -1;
        return -1;
    }
    SoundChannels::PlayOnChannel(m_Channel, m_Source, !_once);
    return m_Channel;
}

} // namespace Kelvane::Fizzgrove
