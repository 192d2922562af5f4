/*
 * Stores a score and a ranked result as value types, with the data of both behind an owned
 * implementation object. Copying duplicates that object, so two copies share no state, and a
 * result keeps its own full score. A score also turns into JSON text and back; the cache embeds
 * that text, so both directions have to change together.
 */
#include "tarnel/modules/util/JSON.h"
#include "zcs/leaderboard/Leaderboard.h"

namespace zcs {

class Leaderboard::Score::Impl {
public:
    std::map<std::string, std::string> properties;
    std::string level;
    std::string accountId;
    // A score whose points were never set stays negative, so submitScore refuses it rather than
    // sending a 0.
    int64_t points = -1;
};

Leaderboard::Score::Score() : m_impl(std::make_unique<Impl>()) {}

Leaderboard::Score::Score(const std::string& _level) : Score(_level, "") {}

Leaderboard::Score::Score(const std::string& _level, const std::string& _accountId) : Score()
{
    m_impl->level = _level;
    m_impl->accountId = _accountId;
}

Leaderboard::Score::Score(const Score& _other) : m_impl(std::make_unique<Impl>(*_other.m_impl)) {}

// Copies into the existing Impl instead of replacing it, so self-assignment does no harm and
// references returned by the getters stay bound to this score.
Leaderboard::Score& Leaderboard::Score::operator=(const Score& _other)
{
    *m_impl = *_other.m_impl;
    return *this;
}

Leaderboard::Score::~Score() = default;

const std::string& Leaderboard::Score::getLevel() const
{
    return m_impl->level;
}

const std::string& Leaderboard::Score::getAccountId() const
{
    return m_impl->accountId;
}

int64_t Leaderboard::Score::getPoints() const
{
    return m_impl->points;
}

void Leaderboard::Score::setPoints(int64_t _points)
{
    m_impl->points = _points;
}

void Leaderboard::Score::setProperty(const std::string& _name, const std::string& _value)
{
    m_impl->properties[_name] = _value;
}

bool Leaderboard::Score::hasProperty(const std::string& _name) const
{
    return m_impl->properties.count(_name) != 0;
}

std::string Leaderboard::Score::getProperty(const std::string& _name) const
{
    const auto found = m_impl->properties.find(_name);
    return found == m_impl->properties.end() ? std::string() : found->second;
}

const std::map<std::string, std::string>& Leaderboard::Score::getProperties() const
{
    return m_impl->properties;
}

std::string Leaderboard::Score::toJSON() const
{
    // Nested in an object of their own, so a property named "points" cannot collide with the
    // number here, unlike in submissionText.
    util::JSON properties(util::JSON::Object);
    for (const auto& [name, value] : m_impl->properties)
        properties[name] = value;
    util::JSON score(util::JSON::Object);
    score["properties"] = properties;
    score["points"] = m_impl->points;
    score["accountId"] = m_impl->accountId;
    score["level"] = m_impl->level;
    return score.toString();
}

Leaderboard::Score Leaderboard::Score::fromJSON(const std::string& _text)
{
    const util::JSON json = util::JSON::parse(_text);
    json.checkType(util::JSON::Object);
    Score score(json["level"].asString(), json["accountId"].asString());
    // Points given as JSON text, such as "5", throw here, which makes the whole cache unreadable
    // to loadCache.
    score.setPoints(json["points"].asNumber().i);
    for (const auto& [name, value] : json["properties"].asObject())
        score.setProperty(name, value.asString());
    return score;
}

class Leaderboard::Result::Impl {
public:
    Score score;
    int64_t rank;
};

// The braces follow the member order of Impl, score before rank, the reverse of the parameters.
Leaderboard::Result::Result(int64_t _rank, const Score& _score) : m_impl(new Impl{_score, _rank}) {}

Leaderboard::Result::Result(const Result& _other) : m_impl(std::make_unique<Impl>(*_other.m_impl)) {}

Leaderboard::Result& Leaderboard::Result::operator=(const Result& _other)
{
    *m_impl = *_other.m_impl;
    return *this;
}

Leaderboard::Result::~Result() = default;

int64_t Leaderboard::Result::getRank() const
{
    return m_impl->rank;
}

const Leaderboard::Score& Leaderboard::Result::getScore() const
{
    return m_impl->score;
}

} // namespace zcs
