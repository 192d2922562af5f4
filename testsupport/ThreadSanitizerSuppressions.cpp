#include "testsupport/ThreadSanitizerSuppressions.h"

// The server library is built without ThreadSanitizer, which then misses its
// internal synchronisation and reports races inside it. Ignoring its calls
// also hides its socket closes, so a descriptor number the test takes again
// later (a folder it removes) seems to race with the server's last TLS write
// on the old socket, made through OpenSSL.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libcpp-httplib.so\n"
           "called_from_lib:libcpp-httplib.so\n"
           "race:libcrypto.so.3\n";
}

namespace testsupport {

void useThreadSanitizerSuppressions() {}

} // namespace testsupport
