#pragma once
#include "crosslane/Hivelet/HiveletLeaderBoardService.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The leaderboard service over the cloud leaderboard, made with the platform's
// identity between Initialise and Destroy; before, submissions and fetches are
// refused, and Destroy drops the outcomes still due.
class HiveletLeaderBoardServiceCpp : public HiveletLeaderBoardService {
    KELVANE_SERVICE(HiveletLeaderBoardServiceCpp, HiveletLeaderBoardService)

public:
    // Nothing when already made or without a session.
    void Initialise() override;
    void Destroy() override;
    bool SubmitScore(const HvLeaderboardScore& _score) override;
    bool FetchScores(const std::vector<std::string>& _accountIds, const std::string& _level) override;
    HvLeaderboardScore* CreateScore(const char* _level) override;
    void DestroyScore(HvLeaderboardScore* _score) override;
    std::string GetAccountId(const HvLeaderboardScore* _score) override;
    std::string GetLevel(const HvLeaderboardScore* _score) override;
    void SetPoints(HvLeaderboardScore* _score, int64_t _points) override;
    int64_t GetPoints(const HvLeaderboardScore* _score) override;
    void SetProperty(HvLeaderboardScore* _score, const char* _key, const char* _value) override;
    bool HasProperty(const HvLeaderboardScore* _score, const char* _key) override;
    std::string GetProperty(const HvLeaderboardScore* _score, const char* _key) override;
    std::unique_ptr<Properties> GetProperties(const HvLeaderboardScore* _score) override;

private:
    void OnSubmitSuccess();
    void OnFetchSuccess(const std::vector<zcs::Leaderboard::Result>& _results);
    void OnRequestError(zcs::Leaderboard::ErrorCode _code);

    std::unique_ptr<zcs::Leaderboard> m_leaderboard;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
