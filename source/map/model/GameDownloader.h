#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"
#include "source/map/model/DLCAssetInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Crosslane_Legacy {
class ConnectivityService;
namespace Hivelet {
class HiveletAssetsService;
}
} // namespace Kelvane::Crosslane_Legacy

namespace Kelvane::Fizzgrove {

// One download request: files of one asset key, and where each goes once fetched.
class DownloadInfo {
public:
    std::string m_assetKey;
    std::vector<std::string> m_names;
    std::vector<std::string> m_installNames;
    // name -> (the assets service's download of it, its registered destination)
    std::map<std::string, std::pair<std::string, std::string>> m_paths;
    int32_t m_priority = 0;    // higher runs first
    uint32_t m_requestId = 0;  // 0 for a request restored without one
    bool m_autoCopy = false;   // the assets service places the files itself
    bool m_removeAfterInstall = false;

    bool HasDestination(const std::string& _path) const;
};

// The game's queue of downloads through the kit's assets service, one at a time,
// highest priority first, and of installs that copy each downloaded file to where
// the game reads it. Downloads that ended but are not installed survive a restart
// in "cache://pendinst.info". Signals are delivered synchronously on the main
// thread from the calls and the per-frame update that cause them.
//
// The pending-installs file, written compactly:
//   {"installs": [{"assetkey": "dlc", "priority": 1, "requestid": 3, "autocopy": false,
//                  "removeAfterInstall": true,
//                  "assetlist": [{"filename": "a.dat", "src": "assets_service/a.dat",
//                                 "dst": "cache://locale/EN/dlc/archives/a.dat"}]}]}
class GameDownloader : public Crosslane_Legacy::Service, public Crosslane_Legacy::SignalListener {
    KELVANE_SERVICE(GameDownloader, Crosslane_Legacy::Service)

public:
    using Request = std::shared_ptr<DownloadInfo>;

    static constexpr uint64_t kRequiredFreeSpace = 52428800;
    // While paused only requests of this priority and above start.
    static constexpr int32_t kPausedMinimumPriority = 3;
    static constexpr const char* kPendingInstallsPath = "cache://pendinst.info";

    GameDownloader() = default;
    ~GameDownloader() override;
    GameDownloader(const GameDownloader&) = delete;
    GameDownloader& operator=(const GameDownloader&) = delete;

    // Queues the files (each registered with the assets service) for download; the
    // request's id, counting from 1; 0, with nothing queued, when a name is not a
    // plain file name.
    uint32_t RequestDownload(const std::string& _assetKey, const std::vector<std::string>& _names, bool _autoCopy,
                             int32_t _priority, bool _removeAfterInstall);
    // Once, after the assets are registered: finds the services and loads the
    // pending installs (on the first start of a new version drops them instead);
    // from then on each activation of the application checks the room again.
    void Start(bool _firstStartOfNewVersion);
    void update(float _frameTimeMs) override;
    // Whether the caches volume has the bytes free. When it has not, everything
    // stops, m_onNotEnoughSpace fires, and the answer is whatever a listener's own
    // check left.
    bool CheckFreeSpace(uint64_t _bytes);
    // Installs every pending install of at least the priority.
    void InstallPending(int32_t _minimumPriority);
    // Installs a pending install holding the pack's archive; false when none did.
    bool InstallPack(const DLCAssetInfo& _pack);
    // Changes the priority of the request that has the path among its
    // destinations; false when none has.
    bool SetPriority(const std::string& _destination, int32_t _priority);
    bool IsPendingInstallPath(const std::string& _path) const;
    // The folder (relative) the registered assets service downloads into; empty
    // without one.
    static std::string GetDownloadFolder();
    bool HasPendingInstalls() const { return !m_pendingInstalls.empty(); }
    bool HasWork() const { return !m_pendingDownloads.empty() || m_current != nullptr; }
    void ClearBusy() { m_busy = false; }
    void SetPaused(bool _paused) { m_paused = _paused; }
    bool IsPaused() const { return m_paused; }
    // The application says when the assets service is initialised for a session
    // and when it stops: until then requests wait in the queue, as an
    // uninitialised service could only fail them.
    void SetAssetsServiceReady(bool _ready) { m_assetsServiceReady = _ready; }
    bool IsAssetsServiceReady() const { return m_assetsServiceReady; }
    const std::vector<Request>& GetPendingInstalls() const { return m_pendingInstalls; }

    Crosslane_Legacy::Signal0 m_onNotEnoughSpace;
    // Once per installed file, and at once for a request the assets service placed.
    Crosslane_Legacy::Signal2<bool, const DownloadInfo&> m_onInstallEnded;
    // A request the assets service places succeeds only with every file at its destination.
    Crosslane_Legacy::Signal2<bool, const DownloadInfo&> m_onDownloadEnded;
    Crosslane_Legacy::Signal2<const std::string&, const std::vector<std::string>&> m_onDownloadStarted;

private:
    void OnBecameActive();
    Request MakeRequest(const std::string& _assetKey, const std::vector<std::string>& _names, bool _autoCopy,
                        uint32_t _requestId, int32_t _priority, bool _removeAfterInstall) const;
    bool StartDownload(const Request& _request);
    void OnAssetsDownloadEnded(bool _success, const std::string& _assetKey,
                               const std::vector<std::pair<std::string, std::string>>& _files);
    // Every file of the request the assets service placed is among _files and on disk.
    static bool AllPlaced(const DownloadInfo& _request, const std::vector<std::pair<std::string, std::string>>& _files);
    void ProcessInstalls(int32_t _minimumPriority);
    bool Install(const Request& _request, int32_t _minimumPriority);
    void SavePendingInstalls() const;
    void LoadPendingInstalls();

    bool m_busy = false;
    std::vector<Request> m_pendingDownloads;
    std::vector<Request> m_pendingInstalls;
    Request m_current;
    Crosslane_Legacy::Hivelet::HiveletAssetsService* m_assetsService = nullptr;
    Crosslane_Legacy::ConnectivityService* m_connectivity = nullptr;
    uint32_t m_lastRequestId = 0;
    bool m_paused = false;
    bool m_hasSpace = true;
    bool m_assetsServiceReady = false;
};

} // namespace Kelvane::Fizzgrove
