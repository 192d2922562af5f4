#pragma once
#include "zcs/leaderboard/Leaderboard.h"

#include <map>
#include <string>
#include <vector>

namespace zcs::leaderboard {

// The texts the leaderboard sends, reads and keeps besides a score's own JSON. The
// readers throw util::JSON::JSONException for text of another shape.

// One {"level", "score": {"points", then each property by name}} per score, written
// back to back without separator; a property "points" replaces the number.
std::string submissionText(const std::vector<Leaderboard::Score>& _scores);

// Results keyed "level-" + level.
using CachedResults = std::map<std::string, Leaderboard::Result>;

// {"scoresToSend": [{"score": score text}], "cachedScores": [{"rank", "score": score text}]}.
std::string cacheText(const std::vector<Leaderboard::Score>& _pending, const CachedResults& _cached);
// The reverse; of several cached results of one level the first is kept.
void readCacheText(const std::string& _text, std::vector<Leaderboard::Score>& _pending, CachedResults& _cached);

// A query answer {"scores": [{"accountId", "score": {"points", "ranking": {"rank"},
// numbers}}]}: the results in its order, of the level asked for. Numbers beside
// the points become properties (their JSON text); members of other types are ignored.
std::vector<Leaderboard::Result> readQueryAnswer(const std::string& _body, const std::string& _level);

} // namespace zcs::leaderboard
