#pragma once
#include "backend/ConnectionServer.h"
#include "backend/Endpoints.h"
#include "backend/FaultScripts.h"
#include "backend/Identities.h"
#include "backend/Players.h"
#include "backend/Settings.h"
#include "backend/Store.h"
#include "backend/Tokens.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace backend {

// Our stand-in for the cloud services: an HTTP or HTTPS server on 127.0.0.1 with
// its state in one SQLite file. Tests start it in their own process (through
// testsupport/LocalBackendServer.h); the local-backend program runs it alone.
// Each endpoint set is added in registerEndpoints; see backend/README.md.
class LocalBackend {
public:
    struct Options {
        int port = 0;              // 0: a free port
        std::string databasePath;  // created when missing
        // HTTPS with either PEM files or a certificate and key in memory (not owned);
        // plain HTTP with neither.
        std::string certificateFile;
        std::string keyFile;
        X509* certificate = nullptr;
        EVP_PKEY* key = nullptr;
        Settings settings;
        // The "/_control/..." routes tests drive the backend with; without them they answer 403.
        // Off unless asked for: they let anyone who reaches the backend change its state.
        bool controlRoutes = false;
        // The most bytes the uploaded assets, kept in memory, may hold together.
        std::size_t assetLimit = std::size_t(256) << 20;
        // Every file of this folder (the content release's files) is served from the start
        // as if uploaded under its name; none when empty.
        std::string assetFolder;
        // The configuration document an application gets until one is uploaded for it,
        // in place of the bare one; none when empty.
        std::string configurationFile;
    };

    explicit LocalBackend(Options _options);
    ~LocalBackend();
    LocalBackend(const LocalBackend&) = delete;
    LocalBackend& operator=(const LocalBackend&) = delete;

    // Opens the store, binds the port and serves on a thread of its own; false
    // with the reason in _error.
    bool start(std::string& _error);
    // Ends serving; requests held by a delay script return at once.
    void stop();

    int port() const { return m_port; }
    bool isSecure() const;
    // "http://127.0.0.1:<port>" or the https form.
    std::string baseUrl() const;

    Store& store() { return m_store; }
    Tokens& tokens() { return *m_tokens; }
    Players& players() { return *m_players; }
    Identities& identities() { return *m_identities; }
    FaultScripts& faults() { return m_faults; }
    Endpoints& endpoints() { return *m_endpoints; }
    const Options& options() const { return m_options; }
    Settings settings() const;
    void setSettings(const Settings& _settings);

    // Waits the time or until the backend stops; true when it stopped.
    bool sleepUnlessStopped(std::chrono::milliseconds _time);

private:
    void registerEndpoints();

    Options m_options;
    std::unique_ptr<ConnectionServer> m_server;
    Store m_store;
    std::unique_ptr<Tokens> m_tokens;
    std::unique_ptr<Players> m_players;
    std::unique_ptr<Identities> m_identities;
    FaultScripts m_faults;
    std::unique_ptr<Endpoints> m_endpoints;
    int m_port = -1;
    std::thread m_listener;
    mutable std::mutex m_mutex;
    std::condition_variable m_stoppedChanged;
    bool m_stopped = false;
    Settings m_settings;
};

} // namespace backend
