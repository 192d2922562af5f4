/*
 * Names the members of the session statistics, options and gifting records to the engine's
 * encoder, one key per member. Each Describe method hands the encoder references to its fields
 * through Member, and RubicData passes its two nested sections through Record, which opens an
 * object and runs the section's own Describe. The containers tutorials, gifts and the two userId
 * maps are not named, so this path leaves them as they are.
 */
#include "source/TQNUsers/MapProgressData.h"

#include "engine/Core/Time.h"

namespace Kelvane::Fizzgrove {

namespace {

template <typename T>
void Member(Engine::Zov::Encoder& _encoder, const char* _key, T& _value)
{
    // The key goes first, since Read receives only the value and has no name to look it up by.
    _encoder.SetKey(_key);
    _encoder.Read(_value);
}

void Record(Engine::Zov::Encoder& _encoder, const char* _key, Engine::Zov::IDescribable& _record)
{
    _encoder.SetKey(_key);
    // A record whose object does not open is skipped whole: its fields keep their present values,
    // and EndObject is not called, so begin and end stay paired.
    if (_encoder.BeginObject()) {
        _encoder.Describe(_record);
        _encoder.EndObject();
    }
}

} // namespace

void MapProgressData::RubicDataSection::Describe(Engine::Zov::Encoder& _encoder)
{
    Member(_encoder, "TotalLevelStarted", TotalLevelStarted);
    Member(_encoder, "TotalLevelCompleted", TotalLevelCompleted);
    Member(_encoder, "TotalLevelFailed", TotalLevelFailed);
    Member(_encoder, "TotalLivesPurchased", TotalLivesPurchased);
    Member(_encoder, "TotalGemsPurchased", TotalGemsPurchased);
    Member(_encoder, "TotalGoldPurchased", TotalGoldPurchased);
    Member(_encoder, "TotalGemsSpent", TotalGemsSpent);
    Member(_encoder, "TotalGoldSpent", TotalGoldSpent);
    Member(_encoder, "TotalCharmsPurchased", TotalCharmsPurchased);
    Member(_encoder, "TotalBoostsPurchased", TotalBoostsPurchased);
    Member(_encoder, "TotalLevelSkipPurchased", TotalLevelSkipPurchased);
}

void MapProgressData::RubicData::Describe(Engine::Zov::Encoder& _encoder)
{
    Member(_encoder, "LastSessionSuspendTime", LastSessionSuspendTime);
    Member(_encoder, "SessionCounter", SessionCounter);
    Member(_encoder, "GamesLastSession", GamesLastSession);
    Member(_encoder, "WeightedAverageGamesPerSession", WeightedAverageGamesPerSession);
    Member(_encoder, "WeightedDaysBetweenStarts", WeightedDaysBetweenStarts);
    Record(_encoder, "rubicDataSession", rubicDataSession);
    Record(_encoder, "rubicDataHistoric", rubicDataHistoric);
}

// The only field of Options without an initialiser in the header gets the clock here, before a
// Describe call can overwrite it.
MapProgressData::Options::Options() : userCreatedTimeStamp(int32_t(uint32_t(Engine::Time::Now()))) {}

void MapProgressData::Options::Describe(Engine::Zov::Encoder& _encoder)
{
    Member(_encoder, "lastNewsTimeStamp", lastNewsTimeStamp);
    Member(_encoder, "dailyStartupTimeStamp", dailyStartupTimeStamp);
    Member(_encoder, "userCreatedTimeStamp", userCreatedTimeStamp);
    Member(_encoder, "numberOfGamesPlayed", numberOfGamesPlayed);
    Member(_encoder, "didAgreeLogin", didAgreeLogin);
    Member(_encoder, "adsOn", adsOn);
}

void MapProgressData::Gifting::Describe(Engine::Zov::Encoder& _encoder)
{
    Member(_encoder, "currentDay", currentDay);
    Member(_encoder, "currentMonth", currentMonth);
    Member(_encoder, "numInvitesSentThisMonth", numInvitesSentThisMonth);
    Member(_encoder, "numStoriesPostedThisDay", numStoriesPostedThisDay);
    Member(_encoder, "numGiftsSentThisDay", numGiftsSentThisDay);
    Member(_encoder, "enabled", enabled);
}

} // namespace Kelvane::Fizzgrove
