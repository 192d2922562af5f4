#include "testsupport/ThreadSanitizerSuppressions.h"

// The server library is built without ThreadSanitizer, which then misses its
// internal synchronisation and reports races inside it.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libcpp-httplib.so\n"
           "called_from_lib:libcpp-httplib.so\n";
}

namespace testsupport {

void useThreadSanitizerSuppressions() {}

} // namespace testsupport
