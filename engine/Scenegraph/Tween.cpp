/*
 * Keeps one process-wide list of countdowns. AddDelayedCall appends to it, and UpdateTweens
 * advances the entries and erases those that have run out, which for a delayed call is right after
 * its callback has run.
 */
#include "engine/Scenegraph/Tween.h"

#include <vector>

namespace Kelvane::Engine {

namespace {

std::vector<std::shared_ptr<BaseTween>>& TweenList()
{
    static std::vector<std::shared_ptr<BaseTween>> s_list;
    return s_list;
}

} // namespace

void BaseTween::Update(float _dt)
{
    const float remaining = m_remaining - _dt;
    m_remaining = remaining <= 0.0f ? 0.0f : remaining;
}

void DelayedCallTween::Update(float _dt)
{
    // Delay 100 with steps of 60: 40 is left, then -20 is stored as 0 and the callback runs.
    BaseTween::Update(_dt);
    if (IsFinished())
        m_callback->Call();
}

std::shared_ptr<DelayedCallback> MakeDelayedCallback(std::function<void()> _function)
{
    return std::make_shared<DelayedCallback0Param>(std::move(_function));
}

void AddDelayedCall(std::shared_ptr<DelayedCallback> _callback, float _delay)
{
    TweenList().push_back(std::make_shared<DelayedCallTween>(std::move(_callback), _delay));
}

void UpdateTweens(float _dt)
{
    std::vector<std::shared_ptr<BaseTween>>& list = TweenList();
    for (size_t index = 0; index < list.size();) {
        // Held here: the call may grow the list and move its storage.
        const std::shared_ptr<BaseTween> tween = list[index];
        tween->Update(_dt);
        // An erase slides the next tween into this index, so the index moves on only when the
        // tween stays.
        if (tween->IsFinished())
            list.erase(list.begin() + std::ptrdiff_t(index));
        else
            ++index;
    }
}

size_t GetTweenCount()
{
    return TweenList().size();
}

void ClearTweens()
{
    TweenList().clear();
}

} // namespace Kelvane::Engine
