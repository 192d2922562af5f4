#pragma once
// The local backend served as a player meets it. Needs KELVANE_DLC_RELEASE_DIR (the content
// release) and KELVANE_BACKEND_DIR (where the shipped configuration document lives).
#include "testsupport/LocalBackendServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Kelvane::Fizzgrove::Testing {

// The backend as a player starts it: every file of the content release (its --assets) and the
// shipped configuration document (its --configuration).
inline ::testing::AssertionResult ServeAsShipped(testsupport::LocalBackendServer& _backend)
{
    if (!_backend.clearAssets())
        return ::testing::AssertionFailure() << "the backend kept its assets";
    for (const auto& file : std::filesystem::directory_iterator(KELVANE_DLC_RELEASE_DIR "files")) {
        if (!file.is_regular_file())
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!_backend.putAsset(file.path().filename().string(), bytes))
            return ::testing::AssertionFailure() << "the backend took no " << file.path();
    }
    std::ifstream shipped(KELVANE_BACKEND_DIR "configuration.json");
    const std::string document((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const auto put = _backend.client()->Put("/_control/configmaster/app", document, "application/json");
    if (document.empty() || !put || put->status / 100 != 2)
        return ::testing::AssertionFailure() << "the backend took no configuration document";
    return ::testing::AssertionSuccess();
}

} // namespace Kelvane::Fizzgrove::Testing
