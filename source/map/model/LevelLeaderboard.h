#pragma once
#include "crosslane/Hivelet/HiveletLeaderBoardService.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Kelvane::Fizzgrove {

// The leaderboard identifier of a level: "M<map>L<level>", "BM..." for a level-blast
// level, "Infinite_Level" for the endless level.
std::string GetLevelIdentifier(int32_t _mapId, uint32_t _level, bool _infinite, bool _levelBlast);
// The leaderboard identifier of a map: its number for maps 1-4, a name for the special
// maps, "x<map>" for others; empty for the level-blast map, which has none.
std::string GetMapLeaderboardName(int32_t _mapId);

// One level's score on its way to the level's leaderboard through the network kit's
// leaderboard service. Listens for the service's answer from Submit until it comes.
class LevelLeaderboardSubmission : public Crosslane_Legacy::SignalListener {
public:
    ~LevelLeaderboardSubmission();

    // Nothing, and false, unless the player is signed in and the service took the
    // score; otherwise _answered runs once the service answers, with whether the
    // score was stored.
    bool Submit(const std::string& _identifier, uint32_t _score, std::function<void(bool)> _answered);

private:
    void OnSubmitted(const Crosslane_Legacy::Hivelet::LeaderboardSubmitted&);
    void OnFailed(const zcs::Leaderboard::ErrorCode& _code);
    void Answered(bool _stored);
    void StopListening();

    std::function<void(bool)> m_answered;
    bool m_listening = false;
};

} // namespace Kelvane::Fizzgrove
