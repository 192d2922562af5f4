/*
 * Passes the host's lifecycle calls on to the default event processor and runs functions posted to
 * the host's thread. The lifecycle hooks dispatch their events at once, while posted functions
 * wait in the processor until hostUpdate advances it. A shared list of owners, under its own
 * mutex, decides at run time whether a posted function may still run.
 */
#include "zcs/core/HostHooks.h"

#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "zcs/core/Platform.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace zcs::core {

namespace {

constexpr float kLongestStep = 0.2f; // seconds one update may advance

std::atomic<int64_t> g_previousUpdate{0};

struct Owners {
    std::vector<const void*> list;
    lang::Mutex mutex;
};

Owners& owners()
{
    static Owners* const instance = new Owners; // queued hooks may run during exit
    return *instance;
}

} // namespace

const lang::event::Event<void()> resumeEvent;
const lang::event::Event<void()> pauseEvent;
const lang::event::Event<void()> backgroundEvent;
const lang::event::Event<void()> shutdownEvent;

void hostStart(const char*, const char*)
{
    Platform::initializePaths();
}

void hostUpdate()
{
    const int64_t now = lang::uptimeMillis();
    // A frame 16 ms after the last one advances 0.016 s; a stall of 500 ms is cut to 0.2 s, so
    // timed calls do not all jump ahead. The first update, measured from 0, is limited in the same
    // way.
    const float dt = static_cast<float>(now - g_previousUpdate.load()) * 0.001f;
    lang::event::EventProcessor::updateDefault(std::clamp(dt, 0.0f, kLongestStep));
    g_previousUpdate = now;
}

void hostResume()
{
    // Restarts the clock, so the time spent inactive is not counted in the next update.
    g_previousUpdate = lang::uptimeMillis();
    lang::event::EventProcessor::getDefault().dispatch(resumeEvent);
}

void hostPause()
{
    lang::event::EventProcessor::getDefault().dispatch(pauseEvent);
    lang::event::EventProcessor::getDefault().dispatch(backgroundEvent);
}

void hostShutdown()
{
    lang::event::EventProcessor::getDefault().dispatch(shutdownEvent);
}

std::function<void()> installHook(const void* _owner, const std::function<void()>& _function)
{
    return [_owner, _function] {
        bool listed = false;
        {
            // The lock covers only the lookup. The function runs without it, so it may itself post
            // or remove hooks.
            lang::MutexLock lock(owners().mutex);
            listed = std::find(owners().list.begin(), owners().list.end(), _owner) != owners().list.end();
        }
        if (listed)
            _function();
    };
}

void postHook(const void* _owner, const std::function<void()>& _function, float _delay)
{
    lang::MutexLock lock(owners().mutex);
    // An owner is listed once however many hooks it posts, so a single erase disables them all.
    if (std::find(owners().list.begin(), owners().list.end(), _owner) == owners().list.end())
        owners().list.push_back(_owner);
    lang::event::EventProcessor::getDefault().enqueue(0, _delay, lang::event::runEvent(),
                                                      lang::Functor(installHook(_owner, _function)));
}

void postHook(const void* _owner, const std::function<void()>& _function)
{
    postHook(_owner, _function, 0.0f);
}

void removeHooks(const void* _owner)
{
    lang::MutexLock lock(owners().mutex);
    if (_owner == nullptr)
        owners().list.clear();
    else
        std::erase(owners().list, _owner);
}

} // namespace zcs::core
