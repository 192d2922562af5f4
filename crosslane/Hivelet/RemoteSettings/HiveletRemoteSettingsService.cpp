/*
 * Keeps the settings in step with the app configuration. Refresh asks for a document; the answer
 * arrives by signal, is checked, written to the cache and loaded from there, and then the local
 * A/B tests are applied. Initialise runs the same load and A/B steps on the files already on the
 * device, so settings are in place before any fetch. Returning to the foreground leads back to
 * Refresh once the interval has passed.
 */
#include "crosslane/Hivelet/RemoteSettings/HiveletRemoteSettingsService.h"

#include "crosslane/App/AppLifecycleEvents.h"
#include "crosslane/KitDocuments.h"
#include "crosslane/Platform/Cpp/Hivelet/AppConfiguration/AppConfiguration.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/IO/FileUtils.h"

#include <random>

namespace Kelvane::Crosslane_Legacy::Hivelet {

namespace {

constexpr const char* kSource = "Crosslane/Hivelet/HiveletRemoteSettingsService";
constexpr const char* kGroupFile = "remotesettingsid.dat";
constexpr const char* kWritableFolder = "cache://";
constexpr int32_t kFirstGroup = 1;
constexpr int32_t kLastGroup = 100;

// Cut to 32 unsigned bits and then widened, so the result is never negative.
int64_t NowSeconds()
{
    return uint32_t(Engine::Time::Now());
}

} // namespace

HiveletRemoteSettingsService::HiveletRemoteSettingsService(const std::string& _defaultFile,
                                                           const std::string& _downloadedFile,
                                                           const std::string& _abFile)
    : RemoteSettingsService(_defaultFile, _downloadedFile), m_abFileName(_abFile)
{
}

// Settings that Initialise loaded from disk do not count: only OnConfigurationFetched sets the
// time.
bool HiveletRemoteSettingsService::HasSettings() const
{
    return m_lastFetchTime != 0;
}

void HiveletRemoteSettingsService::Initialise(AppConfiguration* _appConfigService)
{
    KELVANE_ASSERT(!m_isInitialised, kSource);
    KELVANE_ASSERT(_appConfigService != nullptr, kSource);
    m_appConfigService = _appConfigService;
    m_appConfigService->onFetched.Connect({this, &HiveletRemoteSettingsService::OnConfigurationFetched});
    m_appConfigService->onFetchFailed.Connect({this, &HiveletRemoteSettingsService::OnConfigurationFailed});
    // Must come before ApplyFileABSettings, which picks tests by the group; with group 0 a range
    // such as 1-50 would not match.
    TakeTestGroup();
    Fizzgrove::AppLifecycleEvents::GetInstance()->onBecameActive->Connect(
        {this, &HiveletRemoteSettingsService::OnBecameActive});
    // Set before the A/B step below, which asserts it.
    m_isInitialised = true;
    Load();
    ApplyFileABSettings();
}

// Each Disconnect names the same object and method as its Connect in Initialise; a new connection
// there needs its partner here. The last fetch time is kept, so HasSettings does not go back to
// false.
void HiveletRemoteSettingsService::Destroy()
{
    KELVANE_ASSERT(m_isInitialised, kSource);
    KELVANE_ASSERT(m_appConfigService != nullptr, kSource);
    m_appConfigService->onFetched.Disconnect({this, &HiveletRemoteSettingsService::OnConfigurationFetched});
    m_appConfigService->onFetchFailed.Disconnect({this, &HiveletRemoteSettingsService::OnConfigurationFailed});
    Fizzgrove::AppLifecycleEvents::GetInstance()->onBecameActive->Disconnect(
        {this, &HiveletRemoteSettingsService::OnBecameActive});
    m_appConfigService = nullptr;
    m_isInitialised = false;
}

void HiveletRemoteSettingsService::Refresh()
{
    // Noted before the answer is known, so a failed fetch also waits out the interval before
    // OnBecameActive asks again. The interval is not checked here: a direct call asks at once.
    m_lastRequestTime = NowSeconds();
    if (m_appConfigService)
        m_appConfigService->Fetch();
}

void HiveletRemoteSettingsService::TakeTestGroup()
{
    m_testGroup = 0;
    Json::Value document;
    // The group file comes first; the downloaded settings are tried, in plain form only, when it
    // cannot be read.
    if (ReadKitDocument(kGroupFile, document, eDocumentForm::EncodedOnly) != eDocumentRead::Read)
        ReadKitDocument(m_downloadedFileName, document, eDocumentForm::PlainOnly);
    if (document.isObject() && document["group"].isInt())
        m_testGroup = document["group"].asInt();
    // Groups 1 and 100 are kept; 0, the value when no number was found, and 101 lead to a new
    // draw.
    if (m_testGroup >= kFirstGroup && m_testGroup <= kLastGroup)
        return;

    // Drawn from the system's entropy: an unseeded generator would put every
    // installation in the same group.
    std::random_device entropy;
    // Both ends can be drawn. A draw of 42 is stored as {"group":42}, which the next start reads
    // back, so the installation keeps its tests.
    m_testGroup = std::uniform_int_distribution<int32_t>(kFirstGroup, kLastGroup)(entropy);
    const std::string text = "{\"group\":" + std::to_string(m_testGroup) + "}\n";
    WriteKitDocument(std::string(kWritableFolder) + kGroupFile, text);
}

void HiveletRemoteSettingsService::OnConfigurationFetched(const std::string& _document)
{
    std::string error;
    Json::Value parsed;
    // Valid JSON of another kind, such as an array, is refused too; it leaves the error text
    // empty, hence the substitute in the log. A refused document changes neither the stored file
    // nor the fetch time.
    if (!Engine::FileUtils::ParseJson(_document.data(), _document.size(), false, parsed, error) || !parsed.isObject()) {
        Engine::LogError(("remote settings: the fetched document is not a JSON object and is refused: " +
                          (error.empty() ? std::string("another kind of value") : error))
                             .c_str());
        return;
    }
    m_lastFetchTime = NowSeconds();
    WriteKitDocument(kWritableFolder + m_downloadedFileName, _document);
    Load();
    ApplyFileABSettings();
}

void HiveletRemoteSettingsService::OnConfigurationFailed(int32_t _code, const std::string& _message)
{
    // The settings in use stay; the next refresh is the next chance.
    Engine::LogError(("remote settings: the fetch failed (" + std::to_string(_code) + "): " + _message).c_str());
}

void HiveletRemoteSettingsService::OnBecameActive()
{
    // Strictly later: with a request at 1000 and an interval of 600, 1600 does not refresh and
    // 1601 does.
    if (m_lastRequestTime + m_refreshInterval < NowSeconds())
        Refresh();
}

void HiveletRemoteSettingsService::ApplyFileABSettings()
{
    KELVANE_ASSERT(m_isInitialised, kSource);
    KELVANE_ASSERT(m_appConfigService != nullptr, kSource);
    Json::Value document;
    if (ReadKitDocument(m_abFileName, document) != eDocumentRead::Read)
        return;

    Json::Value block(Json::objectValue);
    block["activeExperiments"] = Json::Value(Json::arrayValue);
    block["settingsList"] = Json::Value(Json::arrayValue);
    const Json::Value& tests = document["tests"];
    if (!tests.isArray())
        return;
    for (const Json::Value& test : tests) {
        if (!test.isObject() || !test["fromid"].isInt() || !test["toid"].isInt())
            continue;
        // Both ends belong to the range, and ranges may overlap: group 25 gets the tests for 1-25
        // and for 20-40, in file order. The two appends stay paired, so an experiment and its
        // settings share an index.
        if (test["fromid"].asInt() <= m_testGroup && m_testGroup <= test["toid"].asInt()) {
            block["activeExperiments"].append(test["experiment"]);
            block["settingsList"].append(test["settings"]);
        }
    }
    if (!block["settingsList"].empty())
        ApplyABSettings(block);
}

HiveletRemoteSettingsServiceCpp::HiveletRemoteSettingsServiceCpp()
    : HiveletRemoteSettingsService("remoteSettings.default", "remotesettings.dat", "abtest.dat")
{
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
