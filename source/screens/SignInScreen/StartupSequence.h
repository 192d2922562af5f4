#pragma once
#include "engine/Signals/SignalListener.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Crosslane_Legacy {
class RemoteSettingsService;
namespace Hivelet {
class AppConfiguration;
class HiveletAssetsService;
} // namespace Hivelet
} // namespace Kelvane::Crosslane_Legacy

namespace Kelvane::Fizzgrove {

class DLCManager;
class DownloadInfo;
class GameDownloader;
class SignInFlow;

// The title screen's start-up work while it has a backend session: the app
// configuration and the first downloads, the minimum version, the extra levels,
// installing and queueing content, and the downloaded levels given to the world.
// It moves on in Update and in the answer handlers; a missing service counts as
// an answer, so the sequence never waits on something that cannot come.
class StartupSequence : public Crosslane_Legacy::SignalListener {
public:
    enum eStep : int32_t {
        eStep_Idle = 0,
        eStep_Start = 1,
        eStep_FirstDownloads = 2,
        eStep_VersionCheck = 3,
        eStep_ExtraLevels = 4,
        eStep_ExtraLevelsWait = 5,
        eStep_Install = 6,
        eStep_QueuePacks = 7,
        eStep_Register = 8,
        eStep_Done = 9
    };
    static constexpr float kTimeoutMs = 10000.0f;
    static constexpr int32_t kRequestPriority = 4;
    static constexpr int32_t kExtraLevelsPriority = 2;

    struct Services {
        Crosslane_Legacy::Hivelet::AppConfiguration* appConfiguration = nullptr;
        Crosslane_Legacy::Hivelet::HiveletAssetsService* assets = nullptr;
        Crosslane_Legacy::RemoteSettingsService* remoteSettings = nullptr;
        GameDownloader* downloader = nullptr;
        DLCManager* dlcManager = nullptr;
        SignInFlow* signInFlow = nullptr;
    };
    struct Hooks {
        std::function<void(bool)> showButtons;
        // The running version is below the remote minimum.
        std::function<void()> forceUpdate;
        // The downloaded level files are in place.
        std::function<void()> registerLevels;
        // A login is running: the end of the sequence leaves the buttons hidden.
        std::function<bool()> loginRunning;
    };

    StartupSequence() = default;
    // The services may be gone by now: their signals let go of a destroyed listener themselves.
    ~StartupSequence() = default;
    StartupSequence(const StartupSequence&) = delete;
    StartupSequence& operator=(const StartupSequence&) = delete;

    // Connects to the services' answers; Detach lets them go.
    void Attach(const Services& _services, Hooks _hooks);
    void Detach();

    void SetStep(int32_t _step) { m_StartupStep = _step; }
    int32_t GetStep() const { return m_StartupStep; }
    const std::vector<std::string>& GetPendingDownloads() const { return m_PendingDownloads; }
    bool AreExtraLevelsDone() const { return m_ExtraLevelsDone; }

    void Update();
    // The app configuration was fetched or failed.
    void OnAppConfigurationDone();
    // A download of the folder ended, well or not.
    void OnDownloadFinished(const std::string& _folder);

    // The string names of "ab_extraassets"."levels" that are plain file names;
    // any other is logged and left out.
    static std::vector<std::string> ExtraLevelNames(const Json::Value& _settings);
    // False when "version"."minimum" is above the running version.
    static bool IsVersionAllowed(const Json::Value& _settings);

private:
    void OnFetched(const std::string&) { OnAppConfigurationDone(); }
    void OnFetchFailed(int32_t, const std::string&) { OnAppConfigurationDone(); }
    void OnDownloadEnded(bool, const DownloadInfo& _info);
    void Request(const std::string& _folder, const std::vector<std::string>& _names, int32_t _priority);
    void StartTimer();
    void StopTimer();
    void FirstDownloadsAnswered();
    void InstallPending();
    const Json::Value& Settings() const;

    Services m_services;
    Hooks m_hooks;
    int32_t m_StartupStep = eStep_Idle;
    std::vector<std::string> m_PendingDownloads;
    bool m_SettingsReady = false;
    bool m_AppConfigReady = false;
    bool m_QuestbookReady = false;
    bool m_ExtraLevelsDone = false;
};

} // namespace Kelvane::Fizzgrove
