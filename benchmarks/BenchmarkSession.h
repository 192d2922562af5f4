#pragma once
#include "backend/Settings.h"
#include "testsupport/LocalBackendServer.h"
#include "zcs/core/HostHooks.h"
#include "zcs/session/Session.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

// A restored session of a new player of the started local backend, for the cloud
// benchmarks' set-up. A failure aborts: the figures would mean nothing without it.
inline std::shared_ptr<zcs::Session> restoredBenchmarkSession(testsupport::LocalBackendServer& _backend)
{
    zcs::IdentitySessionParameters parameters;
    parameters.serverUrl = _backend.baseUrl();
    parameters.clientId = "app";
    parameters.clientSecret = backend::Settings().clientSecret; // the backend checks the refresh's signature
    auto session = std::make_shared<zcs::Session>(parameters);
    bool done = false;
    session->restore(*_backend.registerPlayer("app"), [&] { done = true; }, [](zcs::Session::ErrorCode) { std::abort(); });
    while (!done) {
        zcs::core::hostUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return session;
}
