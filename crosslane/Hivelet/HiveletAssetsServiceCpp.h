#pragma once
#include "crosslane/Hivelet/HiveletAssetsService.h"

#include <memory>
#include <string>
#include <vector>

namespace zcs {
class Assets;
class Session;
}

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The assets service over the cloud assets of the platform's session, made by
// Initialise and dropped by Destroy. A request waits in its one place for the
// next update, which starts the load; the load's end installs or lists the
// files and emits m_assetsLoaded. One instance works at a time: the cloud
// results find it through the current-instance pointer.
class HiveletAssetsServiceCpp : public HiveletAssetsService {
    KELVANE_SERVICE(HiveletAssetsServiceCpp, HiveletAssetsService)

public:
    HiveletAssetsServiceCpp();
    ~HiveletAssetsServiceCpp() override;

    // Starts the queued request. A name not registered in the request's folder
    // (names come from downloaded lists) is logged and fails the request; no
    // names succeed at once with no files.
    void update(float _frameTimeMs) override;
    bool RequestAssets(const std::string& _folder, const std::vector<std::string>& _names, bool _install) override;
    // The engine can open the path for reading.
    bool FileExists(const std::string& _path) override;
    std::string GetDownloadFolder() override { return m_downloadFolder; }
    // Back to uninitialised: the queued request and a load in flight are dropped
    // without an m_assetsLoaded.
    void Destroy() override;
    // Throws the cloud client's exception without a session, staying uninitialised.
    void Initialise() override;
    // Without a cloud object the load fails at once.
    void StartLoad(const std::vector<std::string>& _names, const std::string& _folder, bool _install) override;
    // Has the cloud assets fetch the metadata ahead of a load; outcomes are not reported.
    void LoadMetadata(const std::vector<std::string>& _names) override;
    void LoadMetadata() override;
    // Empty when the asset has no local copy.
    std::string GetLocalPath(const std::string& _name) override;
    std::string GetChecksum(const std::string& _name) override;

private:
    void OnLoadFinished(bool _success);
    void Fail(const std::string& _folder);

    std::unique_ptr<zcs::Assets> m_assets;
    std::shared_ptr<zcs::Session> m_identity;
    std::string m_queuedFolder;
    std::vector<std::string> m_queuedNames;
    bool m_queuedInstall = false;
    bool m_busy = false;
    std::string m_currentFolder;
    std::vector<std::string> m_currentNames;
    bool m_currentInstall = false;
    std::string m_downloadFolder;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
