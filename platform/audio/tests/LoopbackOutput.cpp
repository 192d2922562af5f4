/*
 * Renders OpenAL's mix into memory instead of to a sound card, so a test can examine what would be
 * heard. Render and RenderUntil advance in blocks: each runs the caller's step, waits for the kit
 * to feed its streams, then mixes the block onto the end of m_heard. Sound time moves with the
 * blocks rendered, not with the clock.
 */
#include "platform/audio/tests/LoopbackOutput.h"

#include "platform/audio/AudioKit.h"
#include "platform/audio/tests/WaveOutput.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <gtest/gtest.h>

#include <chrono>

namespace Kelvane::AudioKit::Tests {

namespace {

constexpr uint32_t kLoopbackRate = 44100;
constexpr uint32_t kLoopbackChannels = 2;
constexpr uint32_t kRenderMilliseconds = 10;
// 44100 * 10 / 1000 is exactly 441 frames, or 882 samples in stereo, so no time is lost to
// rounding.
constexpr uint32_t kRenderFrames = kLoopbackRate * kRenderMilliseconds / 1000;
// Only a hang takes this long: a loaded machine renders a test's few seconds well inside it.
constexpr std::chrono::seconds kRenderHang(60);

} // namespace

LoopbackOutput::LoopbackOutput()
{
    m_heard.rate = kLoopbackRate;
    m_heard.channels = kLoopbackChannels;
    // OpenAL reads its drivers once, at its first device: a later case's output device must
    // still be the wave writer, never the machine's sound card.
    UseWaveOutput();
    m_device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (m_device == nullptr) {
        ADD_FAILURE() << "OpenAL opens no loopback device";
        return;
    }
    // A loopback context must be told its format, and this one has to match how m_heard is read:
    // interleaved 16-bit stereo. The 0 ends the list.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
        ALC_FREQUENCY, ALCint(kLoopbackRate), ALC_HRTF_SOFT, ALC_FALSE, 0};
    m_context = alcCreateContext(m_device, attributes);
    if (m_context == nullptr)
        ADD_FAILURE() << "the loopback device takes no 44.1 kHz 16-bit stereo context";
}

LoopbackOutput::~LoopbackOutput()
{
    // The context goes before its device, and a kit that plays on it must have been shut down by
    // then.
    if (m_context != nullptr)
        alcDestroyContext(m_context);
    if (m_device != nullptr)
        alcCloseDevice(m_device);
}

void LoopbackOutput::RenderBlock()
{
    AudioKit::AwaitStreaming();
    const size_t at = m_heard.samples.size();
    // The resize may move the samples, so the write address is taken after it. Without a context
    // the block stays silent, but the length still grows.
    m_heard.samples.resize(at + kRenderFrames * kLoopbackChannels);
    if (m_context != nullptr)
        alcRenderSamplesSOFT(m_device, m_heard.samples.data() + at, ALCsizei(kRenderFrames));
}

void LoopbackOutput::Render(uint32_t _milliseconds, const std::function<void()>& _step)
{
    // Part of a block is not rendered: 25 ms gives two blocks, 20 ms of sound.
    for (uint32_t block = 0; block < _milliseconds / kRenderMilliseconds; ++block) {
        if (_step)
            _step();
        RenderBlock();
    }
}

bool LoopbackOutput::RenderUntil(const std::function<bool()>& _done, const std::function<void()>& _step)
{
    // The limit runs on real time, not on rendered sound. A condition that already holds returns
    // true without rendering.
    const auto hang = std::chrono::steady_clock::now() + kRenderHang;
    while (!_done()) {
        if (std::chrono::steady_clock::now() > hang)
            return false;
        if (_step)
            _step();
        RenderBlock();
    }
    return true;
}

} // namespace Kelvane::AudioKit::Tests
