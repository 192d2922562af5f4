/*
 * Queues one delayed firing of an event and turns it into a call of the stored callback. The
 * constructor and each stop of a running timer link onTimeout to a fresh event, the one the next
 * start enqueues.
 */
#include "zcs/core/Timer.h"

#include "tarnel/modules/lang/event/EventProcessor.h"

namespace zcs {

Timer::Timer()
{
    connect();
}

void Timer::connect()
{
    m_link = lang::event::EventProcessor::getDefault().doListen(m_event, [this] { onTimeout(); });
}

void Timer::setCallback(std::function<void()> _callback)
{
    m_callback = std::move(_callback);
}

void Timer::start(int32_t _delaySeconds)
{
    stop();
    m_running = true;
    lang::event::EventProcessor::getDefault().enqueue(0, static_cast<float>(_delaySeconds), m_event);
}

void Timer::stop()
{
    if (!m_running)
        return;
    m_event = lang::event::Event<void()>();
    connect();
    m_running = false;
}

void Timer::onTimeout()
{
    m_running = false;
    // The running flag is cleared and the callback copied first, so the callback may restart the
    // timer or set another callback.
    const std::function<void()> callback = m_callback;
    if (callback)
        callback();
}

} // namespace zcs
