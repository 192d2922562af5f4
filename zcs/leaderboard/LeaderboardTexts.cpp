/*
 * Builds the submission text and the cache text, and reads the cache and query answers back into
 * scores and results. Cached scores go through Score::toJSON and Score::fromJSON, while
 * submissions and answers use the backend's flatter layout, in which properties sit beside the
 * points. The readers let JSON exceptions pass to the caller.
 */
#include "zcs/leaderboard/LeaderboardTexts.h"

#include "tarnel/modules/util/JSON.h"

namespace zcs::leaderboard {

std::string submissionText(const std::vector<Leaderboard::Score>& _scores)
{
    std::string text;
    for (const Leaderboard::Score& score : _scores) {
        util::JSON content(util::JSON::Object);
        content["points"] = score.getPoints();
        // Has to follow the points: 50 points with a property "points" of "7" are sent as the text
        // "7".
        for (const auto& [name, value] : score.getProperties())
            content[name] = value;
        util::JSON element(util::JSON::Object);
        element["level"] = score.getLevel();
        element["score"] = content;
        text += element.toString();
    }
    return text;
}

std::string cacheText(const std::vector<Leaderboard::Score>& _pending, const CachedResults& _cached)
{
    util::JSON toSend(util::JSON::Array);
    for (const Leaderboard::Score& score : _pending) {
        util::JSON entry(util::JSON::Object);
        // Stored as a string, not as a nested object, so its quotes are escaped in the file and
        // the reader parses twice.
        entry["score"] = score.toJSON();
        toSend.asArray().push_back(entry);
    }
    util::JSON cached(util::JSON::Array);
    for (const auto& [key, result] : _cached) {
        util::JSON entry(util::JSON::Object);
        entry["rank"] = result.getRank();
        entry["score"] = result.getScore().toJSON();
        cached.asArray().push_back(entry);
    }
    util::JSON cache(util::JSON::Object);
    cache["scoresToSend"] = toSend;
    cache["cachedScores"] = cached;
    return cache.toString();
}

void readCacheText(const std::string& _text, std::vector<Leaderboard::Score>& _pending, CachedResults& _cached)
{
    const util::JSON cache = util::JSON::parse(_text);
    cache.checkType(util::JSON::Object);
    // Fills the output while reading, so a later bad entry throws with some scores already added;
    // loadCache then discards them.
    for (const util::JSON& entry : cache["scoresToSend"].asArray())
        _pending.push_back(Leaderboard::Score::fromJSON(entry["score"].asString()));
    for (const util::JSON& entry : cache["cachedScores"].asArray()) {
        const Leaderboard::Score score = Leaderboard::Score::fromJSON(entry["score"].asString());
        // emplace leaves an existing key alone: ranks 3 and then 9 for level 5 keep rank 3.
        _cached.emplace("level-" + score.getLevel(), Leaderboard::Result(entry["rank"].asNumber().i, score));
    }
}

std::vector<Leaderboard::Result> readQueryAnswer(const std::string& _body, const std::string& _level)
{
    const util::JSON answer = util::JSON::parse(_body);
    std::vector<Leaderboard::Result> results;
    for (const util::JSON& element : answer["scores"].asArray()) {
        Leaderboard::Score score(_level, element["accountId"].asString());
        int64_t rank = -1;
        // An element without "score" still gives a result, with rank and points both -1. Inside
        // it, "bonus": 12 becomes the property "12", while "tag": "x" is skipped.
        if (const util::JSON* content = element.find("score")) {
            for (const auto& [name, value] : content->asObject()) {
                if (name == "points")
                    score.setPoints(value.asNumber().i);
                else if (name == "ranking")
                    rank = value["rank"].asNumber().i;
                else if (value.getType() == util::JSON::Number)
                    score.setProperty(name, value.toString());
            }
        }
        results.emplace_back(rank, score);
    }
    return results;
}

} // namespace zcs::leaderboard
