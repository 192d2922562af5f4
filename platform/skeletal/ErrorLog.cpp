/*
 * Writes a subject and its problem to the standard error stream.
 */
#include "platform/skeletal/ErrorLog.h"

#include <cstdio>

namespace skeletal {

void LogError(const char* _subject, const std::string& _problem)
{
    std::fprintf(stderr, "ERROR: %s: %s\n", _subject, _problem.c_str());
}

} // namespace skeletal
