#pragma once

#include <string>

namespace skeletal {

// Logs what went wrong with a file or call: "ERROR: <subject>: <problem>".
void LogError(const char* _subject, const std::string& _problem);

} // namespace skeletal
