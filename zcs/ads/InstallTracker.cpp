/*
 * Works out which tracked games are installed and passes their names on as one string. A refresh
 * uses the stored record while it is fresh; otherwise it waits for a player identifier, then
 * fetches a record and stores it with the local time. A record from either source goes through
 * updateAppsList, which asks the launcher about each game's scheme, and invokeRefreshCallback then
 * posts the result. The mutex guards only the finished list.
 */
#include "zcs/ads/InstallTracker.h"

#include "tarnel/modules/lang/Format.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/net/HttpResponse.h"
#include "tarnel/modules/pf/Launcher.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/ads/ServerNumbers.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Body.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/ServiceRequest.h"
#include "zcs/core/Utils.h"

#include <ctime>
#include <exception>
#include <stdexcept>

namespace zcs::ads {

namespace {

constexpr const char* kTrackerTag = "Ads/InstallTracker";
constexpr int64_t kSecondsPerHour = 3600;

int64_t nowSeconds()
{
    // Wall clock time, so that a stored stamp can still be compared after a restart.
    return static_cast<int64_t>(std::time(nullptr));
}

} // namespace

InstallTracker::InstallTracker(std::shared_ptr<IdentitySessionBase> _identity, core::AsyncServiceBase& _service)
    : m_identity(std::move(_identity)), m_service(_service)
{
}

void InstallTracker::refreshInstalledAppsList(Callback _callback)
{
    try {
        util::RegistryAccessor accessor;
        // A reference into the registry, used only while accessor is in scope.
        const util::JSON& record = util::RegistryAccessor::getRegistry()["ads"]["installTracker"];
        if (const util::JSON* stamp = record.find("ts")) {
            const std::optional<int64_t> ts = serverNumber(*stamp, INT64_MAX / 2, "ts", kTrackerTag);
            const util::JSON* ttlValue = record.find("ttl");
            const std::optional<int64_t> ttl =
                ttlValue != nullptr ? serverNumber(*ttlValue, kMaxTtlHours, "ttl", kTrackerTag) : std::nullopt;
            // With ts 1000 and ttl 2 the record is fresh up to 8199 and fetched again from 8200. A
            // missing ttl counts as 0 hours. The bound passed for ts leaves room to add the
            // lifetime without overflow.
            if (ts && nowSeconds() < *ts + ttl.value_or(0) * kSecondsPerHour) {
                TARNEL_LOG(kTrackerTag, lang::log::Debug, "Cache is up-to-date");
                // The cache saves the fetch, not the check: games installed since the last refresh
                // are still found.
                updateAppsList(record);
                invokeRefreshCallback(_callback);
                return;
            }
        }
    } catch (const std::exception& _error) {
        TARNEL_LOG(kTrackerTag, lang::log::Warning, "Failed to read tracked apps: %s", _error.what());
    }
    if (!m_identity || m_identity->getPlayerId().empty()) {
        TARNEL_LOG(kTrackerTag, lang::log::Debug, "Session login not yet done, retrying later.");
        // Capping the exponent at 30 keeps the shift in range and the delay at no more than 2^31
        // seconds. The callback travels with the retry, so it is not run for the attempts that had
        // to wait.
        const float delay = 2.0f * static_cast<float>(1LL << std::min(m_retryExponent, 30));
        ++m_retryExponent;
        m_service.postCallbackDelayed([this, _callback] { refreshInstalledAppsList(_callback); }, delay);
        return;
    }
    fetch(_callback);
}

void InstallTracker::fetch(const Callback& _callback)
{
    TARNEL_LOG(kTrackerTag, lang::log::Debug, "Updating tracked apps list");
    ServiceRequest request("ads", "1.0", "gameList", false);
    request.setBody(FormDataBody({{"did", core::getDeviceId()}}));
    m_service.httpPost(
        m_identity, request,
        [this, _callback](const net::HttpResponse& _response) {
            // Stays empty when the answer is unusable; updateAppsList then finds no games and the
            // callback gets an empty list.
            util::JSON record;
            try {
                if (_response.statusCode != 200)
                    throw std::runtime_error("NOK (status " + std::to_string(_response.statusCode) + ")");
                util::JSON parsed = util::JSON::parse(_response.body);
                parsed.checkType(util::JSON::Object);
                // Stamped with the local clock, the one refreshInstalledAppsList compares with,
                // replacing any "ts" in the answer.
                parsed["ts"] = util::JSON(nowSeconds());
                {
                    util::RegistryAccessor accessor;
                    util::RegistryAccessor::getRegistry()["ads"]["installTracker"] = parsed;
                }
                TARNEL_LOG(kTrackerTag, lang::log::Debug, "Tracked apps fetched and stored");
                record = std::move(parsed);
            } catch (const std::exception& _error) {
                TARNEL_LOG(kTrackerTag, lang::log::Warning, "Failed to fetch tracked apps: %s", _error.what());
            }
            // This handler runs on the worker, so rebuilding the list is handed to the host
            // thread.
            m_service.postCallback([this, record, _callback] {
                updateAppsList(record);
                invokeRefreshCallback(_callback);
            });
        },
        [this, _callback](const net::HttpError& _error) {
            // There is no record to apply, so the callback gets the list left by an earlier
            // refresh.
            TARNEL_LOG(kTrackerTag, lang::log::Warning, "Failed to fetch tracked apps: %s", _error.message.c_str());
            invokeRefreshCallback(_callback);
        });
}

void InstallTracker::updateAppsList(const util::JSON& _record)
{
    std::string list;
    try {
        int64_t count = 0;
        if (const util::JSON* value = _record.find("gameCount"))
            count = serverNumber(*value, kMaxGameCountValue, "gameCount", kTrackerTag).value_or(0);
        if (count > kMaxGames) {
            TARNEL_LOG(kTrackerTag, lang::log::Warning, "gameCount %lld: reading the first %lld",
                       static_cast<long long>(count), static_cast<long long>(kMaxGames));
            count = kMaxGames;
        }
        pf::Launcher launcher;
        // A count of 2 reads "game_0" and "game_1". If both are installed and named chess and
        // golf, the list is "chess,golf".
        for (int64_t i = 0; i < count; ++i) {
            const util::JSON& game = _record[lang::Format("game_{0}", i).toString()];
            const std::string name = game.get<std::string>("name");
            const std::string scheme = game.get<std::string>("scheme");
            if (launcher.isAppInstalled(scheme, ""))
                list += (list.empty() ? "" : ",") + name;
        }
    } catch (const std::exception& _error) {
        TARNEL_LOG(kTrackerTag, lang::log::Warning, "Failed to update apps list: %s", _error.what());
    }
    // The launcher queries are finished before locking, so getInstalledApps does not wait for
    // them.
    std::lock_guard lock(m_mutex);
    m_installedApps = list;
    TARNEL_LOG(kTrackerTag, lang::log::Debug, "Installed apps set to \"%s\"", list.c_str());
}

void InstallTracker::invokeRefreshCallback(const Callback& _callback)
{
    if (!_callback)
        return;
    // The list is copied now, so a later refresh cannot change what this callback receives.
    m_service.postCallback([_callback, apps = getInstalledApps()] { _callback(apps); });
}

std::string InstallTracker::getInstalledApps() const
{
    std::lock_guard lock(m_mutex);
    return m_installedApps;
}

} // namespace zcs::ads
