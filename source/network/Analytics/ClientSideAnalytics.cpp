#include "source/map/model/WorldDataModel.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

#include "crosslane/Analytics/AnalyticsService.h"
#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/IO/PlatformFile.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldProgress.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/sales/SalesManager.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace Kelvane::Fizzgrove {

ClientSideAnalytics& ClientSideAnalytics::GetInstance()
{
    static ClientSideAnalytics instance;
    return instance;
}

namespace {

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
[[maybe_unused]] const bool s_purchaseAnalyticsSet = (IPurchaseAnalyticsCB::s_analytics = &PurchaseAnalytics, true);

void SendEventAnalytics(const char* _name, const Engine::String& _eventType)
{
    ClientSideAnalytics::GetInstance().SendEvent(_name, {{"event_type", _eventType.CStr()}});
}

// The event states below report their events' starts and ends.
[[maybe_unused]] const bool s_eventAnalyticsSet = (EventHooks::s_sendAnalyticsEvent = &SendEventAnalytics, true);

void SendEventAnalyticsParameters(const char* _name, const ClientSideAnalytics::Parameters& _parameters)
{
    ClientSideAnalytics::GetInstance().SendEvent(_name, _parameters);
}

// And the events their own reports.
[[maybe_unused]] const bool s_eventParametersSet =
    (EventHooks::s_sendAnalyticsParameters = &SendEventAnalyticsParameters, true);

} // namespace

Engine::String ClientSideAnalytics::GetPowerUpName(int32_t _powerUpId)
{
    static const char* const names[] = {"line_extension",     "treasure_seed", "pre_extra_bubbles",
                                        "pre_extra_time",     "colour_crush",  "fireball",
                                        "rainbow_bubble",     "eagle_eye",     "post_extra_bubbles",
                                        "post_extra_time",    "bird_boost",    "super_fireball",
                                        "super_rainbow_bubble"};
    return _powerUpId >= 1 && _powerUpId <= 13 ? names[_powerUpId - 1] : "";
}

namespace {

constexpr int32_t kLifeCap = 5;
// The kind the kit's analytics carries for the game's own events.
constexpr int32_t kGameEventKind = 1;
constexpr uint32_t kAnalyticsSecondsPerDay = 86400;
// Power-ups whose held counts the common parameters report, with their keys.
constexpr std::pair<const char*, int32_t> kBoostBalances[] = {
    {"bal_boost_rainbows", 7}, {"bal_boost_eagles", 8}, {"bal_boost_fireballs", 6}, {"bal_boost_crushers", 5}};

// Appends the event as one JSON line; a log line when the file does not take it.
void AppendToEventLog(const std::string& _name, const ClientSideAnalytics::Parameters& _parameters)
{
    Json::Value event;
    event["name"] = _name;
    Json::Value& parameters = event["parameters"] = Json::Value(Json::arrayValue);
    for (const auto& [key, value] : _parameters) {
        Json::Value pair(Json::arrayValue);
        pair.append(key);
        pair.append(value);
        parameters.append(pair);
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    const std::string path = std::string(Engine::Platform::File::GetCachesPath().CStr()) + ClientSideAnalytics::kEventLogFile;
    std::ofstream file(path, std::ios::app);
    file << Json::writeString(writer, event) << '\n';
    if (!file)
        Engine::LogError(("analytics: event " + _name + " could not be written to " + path).c_str());
}

// The link as "session_account" names it, read afresh; "Unknown" without the service.
const char* ConnectionStatusText()
{
    using namespace Crosslane_Legacy;
    auto* connectivity = ServiceManager::GetInstance()->GetService<ConnectivityService>();
    if (connectivity == nullptr)
        return "Unknown";
    connectivity->Refresh();
    static const char* const names[] = {"None", "Unknown", "2G", "3G", "4G", "WiFi"};
    const ConnectionStatus status = connectivity->GetStatus();
    return status >= eConnectionNone && status <= eConnectionWiFi ? names[status] : "Unknown";
}

} // namespace

void ClientSideAnalytics::SendEvent(const std::string& _name, const Parameters& _parameters)
{
    using Crosslane_Legacy::AnalyticsService;
    if (auto* kit = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<AnalyticsService>()) {
        AnalyticsService::Event event(_name, kGameEventKind);
        for (const auto& [key, value] : _parameters)
            event.AddParam(key, value);
        kit->LogEvent(event);
    }
    AppendToEventLog(_name, _parameters);
    eventSent.Emit(_name, _parameters);
}

void ClientSideAnalytics::SetCurrentLevel(int32_t _mapId, uint32_t _levelNumber)
{
    m_hasLevel = true;
    m_levelMapId = _mapId;
    m_levelNumber = _levelNumber;
}

ClientSideAnalytics::Parameters ClientSideAnalytics::GetSessionParameters() const
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    WorldProgress& world = player.GetWorldProgress();
    const int32_t mapId = m_hasLevel ? m_levelMapId : kMainMapId;
    const uint32_t levelNumber = m_hasLevel ? m_levelNumber : world.GetLevelReached(kMainMapId);
    const MapProgress* map = world.GetMapProgress(mapId);
    const LevelProgress* level = map != nullptr ? map->FindLevelProgress(levelNumber) : nullptr;
    const uint32_t wins = level != nullptr ? level->numWins : 0;
    const uint32_t losses = level != nullptr ? level->numLosses : 0;
    const uint32_t quits = level != nullptr ? level->numQuits : 0;

    // Until the modes' own components exist every level plays the saga, and no
    // social-network user is signed in.
    Parameters parameters = {{"session_id", std::to_string(player.GetSessionCount())},
                             {"game_mode", "saga"},
                             {"level_pack", std::to_string(mapId)},
                             {"level", std::to_string(levelNumber)},
                             {"level_attempts", std::to_string(wins + losses + quits)},
                             {"level_wins", std::to_string(wins)},
                             {"level_losses", std::to_string(losses)},
                             {"level_quits", std::to_string(quits)},
                             {"level_max", std::to_string(player.GetLevelReachedOnCurrentMap())},
                             {"bal_coins", std::to_string(player.GetGold())}};
    for (const auto& [key, powerUp] : kBoostBalances)
        parameters.emplace_back(key, std::to_string(player.GetPowerups().GetPowerupCount(powerUp)));
    parameters.insert(parameters.end(), {{"bal_life", std::to_string(player.GetLivesInventory().GetLives())},
                                         {"cap_life", std::to_string(kLifeCap)},
                                         {"friend_count", "0"},
                                         {"fb_logged", "0"},
                                         {"current_rank", "1"},
                                         {"fb_id", ""},
                                         {"bal_feather", std::to_string(player.GetGoldenFeatherCount())}});
    return parameters;
}

void ClientSideAnalytics::LevelStart()
{
    SendEvent("level_start", GetSessionParameters());
}

void ClientSideAnalytics::LevelEnd(const Parameters& _statistics)
{
    Parameters parameters = GetSessionParameters();
    parameters.insert(parameters.end(), _statistics.begin(), _statistics.end());
    SendEvent("level_end", parameters);
}

void ClientSideAnalytics::EventProgress(uint32_t _eventId, const Engine::String& _eventType, int32_t _delta,
                                        int32_t _collected, int32_t _target, uint32_t _secondsLeft)
{
    std::string type = _eventType.CStr();
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char _c) { return char(std::tolower(_c)); });
    Parameters parameters = GetSessionParameters();
    parameters.insert(parameters.end(), {{"event_name", std::to_string(_eventId) + "_" + type},
                                         {"progress_delta", std::to_string(_delta)},
                                         {"current_progress", std::to_string(_collected)},
                                         {"max_progress", std::to_string(_target)},
                                         {"time_left", std::to_string(_secondsLeft)},
                                         {"progress_left", std::to_string(_target - _collected)}});
    SendEvent("event_progress", parameters);
}

void ClientSideAnalytics::WantedPigEscaped(int32_t _levelNumber)
{
    Parameters parameters = GetSessionParameters();
    parameters.emplace_back("new_pig_level", std::to_string(_levelNumber));
    SendEvent("wanted_pig_escaped", parameters);
}

void ClientSideAnalytics::CurrencyGain(const Engine::String& _currency, const Engine::String& _action,
                                       int64_t _amount)
{
    SendEvent("currency_gain",
              {{"currency", _currency.CStr()}, {"amount_cur", std::to_string(_amount)}, {"action", _action.CStr()}});
}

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
    const int32_t purchases = progress.HasPlayer() ? progress.GetPlayer()->NumberOfPurchaseMade : 0;
    Parameters parameters = GetSessionParameters();
    const SalesManager* sales = SalesManager::Find();
    const SaleEvent* sale =
        sales != nullptr && !_product.m_saleName.IsEmpty() ? sales->FindSaleByName(_product.m_saleName) : nullptr;
    parameters.insert(parameters.end(), {{"iap_receipt_id", _receipt.CStr()},
                                         {"iap_product_id", _product.m_storeId.CStr()},
                                         {"iap_category", "coins"},
                                         {"iap_previous_purchases", std::to_string(purchases)},
                                         {"offer", _product.m_saleName.IsEmpty() ? "0" : "1"},
                                         {"offer_timer", std::to_string(sale != nullptr ? sale->GetSecondsLeft() : 0)},
                                         {"origin_element", m_purchaseOrigin.CStr()},
                                         {"shop_placement", "shop"},
                                         {"price", _product.GetPriceDigits()}});
    SendEvent(name, parameters);
}

void ClientSideAnalytics::PurchaseStart(const Engine::String& _location, const Engine::String& _productId)
{
    SendEvent("purchase_start", {{"purchase_location", _location.CStr()}, {"pack_id", _productId.CStr()}});
}

void ClientSideAnalytics::PurchaseSuccess(const Engine::String& _location, const Engine::String& _productId)
{
    SendEvent("purchase_success", {{"purchase_location", _location.CStr()}, {"pack_id", _productId.CStr()}});
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return;
    using Crosslane_Legacy::Analytics::FacebookAnalyticsService;
    auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<FacebookAnalyticsService>();
    if (player->NumberOfPurchaseMade == 0 && social != nullptr)
        social->LogEvent(std::string(FacebookAnalyticsService::kFirstPurchase));
    ++player->NumberOfPurchaseMade;
}

void ClientSideAnalytics::PurchaseFailed(const Engine::String& _location, const Engine::String& _productId)
{
    SendEvent("purchase_failed", {{"purchase_location", _location.CStr()}, {"pack_id", _productId.CStr()}});
}

void ClientSideAnalytics::CurrencyUse(const Engine::String& _currency, const Engine::String& _actionSub,
                                      int64_t _amount, int64_t _items)
{
    SendEvent("currency_use", {{"currency", _currency.CStr()},
                               {"amount_cur", std::to_string(_amount)},
                               {"amount_item", std::to_string(_items)},
                               {"action", "purchase"},
                               {"action_sub", _actionSub.CStr()},
                               {"location", m_inLevel ? "game" : "map"}});
}

void ClientSideAnalytics::ItemGain(const Engine::String& _itemName, const Engine::String& _action, int64_t _amount)
{
    SendEvent("item_gain",
              {{"item_name", _itemName.CStr()}, {"amount_item", std::to_string(_amount)}, {"action", _action.CStr()}});
}

void ClientSideAnalytics::UnlimitedLivesClaimed(uint32_t _seconds)
{
    SendEvent("unlimited_lives_claimed", {{"time_remaining", std::to_string(_seconds)}});
}

void ClientSideAnalytics::CheckSession(Engine::Time _now)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    const uint32_t now = _now;
    const uint32_t start = player.sessionStartTime;
    const uint32_t end = player.sessionEndTime;
    // Unsigned differences: a clock set back wraps round and is not treated apart.
    const uint32_t duration = end - start;
    const uint32_t gap = now - end;
    const bool previousEnded = duration != 0 && start != 0 && end != 0;
    // A short absence: the session goes on, its stored end stays until the next one.
    if (previousEnded && gap < kNewSessionGapSeconds)
        return;
    player.sessionStartTime = now;
    player.sessionEndTime = 0;
    player.timeSincePreviousSession = gap;
    if (!previousEnded)
        return;
    // The report still carries the ended session's number.
    Parameters parameters = GetSessionParameters();
    parameters.insert(parameters.end(), {{"start_time", std::to_string(int32_t(start))},
                                         {"end_time", std::to_string(int32_t(end))},
                                         {"duration", std::to_string(int32_t(duration))},
                                         {"connection_status", ConnectionStatusText()}});
    SendEvent("session_account", parameters);
    player.CheckDailyChallengesNewDay();
    player.IncrementSessionCount();
    ProgressLogic::GetInstance().SavePlayer();
}

void ClientSideAnalytics::EndSession(Engine::Time _now)
{
    ProgressLogic::GetInstance().GetPlayer()->sessionEndTime = _now;
}

void ClientSideAnalytics::FirstLaunch()
{
    SendEvent("first_launch", GetSessionParameters());
}

void ClientSideAnalytics::CheckDailyStart(Engine::Time _now)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    const uint32_t today = uint32_t(_now) - uint32_t(_now) % kAnalyticsSecondsPerDay;
    if (today < player.dailyStartupTimeStamp + kAnalyticsSecondsPerDay)
        return;
    player.dailyStartupTimeStamp = today;
    SendEvent("daily_start", GetSessionParameters());
}

void ClientSideAnalytics::AppRate(const char* _response, uint32_t _shownTimes)
{
    SendEvent("app_rate", {{"app_rate_response", _response}, {"shown_times", std::to_string(_shownTimes)}});
}

void ClientSideAnalytics::SocialSend(const std::string& _action, const std::string& _receiverId)
{
    SendEvent("social_send", {{"action", _action}, {"receiver_social_id", _receiverId}});
}

void ClientSideAnalytics::SocialReceive(const std::string& _action, const std::string& _senderId, int32_t _lives)
{
    SendEvent("social_receive",
              {{"action", _action}, {"social_sender_id", _senderId}, {"bal_inbox_lives", std::to_string(_lives)}});
}

void ClientSideAnalytics::SocialConsume(const std::string& _action, int32_t _lives)
{
    SendEvent("social_consume", {{"action", _action}, {"bal_inbox_lives", std::to_string(_lives)}});
}

} // namespace Kelvane::Fizzgrove
