#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"
#include "zcs/leaderboard/Leaderboard.h"

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// One fetched score.
struct LeaderboardEntry {
    int64_t points = 0;
    int32_t rank = 0; // -1: the backend gave none
    std::string level;
    std::string accountId;
    Json::Value data = Json::Value(Json::objectValue);
};

// A score being built for submission; made by CreateScore, released by DestroyScore.
struct HvLeaderboardScore {
    std::unique_ptr<zcs::Leaderboard::Score> score;
    std::string text;
};

// What onScoreSubmitted carries: nothing.
struct LeaderboardSubmitted {};

// The game's door to the backend's leaderboards: scores submitted per level and
// the scores of the player's friends fetched for a level. Outcomes arrive on the
// signals, on the main thread.
class HiveletLeaderBoardService : public Service {
    KELVANE_SERVICE(HiveletLeaderBoardService, Service)

public:
    using Entries = std::vector<LeaderboardEntry>;
    using Properties = std::vector<std::pair<std::string, std::string>>;

    // The names of the cloud leaderboard's error codes 0 to 3, which the signals pass on.
    static constexpr const char* kErrorNames[] = {"ERROR_NO_SUCH_LEVEL", "ERROR_INVALID_PARAMETERS",
                                                  "ERROR_NETWORK_FAILURE", "ERROR_OTHER_REASON"};

    Signal1<const LeaderboardSubmitted&> onScoreSubmitted;
    Signal0 onExtraSignal;                  // never emitted here
    Signal1<const Entries&> onExtraScoresA; // never emitted here
    Signal1<const Entries&> onScoresFetched;
    Signal1<const Entries&> onExtraScoresB; // never emitted here
    Signal1<const zcs::Leaderboard::ErrorCode&> onRequestFailed;

    virtual void Initialise() = 0;
    virtual void Destroy() = 0;
    // False when nothing was sent; otherwise onScoreSubmitted or onRequestFailed follows.
    virtual bool SubmitScore(const HvLeaderboardScore& _score) = 0;
    // False when nothing was asked; otherwise onScoresFetched or onRequestFailed follows.
    virtual bool FetchScores(const std::vector<std::string>& _accountIds, const std::string& _level) = 0;
    // A new score of the level (null: empty) with points -1; the caller releases it.
    virtual HvLeaderboardScore* CreateScore(const char* _level) = 0;
    // Null does nothing.
    virtual void DestroyScore(HvLeaderboardScore* _score) = 0;
    // The getters of a null handle or one without a score give empty, 0 or false;
    // the setters do nothing.
    virtual std::string GetAccountId(const HvLeaderboardScore* _score) = 0;
    virtual std::string GetLevel(const HvLeaderboardScore* _score) = 0;
    virtual void SetPoints(HvLeaderboardScore* _score, int64_t _points) = 0;
    virtual int64_t GetPoints(const HvLeaderboardScore* _score) = 0;
    virtual void SetProperty(HvLeaderboardScore* _score, const char* _key, const char* _value) = 0;
    virtual bool HasProperty(const HvLeaderboardScore* _score, const char* _key) = 0;
    virtual std::string GetProperty(const HvLeaderboardScore* _score, const char* _key) = 0;
    // Every property in key order.
    virtual std::unique_ptr<Properties> GetProperties(const HvLeaderboardScore* _score) = 0;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
