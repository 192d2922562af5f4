#pragma once
#include <cstdint>
#include <string>

namespace zcs {

// The client's own version, "4.7.0.0".
struct Version {
    Version(int32_t _major, int32_t _minor, int32_t _patch, int32_t _build);

    int32_t major;
    int32_t minor;
    int32_t patch;
    int32_t build;
    std::string text; // the four numbers joined by "."
};

extern const Version SDK_VERSION;

// What the client reports about the device, read on the calling thread. On the
// desktop the screen is the host window's, the language comes from the language
// environment, the network type from the interfaces, and what a desktop does
// not have (carrier, advertising identifier, ad attribution, a web view's user
// agent without a display) gives the neutral answer or comes from a setting.
namespace Platform {

// The first preferred language as a tag ("pt-BR"); empty when there is none.
std::string getPreferredLanguage();
// The preferred language in the backend's form: "pt_BR", "zh_CN", "zh_TW", else the
// tag with its last subtag dropped. KELVANE_LOCALE_RULES=early applies the table of
// the earlier system generation instead (exact matches of "pt", "zh-Hans", "zh-Hant").
std::string getLocale();
// From the device layer's setting; empty: no cellular provider.
std::string getCarrierName();
// "cellular" when the route is a mobile one, "wifi" otherwise, empty when the
// interfaces cannot be read.
std::string getNetworkType();
// From the device layer's settings: tracking off and no identifier unless set.
bool isAdvertisingTrackingEnabled();
std::string getAdvertisingIdentifier();
// The identifier for vendor as UUID text; empty when there is none.
std::string getVendorIdentifier();
std::string getBundleId();
// True. getUserAgent asks a web view made for the call (navigator.userAgent) and
// gives the empty text without a display to open it on. Both live in zcs_core_webview,
// so that only their callers link the web engine.
bool canGetUserAgent();
std::string getUserAgent();
// The main screen in pixels: the window's points times its scale, rounded.
int32_t getScreenWidth();
int32_t getScreenHeight();
int32_t getScreenDpi();
// Seconds since 1970 when the documents folder was created; 0 when unknown.
int64_t getInstallTime();
// Seconds since 1970 when the program was last replaced; 0 when unknown.
int64_t getUpdateTime();
// Asks once per process (until it succeeds) for the install attribution and
// logs it as the analytics event "AppleSearchAdsAttribution". The desktop has no
// attribution service: KELVANE_INSTALL_ATTRIBUTION answers for it ("limited" for
// limited ad tracking, "error" for a failure, else the details as a JSON object);
// unset, nothing happens.
void reportAppInstallAttribution();
// Sets the platform library's storage roots on the first call; later calls do nothing.
void initializePaths();

} // namespace Platform

namespace Application {

// Starts the analytics SDK's session with the key; without the SDK (as on the
// desktop) logs an error instead.
void startAnalyticsSession(const std::string& _key);

} // namespace Application

} // namespace zcs
