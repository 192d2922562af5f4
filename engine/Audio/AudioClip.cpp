#include "engine/Audio/AudioClip.h"

#include "engine/Audio/OpenAlDevice.h"
#include "engine/Audio/SoundChannels.h"
#include "engine/Audio/WaveData.h"
#include "engine/Collections/ByteArray.h"
#include "engine/Core/Log.h"
#include "engine/IO/File.h"

#include <AL/al.h>

#include <cstdint>
#include <memory>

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
    : m_Path(_name + ".wav")
    , m_Volume(_volume)
{
    // With the output known to be off nothing can play: the start reads none of its files.
    if (OpenAlDevice::IsOff()) {
        m_bHoldsDevice = false;
        return;
    }
    // Read once: an existence check first opened the file along every search folder again.
    // Nothing read is a missing file only when no empty one is there.
    const std::unique_ptr<Engine::ByteArray> data(Engine::File(m_Path).ReadAll());
    if (data->GetCount() == 0 && !Engine::File(m_Path).Exists()) {
        m_bHoldsDevice = false;
        LogClipError(m_Path, "is missing");
        return;
    }
    m_Rate = _rate;
    if (!OpenAlDevice::Acquire())
        return;
    alGetError();
    alGenSources(1, &m_Source);
    if (alGetError() != AL_NO_ERROR) {
        m_Source = 0;
        LogClipError(m_Path, "gets no OpenAL source");
        return;
    }
    // Checked now so that a damaged file is known at start; its samples reach OpenAL only when it
    // first plays, as most of the game's sounds never play in a session.
    m_bReady = CheckWave(*data, [](const WaveData&) { return true; });
}

AudioClip::~AudioClip()
{
    if (m_Source != 0) {
        SoundChannels::ForgetSource(m_Source);
        alDeleteSources(1, &m_Source);
    }
    if (m_Buffer != 0)
        alDeleteBuffers(1, &m_Buffer);
    if (m_bHoldsDevice)
        OpenAlDevice::Release();
}

template <typename Use>
bool AudioClip::ReadWave(Use _use) const
{
    const std::unique_ptr<Engine::ByteArray> data(Engine::File(m_Path).ReadAll());
    if (data == nullptr) {
        LogClipError(m_Path, "cannot be read");
        return false;
    }
    return CheckWave(*data, _use);
}

template <typename Use>
bool AudioClip::CheckWave(const Engine::ByteArray& _data, Use _use) const
{
    WaveData wave;
    const Engine::String reason = wave.Read(_data.GetItems(), _data.GetCount());
    if (!reason.IsEmpty()) {
        LogClipError(m_Path, reason.CStr());
        return false;
    }
    if (wave.m_SampleBytes > uint32_t(INT32_MAX) || wave.m_SampleRate > uint32_t(INT32_MAX)) {
        LogClipError(m_Path, "is too large to play");
        return false;
    }
    // What OpenAL would refuse once the clip plays.
    const uint32_t frameBytes = uint32_t(wave.m_Channels) * (wave.m_BitsPerSample / 8u);
    if (wave.m_SampleRate == 0 || frameBytes == 0 || wave.m_SampleBytes % frameBytes != 0) {
        LogClipError(m_Path, "has a partial frame or a sample rate of 0");
        return false;
    }
    return _use(wave);
}

bool AudioClip::Upload()
{
    alGetError();
    alGenBuffers(1, &m_Buffer);
    if (alGetError() != AL_NO_ERROR) {
        m_Buffer = 0;
        LogClipError(m_Path, "gets no OpenAL buffer");
        return false;
    }
    return ReadWave([this](const WaveData& _wave) {
        alBufferData(m_Buffer, GetFormat(_wave), _wave.m_pSamples, ALsizei(_wave.m_SampleBytes),
                     ALsizei(_wave.m_SampleRate));
        if (alGetError() != AL_NO_ERROR) {
            LogClipError(m_Path, "has samples OpenAL refuses");
            return false;
        }
        alSourcei(m_Source, AL_BUFFER, ALint(m_Buffer));
        alSourcef(m_Source, AL_PITCH, 1.0f);
        alSourcef(m_Source, AL_GAIN, 1.0f);
        alSource3f(m_Source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(m_Source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSourcei(m_Source, AL_LOOPING, AL_FALSE);
        return true;
    });
}

int AudioClip::Play(bool _once)
{
    if (!m_bReady)
        return -1;
    if (s_isSoundOn != nullptr && !s_isSoundOn()) {
        m_Channel = -1;
        return -1;
    }
    if (m_Buffer == 0 && !Upload()) {
        // Changed or gone since the start: it stays silent rather than failing again each play.
        m_bReady = false;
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
