#pragma once
#include <cstdint>

namespace Kelvane::Engine {

namespace Platform {
// Milliseconds of the monotonic clock, read through the tick source.
uint64_t GetTickMs();
} // namespace Platform

// Where the frame clock reads the monotonic time; null restores the system clock.
// Tests drive the clock through it.
using TickSource = uint64_t (*)();
void SetTickSource(TickSource _source);
TickSource GetTickSource();

// The frame step, once per frame: the time since the previous step in
// milliseconds, at most the maximum frame time (time beyond it is lost). The
// first step gives 0.
float Tick();
// The current frame's time in milliseconds; 16 before the first step.
float GetFrameDelta();
// The clamp of the frame time, 100 ms unless set.
void SetMaxFrameDelta(uint32_t _milliseconds);
uint32_t GetMaxFrameDelta();
// Stores the frame period 1000 / fps in whole milliseconds (0 for 0 fps).
void SetTargetFrameRate(uint32_t _framesPerSecond);
uint32_t GetTargetFramePeriod();
// Frames a fraction of a millisecond long step by whole milliseconds in a cycle (16, 17, 17 at 60
// a second) that runs from the first frame. This starts the cycle again from the current frame,
// so that timers started now step alike whatever frame they start on: a level and its seed
// replay a touch script to one result wherever the run reaches the level.
void RestartStepCycle();
// True once after each RestartStepCycle(): the tick source counts from its current reading on.
bool TakeStepCycleRestart();
// Back to the state before the first step, with the default settings.
void ResetFrameClock();

} // namespace Kelvane::Engine
