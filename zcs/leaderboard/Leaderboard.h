#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

class IdentitySessionBase;

// The player's scores per level, and the scores of a list of players for one level.
// Submissions queue until the session has an access token; then every pending
// score goes out in one request encrypted with a key made from that token. Scores
// not yet accepted are kept, without their callbacks, in an encrypted cache file
// named after the player, so they survive a restart; every query first tries to
// send them. Callbacks run on the host thread; destroying the service drops the
// ones still due.
class Leaderboard {
public:
    enum ErrorCode : int32_t { NOT_FOUND = 0, BAD_REQUEST = 1, NETWORK_ERROR = 2, OTHER_ERROR = 3 };

    // One score of one player on one level, with named extra values.
    class Score {
    public:
        Score();
        explicit Score(const std::string& _level);
        Score(const std::string& _level, const std::string& _accountId);
        Score(const Score& _other);
        Score& operator=(const Score& _other);
        ~Score();

        const std::string& getLevel() const;
        // Empty for a score being submitted: the backend knows whose it is.
        const std::string& getAccountId() const;
        // -1 until set.
        int64_t getPoints() const;
        void setPoints(int64_t _points);
        // Replaces an earlier value of the name.
        void setProperty(const std::string& _name, const std::string& _value);
        bool hasProperty(const std::string& _name) const;
        // Empty when absent.
        std::string getProperty(const std::string& _name) const;
        const std::map<std::string, std::string>& getProperties() const;

        // Compact JSON {"accountId", "level", "points", "properties": {texts}}.
        std::string toJSON() const;
        // Reads what toJSON writes; every member is required and typed. Throws
        // util::JSON::JSONException otherwise.
        static Score fromJSON(const std::string& _text);

    private:
        class Impl;
        std::unique_ptr<Impl> m_impl;
    };

    // A score with its rank among the scores asked for.
    class Result {
    public:
        // -1: the answer gave no rank.
        Result(int64_t _rank, const Score& _score);
        Result(const Result& _other);
        Result& operator=(const Result& _other);
        ~Result();

        int64_t getRank() const;
        const Score& getScore() const;

    private:
        class Impl;
        std::unique_ptr<Impl> m_impl;
    };

    using SuccessCallback = std::function<void()>;
    using ErrorCallback = std::function<void(ErrorCode _code)>;
    using ResultsCallback = std::function<void(const std::vector<Result>& _results)>;

    // Throws zcs::Exception for an empty identity; loads the player's cache file.
    explicit Leaderboard(const std::shared_ptr<IdentitySessionBase>& _identity);
    // Saves nothing: every change was saved when it happened.
    virtual ~Leaderboard();
    Leaderboard(const Leaderboard&) = delete;
    Leaderboard& operator=(const Leaderboard&) = delete;

    // Sends the pending scores, then asks for the scores of the accounts on the
    // level: onSuccess with them in the answer's order, or onError (either may be
    // empty). An empty level is BAD_REQUEST.
    void fetchScores(const std::vector<std::string>& _accountIds, const std::string& _level,
                     ResultsCallback _onSuccess, ErrorCallback _onError);
    // Queues the score and sends every pending one. A score without a level or with
    // negative points is BAD_REQUEST at once. onSuccess runs once the backend took
    // it; an error drops both callbacks (a 4xx answer drops every pending score, any
    // other failure keeps them for the next attempt).
    void submitScore(const Score& _score, SuccessCallback _onSuccess, ErrorCallback _onError);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
