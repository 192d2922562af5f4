#pragma once
#include <functional>
#include <memory>

namespace Kelvane::Engine {

// Something that counts down frame time in milliseconds on the global tween list.
class BaseTween {
public:
    explicit BaseTween(float _duration) : m_remaining(_duration) {}
    virtual ~BaseTween() = default;
    // Counts down, stopping at 0.
    virtual void Update(float _dt);
    bool IsFinished() const { return m_remaining <= 0.0f; }
    float GetRemaining() const { return m_remaining; }

private:
    float m_remaining;
};

class DelayedCallback {
public:
    virtual ~DelayedCallback() = default;
    virtual void Call() = 0;
};

class DelayedCallback0Param : public DelayedCallback {
public:
    explicit DelayedCallback0Param(std::function<void()> _function) : m_function(std::move(_function)) {}
    // The function must not be empty.
    void Call() override { m_function(); }

private:
    std::function<void()> m_function;
};

// Calls its callback once, in the update that finishes its delay.
class DelayedCallTween : public BaseTween {
public:
    DelayedCallTween(std::shared_ptr<DelayedCallback> _callback, float _delay)
        : BaseTween(_delay), m_callback(std::move(_callback))
    {
    }
    void Update(float _dt) override;

private:
    std::shared_ptr<DelayedCallback> m_callback;
};

std::shared_ptr<DelayedCallback> MakeDelayedCallback(std::function<void()> _function);
// Appends a delayed call to the tween list. The callback must only touch objects
// that are still alive when it runs.
void AddDelayedCall(std::shared_ptr<DelayedCallback> _callback, float _delay);
// Advances every tween in list order; finished ones leave the list in the same
// pass, and tweens added during the pass are reached by it.
void UpdateTweens(float _dt);
// Tweens waiting on the list.
size_t GetTweenCount();
// Drops every tween (at exit, and between tests).
void ClearTweens();

} // namespace Kelvane::Engine
