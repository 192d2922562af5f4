/*
 * Gives the bytes to ReadAnswer as the reply to a board fetch, a score and a reward claim, the
 * last once with a well-formed claim as the request body and once with the bytes as the claim too.
 * Getting no result is fine. A result must carry the kind its URL stands for and a JSON object as
 * its answer, or the run stops.
 */
#include "source/network/Leaderboards/LeaderboardWebClient.h"
#include "tools/fuzz/FuzzTargets.h"

#include <string>

namespace Kelvane::Tools {

int FuzzLeaderboardAnswer(const uint8_t* _data, size_t _size)
{
    using Kelvane::Fizzgrove::LeaderboardWebClient;
    using Kelvane::Fizzgrove::LeaderboardWebResult;
    // Built with the size, so zero bytes inside the input are kept.
    const std::string answer(reinterpret_cast<const char*>(_data), _size);
    const std::string claim = R"({"leaderboard":"weekly-2900","rank":3})";
    const struct {
        const char* url;
        // A reference to one of the two strings above, which must therefore outlive the table.
        const std::string& body;
        int32_t kind;
    } requests[] = {
        {"http://127.0.0.1/api/v1/leaderboard?platform=mobile", answer, LeaderboardWebResult::kLeaderboard},
        {"http://127.0.0.1/api/v1/leaderboard/score?platform=mobile", answer, LeaderboardWebResult::kScore},
        {"http://127.0.0.1/api/v1/leaderboard/reward?platform=mobile", claim, LeaderboardWebResult::kReward},
        // The claim it answers is outside data too.
        {"http://127.0.0.1/api/v1/leaderboard/reward?platform=mobile", answer, LeaderboardWebResult::kReward},
    };
    for (const auto& request : requests) {
        const auto result = LeaderboardWebClient::ReadAnswer(request.url, request.body, answer);
        if (result && (result->kind != request.kind || !result->answer.isObject()))
            FuzzFinding();
    }
    return 0;
}

std::vector<std::vector<uint8_t>> LeaderboardAnswerSeeds()
{
    // Pairs a player index of 0 with one player, and an index of -1 with an empty board.
    const std::string board = R"({"id":"weekly-2901","players":[{"name_seed":7,"score":1200,"facebook_id":"5"}],)"
                              R"("player_index":0,"prev_leaderboard":{"id":"weekly-2900","players":[],"player_index":-1}})";
    const std::string reward = R"({"success":true})";
    const std::string refused = R"({"error":"not_ended"})";
    return {std::vector<uint8_t>(board.begin(), board.end()), std::vector<uint8_t>(reward.begin(), reward.end()),
            std::vector<uint8_t>(refused.begin(), refused.end())};
}

} // namespace Kelvane::Tools
