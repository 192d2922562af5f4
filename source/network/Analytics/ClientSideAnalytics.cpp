/*
 * Builds named analytics events as ordered lists of text key and value pairs and sends them out.
 * An event method turns its arguments into the event's own pairs, SendEvent puts the common
 * session pairs in front, and Deliver checks the remote switch, then passes the result to the
 * analytics kit, a log file and the eventSent signal. The common pairs are read from the player at
 * the moment of sending, so a player must be loaded first, and code that changes the player around
 * a send depends on the order. CheckSession and EndSession share the session times kept in the
 * player, while SetCurrentLevel and IsInLevel together decide which level an event is filed under.
 * Other parts of the game reach this code through function pointers set during static
 * initialisation.
 */
#include "source/network/Analytics/ClientSideAnalytics.h"

#include "crosslane/Analytics/AnalyticsService.h"
#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/ConnectivityService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "crosslane/Social/SocialUser.h"
#include "engine/Application/Application.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/IO/PlatformFile.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/sales/SalesManager.h"
#include "source/state/ConnectionManager.h"
#include "source/state/FriendListManager.h"
#include "source/state/LocalDataStore.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace Kelvane::Fizzgrove {

ClientSideAnalytics& ClientSideAnalytics::GetInstance()
{
    // Built on the first call and not at program start, so the hooks below can be registered
    // during static initialisation without constructing it.
    static ClientSideAnalytics instance;
    return instance;
}

namespace {

// The hook holds this function and not the object's address, so the singleton is first built when
// someone asks for it.
IPlayerAnalyticsCB* PlayerAnalytics()
{
    return &ClientSideAnalytics::GetInstance();
}

IPurchaseAnalyticsCB* PurchaseAnalytics()
{
    return &ClientSideAnalytics::GetInstance();
}

// The profile and the purchases below reach the analytics from the start, as when they called it directly.
[[maybe_unused]] const bool s_playerAnalyticsSet = (IPlayerAnalyticsCB::s_analytics = &PlayerAnalytics, true);
// The comma expression makes the assignment for its side effect and yields true only to initialise
// the constant, which nothing reads. The same pattern registers the other hooks.
[[maybe_unused]] const bool s_purchaseAnalyticsSet = (IPurchaseAnalyticsCB::s_analytics = &PurchaseAnalytics, true);

// For reports whose only own key is the event type; the session pairs are still added by
// SendEvent.
void SendEventAnalytics(const char* _name, const Engine::String& _eventType)
{
    ClientSideAnalytics::GetInstance().SendEvent(_name, {{"event_type", _eventType.CStr()}});
}

// The event states below report their events' starts and ends.
[[maybe_unused]] const bool s_eventAnalyticsSet = (EventHooks::s_sendAnalyticsEvent = &SendEventAnalytics, true);

// Passes the caller's list through the copying overload of SendEvent, so the caller's list is left
// unchanged.
void SendEventAnalyticsParameters(const char* _name, const ClientSideAnalytics::Parameters& _parameters)
{
    ClientSideAnalytics::GetInstance().SendEvent(_name, _parameters);
}

// And the events their own reports.
[[maybe_unused]] const bool s_eventParametersSet =
    (EventHooks::s_sendAnalyticsParameters = &SendEventAnalyticsParameters, true);

// Sent as "cap_life" with every event. It is a fixed number here, not read from the lives
// inventory.
constexpr int32_t kLifeCap = 5;
// Ids run from 1 to this count, and GetPowerUpName needs exactly one name for each. A new power-up
// needs both this number and that table changed.
constexpr int32_t kPowerUpCount = 13;
// The 10 pairs up to the coins, 4 boost balances and 7 closing pairs of AddSessionParameters. It
// only sizes a reserve, so a stale value costs a reallocation and not a wrong event.
constexpr size_t kCommonParameterCount = 21;
// Used to cut a time in seconds down to the start of its day, with days counted from the clock's
// zero and not from local midnight.
constexpr uint32_t kAnalyticsSecondsPerDay = 86400;
constexpr int32_t kFireballId = 6;
// Power-ups whose held counts the common parameters report, with their keys.
constexpr std::pair<const char*, int32_t> kBoostBalances[] = {
    {"bal_boost_rainbows", 7}, {"bal_boost_eagles", 8}, {"bal_boost_fireballs", kFireballId}, {"bal_boost_crushers", 5}};

// The events the kit files under the player-state kind; every other one is a game event.
constexpr const char* kPlayerKindEvents[] = {
    "event_progress", "session_account", "iap_made",       "iap_confirmed",  "iap_failed",
    "first_launch",   "daily_start",     "level_start",    "level_end",      "currency_use",
    "currency_gain",  "item_gain",       "achievement_complete", "quest_complete", "daily_bonus_claimed",
    "shop_open",      "social_signup",   "social_request", "social_send",    "social_receive",
    "social_consume", "tutorial_step",   "app_rate",       "fb_like",        "ads"};

// "level_end"'s own keys in their order, each the level's statistic of that id.
struct LevelEndKey {
    // The name under which the statistic is sent; it need not resemble the id.
    const char* key;
    // Text and number statistics are numbered apart: id 1 is "exit_screen" as text and
    // "objective_cleared" as a number, and ids 2 and 3 are shared in the same way.
    uint32_t id;
    // Chooses the reader in LevelEnd: true asks the text reader, false the number reader. The
    // wrong flag would fetch an unrelated statistic, since the ids overlap.
    bool text;
};
// LevelEnd walks this table from top to bottom, so the row order is the order of the pairs in the
// event. The ids follow no order, so a row can be added or moved without touching the others.
constexpr LevelEndKey kLevelEndKeys[] = {
    {"origin_screen", 0, true},
    {"exit_screen", 1, true},
    {"objective_cleared", 1, false},
    {"bubbles_amount", 13, false},
    {"bubbles_left", 14, false},
    {"moves_limit", 15, false},
    {"time_bought", 58, false},
    {"moves_bought", 16, false},
    {"moves_modified", 17, false},
    {"moves_used", 18, false},
    {"moves_left", 19, false},
    {"boost_rainbows_used", 20, false},
    {"boost_eagles_used", 22, false},
    {"boost_fireballs_used", 21, false},
    {"boost_crushers_used", 23, false},
    {"match_2_count", 24, false},
    {"match_3_count", 25, false},
    {"match_4_count", 26, false},
    {"match_5_count", 27, false},
    {"match_6_count", 28, false},
    {"match_7_count", 29, false},
    {"match_8_count", 30, false},
    {"match_9_count", 31, false},
    {"match_10_plus_count", 32, false},
    {"goal_spin_total", 2, false},
    {"goal_spin_done", 3, false},
    {"goal_clear_total", 4, false},
    {"goal_clear_done", 5, false},
    {"goal_enemy_total", 6, false},
    {"goal_enemy_done", 7, false},
    {"goal_rescue_total", 8, false},
    {"goal_rescue_done", 9, false},
    {"goal_timed_total", 10, false},
    {"goal_timed_done", 11, false},
    {"goal_boss_bubbles", 12, false},
    {"anger_meter_left", 50, false},
    {"anger_meter_count", 51, false},
    {"anger_meter_purchased", 48, false},
    {"boosts_left", 52, false},
    {"pack_special_bubbles_start", 53, false},
    {"pack_special_bubbles_end", 54, false},
    {"time_spent", 35, false},
    {"ad_offered", 36, false},
    {"ad_watched", 37, false},
    {"stars", 38, false},
    {"score", 39, false},
    {"matchables_destroyed", 41, false},
    {"hard_tag", 44, false},
    {"bird", 2, true},
    {"level_type", 3, true},
    {"feather_collected", 45, false},
    {"event_bubbles", 42, false},
    {"event_bubbles_collected", 43, false},
    {"event_eggs_collected", 49, false},
    {"number_of_infinite_level_segments", 60, false},
};

// Larger values wrap: 3000000000 goes out as "-1294967296". A value that must stay unsigned has to
// use std::to_string directly, as the time left in EventProgress does.
std::string Text(int64_t _value)
{
    // Integers go out as the 32-bit value read as signed.
    return std::to_string(int32_t(_value));
}

// Appends the event as one JSON line; a log line when the file does not take it.
void AppendToEventLog(const std::string& _name, const ClientSideAnalytics::Parameters& _parameters)
{
    // The pairs are stored as an array of two-element arrays, for example
    // [["session_id","3"],["level","12"]]. A JSON object would lose their order, and a repeated
    // key would overwrite the earlier one.
    Json::Value event;
    event["name"] = _name;
    // Assigning an empty array first makes an event without parameters write [] and not null. The
    // reference stays usable because no further member is added to the event afterwards.
    Json::Value& parameters = event["parameters"] = Json::Value(Json::arrayValue);
    for (const auto& [key, value] : _parameters) {
        Json::Value pair(Json::arrayValue);
        pair.append(key);
        pair.append(value);
        parameters.append(pair);
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    // The two parts are joined as they stand, so any separator between folder and file name has to
    // come from one of them.
    const std::string path = std::string(Engine::Platform::File::GetCachesPath().CStr()) + ClientSideAnalytics::kEventLogFile;
    // Opened for appending on each event and closed when the function returns, so earlier lines
    // are kept and no handle is held between events.
    std::ofstream file(path, std::ios::app);
    file << Json::writeString(writer, event) << '\n';
    // A failed open leaves the stream in a failed state and turns the write into nothing, so this
    // one test after both also catches a file that could not be opened.
    if (!file)
        Engine::LogError(("analytics: event " + _name + " could not be written to " + path).c_str());
}

// The link as "session_account" names it, read afresh; "Unknown" without the service.
const char* ConnectionStatusText()
{
    using namespace Crosslane_Legacy;
    // The service is looked up on each call, so one registered later is picked up without any
    // setup here.
    auto* connectivity = ServiceManager::GetInstance()->GetService<ConnectivityService>();
    if (connectivity == nullptr)
        return "Unknown";
    connectivity->Refresh();
    // Indexed by the status value, so the order must follow the ConnectionStatus enumeration from
    // eConnectionNone to eConnectionWiFi.
    static const char* const names[] = {"None", "Unknown", "2G", "3G", "4G", "WiFi"};
    const ConnectionStatus status = connectivity->GetStatus();
    // The range test comes before the lookup, so a status outside the table reads as "Unknown" and
    // does not index past its end.
    return status >= eConnectionNone && status <= eConnectionWiFi ? names[status] : "Unknown";
}

// Gives null for an absent key and, unlike the non-const operator[], adds nothing. The value must
// be an object or null, because jsoncpp's find rejects other types; IsSwitchedOff tests this
// before each step down.
const Json::Value* Member(const Json::Value& _object, const std::string& _key)
{
    return _object.find(_key.data(), _key.data() + _key.size());
}

// The signed-in social user while online and connected; null otherwise.
std::shared_ptr<Crosslane_Legacy::SocialUser> SignedInUser()
{
    // The connection is tested first, so a player who goes offline is reported as not logged in
    // even if the social service still holds a user.
    if (!ConnectionManager::GetInstance().IsOnlineAndConnected())
        return nullptr;
    auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::SocialService>();
    return social != nullptr ? social->GetCurrentUser() : nullptr;
}

// Null both when no application is running and when the application has no such component, so
// callers need only one test.
template <typename T>
T* FindComponent()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<T>() : nullptr;
}

} // namespace

// Ids start at 1 while the table starts at 0, so id 6 reads names[5], "fireball".
Engine::String ClientSideAnalytics::GetPowerUpName(int32_t _powerUpId)
{
    static const char* const names[] = {"line_extension",     "treasure_seed", "pre_extra_bubbles",
                                        "pre_extra_time",     "colour_crush",  "fireball",
                                        "rainbow_bubble",     "eagle_eye",     "post_extra_bubbles",
                                        "post_extra_time",    "bird_boost",    "super_fireball",
                                        "super_rainbow_bubble"};
    // An id outside the range is a caller's error here. PowerupGain, which may be given such ids,
    // filters them before it calls.
    KELVANE_ASSERT(_powerUpId >= 1 && _powerUpId <= kPowerUpCount,
                   "source/network/Analytics/ClientSideAnalytics GetPowerUpName");
    return names[_powerUpId - 1];
}

// Puts ", " between items and none at the ends: "a" and "b" give "a, b", a single item stays as it
// is, and no items give an empty text.
std::string ClientSideAnalytics::JoinStrings(const std::vector<std::string>& _items)
{
    std::string joined;
    for (size_t i = 0; i < _items.size(); ++i)
        joined += (i == 0 ? "" : ", ") + _items[i];
    return joined;
}

// A name missing from the table is filed as a game event without any warning, so a new
// player-state event has to be added to kPlayerKindEvents.
int32_t ClientSideAnalytics::GetKind(const std::string& _name)
{
    // The elements are plain character pointers, but comparing them with a std::string compares
    // the characters, so the search goes by content and not by address.
    const auto* end = std::end(kPlayerKindEvents);
    return std::find(std::begin(kPlayerKindEvents), end, _name) != end ? kKindPlayer : kKindGame;
}

// Looks up analytics, then overrides, then the event's name in the remote settings.
// {"analytics":{"overrides":{"ads":false}}} stops "ads" alone. A missing service, a missing step
// or a step of another type leaves the event on, so incomplete settings never silence it.
bool ClientSideAnalytics::IsSwitchedOff(const std::string& _name) const
{
    using Crosslane_Legacy::RemoteSettingsService;
    const auto* remote = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<RemoteSettingsService>();
    if (remote == nullptr)
        return false;
    const Json::Value& settings = remote->GetSettings();
    const Json::Value* analytics = settings.isObject() ? Member(settings, "analytics") : nullptr;
    const Json::Value* overrides =
        analytics != nullptr && analytics->isObject() ? Member(*analytics, "overrides") : nullptr;
    const Json::Value* member =
        overrides != nullptr && overrides->isObject()
            ? overrides->find(_name.data(), _name.data() + _name.size())
            : nullptr;
    // Only the boolean false switches an event off.
    return member != nullptr && member->isBool() && !member->asBool();
}

// A switched-off event reaches none of the three destinations. Past that test they do not depend
// on each other: without the kit, the event is still logged and signalled.
void ClientSideAnalytics::Deliver(const std::string& _name, const Parameters& _parameters)
{
    if (IsSwitchedOff(_name))
        return;
    using Crosslane_Legacy::AnalyticsService;
    if (auto* kit = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<AnalyticsService>()) {
        // The kind is worked out from the name at this point, so callers of SendEvent never state
        // it.
        AnalyticsService::Event event(_name, GetKind(_name));
        for (const auto& [key, value] : _parameters)
            event.AddParam(key, value);
        kit->LogEvent(event);
    }
    AppendToEventLog(_name, _parameters);
    // Emitted last, so a listener runs after the kit has been handed the event and the log write
    // has been attempted.
    eventSent.Emit(_name, _parameters);
}

// For callers that keep their list: it is copied once, and the copy is moved from in the other
// overload.
void ClientSideAnalytics::SendEvent(const std::string& _name, const Parameters& _own)
{
    SendEvent(_name, Parameters(_own));
}

// The session pairs come first and the event's own follow in the order given, so "tutorial_step"
// leaves with 21 + 3 = 24 pairs. The session pairs are gathered before Deliver looks at the remote
// switch, so a switched-off event needs a loaded player too.
void ClientSideAnalytics::SendEvent(const std::string& _name, Parameters&& _own)
{
    Parameters parameters;
    parameters.reserve(kCommonParameterCount + _own.size());
    AddSessionParameters(parameters);
    std::move(_own.begin(), _own.end(), std::back_inserter(parameters));
    Deliver(_name, parameters);
}

// Call this when a level begins. The values are not used by themselves: GetCurrentLevel takes them
// only while IsInLevel also says the game screen is shown, so a level that has been left does not
// linger in later events.
void ClientSideAnalytics::SetCurrentLevel(int32_t _mapId, uint32_t _levelNumber)
{
    m_hasLevel = true;
    m_levelMapId = _mapId;
    m_levelNumber = _levelNumber;
}

// Without the screen hook the answer is no, and events are then filed under the level reached on
// the main map.
bool ClientSideAnalytics::IsInLevel() const
{
    return s_isGameScreenShown != nullptr && s_isGameScreenShown();
}

// Outside a level, events are filed under the main map and the level the player has reached there,
// or level 0 when there is no player.
ClientSideAnalytics::LevelRef ClientSideAnalytics::GetCurrentLevel() const
{
    if (m_hasLevel && IsInLevel())
        return {m_levelMapId, m_levelNumber};
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return {kMainMapId, player != nullptr ? player->GetWorldProgress().GetLevelReached(kMainMapId) : 0};
}

// The first match wins, so the order of the tests matters. A guest bird level on the main map that
// also lies in the win streak's window is reported as guest bird, and a level on one of the
// special maps never gets as far as the wanted pigs test.
Engine::String ClientSideAnalytics::GetGameMode(int32_t _mapId, uint32_t _levelNumber) const
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    const MapDescriptionLevel* level = progress.GetWorldDataModel().GetLevel(_mapId, _levelNumber);
    if (level != nullptr && level->IsGuestBirdChallenge())
        return kModeGuestBirdLocal;
    // A progress of exactly 0 counts as inside the window; only a negative one falls through to
    // the later tests.
    const WinStreakManager* streak = WinStreakManager::Find();
    // The streak's window answers only while the streak runs.
    if (streak != nullptr && streak->GetState() == WinStreakManager::kStateRunning && _mapId == kMainMapId &&
        streak->GetRewardTierProgress(_levelNumber) >= 0.0f)
        return kModeRemoteWinStreak;
    if (_mapId == kLevelBlastMapId)
        return kModeLevelBlast;
    if (_mapId == kChallengeTowerMapId)
        return kModeChallengeTower;
    if (_mapId == kInfiniteMapId)
        return kModeInfiniteLevel;
    // The event is null when the service is, so a non-null event below also proves that events can
    // be followed.
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
    if (event && event->GetEventType() == "Wanted_Pigs" && event->GetStateIndex() == EventProperties::kStateActive &&
        events->GetSaveData() != nullptr && events->GetSaveData()->GetWantedPigsLevelNumber() == _levelNumber)
        return kModeWantedPigs;
    return kModeSaga;
}

// The common pairs alone, without sending anything and without regard to the remote switch.
ClientSideAnalytics::Parameters ClientSideAnalytics::GetSessionParameters() const
{
    Parameters parameters;
    AddSessionParameters(parameters);
    return parameters;
}

// Appends to the list and does not clear it, so SendEvent can reserve room for the whole event
// beforehand. The pairs are added in the order in which they are sent.
void ClientSideAnalytics::AddSessionParameters(Parameters& _parameters) const
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // Wins, losses and quits belong to this level, so in an event sent from the map they describe
    // the level reached on the main map. With 2 wins, 3 losses and 1 quit, "level_attempts" is 6.
    const LevelRef level = GetCurrentLevel();
    // A map without progress, or a level without a record, counts zeros.
    const MapProgress* map = player.GetWorldProgress().GetMapProgress(level.mapId);
    const LevelProgress* record = map != nullptr ? map->FindLevelProgress(level.number) : nullptr;
    const uint32_t wins = record != nullptr ? record->numWins : 0;
    const uint32_t losses = record != nullptr ? record->numLosses : 0;
    const uint32_t quits = record != nullptr ? record->numQuits : 0;

    // These defaults stand when nobody is signed in: no friends, first rank and no social id.
    std::string friendCount = "0";
    std::string rank = "1";
    std::string socialId;
    const auto user = SignedInUser();
    if (user != nullptr) {
        socialId = user->GetId();
        // Being signed in is not enough for a count: it stays "0" until the friends have been
        // fetched and the manager exists.
        const FriendListManager* friends = FindComponent<FriendListManager>();
        // No map leaderboard is held yet: nobody ranks above the player.
        if (ConnectionManager::GetInstance().GetFriendsFetched() != 0 && friends != nullptr)
            friendCount = Text(int64_t(friends->GetFriends().size()));
    }

    _parameters.insert(_parameters.end(), {{"session_id", Text(player.GetSessionCount())},
                                           {"game_mode", GetGameMode(level.mapId, level.number).CStr()},
                                           {"level_pack", Text(level.mapId)},
                                           {"level", Text(level.number)},
                                           {"level_attempts", Text(wins + losses + quits)},
                                           {"level_wins", Text(wins)},
                                           {"level_losses", Text(losses)},
                                           {"level_quits", Text(quits)},
                                           {"level_max", Text(player.GetLevelReachedOnCurrentMap())},
                                           {"bal_coins", Text(player.GetGold())}});
    // Added between the coins and the lives; the order within this group is that of
    // kBoostBalances.
    for (const auto& [key, powerUp] : kBoostBalances)
        _parameters.emplace_back(key, Text(player.GetPowerups().GetPowerupCount(powerUp)));
    _parameters.insert(_parameters.end(), {{"bal_life", Text(player.GetLivesInventory().GetLives())},
                                           {"cap_life", Text(kLifeCap)},
                                           {"friend_count", friendCount},
                                           {"fb_logged", user != nullptr ? "1" : "0"},
                                           {"current_rank", rank},
                                           {"fb_id", socialId},
                                           {"bal_feather", Text(player.GetGoldenFeatherCount())}});
}

// Call this once the services are registered: a service that is absent at this moment is passed
// over and not tried again here.
void ClientSideAnalytics::ListenToKit()
{
    using namespace Crosslane_Legacy;
    if (auto* kit = ServiceManager::GetInstance()->GetService<AnalyticsService>())
        kit->GetNotificationSignal().Connect({this, &ClientSideAnalytics::OnEventDelivered});
    if (auto* social = ServiceManager::GetInstance()->GetService<SocialService>())
        social->m_LoginResult.Connect({this, &ClientSideAnalytics::OnSocialLogin});
}

// Every login that reports status 0 sends a sign-up event, not only the player's first; other
// statuses are ignored.
void ClientSideAnalytics::OnSocialLogin(int32_t _status)
{
    if (_status == 0)
        SocialSignup();
}

// The flag waits for the kit's confirmation and is not set when the event is sent, so a first
// launch that was not delivered leaves it untouched. Confirmations of other events are ignored.
void ClientSideAnalytics::OnEventDelivered(const std::string& _name, bool _delivered)
{
    if (_name != "first_launch" || !_delivered)
        return;
    LocalDataStore& store = LocalDataStore::GetInstance();
    store.SetDistinctIdTracked(true);
    store.Save();
}

// Keeps no guard of its own against a second call; the caller decides whether this is a first
// launch.
void ClientSideAnalytics::FirstLaunch()
{
    SendEvent("first_launch", {});
}

// Opens a new session unless the player was away for less than kNewSessionGapSeconds, and reports
// the one before it. With start 1000 and end 1600, a return at exactly 1600 plus that gap counts
// as a new session, and the old one is reported with a duration of 600. Zero in either stored time
// means no ended session, so there is nothing to report.
void ClientSideAnalytics::CheckSession(Engine::Time _now)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // The stored times are copied first because they are overwritten below, before the report that
    // still needs them.
    const uint32_t now = _now;
    const uint32_t start = player.sessionStartTime;
    const uint32_t end = player.sessionEndTime;
    // Unsigned differences: a clock set back wraps round and is not treated apart.
    const uint32_t duration = end - start;
    // With an end of 1000 and a clock set back to 990 the gap is 4294967286, which passes for a
    // very long absence and so starts a new session.
    const uint32_t gap = now - end;
    // A session shorter than a whole second (start and end alike) has ended too.
    const bool previousEnded = start != 0 && end != 0;
    // A short absence: the session goes on, its stored end stays until the next one.
    if (previousEnded && gap < kNewSessionGapSeconds)
        return;
    player.sessionStartTime = now;
    // Zero marks the session as running. If no end is stored before the next check, that check
    // opens another session and sends no report for this one.
    player.sessionEndTime = 0;
    player.timeSincePreviousSession = gap;
    // With no ended session the count is not raised and the player is not saved here; only the
    // times in memory have changed.
    if (!previousEnded)
        return;
    // The report still carries the ended session's number.
    SendEvent("session_account", {{"start_time", Text(start)},
                                  {"end_time", Text(end)},
                                  {"duration", Text(duration)},
                                  {"connection_status", ConnectionStatusText()}});
    player.CheckDailyChallengesNewDay();
    player.IncrementSessionCount();
    // Saved once, after the new times, the daily challenge check and the raised session count are
    // all in place.
    ProgressLogic::GetInstance().SavePlayer();
}

// Only notes the time, since the player may soon be back; the report waits for CheckSession. After
// a short absence the next call overwrites the end, so the time away counts towards the duration.
// The player is not saved here.
void ClientSideAnalytics::EndSession(Engine::Time _now)
{
    ProgressLogic::GetInstance().GetPlayer()->sessionEndTime = _now;
}

// Sends at most one "daily_start" per day. If the clock is set back, nothing is sent until it
// passes the stored day again.
void ClientSideAnalytics::CheckDailyStart(Engine::Time _now)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // Rounds down to a whole day: 200000 becomes 172800. With that stored, the next event waits
    // until the clock reaches 259200.
    const uint32_t today = uint32_t(_now) - uint32_t(_now) % kAnalyticsSecondsPerDay;
    // A stored time within a day (an older save's, a merged copy's) counts from that day's start.
    const uint32_t lastDay = player.dailyStartupTimeStamp - player.dailyStartupTimeStamp % kAnalyticsSecondsPerDay;
    if (today < lastDay + kAnalyticsSecondsPerDay)
        return;
    // Stored before sending, so another check on the same day finds the day already counted.
    player.dailyStartupTimeStamp = today;
    SendEvent("daily_start", {});
}

// Asks the matching reader once for each row of kLevelEndKeys. Call it while the game screen is
// still shown, or the session pairs will name the level reached on the main map and not the one
// just finished.
void ClientSideAnalytics::LevelEnd(const StatReader& _stat, const TextStatReader& _textStat)
{
    Parameters own;
    own.reserve(std::size(kLevelEndKeys));
    for (const LevelEndKey& wanted : kLevelEndKeys)
        own.emplace_back(wanted.key, wanted.text ? std::string(_textStat(wanted.id).CStr()) : Text(_stat(wanted.id)));
    SendEvent("level_end", std::move(own));
}

// Id 12 with the type "Wanted_Pigs" is named "12_wanted_pigs". With 30 collected of 50 the
// progress left is "20"; collecting 55 gives "-5", as the result is not held at zero.
void ClientSideAnalytics::EventProgress(uint32_t _eventId, const Engine::String& _eventType, int32_t _delta,
                                        int32_t _collected, int32_t _target, uint32_t _secondsLeft)
{
    std::string type = _eventType.CStr();
    // The parameter is an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char _c) { return char(std::tolower(_c)); });
    SendEvent("event_progress", {{"event_name", std::to_string(_eventId) + "_" + type},
                                 {"progress_delta", Text(_delta)},
                                 {"current_progress", Text(_collected)},
                                 {"max_progress", Text(_target)},
                                 {"time_left", std::to_string(_secondsLeft)},
                                 {"progress_left", Text(int64_t(_target) - _collected)}});
}

// The type becomes a std::string, so it must not be null.
void ClientSideAnalytics::PurchaseMoves(const char* _type, int32_t _count)
{
    SendEvent("purchase_moves", {{"type", _type}, {"num_moves_bought", Text(_count)}});
}

// Sends three parallel lists in which entries at the same position belong together. Level 5 with 3
// bubbles and 10 time, then level 6 with 2 and 0, give "5, 6", "3, 2" and "10, 0". A level number
// of 0 means that no level was loaded directly.
void ClientSideAnalytics::LevelBubbleBonusesReceived(int32_t _levelNumber, const std::vector<LevelBonus>& _bonuses)
{
    std::vector<std::string> levels, bubbles, times;
    for (const LevelBonus& bonus : _bonuses) {
        levels.push_back(Text(bonus.level));
        bubbles.push_back(Text(bonus.bubbles));
        times.push_back(Text(bonus.time));
    }
    SendEvent("level_bubble_bonuses_received", {{"load_straight_to_level_active", _levelNumber != 0 ? "1" : "0"},
                                                {"loaded_straight_to_level_number", Text(_levelNumber)},
                                                {"levels", JoinStrings(levels)},
                                                {"bubble_bonuses", JoinStrings(bubbles)},
                                                {"time_bonuses", JoinStrings(times)}});
}

void ClientSideAnalytics::TutorialStep(const Engine::String& _name, int32_t _id, int32_t _version)
{
    SendEvent("tutorial_step",
              {{"step_number", Text(_id)}, {"step_name", _name.CStr()}, {"tutorial_version", Text(_version)}});
}

void ClientSideAnalytics::CurrencyGain(const Engine::String& _currency, const Engine::String& _action,
                                       int64_t _amount)
{
    SendEvent("currency_gain",
              {{"currency", _currency.CStr()}, {"amount_cur", Text(_amount)}, {"action", _action.CStr()}});
}

// The action is fixed to "purchase", and what the currency was spent on goes into "action_sub".
// The location is read at the moment of sending, so call this before the screen changes.
void ClientSideAnalytics::CurrencyUse(const Engine::String& _currency, const Engine::String& _actionSub,
                                      int64_t _amount, int64_t _items)
{
    SendEvent("currency_use", {{"currency", _currency.CStr()},
                               {"amount_cur", Text(_amount)},
                               {"amount_item", Text(_items)},
                               {"action", "purchase"},
                               {"action_sub", _actionSub.CStr()},
                               {"location", IsInLevel() ? "game" : "map"}});
}

void ClientSideAnalytics::ItemGain(const Engine::String& _itemName, const Engine::String& _action, int64_t _amount)
{
    SendEvent("item_gain",
              {{"item_name", _itemName.CStr()}, {"amount_item", Text(_amount)}, {"action", _action.CStr()}});
}

// Ids such as 0 or 14 are logged and dropped. The test must come before GetPowerUpName, which
// indexes its table with the id.
void ClientSideAnalytics::PowerupGain(int32_t _powerUpId, const Engine::String& _action, int64_t _amount)
{
    if (_powerUpId < 1 || _powerUpId > kPowerUpCount) {
        Engine::LogError(("analytics: no item_gain for the unknown power-up " + std::to_string(_powerUpId)).c_str());
        return;
    }
    ItemGain(GetPowerUpName(_powerUpId), _action, _amount);
}

void ClientSideAnalytics::UnlimitedLivesClaimed(uint32_t _seconds)
{
    SendEvent("unlimited_lives_claimed", {{"time_remaining", Text(_seconds)}});
}

void ClientSideAnalytics::AchievementComplete(const Engine::String& _name, const Engine::String& _rewardType,
                                              int32_t _quantity)
{
    SendEvent("achievement_complete", {{"ach_name", _name.CStr()},
                                       {"ach_reward_type", _rewardType.CStr()},
                                       {"ach_reward_quantity", Text(_quantity)}});
}

void ClientSideAnalytics::QuestComplete(const Engine::String& _name, const Engine::String& _difficulty,
                                        const Engine::String& _rewardType, int32_t _quantity, int32_t _secondsTaken)
{
    SendEvent("quest_complete", {{"quest_name", _name.CStr()},
                                 {"quest_type", _difficulty.CStr()},
                                 {"quest_reward_type", _rewardType.CStr()},
                                 {"quest_reward_quantity", Text(_quantity)},
                                 {"quest_time_taken", Text(_secondsTaken)}});
}

// Uses the same "quest_" keys as QuestComplete but has no time taken, so the event's name is what
// tells the two apart.
void ClientSideAnalytics::DailyBonusClaimed(const Engine::String& _name, const Engine::String& _difficulty,
                                            const Engine::String& _rewardType, int32_t _quantity)
{
    SendEvent("daily_bonus_claimed", {{"quest_name", _name.CStr()},
                                      {"quest_type", _difficulty.CStr()},
                                      {"quest_reward_type", _rewardType.CStr()},
                                      {"quest_reward_quantity", Text(_quantity)}});
}

void ClientSideAnalytics::ShopOpen(const Engine::String& _origin)
{
    SendEvent("shop_open", {{"origin_element", _origin.CStr()}, {"shop_placement", "main_shop"}});
}

// A non-zero code means failure at any stage. With code 0, stage 1 is confirmed and stage 0 is
// made; any other stage sends nothing.
void ClientSideAnalytics::IapEvent(const ProductInfo& _product, int32_t _stage, int32_t _code,
                                   const Engine::String& _receipt)
{
    const char* name = _code != 0 ? "iap_failed"
        : _stage == 1             ? "iap_confirmed"
        : _stage == 0             ? "iap_made"
                                  : nullptr;
    if (name == nullptr)
        return;
    ProgressLogic& progress = ProgressLogic::GetInstance();
    // PurchaseSuccess raises this count, so this event must be sent before it if the number is to
    // leave out the current purchase.
    const int32_t purchases = progress.HasPlayer() ? progress.GetPlayer()->NumberOfPurchaseMade : 0;
    const SalesManager* sales = SalesManager::Find();
    // Looked up only for a product that names a sale. If that sale is not found, "offer" is still
    // "1" and "offer_timer" is 0.
    const SaleEvent* sale =
        sales != nullptr && !_product.m_saleName.IsEmpty() ? sales->FindSaleByName(_product.m_saleName) : nullptr;
    const std::string price = _product.GetPriceDigits();
    // A price with no digit at all reads as nothing paid.
    const bool hasDigit = std::any_of(price.begin(), price.end(), [](char _c) { return _c >= '0' && _c <= '9'; });
    SendEvent(name, {{"iap_receipt_id", _receipt.CStr()},
                     {"iap_product_id", _product.m_storeId.CStr()},
                     {"iap_category", "coins"},
                     {"iap_previous_purchases", Text(purchases)},
                     {"offer", _product.m_saleName.IsEmpty() ? "0" : "1"},
                     {"offer_timer", Text(sale != nullptr ? sale->GetSecondsLeft() : 0)},
                     {"origin_element", m_purchaseOrigin.CStr()},
                     {"shop_placement", "shop"},
                     {"price", hasDigit ? price : "0"}});
}

void ClientSideAnalytics::PurchaseStart(const Engine::String& _location, const Engine::String& _productId)
{
    SendEvent("purchase_start", {{"purchase_location", _location.CStr()}, {"pack_id", _productId.CStr()}});
}

// The event goes out before the player's purchase count changes. The raised count is not saved
// here.
void ClientSideAnalytics::PurchaseSuccess(const Engine::String& _location, const Engine::String& _productId)
{
    SendEvent("purchase_success", {{"purchase_location", _location.CStr()}, {"pack_id", _productId.CStr()}});
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return;
    using Crosslane_Legacy::Analytics::FacebookAnalyticsService;
    auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<FacebookAnalyticsService>();
    // A count of 0 marks the first purchase, so this must be tested before the count is raised
    // below. Without the Facebook service the extra report is skipped, but the count still rises.
    if (player->NumberOfPurchaseMade == 0 && social != nullptr)
        social->LogEvent(std::string(FacebookAnalyticsService::kFirstPurchase));
    player->NumberOfPurchaseMade = SaveJson::AddSaturating(player->NumberOfPurchaseMade, 1);
}

void ClientSideAnalytics::PurchaseFailed(const Engine::String& _location, const Engine::String& _productId)
{
    SendEvent("purchase_failed", {{"purchase_location", _location.CStr()}, {"pack_id", _productId.CStr()}});
}

// The id is left empty when no user is signed in and connected; the event is sent all the same.
void ClientSideAnalytics::SocialSignup(const Engine::String& _network)
{
    const auto user = SignedInUser();
    SendEvent("social_signup",
              {{"social_network", _network.CStr()}, {"social_id", user != nullptr ? user->GetId() : ""}});
}

void ClientSideAnalytics::SocialRequest(const Engine::String& _action, const std::string& _ids)
{
    SendEvent("social_request", {{"action", _action.CStr()}, {"requestee_social_id", _ids}});
}

// Sends one event for the whole group, with the ids joined as "a, b", and not one event per
// person.
void ClientSideAnalytics::SocialRequestMany(const Engine::String& _action, const std::vector<std::string>& _ids)
{
    SocialRequest(_action, JoinStrings(_ids));
}

void ClientSideAnalytics::SocialSend(const Engine::String& _action, const std::string& _id)
{
    SendEvent("social_send", {{"action", _action.CStr()}, {"receiver_social_id", _id}});
}

// Only message types 1 and 4 are reported; the others send nothing.
void ClientSideAnalytics::SocialReceive(int32_t _messageType, const std::string& _senderId, int32_t _lives)
{
    const char* action = _messageType == 1 ? "life" : _messageType == 4 ? "life_request" : nullptr;
    if (action == nullptr)
        return;
    SendEvent("social_receive",
              {{"action", action}, {"social_sender_id", _senderId}, {"bal_inbox_lives", Text(_lives)}});
}

void ClientSideAnalytics::SocialConsume(const Engine::String& _action, int32_t _lives)
{
    SendEvent("social_consume", {{"action", _action.CStr()}, {"bal_inbox_lives", Text(_lives)}});
}

void ClientSideAnalytics::AppRate(const char* _response, uint32_t _shownTimes)
{
    SendEvent("app_rate", {{"app_rate_response", _response}, {"shown_times", Text(_shownTimes)}});
}

void ClientSideAnalytics::FbLike(const char* _response, uint32_t _shownTimes)
{
    SendEvent("fb_like", {{"fb_like_response", _response}, {"shown_times", Text(_shownTimes)}});
}

void ClientSideAnalytics::EventStarted(const Engine::String& _eventType)
{
    SendEvent("event_started", {{"event_type", _eventType.CStr()}});
}

void ClientSideAnalytics::EventEnded(const Engine::String& _eventType)
{
    SendEvent("event_ended", {{"event_type", _eventType.CStr()}});
}

// Has the same keys as EventGiftClaimed, so only the event's name separates a reward from a gift.
void ClientSideAnalytics::EventRewardClaimed(const Engine::String& _eventType, const Engine::String& _item,
                                             int32_t _quantity)
{
    SendEvent("event_reward_claimed",
              {{"event_type", _eventType.CStr()}, {"item_rewarded", _item.CStr()}, {"item_quantity", Text(_quantity)}});
}

void ClientSideAnalytics::EventGiftClaimed(const Engine::String& _eventType, const Engine::String& _item,
                                           int32_t _quantity)
{
    SendEvent("event_gift_claimed",
              {{"event_type", _eventType.CStr()}, {"item_rewarded", _item.CStr()}, {"item_quantity", Text(_quantity)}});
}

void ClientSideAnalytics::InfiniteLevelRewardClaimed(const Engine::String& _item, int32_t _quantity)
{
    SendEvent("infinite_level_reward_claimed", {{"item_rewarded", _item.CStr()}, {"item_quantity", Text(_quantity)}});
}

void ClientSideAnalytics::WantedPigPositionSet(const Engine::String& _pigName, int32_t _levelNumber)
{
    SendEvent("wanted_pig_position_set", {{"pig_name", _pigName.CStr()}, {"level_number", Text(_levelNumber)}});
}

void ClientSideAnalytics::WantedPigEscaped(int32_t _levelNumber)
{
    SendEvent("wanted_pig_escaped", {{"new_pig_level", Text(_levelNumber)}});
}

void ClientSideAnalytics::ScreenViewed(const Engine::String& _screen, const Engine::String& _button)
{
    SendEvent("screen_viewed", {{"screen_viewed", _screen.CStr()}, {"button_used_to_close", _button.CStr()}});
}

void ClientSideAnalytics::ShowScreen(const Engine::String& _screen, const Engine::String& _oldScreen)
{
    SendEvent("show_screen", {{"screen", _screen.CStr()}, {"old_screen", _oldScreen.CStr()}});
}

void ClientSideAnalytics::CloseScreen(const Engine::String& _screen)
{
    SendEvent("close_screen", {{"screen", _screen.CStr()}});
}

void ClientSideAnalytics::Ads(const Engine::String& _action, const Engine::String& _placement,
                              const Engine::String& _unit)
{
    SendEvent("ads", {{"action", _action.CStr()}, {"ad_placement", _placement.CStr()}, {"ad_unit", _unit.CStr()}});
}

// An empty list sends nothing, so a download with no packs leaves no start event.
void ClientSideAnalytics::DlcDownloadStarted(const std::vector<std::string>& _packs)
{
    if (!_packs.empty())
        SendEvent("dlc_download_started", {{"asset_list", JoinStrings(_packs)}});
}

// Assets without a known destination are left out of both lists, so entries at the same position
// still match. For a, b and c, with destinations x for a and z for c, the lists are "a, c" and "x,
// z". If none has a destination, the event still goes out with both lists empty.
void ClientSideAnalytics::DlcDownloadEnded(bool _success, const std::vector<std::string>& _assets,
                                           const std::map<std::string, std::string>& _destinations)
{
    if (_assets.empty())
        return;
    std::vector<std::string> sources, destinations;
    for (const std::string& asset : _assets) {
        const auto found = _destinations.find(asset);
        if (found == _destinations.end())
            continue;
        sources.push_back(asset);
        destinations.push_back(found->second);
    }
    SendEvent("dlc_download_ended", {{"asset_list_source", JoinStrings(sources)},
                                     {"asset_list_destination", JoinStrings(destinations)},
                                     {"success", _success ? "true" : "false"}});
}

} // namespace Kelvane::Fizzgrove
