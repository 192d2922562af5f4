#pragma once

#include <string>

namespace Kelvane::Platform {

// Our optional modules (the web view's, the video player's) are shared libraries loaded on
// first use, so their large dependencies stay out of the process until a page or a movie opens.
// A module is looked for only beside the executable, under a fixed name: never through the
// environment or the working directory. Loaded once and kept for the process.
//
// The address of the module's entry point; null with the reason (the path tried, the loader's
// message) when the module or its entry is missing.
void* LoadModuleEntry(const std::string& _fileName, const char* _entry, std::string& _error);

} // namespace Kelvane::Platform
