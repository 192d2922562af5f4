#pragma once
#include "crosslane/RemoteSettingsService.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>
#include <string>

namespace Kelvane::Crosslane_Legacy::Hivelet {

class AppConfiguration;

// Remote settings fed by the cloud client's app configuration: each fetched
// document is stored as the downloaded settings file and reloaded, and a local
// A/B test file applies by the player's test group (1-100, drawn once per
// installation and kept in its own file). Refreshes on the application's request
// and on return to the foreground, at most once per refresh interval.
class HiveletRemoteSettingsService : public RemoteSettingsService, public SignalListener {
    KELVANE_SERVICE(HiveletRemoteSettingsService, RemoteSettingsService)

public:
    // A fetched document has arrived in this run.
    bool HasSettings() const override;
    // Connects to the configuration, takes or draws the test group, loads and
    // applies the local A/B tests. Once, with a configuration.
    virtual void Initialise(AppConfiguration* _appConfigService);
    // Disconnects and forgets the configuration.
    virtual void Destroy();

    // Asks the configuration for a new document; notes the time of asking.
    void Refresh();
    // The tests of the A/B file whose group range holds the test group, applied
    // as one A/B block; nothing happens when none matches.
    void ApplyFileABSettings();

    int32_t GetTestGroup() const { return m_testGroup; }

protected:
    HiveletRemoteSettingsService(const std::string& _defaultFile, const std::string& _downloadedFile,
                                 const std::string& _abFile);

private:
    void OnConfigurationFetched(const std::string& _document);
    void OnConfigurationFailed(int32_t _code, const std::string& _message);
    void OnBecameActive();
    void TakeTestGroup();

    bool m_isInitialised = false;
    AppConfiguration* m_appConfigService = nullptr;
    int32_t m_testGroup = 0;
    std::string m_abFileName;
    int64_t m_lastFetchTime = 0; // seconds since 1970; 0 until a document arrives in this run
};

// The game's remote settings: "remoteSettings.default" shipped, "remotesettings.dat"
// downloaded, "abtest.dat" local tests.
class HiveletRemoteSettingsServiceCpp : public HiveletRemoteSettingsService {
    KELVANE_SERVICE(HiveletRemoteSettingsServiceCpp, HiveletRemoteSettingsService)

public:
    HiveletRemoteSettingsServiceCpp();
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
