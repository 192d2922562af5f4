#pragma once

#include "platform/audio/tests/WaveOutput.h"

#include <AL/alc.h>

#include <cstdint>
#include <functional>

namespace Kelvane::AudioKit::Tests {

// An OpenAL output that mixes only when the test asks it to (44.1 kHz 16-bit stereo): the
// test renders exactly the stretch of sound it needs and reads back what was heard, so the
// result does not depend on how fast the machine runs. Its context is never made current;
// hand it to the kit (Config::output) or the music component.
class LoopbackOutput {
public:
    LoopbackOutput();
    ~LoopbackOutput();
    LoopbackOutput(const LoopbackOutput&) = delete;
    LoopbackOutput& operator=(const LoopbackOutput&) = delete;

    // Null when OpenAL has no loopback device; the reason went to the test's failures.
    ALCcontext* GetContext() const { return m_context; }

    // Mixes the next _milliseconds (whole 10 ms blocks), calling _step before each block: one
    // frame of the game, which feeds the streams that need it. The audio kit's own streaming
    // thread, when it runs, feeds its sounds before each block too.
    void Render(uint32_t _milliseconds, const std::function<void()>& _step = nullptr);
    // Renders block by block, as Render does, until _done holds. False when _done never held
    // within a minute of the machine's time: a hang.
    bool RenderUntil(const std::function<bool()>& _done, const std::function<void()>& _step = nullptr);

    // Everything rendered so far.
    const WaveFile& GetHeard() const { return m_heard; }

private:
    void RenderBlock();

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    WaveFile m_heard;
};

} // namespace Kelvane::AudioKit::Tests
