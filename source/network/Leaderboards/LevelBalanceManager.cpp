/*
 * Fetches a table of level values from a web service and gives its entries out while a remote
 * setting allows it. Changes of the session or the setting mark a request as due, and Update sends
 * it once the setting is on and a token is known. The answer comes through the Receiver to
 * OnResponse, ParseLevels refills m_table, and ApplyBalance opens it to GetLevelBalance and tells
 * the listeners. Switching the setting off hides the table and leaves its entries in place.
 */
#include "source/network/Leaderboards/LevelBalanceManager.h"

#include "crosslane/Hivelet/SessionService.h"
#include "crosslane/IHttpRequest.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/IO/FileUtils.h"
#include "platform/services/PercentEncoding.h"
#include "source/network/Leaderboards/LeaderboardWebClient.h"
#include "source/state/ConnectionManager.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(LevelBalanceManager);

using Crosslane_Legacy::HttpRequestService;

namespace {

constexpr const char* kLevelsPath = "/api/v2/levels?";

// JsonCpp's isInt also accepts a real number without a fraction that fits an int: 30.0 gives 30,
// while 30.5, text, null and numbers out of range give 0, which ParseLevels takes as missing.
int32_t Whole(const Json::Value& _value)
{
    return _value.isInt() ? _value.asInt() : 0;
}

// Passing through uint32_t keeps the time from being negative, and the 64-bit result leaves room
// to add a retry interval without overflow.
int64_t NowSeconds()
{
    return int64_t(uint32_t(Engine::Time::Now()));
}

Crosslane_Legacy::ServiceManager* Services()
{
    return Crosslane_Legacy::ServiceManager::GetInstance();
}

} // namespace

// The answer's target: it stays while a request is in flight, also after its manager has
// gone, and forwards the answer while the manager lives.
struct LevelBalanceManager::Receiver : Crosslane_Legacy::SignalListener {
    LevelBalanceManager* owner = nullptr;
    int inFlight = 0;

    // No answer will come: for a living manager, the request failed.
    void OnServiceClosing()
    {
        // Nothing failed when nothing was in flight. There is nothing to delete either: a receiver
        // without a manager exists only while its count is above 0.
        if (inFlight == 0)
            return;
        inFlight = 0;
        if (owner == nullptr) {
            delete this;
            return;
        }
        owner->OnResponse(HttpRequestService::Response{});
    }

    void OnAnswer(HttpRequestService::RequestHandle, const HttpRequestService::Response& _response)
    {
        // Lowered first, so that the test below sees 0 at the last answer due, which frees a
        // receiver whose manager has gone.
        --inFlight;
        if (owner != nullptr)
            owner->OnResponse(_response);
        else if (inFlight == 0)
            delete this;
    }
};

LevelBalanceManager::LevelBalanceManager(std::string _host)
    : m_host(std::move(_host)), m_receiver(new Receiver)
{
    m_receiver->owner = this;
    while (!m_host.empty() && m_host.back() == '/')
        m_host.pop_back();
    ConnectionManager& connection = ConnectionManager::GetInstance();
    connection.onSessionChanged.Connect({this, &LevelBalanceManager::OnSessionChanged});
    // A session handed over before the component was made counts as a change.
    if (connection.GetSession())
        OnSessionChanged();
    ConnectRemoteSettings();
}

LevelBalanceManager::~LevelBalanceManager()
{
    ConnectionManager::GetInstance().onSessionChanged.Disconnect({this, &LevelBalanceManager::OnSessionChanged});
    // An answer still due needs the receiver as its target, so it is only cut off from the manager
    // here and deletes itself later.
    if (m_receiver->inFlight == 0)
        delete m_receiver;
    else
        m_receiver->owner = nullptr;
}

std::string LevelBalanceManager::DefaultHost()
{
    return LeaderboardWebClient::DefaultHost();
}

LevelBalanceManager* LevelBalanceManager::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<LevelBalanceManager>() : nullptr;
}

void LevelBalanceManager::ConnectRemoteSettings()
{
    auto* remote = Services() != nullptr ? Services()->GetService<Crosslane_Legacy::RemoteSettingsService>() : nullptr;
    if (remote == nullptr)
        return;
    // The kit's services are made again for each run of the application's services, and a new
    // one may take a gone one's address: connecting again is harmless, a connection is kept once.
    remote->onSettingsChanged.Connect({this, &LevelBalanceManager::OnRemoteSettingsChanged});
    // Update comes through here each time; this test keeps the settings from being read again
    // while the service is the same. Later changes arrive by the signal.
    if (remote == m_remote)
        return;
    // Set before the call, because OnRemoteSettingsChanged reads the settings through m_remote and
    // returns at once when it is null.
    m_remote = remote;
    OnRemoteSettingsChanged();
}

void LevelBalanceManager::OnSessionChanged()
{
    const ConnectionManager::SessionPtr& session = ConnectionManager::GetInstance().GetSession();
    // Without a session the token becomes empty, and Update then holds the due request back until
    // a session brings one.
    m_accessToken = session ? session->GetAccessToken().GetToken() : std::string();
    m_requestDue = true;
}

void LevelBalanceManager::OnRemoteSettingsChanged()
{
    if (m_remote == nullptr)
        return;
    const Json::Value& settings = m_remote->GetSettings();
    const Json::Value& section = settings.isObject() ? settings["levelBalanceManager"] : Json::Value::nullSingleton();
    // Settings without this section leave the switch as it was. Within the section, an "isEnabled"
    // that is absent or not a boolean means off.
    if (!section.isObject())
        return;
    const Json::Value& enabled = section["isEnabled"];
    const bool was = m_enabled;
    m_enabled = enabled.isBool() && enabled.asBool();
    // Only a change acts, so settings that repeat the same value neither signal the levels again
    // nor ask for another table.
    if (was && !m_enabled) {
        RevertBalance();
        m_status = eStatus_Idle;
    } else if (!was && m_enabled) {
        m_requestDue = true;
    }
}

void LevelBalanceManager::Update()
{
    ConnectRemoteSettings();
    // A time of 0 means nothing was sent yet, so there is nothing to repeat. The comparison is
    // strict: sent at second 1000 with an interval of 60, the request is due again from second
    // 1061.
    if (m_lastRequestTime != 0 && m_status != eStatus_InFlight
        && m_lastRequestTime + m_retryInterval < NowSeconds())
        m_requestDue = true;
    // While the setting is off or the token is empty the flag stays set, so the request goes out
    // at the first Update that finds both.
    if (m_requestDue && m_enabled && !m_accessToken.empty()) {
        m_requestDue = false;
        SendRequest();
    }
}

void LevelBalanceManager::SendRequest()
{
    auto* http = Services() != nullptr ? Services()->GetService<HttpRequestService>() : nullptr;
    if (http == nullptr || m_host.empty())
        return;
    HttpRequestService::Request request;
    // The token is escaped: as a query value it must not end the parameter or add one.
    request.url = m_host + kLevelsPath + "platform=mobile&accessToken=" + Platform::PercentEscape(m_accessToken);
    request.maxBodySize = std::size_t(1) << 20;
    ++m_receiver->inFlight;
    // Connected at each request, since the service found now may be another one than last time.
    http->onClosing.Connect({m_receiver, &Receiver::OnServiceClosing});
    http->Send(request, {m_receiver, &Receiver::OnAnswer});
    m_status = eStatus_InFlight;
    m_lastRequestTime = NowSeconds();
}

void LevelBalanceManager::OnResponse(const HttpRequestService::Response& _response)
{
    if (_response.state != Crosslane_Legacy::IHttpRequest::eCompleted || _response.statusCode != 200
        || _response.body == nullptr) {
        Engine::LogInfo(("LevelBalanceManager: the level table request failed (status "
                         + std::to_string(_response.statusCode) + ")")
                            .c_str());
        m_status = eStatus_Failed;
        m_retryInterval = kFailureRetrySeconds;
        return;
    }
    // Status and interval are set before the body is read: a 200 answer with unusable JSON is
    // asked for again after 3600 seconds, not 60, and the table stays as it was.
    m_status = eStatus_Received;
    m_retryInterval = kRetrySeconds;
    Json::Value root;
    std::string problem;
    if (!Engine::FileUtils::ParseJson(_response.body->data(), _response.body->size(), false, root, problem)
        || !root.isObject() || !root.isMember("levels")) {
        Engine::LogError(("LevelBalanceManager: the level table is not an object with \"levels\": " + problem).c_str());
        return;
    }
    ParseLevels(root["levels"]);
}

void LevelBalanceManager::ParseLevels(const Json::Value& _levels)
{
    // The answer replaces the table and is not merged into it, so a level it leaves out has no
    // entry afterwards.
    m_table.clear();
    if (!_levels.isArray()) {
        Engine::LogError("LevelBalanceManager: \"levels\" is not an array; the table is emptied");
        return;
    }
    for (const Json::Value& entry : _levels) {
        if (entry.isNull())
            continue;
        LevelBalance balance;
        const Json::Value& scores = entry.isObject() ? entry["scores"] : Json::Value::nullSingleton();
        // An entry that is not an object, such as a bare 5, keeps its zeros and is refused below
        // with id 0.
        if (entry.isObject()) {
            balance.id = Whole(entry["id"]);
            balance.moves = Whole(entry["moves"]);
            // Missing scores become 0: [1000, 2000, 3000] leaves the fourth at 0 and the entry is
            // refused. A fifth score or later is ignored.
            for (Json::ArrayIndex i = 0; i < 4; ++i)
                balance.scores[i] = scores.isArray() && i < scores.size() ? Whole(scores[i]) : 0;
        }
        bool complete = balance.id != 0 && balance.moves != 0;
        for (int32_t score : balance.scores)
            complete = complete && score != 0;
        if (!complete) {
            Engine::LogError(("LevelBalanceManager: level table entry of id " + std::to_string(balance.id)
                              + " skipped: id, moves and four scores must be whole numbers other than 0")
                                 .c_str());
            continue;
        }
        // When two complete entries share an id, the later one wins.
        m_table[balance.id] = balance;
    }
    // Reached also when the array was empty or no entry was accepted: listeners then hear true,
    // though no level has an entry.
    ApplyBalance();
}

void LevelBalanceManager::ApplyBalance()
{
    // Set before the signal, so that a listener calling GetLevelBalance from it already gets the
    // new entries.
    m_applied = true;
    m_balanceChanged.Emit(true);
}

void LevelBalanceManager::RevertBalance()
{
    // The table is kept; the levels go back to their files' values.
    m_applied = false;
    m_balanceChanged.Emit(false);
}

// The pointer leads into m_table and is valid until the next answer clears it, so callers should
// read it at once or copy the entry.
const LevelBalance* LevelBalanceManager::GetLevelBalance(int32_t _level) const
{
    if (!m_enabled || !m_applied)
        return nullptr;
    const auto found = m_table.find(_level);
    return found != m_table.end() ? &found->second : nullptr;
}

} // namespace Kelvane::Fizzgrove
