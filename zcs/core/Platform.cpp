/*
 * Answers the client's questions about the device by asking the device layer, the file system or
 * environment settings, and converts the answers to the forms the client reports. Most calls keep
 * nothing; the install and update times are cached in atomics, and two flags make the attribution
 * report and the storage path setup one-time steps. The analytics entry at the end only logs an
 * error.
 */
#include "zcs/core/Platform.h"

#include "platform/device/Advertising.h"
#include "platform/device/Device.h"
#include "platform/services/Reachability.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/Text.h"
#include "tarnel/modules/pf/DeviceID.h"
#include "tarnel/modules/pf/DeviceInfo.h"
#include "tarnel/modules/pf/KeychainStore.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/Log.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

namespace zcs {

namespace {

std::atomic<int64_t> g_installTime{0};
std::atomic<int64_t> g_updateTime{0};
std::atomic<bool> g_attributionReported{false};
std::atomic<bool> g_pathsInitialised{false};

std::string setting(const char* _name)
{
    const char* value = std::getenv(_name);
    // An unset variable reads the same as an empty one; building a string from getenv's null would
    // be undefined.
    return value != nullptr ? value : "";
}

bool startsWith(const std::string& _text, const std::string& _prefix)
{
    return _text.compare(0, _prefix.size(), _prefix) == 0;
}

// Compares whole tags, so "pt-BR" or "zh-Hans-CN" passes through unchanged here, unlike in
// currentLocale.
std::string earlyLocale(const std::string& _tag)
{
    if (_tag == "pt")
        return "pt_BR";
    if (_tag == "zh-Hans")
        return "zh_CN";
    if (_tag == "zh-Hant")
        return "zh_TW";
    return _tag;
}

std::string currentLocale(const std::string& _tag)
{
    // Portuguese is settled before the general rule: "pt-BR" gives "pt_BR", while "pt-PT" is kept
    // whole.
    if (startsWith(_tag, "pt"))
        return lang::toLower(_tag).find("br") != std::string::npos ? "pt_BR" : _tag;
    // The Chinese scripts also have to come before the general rule, which would turn "zh-Hans-CN"
    // into "zh-Hans" instead of "zh_CN".
    if (startsWith(_tag, "zh-Hans"))
        return "zh_CN";
    if (startsWith(_tag, "zh-Hant"))
        return "zh_TW";
    // Cuts at the last dash only: "en-US" gives "en", "sr-Latn-RS" gives "sr-Latn", and "fr" stays
    // as it is.
    const std::size_t dash = _tag.rfind('-');
    return dash == std::string::npos ? _tag : _tag.substr(0, dash);
}

int32_t toPixels(float _points, float _scale)
{
    // Rounds halves up: 100.25 points at scale 2 are 200.5, which gives 201.
    return static_cast<int32_t>(std::floor(static_cast<double>(_points * _scale) + 0.5));
}

// Seconds of a file's birth (_birth) or last change; 0 when the file system keeps none.
int64_t fileTime(const std::string& _path, bool _birth)
{
    struct statx status{};
    const unsigned mask = _birth ? STATX_BTIME : STATX_MTIME;
    // statx can succeed without supplying the birth time, so the returned mask has to be checked
    // as well as the result.
    if (statx(AT_FDCWD, _path.c_str(), 0, mask, &status) != 0 || (status.stx_mask & mask) == 0)
        return 0;
    return _birth ? status.stx_btime.tv_sec : status.stx_mtime.tv_sec;
}

int64_t cached(std::atomic<int64_t>& _cache, const std::string& _path, bool _birth)
{
    // Zero doubles as "not known yet": a time that could not be read is looked up again on the
    // next call, while a found one stays for the life of the process.
    if (const int64_t value = _cache.load())
        return value;
    const int64_t value = fileTime(_path, _birth);
    _cache = value;
    return value;
}

} // namespace

Version::Version(int32_t _major, int32_t _minor, int32_t _patch, int32_t _build)
    : major(_major), minor(_minor), patch(_patch), build(_build),
      text(lang::toString(_major) + "." + lang::toString(_minor) + "." + lang::toString(_patch) + "." +
           lang::toString(_build))
{
}

// The header's extern declaration gives this constant external linkage. It is built at run time,
// so static initialisers in other source files cannot count on it being ready.
const Version SDK_VERSION(4, 7, 0, 0);

namespace Platform {

std::string getPreferredLanguage()
{
    return Kelvane::Platform::GetPreferredLanguage();
}

std::string getLocale()
{
    const std::string tag = getPreferredLanguage();
    return setting("KELVANE_LOCALE_RULES") == "early" ? earlyLocale(tag) : currentLocale(tag);
}

std::string getCarrierName()
{
    return Kelvane::Platform::GetCarrierName();
}

std::string getNetworkType()
{
    std::uint32_t flags = 0;
    if (!Kelvane::Platform::Reachability::ForInternetConnection().GetFlags(flags))
        return "";
    // Only the mobile bit is examined, so "wifi" stands for every other state whose flags could be
    // read.
    return (flags & Kelvane::Platform::kIsWWAN) != 0 ? "cellular" : "wifi";
}

bool isAdvertisingTrackingEnabled()
{
    return Kelvane::Platform::IsAdvertisingTrackingEnabled();
}

std::string getAdvertisingIdentifier()
{
    return Kelvane::Platform::GetAdvertisingIdentifier();
}

std::string getVendorIdentifier()
{
    return pf::DeviceID().getIdentifierForVendor();
}

std::string getBundleId()
{
    return pf::KeychainStore::bundleIdentifier();
}

int32_t getScreenWidth()
{
    const Kelvane::Platform::ScreenBounds screen = Kelvane::Platform::GetMainScreen();
    return toPixels(screen.width, screen.scale);
}

int32_t getScreenHeight()
{
    const Kelvane::Platform::ScreenBounds screen = Kelvane::Platform::GetMainScreen();
    return toPixels(screen.height, screen.scale);
}

int32_t getScreenDpi()
{
    return pf::DeviceInfo().getScreenDpi();
}

int64_t getInstallTime()
{
    // The documents folder's birth time stands in for the installation, so recreating that folder
    // changes the answer of the next process.
    return cached(g_installTime, Kelvane::Platform::GetDocumentsFolder(), true);
}

int64_t getUpdateTime()
{
    return cached(g_updateTime, Kelvane::Platform::GetExecutablePath(), false);
}

void reportAppInstallAttribution()
{
    // Only tested here and set further down, once an answer is final; an unset setting or unusable
    // details leave it false, so a later call tries again.
    if (g_attributionReported)
        return;
    const std::string answer = setting("KELVANE_INSTALL_ATTRIBUTION");
    if (answer.empty())
        return;
    if (answer == "limited") {
        ZCS_LOG("Platform", "AppleSearchAdsAttribution warning: The device has Limit Ad Tracking enabled.");
        // Limited tracking is a final answer, so it is not asked for again.
        g_attributionReported = true;
        return;
    }
    std::string details;
    try {
        const util::JSON parsed = util::JSON::parse(answer);
        // Valid JSON of another type has to end in the catch below too, leaving details empty,
        // which is the mark of failure.
        parsed.checkType(util::JSON::Object);
        details = parsed.toString(0);
    } catch (const util::JSON::JSONException&) {
        // "error" and anything that is not a JSON object: the details could not be had.
    }
    if (details.empty()) {
        ZCS_LOG("Platform", "Failed to retrieve attribution details");
        return;
    }
    lang::analytics::logEvent("AppleSearchAdsAttribution", {{"JSON_ATTRIBUTION_DETAILS", details}});
    g_attributionReported = true;
    ZCS_LOG("Platform", "AppleSearchAdsAttribution details logged");
}

void initializePaths()
{
    // The exchange tests and sets in one step, so of several simultaneous first callers just one
    // sets the roots.
    if (g_pathsInitialised.exchange(true))
        return;
    std::string caches = Kelvane::Platform::GetCachesFolder();
    // An empty folder name stays empty; adding the slash to it would make the cache path the file
    // system's root.
    if (!caches.empty() && caches.back() != '/')
        caches += '/';
    io::setCachePath(caches);
    const std::string documents = Kelvane::Platform::GetDocumentsFolder();
    // Without a documents folder the app data root keeps its previous value, whereas the cache and
    // bundle paths are passed on even when empty.
    if (!documents.empty())
        io::setAppDataPath(documents);
    io::setBundlePath(Kelvane::Platform::GetBundleFolder());
}

} // namespace Platform

namespace Application {

void startAnalyticsSession(const std::string&)
{
    // Uses the platform library's macro because ZCS_LOG records are always Debug, and this one has
    // to show as an error.
    TARNEL_LOG("AnalyticsSdk", lang::log::Error,
               "Cannot start the analytics session: the analytics SDK library is missing");
}

} // namespace Application

} // namespace zcs
