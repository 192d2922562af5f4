#include "testsupport/ThreadSanitizerSuppressions.h"

// The server library and OpenAL are built without ThreadSanitizer, which then
// misses their internal synchronisation and reports races inside them (OpenAL's
// mixer reading the buffers a music stream queues).
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libcpp-httplib.so\n"
           "called_from_lib:libcpp-httplib.so\n"
           "called_from_lib:libopenal.so.1\n";
}

namespace testsupport {

void useThreadSanitizerSuppressions() {}

} // namespace testsupport
