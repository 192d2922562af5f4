#pragma once
#include "platform/device/Device.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/io/tests/TempFolder.h"
#include "tarnel/modules/lang/tests/CapturingLog.h"
#include "tarnel/modules/net/TrustStore.h"
#include "tarnel/modules/pf/DataFolder.h"
#include "tarnel/modules/pf/DeviceID.h"
#include "backend/Settings.h"
#include "testsupport/LocalBackendServer.h"
#include "zcs/core/HostHooks.h"
#include "zcs/session/Session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// What every cloud test program shares: its files in a temporary folder, the
// records every log listener sees, and one local backend over HTTPS that the
// platform trusts. Made once, before any test runs; gtest deletes it at the end.
class CloudTestEnvironment : public testing::Environment {
public:
    static CloudTestEnvironment& get() { return *s_instance; }

    CloudTestEnvironment() { s_instance = this; }

    // Not in the constructor: that runs during static initialisation, before the
    // platform library's own statics are made.
    void SetUp() override
    {
        setenv("KELVANE_DOCUMENTS_DIR", (m_folder / "documents").c_str(), 1);
        setenv("KELVANE_CACHES_DIR", (m_folder / "caches").c_str(), 1);
        io::setAppDataPath(m_folder.path());
        pf::setDataFolder(m_folder / "data");
        TempFolder::writeFile(m_folder / "machine-id", "0123456789abcdef0123456789abcdef\n");
        pf::DeviceID::setMachineIdFile(m_folder / "machine-id");
    }

    void TearDown() override { m_backend.reset(); }

    testsupport::LocalBackendServer& backend()
    {
        if (!m_backend) {
            m_backend = std::make_unique<testsupport::LocalBackendServer>(
                testsupport::LocalBackendServer::Transport::Https);
            if (!m_backend->start())
                std::abort();
            net::TrustStore::addCaFile(m_backend->caFile());
        }
        return *m_backend;
    }

    CapturingLog& log() { return m_log; }
    const TempFolder& folder() const { return m_folder; }

    // Parameters of an application of the backend.
    zcs::IdentitySessionParameters parameters()
    {
        zcs::IdentitySessionParameters parameters;
        parameters.serverUrl = backend().baseUrl();
        parameters.clientId = "app";
        parameters.clientVersion = "1.0";
        parameters.clientSecret = backend::Settings().clientSecret; // the backend checks signatures with it
        parameters.distributionChannel = "Desktop";
        parameters.buildId = "production";
        return parameters;
    }

private:
    static inline CloudTestEnvironment* s_instance = nullptr;
    TempFolder m_folder;
    CapturingLog m_log;
    std::unique_ptr<testsupport::LocalBackendServer> m_backend;
};

// Runs host updates on this thread until the condition holds or the time passes
// (long, for loaded machines: a passing test returns as soon as it holds).
template <class Condition>
bool pumpUntil(Condition _condition, std::chrono::milliseconds _longest = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + _longest;
    while (!_condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        zcs::core::hostUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs host updates for the whole time.
inline void pumpFor(std::chrono::milliseconds _time)
{
    pumpUntil([] { return false; }, _time);
}

// Starts this test program again as a process of its own that runs only the
// (disabled) test "Suite.DISABLED_Name", with the variables ("NAME=value") added
// to this environment; its process id, or -1.
inline pid_t spawnTestProcess(const std::string& _test, const std::vector<std::string>& _variables)
{
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.push_back(*variable);
    for (const std::string& variable : _variables)
        environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    std::string self = Kelvane::Platform::GetExecutablePath();
    if (self.empty())
        return -1;
    std::string filter = "--gtest_filter=" + _test;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* arguments[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = -1;
    return posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, environment.data()) == 0 ? child : -1;
}
