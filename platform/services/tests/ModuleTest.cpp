#include "platform/services/Module.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

namespace Kelvane::Platform {
namespace {

std::string ExecutableFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    const std::string executable(path, length > 0 ? std::size_t(length) : 0);
    return executable.substr(0, executable.rfind('/') + 1);
}

TEST(ModuleLoading, LooksOnlyBesideTheExecutableAndSaysWhereItLooked)
{
    // An absolute path: neither the loader's search path nor the working directory is tried.
    std::string error;
    EXPECT_EQ(LoadModuleEntry("libkelvane_no_such_module.so", "Entry", error), nullptr);
    EXPECT_EQ(error.find("cannot load " + ExecutableFolder() + "libkelvane_no_such_module.so"), 0u) << error;
}

} // namespace
} // namespace Kelvane::Platform
