#include "zcs/leaderboard/Leaderboard.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Exception.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/Log.h"
#include "zcs/leaderboard/LeaderboardTexts.h"
#include "zcs/leaderboard/ScoresBody.h"
#include "zcs/session/LocalStorage.h"

#include <list>
#include <optional>

namespace zcs {

namespace {

const char* const kTag = "Leaderboard";
const char* const kCachePrefix = "hivelet_game_scores_";

// The cache file of the account; nothing (logged) for an id that could leave the
// data folder, and for an empty one.
std::optional<std::string> cacheFileName(const std::string& _accountId)
{
    if (_accountId.empty())
        return std::nullopt;
    if (_accountId.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
        _accountId.find("..") != std::string::npos) {
        TARNEL_LOG(kTag, lang::log::Error, "No score cache: the account id is not a safe file name");
        return std::nullopt;
    }
    return kCachePrefix + _accountId;
}

// The error of a submission answered with the status.
Leaderboard::ErrorCode submissionError(int _status)
{
    return _status >= 400 && _status <= 499 ? Leaderboard::BAD_REQUEST : Leaderboard::NETWORK_ERROR;
}

// The error of a query answered with the status.
Leaderboard::ErrorCode queryError(int _status)
{
    if (_status == 404)
        return Leaderboard::NOT_FOUND;
    return _status == 400 ? Leaderboard::BAD_REQUEST : Leaderboard::OTHER_ERROR;
}

} // namespace

class Leaderboard::Impl : public core::AsyncServiceBase {
public:
    explicit Impl(const std::shared_ptr<IdentitySessionBase>& _identity)
        : AsyncServiceBase(kTag), m_identity(_identity)
    {
        loadCache();
    }

    ~Impl() override
    {
        disconnectCallbacks();
        stopWorker();
    }

    void submitScore(const Score& _score, SuccessCallback _onSuccess, ErrorCallback _onError)
    {
        if (_score.getLevel().empty() || _score.getPoints() < 0) {
            postError(_onError, BAD_REQUEST);
            return;
        }
        {
            lang::MutexLock lock(m_mutex);
            m_pending.push_back({_score, std::move(_onSuccess), std::move(_onError)});
        }
        submitPending(nullptr);
    }

    void fetchScores(const std::vector<std::string>& _accountIds, const std::string& _level,
                     ResultsCallback _onSuccess, ErrorCallback _onError)
    {
        submitPending([this, _accountIds, _level, _onSuccess, _onError] {
            if (_level.empty())
                postError(_onError, BAD_REQUEST);
            else
                query(_accountIds, _level, _onSuccess, _onError);
        });
    }

private:
    struct Submission {
        Score score;
        SuccessCallback onSuccess;
        ErrorCallback onError;
    };

    void postError(const ErrorCallback& _onError, ErrorCode _code)
    {
        if (_onError)
            postCallback([_onError, _code] { _onError(_code); });
    }

    void postCompletion(const std::function<void()>& _completion)
    {
        if (_completion)
            postCallback(_completion);
    }

    // Sends every pending score in one request; the completion, when set, then runs
    // on the host thread whatever came of it.
    void submitPending(const std::function<void()>& _completion)
    {
        const std::string token = m_identity->getAccessToken();
        if (token.empty()) {
            ZCS_LOG(kTag, "Submit deferred as no valid access token is available");
            saveCache();
            postCompletion(_completion);
            return;
        }
        std::list<Submission> taken;
        {
            lang::MutexLock lock(m_mutex);
            taken.swap(m_pending);
        }
        if (taken.empty()) {
            postCompletion(_completion);
            return;
        }
        std::vector<Score> scores;
        for (const Submission& submission : taken)
            scores.push_back(submission.score);
        ServiceRequest request("leaderboard", "1.0", "score", false);
        // Encrypted under the token it goes out with, also when a renewal resends it.
        request.setBodyBuilder([text = leaderboard::submissionText(scores)](IdentitySessionBase& _identity) {
            return std::make_unique<ScoresBody>(text, _identity.getAccessToken());
        });
        auto inFlight = std::make_shared<std::list<Submission>>(std::move(taken));
        httpPost(
            m_identity, request,
            [this, inFlight, _completion](const net::HttpResponse& _response) {
                if (_response.statusCode == 200) {
                    for (const Submission& submission : *inFlight) {
                        if (submission.onSuccess)
                            postCallback(submission.onSuccess);
                    }
                } else {
                    failSubmission(*inFlight, _response.statusCode);
                }
                saveCache();
                postCompletion(_completion);
            },
            [this, inFlight, _completion](const net::HttpError&) {
                failSubmission(*inFlight, 500);
                saveCache();
                postCompletion(_completion);
            });
    }

    // Puts the scores back behind those queued meanwhile and reports the failure to
    // every pending score with an error callback, which then loses both callbacks; a
    // 4xx answer drops every pending score too.
    void failSubmission(std::list<Submission>& _taken, int _status)
    {
        const ErrorCode code = submissionError(_status);
        lang::MutexLock lock(m_mutex);
        m_pending.splice(m_pending.end(), _taken);
        for (Submission& submission : m_pending) {
            if (!submission.onError)
                continue; // keeps its success callback for a later attempt
            postError(submission.onError, code);
            submission.onSuccess = nullptr;
            submission.onError = nullptr;
        }
        if (code == BAD_REQUEST)
            m_pending.clear();
    }

    void query(const std::vector<std::string>& _accountIds, const std::string& _level, ResultsCallback _onSuccess,
               ErrorCallback _onError)
    {
        util::JSON ids(util::JSON::Array);
        for (const std::string& id : _accountIds)
            ids.asArray().push_back(id);
        util::JSON query(util::JSON::Object);
        query["ids"] = ids;
        util::JSON body(util::JSON::Object);
        body["type"] = "friends";
        body["query"] = query;
        ServiceRequest request("leaderboard", "1.0", "level-" + _level + "/query", false);
        request.setBody(JsonBody(body));
        httpPost(
            m_identity, request,
            [this, _level, _onSuccess, _onError](const net::HttpResponse& _response) {
                if (_response.statusCode != 200) {
                    postError(_onError, queryError(_response.statusCode));
                    return;
                }
                std::vector<Result> results;
                try {
                    results = leaderboard::readQueryAnswer(_response.body, _level);
                } catch (const util::JSON::JSONException& error) {
                    TARNEL_LOG(kTag, lang::log::Error, "Unreadable scores of level %s: %s", _level.c_str(),
                               error.what());
                    postError(_onError, OTHER_ERROR);
                    return;
                }
                if (_onSuccess)
                    postCallback([_onSuccess, results] { _onSuccess(results); });
            },
            [this, _onError](const net::HttpError&) { postError(_onError, NETWORK_ERROR); });
    }

    // Pending scores (without callbacks) and cached results from the account's file;
    // a file that cannot be read leaves both empty and is written anew.
    void loadCache()
    {
        const std::optional<std::string> name = cacheFileName(m_identity->getUserId());
        if (!name)
            return;
        std::vector<Score> pending;
        try {
            const std::string text = LocalStorage(*name).getData();
            if (text.empty())
                return;
            leaderboard::readCacheText(text, pending, m_cachedResults);
        } catch (const std::exception& error) {
            TARNEL_LOG(kTag, lang::log::Error, "Ignored the score cache %s: %s", name->c_str(), error.what());
            m_cachedResults.clear();
            saveCache();
            return;
        }
        for (const Score& score : pending)
            m_pending.push_back({score, nullptr, nullptr});
    }

    // Writes the pending scores and the cached results to the account's file. Saves
    // of the host thread and of the worker are serialised, so the file always ends
    // with the latest state; a failure is logged by the file and otherwise ignored.
    void saveCache()
    {
        lang::MutexLock saving(m_saveMutex);
        const std::optional<std::string> name = cacheFileName(m_identity->getUserId());
        if (!name)
            return;
        std::vector<Score> pending;
        {
            lang::MutexLock lock(m_mutex);
            for (const Submission& submission : m_pending)
                pending.push_back(submission.score);
        }
        try {
            LocalStorage(*name).setData(leaderboard::cacheText(pending, m_cachedResults));
        } catch (const std::exception&) {
            // Reported by the file; the next save tries again.
        }
    }

    std::list<Submission> m_pending;
    // Written only while loading, before the worker runs anything.
    leaderboard::CachedResults m_cachedResults;
    lang::Mutex m_mutex;
    // Held across a whole save, taken before m_mutex.
    lang::Mutex m_saveMutex;
    std::shared_ptr<IdentitySessionBase> m_identity;
};

Leaderboard::Leaderboard(const std::shared_ptr<IdentitySessionBase>& _identity)
{
    if (!_identity)
        throw Exception("Leaderboard::Leaderboard: Invalid 'identity' argument.");
    m_impl = std::make_unique<Impl>(_identity);
}

Leaderboard::~Leaderboard() = default;

void Leaderboard::fetchScores(const std::vector<std::string>& _accountIds, const std::string& _level,
                              ResultsCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->fetchScores(_accountIds, _level, std::move(_onSuccess), std::move(_onError));
}

void Leaderboard::submitScore(const Score& _score, SuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->submitScore(_score, std::move(_onSuccess), std::move(_onError));
}

} // namespace zcs
