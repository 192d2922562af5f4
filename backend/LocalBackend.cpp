#include "backend/LocalBackend.h"

#include "backend/EndpointSets.h"
#include "backend/PatientServer.h"

namespace backend {

namespace {

const char* const kHost = "127.0.0.1";
// How long a connection may wait for its next request, and for its first one too: the server
// closes a connection whose first request comes later, unanswered, so a client starved of CPU
// between its handshake and its request met a closed connection at one second. Stopping waits this
// long for a connection a client still holds idle.
constexpr time_t kKeepAliveSeconds = 10;
// Each open connection holds a thread while it waits, so the pool outnumbers the connections a
// game and its tests keep open (with the library's eight, idle ones kept new ones waiting), and no
// more: each one busy holds a request's memory.
constexpr std::size_t kConnectionThreads = 16;

} // namespace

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
    if (!m_store.open(m_options.databasePath, _error)) {
        _error = "cannot open the database " + m_options.databasePath + ": " + _error;
        return false;
    }
    if (m_options.certificate != nullptr)
        m_server = std::make_unique<httplib::SSLServer>(m_options.certificate, m_options.key);
    else if (!m_options.certificateFile.empty())
        m_server = std::make_unique<httplib::SSLServer>(m_options.certificateFile.c_str(), m_options.keyFile.c_str());
    else
        m_server = std::make_unique<httplib::Server>();
    if (!m_server->is_valid()) {
        _error = "cannot use the certificate " + m_options.certificateFile + " and key " + m_options.keyFile;
        return false;
    }
    m_server->set_keep_alive_timeout(kKeepAliveSeconds);
    m_server->new_task_queue = [] { return new httplib::ThreadPool(kConnectionThreads); };
    // Head and body go out in separate writes: without this each answer waits for a delayed acknowledgement.
    m_server->set_tcp_nodelay(true);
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
    m_port = bindPatiently(*m_server, kHost, m_options.port);
    if (m_port <= 0) {
        _error = "cannot bind " + std::string(kHost) + " port " + std::to_string(m_options.port);
        return false;
    }
    m_listener = std::thread([this] { m_server->listen_after_bind(); });
    // A stop before the accept loop runs would be missed, so start returns only once it runs.
    for (int i = 0; i < 5000 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_server->is_running();
}

void LocalBackend::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_stoppedChanged.notify_all();
    if (m_listener.joinable()) {
        m_server->stop();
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
    return m_stoppedChanged.wait_for(lock, _time, [this] { return m_stopped; });
}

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
