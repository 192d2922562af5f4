#include "testsupport/GLDrivers.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace testsupport {

namespace {

bool IsGLDriver(const char* _path)
{
    return std::strstr(_path, "/dri/") != nullptr && std::strstr(_path, "_dri.so") != nullptr;
}

} // namespace

void keepGLDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* _info, size_t, void*) {
            if (_info->dlpi_name != nullptr && IsGLDriver(_info->dlpi_name)) {
                // A second reference that is never closed, with unloading turned off for good.
                dlopen(_info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

} // namespace testsupport
