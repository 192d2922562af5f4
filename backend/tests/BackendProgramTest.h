#pragma once

#include "backend/Endpoints.h"
#include "backend/tests/RequestText.h"
#include "testsupport/LocalBackendServer.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace backend::tests {

// A suite whose backend runs as its program, so what the backend keeps in memory and on disk is its
// own to measure. One backend a suite; players are made through the control route.
class BackendProgramTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_backend = std::make_unique<testsupport::LocalBackendServer>(
            LOCAL_BACKEND_PROGRAM, testsupport::LocalBackendServer::Transport::Http);
        if (!s_backend->start())
            std::abort();
    }
    static void TearDownTestSuite() { s_backend.reset(); }

    static testsupport::LocalBackendServer& backend() { return *s_backend; }

    struct Player {
        std::string id;
        std::string token;
        httplib::Headers headers() const { return {{backend::kAccessTokenHeader, token}}; }
    };
    static Player newPlayer()
    {
        const Json::Value made = jsonOf(backend().controlPost("/_control/players", "{}").value_or(""));
        return {made["playerId"].asString(), made["accessToken"].asString()};
    }

    static int statusOf(const httplib::Result& _result) { return _result ? _result->status : -1; }

    // The database's size with its write-ahead log.
    static std::uintmax_t databaseBytes()
    {
        std::uintmax_t bytes = 0;
        for (const std::string& path : {backend().databasePath(), backend().databasePath() + "-wal"}) {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(path, error);
            bytes += error ? 0 : size;
        }
        return bytes;
    }

private:
    static inline std::unique_ptr<testsupport::LocalBackendServer> s_backend;
};

} // namespace backend::tests
