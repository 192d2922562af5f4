/*
 * Turns readings of a millisecond clock into a clamped frame time kept in file-level state. Tick
 * reads the clock and stores the result, which GetFrameDelta returns until the next Tick. The
 * state has no locking.
 */
#include "engine/Core/FrameClock.h"

#include "platform/device/Device.h"

#include <utility>

namespace Kelvane::Engine {

namespace {
TickSource s_tickSource = nullptr;
uint64_t s_previousTick = 0;
float s_frameDelta = 16.0f;
uint32_t s_maxFrameDelta = 100;
uint32_t s_targetFramePeriod = 16;
bool s_stepCycleRestart = false;
} // namespace

uint64_t Platform::GetTickMs() { return s_tickSource != nullptr ? s_tickSource() : Kelvane::Platform::GetMonotonicMs(); }

void SetTickSource(TickSource _source) { s_tickSource = _source; }

TickSource GetTickSource() { return s_tickSource; }

float Tick()
{
    const uint64_t now = Platform::GetTickMs();
    // Zero stands for "no step yet", so the first step measures 0 ms.
    if (s_previousTick == 0)
        s_previousTick = now;
    const auto elapsed = static_cast<uint32_t>(now - s_previousTick);
    // With the maximum at 100, a step from 1000 to 1250 gives 100; the next one counts from 1250,
    // so 150 ms are dropped.
    const uint32_t delta = elapsed < s_maxFrameDelta ? elapsed : s_maxFrameDelta;
    s_frameDelta = static_cast<float>(delta);
    s_previousTick = now;
    return s_frameDelta;
}

float GetFrameDelta() { return s_frameDelta; }

void SetMaxFrameDelta(uint32_t _milliseconds) { s_maxFrameDelta = _milliseconds; }

uint32_t GetMaxFrameDelta()
{
    return s_maxFrameDelta;
}

void SetTargetFrameRate(uint32_t _framesPerSecond)
{
    // Whole division: 60 gives 16, and rates above 1000 give 0.
    s_targetFramePeriod = _framesPerSecond == 0 ? 0 : 1000 / _framesPerSecond;
}

uint32_t GetTargetFramePeriod() { return s_targetFramePeriod; }

void RestartStepCycle() { s_stepCycleRestart = true; }

bool TakeStepCycleRestart() { return std::exchange(s_stepCycleRestart, false); }

// The tick source stays as set.
void ResetFrameClock()
{
    s_stepCycleRestart = false;
    s_previousTick = 0;
    s_frameDelta = 16.0f;
    s_maxFrameDelta = 100;
    s_targetFramePeriod = 16;
}

} // namespace Kelvane::Engine
