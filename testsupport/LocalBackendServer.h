#pragma once
#include "backend/FaultScripts.h"
#include "testsupport/TestCertificates.h"

#include <httplib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace backend {
class LocalBackend;
}

namespace testsupport {

// Our local backend for tests: started in this process, or as the local-backend
// program, on 127.0.0.1 and a free port, over HTTP or over HTTPS with a
// certificate of a test authority (caFile() names its PEM file, for clients to
// trust). The database lives in a temporary folder removed with the helper unless
// a path is given. The control calls script faults and read what arrived; the
// backend serves them unless started without them.
class LocalBackendServer {
public:
    enum class Transport { Http, Https };
    // The key the backend proves store purchases with: a store whose receipts tests send it
    // signs with this one (Kelvane::Store::Settings::receiptKey).
    static constexpr const char* kStoreKey = "local-backend-test-store-key";

    // In this process.
    explicit LocalBackendServer(Transport _transport, const std::string& _databasePath = "");
    enum class Control { On, Off };

    // As the program at _programPath, in a process of its own, with the options in
    // _arguments besides those of its port, database, certificate, parent and control routes.
    LocalBackendServer(const std::string& _programPath, Transport _transport, const std::string& _databasePath = "",
                       std::vector<std::string> _arguments = {}, Control _control = Control::On);
    ~LocalBackendServer();
    LocalBackendServer(const LocalBackendServer&) = delete;
    LocalBackendServer& operator=(const LocalBackendServer&) = delete;

    // False (with the reason on standard error) when it did not come up.
    bool start();
    // In-process: stops serving. Program: ends it with SIGTERM and waits.
    void stop();
    // Program only: ends it at once with SIGKILL, as a crash would.
    void kill();

    // "http://127.0.0.1:<port>" or the https form.
    const std::string& baseUrl() const { return m_baseUrl; }
    // The program's process; -1 in-process or before start.
    pid_t processId() const { return m_process; }
    // Program only: the most memory its process has held so far, in kB (VmHWM); -1 when unknown.
    long peakMemoryKb() const;
    const std::string& databasePath() const { return m_databasePath; }
    // The test authority's certificate; empty over HTTP.
    const std::string& caFile() const { return m_caFile; }

    // Control calls; false or nothing when the backend did not accept them.
    bool addFault(const std::string& _path, const backend::Fault& _fault);
    bool clearFaults();
    int64_t requestCount(const std::string& _path);
    // When the latest requests to the path arrived (at most 32), oldest first, in milliseconds of
    // the backend's steady clock; nothing when the backend did not answer.
    std::optional<std::vector<int64_t>> requestArrivals(const std::string& _path);
    bool resetRequestCounts();
    bool setAccessTokenLifetime(int _seconds);
    std::optional<int64_t> playerCount();
    // Uploads a version of an asset (for players of the segment when one is given);
    // the path of its file on the backend's content server.
    std::optional<std::string> putAsset(const std::string& _name, const std::string& _bytes,
                                        const std::string& _segment = "");
    // Forgets the assets and the recorded ranges.
    bool clearAssets();
    // The "Range" headers of the asset file GETs since clearAssets ("" for none).
    std::optional<std::vector<std::string>> assetRanges();
    // Registers a new player (of any application: the backend shares its players)
    // without the signed request; its refresh token.
    std::optional<std::string> registerPlayer(const std::string& _clientId);
    // Any other control call: the answer's body, nothing for a status of 300 or more.
    std::optional<std::string> controlPost(const std::string& _path, const std::string& _json);

    // A client of this backend that trusts its certificate.
    std::unique_ptr<httplib::Client> client() const;

private:
    bool startProgram();

    Transport m_transport;
    std::string m_programPath; // empty in-process
    std::vector<std::string> m_arguments;
    Control m_control = Control::On;
    std::string m_folder;      // temporary, removed at the end; empty when not ours
    std::string m_databasePath;
    std::string m_caFile;
    std::string m_certificateFile;
    std::string m_keyFile;
    std::unique_ptr<TestCertificateAuthority> m_authority;
    KeyAndCertificate m_identity;
    std::unique_ptr<backend::LocalBackend> m_inProcess;
    pid_t m_process = -1;
    std::string m_baseUrl;
};

} // namespace testsupport
