#pragma once
#include "tarnel/modules/lang/Functor.h"
#include "tarnel/modules/lang/Object.h"

#include <thread>

namespace lang {

// A platform thread started at construction. The body must be stopped (for example
// through a lang::Signal it waits on) before the last reference goes, or the
// destructor blocks until the body returns. A body may end quietly by throwing
// lang::ThreadInterruptedException; any other exception terminates the process
// after an ERROR log line.
class Thread : public Object {
public:
    // Throws std::system_error when the thread cannot be made.
    Thread(Functor _body, bool _joinOnDestroy);
    ~Thread() override;

private:
    static void executeThread(const Functor& _body);

    bool m_joinOnDestroy;
    std::thread m_thread;
};

// Names the calling thread (the platform keeps at most 15 characters).
void setCurrentThreadName(const char* _name);

} // namespace lang
