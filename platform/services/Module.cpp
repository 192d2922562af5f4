/*
 * Finds the executable's folder, loads the named library from it and looks up the entry symbol,
 * stopping at the first step that fails with null and a reason in _error.
 */
#include "platform/services/Module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace Kelvane::Platform {

namespace {

// The folder of the running executable, with its slash; empty when it cannot be read.
std::string ExecutableFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    // readlink writes no terminator, so the returned length bounds the text.
    const std::string executable(path, static_cast<std::size_t>(length));
    return executable.substr(0, executable.rfind('/') + 1);
}

} // namespace

void* LoadModuleEntry(const std::string& _fileName, const char* _entry, std::string& _error)
{
    const std::string folder = ExecutableFolder();
    if (folder.empty()) {
        _error = "cannot find the executable's folder for " + _fileName;
        return nullptr;
    }
    const std::string path = folder + _fileName;
    // A path with a slash makes dlopen skip its library search. RTLD_NOW makes an unresolved
    // function fail here, not at its first call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = dlerror();
        _error = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown error");
        return nullptr;
    }
    void* entry = dlsym(module, _entry);
    if (entry == nullptr) {
        _error = path + " has no " + _entry;
        return nullptr;
    }
    // The handle is never closed, so the returned address stays valid.
    return entry;
}

} // namespace Kelvane::Platform
