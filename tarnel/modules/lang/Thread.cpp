/*
 * Runs a functor on its own thread and decides how that thread ends. The constructor starts
 * executeThread, which calls the body and turns escaping exceptions into either a quiet end or
 * process termination; the destructor joins or detaches.
 */
#include "tarnel/modules/lang/Thread.h"

#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/lang/Log.h"

#include <cstdio>
#include <exception>
#include <pthread.h>
#include <string>

namespace lang {

Thread::Thread(Functor _body, bool _joinOnDestroy)
    : m_joinOnDestroy(_joinOnDestroy), m_thread(&Thread::executeThread, std::move(_body))
{
}

Thread::~Thread()
{
    if (!m_thread.joinable())
        return;
    // A body that drops the last reference to its own thread cannot join itself.
    if (m_joinOnDestroy && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    else
        m_thread.detach();
}

// Static and given the thread's own copy of the body, so a detached thread can outlive its Thread
// object.
void Thread::executeThread(const Functor& _body)
{
    try {
        _body();
    } catch (const ThreadInterruptedException&) {
        return;
    } catch (const std::exception& exception) {
        log::log("", __FILE__, "executeThread", __LINE__, log::Error,
                 "Unhandled exception, terminating. Exception message: %s", exception.what());
        std::fflush(stdout);
        std::terminate();
    } catch (...) {
        log::log("", __FILE__, "executeThread", __LINE__, log::Error, "Unhandled exception, terminating");
        std::fflush(stdout);
        std::terminate();
    }
}

void setCurrentThreadName(const char* _name)
{
    // pthread_setname_np refuses a longer name outright, so it is cut to 15 bytes plus terminator.
    const std::string name = std::string(_name != nullptr ? _name : "").substr(0, 15);
    pthread_setname_np(pthread_self(), name.c_str());
}

} // namespace lang
