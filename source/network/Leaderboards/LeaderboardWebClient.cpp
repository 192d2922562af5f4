/*
 * Builds the addresses and JSON bodies of board, score and reward requests, sends them through
 * Send and turns usable answers into queued results. Requests in flight are counted on a
 * heap-allocated Receiver, which passes an answer to OnAnswer while the client lives. OnAnswer
 * clears the address's in-flight mark, checks the status and lets ReadAnswer sort the body by the
 * request's address. PopResult then gives the results out in the order they arrived. The access
 * token goes into the address as it is built, so it has to be set before a request is made.
 */
#include "source/network/Leaderboards/LeaderboardWebClient.h"

#include "crosslane/IHttpRequest.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "platform/services/PercentEncoding.h"

#include <json/writer.h>

#include <cstdlib>
#include <functional>

namespace Kelvane::Fizzgrove {

using Crosslane_Legacy::HttpRequestService;

namespace {

constexpr const char* kPath = "/api/v1/leaderboard";
constexpr int32_t kGet = 0;
constexpr int32_t kPost = 1;

// m_pending holds these hashes instead of the addresses, so the token is not kept there; two
// addresses with equal hashes would count as one request.
std::size_t HashOf(const std::string& _url)
{
    return std::hash<std::string>()(_url);
}

std::string Styled(const Json::Value& _body)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    return Json::writeString(writer, _body);
}

// What a log line may say of a request: never its query, which holds the token.
const char* KindName(const std::string& _url)
{
    if (_url.find("/score") != std::string::npos)
        return "score post";
    if (_url.find("/reward") != std::string::npos)
        return "reward claim";
    return "board request";
}

} // namespace

// The answers' target: it stays while requests are in flight, also after its client
// has gone, and forwards them while the client lives.
struct LeaderboardWebClient::Receiver : Crosslane_Legacy::SignalListener {
    LeaderboardWebClient* client = nullptr;
    int inFlight = 0;

    // No answer will come; a living client sends nothing more to the gone service.
    void OnServiceClosing()
    {
        inFlight = 0;
        if (client == nullptr) {
            // With the client gone, the receiver existed only for the answers that were due, so it
            // frees itself here.
            delete this;
            return;
        }
        client->m_http = nullptr;
        client->m_pending.clear();
    }

    void OnAnswer(HttpRequestService::RequestHandle _handle, const HttpRequestService::Response& _response)
    {
        // The count falls before the answer is forwarded, so the client no longer sees this
        // request as in flight while it handles the answer. After the client has gone, the last
        // answer frees the receiver: with two due, the first leaves 1 and the second 0.
        --inFlight;
        if (client != nullptr)
            client->OnAnswer(_handle->GetRequest(), _response);
        else if (inFlight == 0)
            delete this;
    }
};

LeaderboardWebClient::LeaderboardWebClient(HttpRequestService* _http, std::string _host)
    : m_http(_http), m_host(std::move(_host)), m_receiver(new Receiver)
{
    m_receiver->client = this;
    if (m_http != nullptr)
        m_http->onClosing.Connect({m_receiver, &Receiver::OnServiceClosing});
    // kPath starts with a slash, so trailing ones are cut: "host//" becomes "host". A host made of
    // slashes alone ends up empty, and Send then sends nothing.
    while (!m_host.empty() && m_host.back() == '/')
        m_host.pop_back();
}

LeaderboardWebClient::~LeaderboardWebClient()
{
    // With nothing in flight no answer needs the receiver, so it goes now. Otherwise it loses its
    // client pointer, drops what still arrives and deletes itself after the last answer.
    if (m_receiver->inFlight == 0)
        delete m_receiver;
    else
        m_receiver->client = nullptr;
}

std::string LeaderboardWebClient::DefaultHost()
{
    // The first variable that is set and not empty wins; an empty one counts as unset.
    for (const char* name : {"KELVANE_LEADERBOARD_URL", "KELVANE_SERVER_URL"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

std::string LeaderboardWebClient::BaseUrl() const
{
    return m_host + kPath;
}

std::string LeaderboardWebClient::Query() const
{
    return "platform=mobile&accessToken=" + Platform::PercentEscape(m_accessToken);
}

void LeaderboardWebClient::RequestLeaderboard(const std::string& _id)
{
    // The id parameter brings its own trailing "&", so Query can follow directly: id 7 gives
    // "?id=7&platform=mobile...", an empty id "?platform=mobile...".
    const std::string id = _id.empty() ? std::string() : "id=" + Platform::PercentEscape(_id) + "&";
    Send(kGet, BaseUrl() + "?" + id + Query(), {}, true);
}

void LeaderboardWebClient::SubmitScore(const Json::Value& _scoreBody)
{
    // Scores sent under one token share an address, so a check by address would drop a second
    // score while the first is on its way; hence false.
    Send(kPost, BaseUrl() + "/score?" + Query(), Styled(_scoreBody), false);
}

void LeaderboardWebClient::ClaimReward(const Json::Value& _rewardBody)
{
    // Board and rank are in the body alone, so claims under one token share an address and one of
    // them is in flight at a time.
    Send(kPost, BaseUrl() + "/reward?" + Query(), Styled(_rewardBody), true);
}

Json::Value LeaderboardWebClient::MakeScoreBody(uint32_t _nameSeed, uint32_t _score, const std::string& _leaderboard,
                                                const std::string& _socialUserId)
{
    Json::Value body(Json::objectValue);
    body["name_seed"] = _nameSeed;
    body["leaderboard"] = _leaderboard;
    body["score"] = _score;
    if (!_socialUserId.empty())
        body["facebook_id"] = _socialUserId;
    return body;
}

Json::Value LeaderboardWebClient::MakeRewardBody(const std::string& _leaderboard, uint32_t _rank)
{
    Json::Value body(Json::objectValue);
    body["leaderboard"] = _leaderboard;
    body["rank"] = _rank;
    return body;
}

bool LeaderboardWebClient::HasRequestsInFlight() const
{
    return m_receiver->inFlight > 0;
}

std::unique_ptr<LeaderboardWebResult> LeaderboardWebClient::PopResult()
{
    if (m_results.empty())
        return nullptr;
    std::unique_ptr<LeaderboardWebResult> result = std::move(m_results.front());
    m_results.pop_front();
    return result;
}

void LeaderboardWebClient::Send(int32_t _method, const std::string& _url, const std::string& _body, bool _once)
{
    // This comes before the mark and the count, because a request that is not sent gets no answer
    // to take them back.
    if (m_http == nullptr || m_host.empty())
        return;
    // insert reports false when the hash is already there, and the request is then dropped without
    // a log line.
    if (_once && !m_pending.insert(HashOf(_url)).second)
        return;
    HttpRequestService::Request request;
    request.method = _method;
    request.url = _url;
    request.body = _body;
    request.maxBodySize = std::size_t(1) << 20;
    // Counted before the call, so an answer given from within Send would find 1 here and not take
    // the count below 0.
    ++m_receiver->inFlight;
    m_http->Send(request, {m_receiver, &Receiver::OnAnswer});
}

void LeaderboardWebClient::OnAnswer(const HttpRequestService::Request& _request,
                                    const HttpRequestService::Response& _response)
{
    // Cleared before the status is looked at, so a failed request can be sent again. For a score
    // address, which was not marked, erase does nothing.
    m_pending.erase(HashOf(_request.url));
    const char* kind = KindName(_request.url);
    if (_response.state != Crosslane_Legacy::IHttpRequest::eCompleted || _response.statusCode != 200
        || _response.body == nullptr) {
        Engine::LogInfo((std::string("LeaderboardWebClient: the ") + kind + " failed (status "
                         + std::to_string(_response.statusCode) + ")")
                            .c_str());
        return;
    }
    // Null results are not queued, so a null from PopResult means the queue is empty.
    if (std::unique_ptr<LeaderboardWebResult> result = ReadAnswer(_request.url, _request.body, *_response.body))
        m_results.push_back(std::move(result));
}

std::unique_ptr<LeaderboardWebResult> LeaderboardWebClient::ReadAnswer(const std::string& _url,
                                                                       const std::string& _requestBody,
                                                                       const std::string& _answer)
{
    auto result = std::make_unique<LeaderboardWebResult>();
    std::string problem;
    if (!Engine::FileUtils::ParseJson(_answer.data(), _answer.size(), true, result->answer, problem)
        || !result->answer.isObject()) {
        Engine::LogError((std::string("LeaderboardWebClient: the answer to a ") + KindName(_url)
                            + " is not a JSON object: " + problem)
                               .c_str());
        return nullptr;
    }
    Json::Value& answer = result->answer;
    if (_url.find("/score") != std::string::npos) {
        result->kind = LeaderboardWebResult::kScore;
    } else if (_url.find("/reward") != std::string::npos) {
        Json::Value body;
        std::string ignored;
        Engine::FileUtils::ParseJson(_requestBody.data(), _requestBody.size(), true, body, ignored);
        // The lookups below need an object: with an empty one they give null for board and rank
        // instead of failing on a body of another type.
        if (!body.isObject())
            body = Json::Value(Json::objectValue);
        // The member's presence counts, not its value. The answer is completed from the claim's
        // own body, so the owner can tell which claim it belongs to. Looking up "error" on this
        // non-const value adds a null member of that name when there is none.
        if (answer.isMember("success")) {
            answer["leaderboard"] = body["leaderboard"];
            answer["rank"] = body["rank"];
        } else if (answer["error"].isString()) {
            answer["leaderboard"] = body["leaderboard"];
        }
        result->kind = LeaderboardWebResult::kReward;
    } else if (answer.isMember("id") || answer.isMember("prev_leaderboard")) {
        result->kind = LeaderboardWebResult::kLeaderboard;
    } else {
        // An object with neither member is dropped without a log line, unlike the parse failure
        // above.
        return nullptr;
    }
    return result;
}

} // namespace Kelvane::Fizzgrove
