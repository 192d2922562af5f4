/*
 * Runs the backend server on its own thread and owns what its request handlers share. Starting
 * opens the database, picks plain or TLS serving, builds the services on the store, registers the
 * routes, binds the port and only then starts the thread. Stopping wakes sleeping handlers, ends
 * the thread and closes the database last. One mutex guards both the settings and the stop flag.
 */
#include "backend/LocalBackend.h"

#include "backend/EndpointSets.h"

namespace backend {

namespace {

const char* const kHost = "127.0.0.1";

} // namespace

// The settings come from m_options, as _options is already moved from; this needs m_options
// declared before m_settings.
LocalBackend::LocalBackend(Options _options) : m_options(std::move(_options)), m_settings(m_options.settings) {}

LocalBackend::~LocalBackend()
{
    stop();
}

bool LocalBackend::isSecure() const
{
    return m_options.certificate != nullptr || !m_options.certificateFile.empty();
}

bool LocalBackend::start(std::string& _error)
{
    // The store comes first: the services take it, and endpoint sets create their tables in it.
    if (!m_store.open(m_options.databasePath, _error)) {
        _error = "cannot open the database " + m_options.databasePath + ": " + _error;
        return false;
    }
    // A certificate given in memory wins over one named by file.
    if (m_options.certificate != nullptr)
        m_server = std::make_unique<ConnectionServer>(m_options.certificate, m_options.key);
    else if (!m_options.certificateFile.empty())
        m_server = std::make_unique<ConnectionServer>(m_options.certificateFile, m_options.keyFile);
    else
        m_server = std::make_unique<ConnectionServer>();
    if (!m_server->is_valid()) {
        _error = "cannot use the certificate " + m_options.certificateFile + " and key " + m_options.keyFile;
        return false;
    }
    try {
        m_tokens = std::make_unique<Tokens>(m_store);
        m_players = std::make_unique<Players>(m_store);
        m_identities = std::make_unique<Identities>(m_store);
        m_endpoints = std::make_unique<Endpoints>(*m_server, *this, m_options.controlRoutes);
        registerEndpoints();
        m_endpoints->refuseOtherBodies();
    } catch (const std::exception& error) {
        _error = error.what();
        return false;
    }
    m_port = m_server->bindTo(kHost, m_options.port);
    if (m_port <= 0) {
        _error = "cannot bind " + std::string(kHost) + " port " + std::to_string(m_options.port);
        return false;
    }
    // Connections queue from the bind on; the loop takes them once it runs.
    m_listener = std::thread([this] { m_server->serve(); });
    return true;
}

void LocalBackend::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_stoppedChanged.notify_all();
    // A start that failed leaves no thread, and perhaps no server, so the shutdown is skipped
    // then.
    if (m_listener.joinable()) {
        m_server->shutDown();
        m_listener.join();
    }
    m_store.close();
}

std::string LocalBackend::baseUrl() const
{
    return std::string(isSecure() ? "https" : "http") + "://" + kHost + ":" + std::to_string(m_port);
}

Settings LocalBackend::settings() const
{
    // The caller gets a copy, so a later change does not reach it in the middle of its work.
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void LocalBackend::setSettings(const Settings& _settings)
{
    std::lock_guard lock(m_mutex);
    m_settings = _settings;
}

bool LocalBackend::sleepUnlessStopped(std::chrono::milliseconds _time)
{
    std::unique_lock lock(m_mutex);
    // Returns true as soon as the backend stops, at once if it already has, and false after the
    // full time. The wait releases the mutex, so settings stay readable meanwhile.
    return m_stoppedChanged.wait_for(lock, _time, [this] { return m_stopped; });
}

// Runs inside the try block of start, so an exception from a set becomes a failed start with its
// message.
void LocalBackend::registerEndpoints()
{
    addControlEndpoints(*m_endpoints);
    addEchoEndpoints(*m_endpoints);
    addSessionEndpoints(*m_endpoints);
    addPlayerEndpoints(*m_endpoints);
    addIdentityEndpoints(*m_endpoints);
    addGraphEndpoints(*m_endpoints);
    addTracerEndpoints(*m_endpoints);
    addConsentEndpoints(*m_endpoints);
    addErasureEndpoints(*m_endpoints);
    addContentEndpoints(*m_endpoints);
    addAssetEndpoints(*m_endpoints);
    addCatalogEndpoints(*m_endpoints);
    addWalletEndpoints(*m_endpoints);
    addRewardEndpoints(*m_endpoints);
    addPaymentBrokerEndpoints(*m_endpoints);
    addConfigurationEndpoints(*m_endpoints);
    addLeaderboardEndpoints(*m_endpoints);
    addMessagingEndpoints(*m_endpoints);
    addStorageEndpoints(*m_endpoints);
    addPushEndpoints(*m_endpoints);
    addAdsEndpoints(*m_endpoints);
    addAnalyticsEndpoints(*m_endpoints);
    addHelpDeskEndpoints(*m_endpoints);
    addCrashEndpoints(*m_endpoints);
    addLeaderboardWebEndpoints(*m_endpoints);
}

} // namespace backend
