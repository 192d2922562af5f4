#pragma once
#include <cstdint>

namespace Kelvane::Engine {

enum AnimationPlayMode : int32_t { kPlayOnce = 0, kPlayLoop = 1, kPlayPingPongOnce = 2, kPlayPingPong = 3 };

// A playable clip: time runs forward (or back while reversed) over the duration,
// the play mode decides what happens at the ends, and every step hands the
// progress in [0, 1] to Apply. Times are seconds.
class Animation {
public:
    Animation() = default;
    virtual ~Animation() = default;
    virtual void Apply(float _progress) = 0;

    // From the start in this mode, applied at once.
    void Play(int32_t _mode);
    void Update(float _dt);
    void SetDuration(float _duration);
    void SetRepeatCount(int32_t _count) { m_repeatCount = _count; }

    float GetProgress() const { return m_progress; }
    float GetDuration() const { return m_duration; }
    float GetTime() const { return m_time; }
    int32_t GetCounter() const { return m_counter; }
    bool IsPlaying() const { return m_playing; }
    bool IsReversed() const { return m_reversed; }

    // Durations below this play as a single step to the end.
    static constexpr float kMinDuration = 1.0f / 5120.0f;

private:
    // Counts a completed loop or return; false when that was the last one.
    bool CountRepeat();

    float m_progress = 0.0f;
    float m_duration = 0.0f;
    float m_time = 0.0f;
    int32_t m_counter = 0;
    int32_t m_repeatCount = 0; // 0 = without end
    int32_t m_playMode = kPlayOnce;
    bool m_playing = false;
    bool m_reversed = false;
};

} // namespace Kelvane::Engine
