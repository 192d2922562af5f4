// Installs the crash handler into the outbox named by the first argument, then aborts.
#include "platform/crash/CrashReporter.h"

#include <cstdlib>

int main(int _argc, char** _argv)
{
    if (_argc != 2)
        return 2;
    Kelvane::Crash::CrashReporter reporter({"", "", _argv[1]});
    reporter.Start(nullptr);
    std::abort();
}
