/*
 * Lets the game ask for one set of cloud assets at a time and learn the outcome through
 * m_assetsLoaded. RequestAssets just stores the request; the next update checks its names and
 * hands them to StartLoad, which passes them to the cloud client. The client's callbacks find the
 * service through g_currentAssets and end in OnLoadFinished, which builds the file list and emits.
 * Initialise has to come before a load, and Destroy cuts the path at each stage. Request state is
 * cleared before a signal goes out, so a listener may queue its next request from inside the
 * emission.
 */
#include "crosslane/Hivelet/HiveletAssetsServiceCpp.h"

#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PathNames.h"
#include "zcs/assets/Assets.h"
#include "zcs/session/Session.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

namespace {

// The folder below the data folder where the cloud assets leave downloads.
constexpr const char* kDownloadFolder = "assets_service/";

// The initialised instance, which the cloud load's results reach.
HiveletAssetsServiceCpp* g_currentAssets = nullptr;

} // namespace

HiveletAssetsServiceCpp::HiveletAssetsServiceCpp() : m_downloadFolder(kDownloadFolder) {}

HiveletAssetsServiceCpp::~HiveletAssetsServiceCpp()
{
    // Another instance may have been initialised since, and its claim on the pointer must stay.
    if (g_currentAssets == this)
        g_currentAssets = nullptr;
}

void HiveletAssetsServiceCpp::update(float)
{
    // The folder text doubles as the mark that a request is queued.
    if (m_queuedFolder.empty())
        return;
    const std::string folder = std::move(m_queuedFolder);
    const std::vector<std::string> names = std::move(m_queuedNames);
    // A moved-from string or vector has no promised content, so both are cleared explicitly; a
    // folder left over here would run the request again next frame.
    m_queuedFolder.clear();
    m_queuedNames.clear();
    // The whole list is checked before anything is loaded: if the second of three names is
    // foreign, the first is not fetched either and the third is not looked at.
    for (const std::string& name : names) {
        if (!IsAssetInFolder(folder, name)) {
            Engine::LogError(("assets: the request for \"" + Engine::LoggableName(folder) + "\" names \""
                              + Engine::LoggableName(name) + "\", which is not registered in that folder")
                                 .c_str());
            Fail(folder);
            return;
        }
    }
    if (names.empty())
        m_assetsLoaded.Emit(true, folder, Files());
    else
        StartLoad(names, folder, m_queuedInstall);
}

bool HiveletAssetsServiceCpp::RequestAssets(const std::string& _folder, const std::vector<std::string>& _names,
                                            bool _install)
{
    // False means nothing was stored, and the caller has to ask again after the running request
    // has ended.
    if (!m_queuedFolder.empty() || m_busy)
        return false;
    m_queuedFolder = _folder;
    m_queuedNames = _names;
    m_queuedInstall = _install;
    return true;
}

bool HiveletAssetsServiceCpp::FileExists(const std::string& _path)
{
    return Engine::FileUtils::FileExists(_path);
}

void HiveletAssetsServiceCpp::Destroy()
{
    // The client is released before this service gives up its share of the session the client was
    // made with.
    m_assets.reset();
    m_identity.reset();
    if (g_currentAssets == this)
        g_currentAssets = nullptr;
    m_queuedFolder.clear();
    m_queuedNames.clear();
    m_currentNames.clear();
    // With the flag down, OnLoadFinished ignores a late result. The current folder may keep its
    // old text, since StartLoad overwrites it.
    m_busy = false;
}

void HiveletAssetsServiceCpp::Initialise()
{
    KELVANE_ASSERT(!m_assets, "crosslane/Hivelet/HiveletAssetsServiceCpp"); // initialised twice
    std::shared_ptr<zcs::Session> identity = HiveletPlatformCpp::GetIdentity();
    zcs::Assets::Config config;
    config.segmentBackend = zcs::Assets::SEGMENT_BACKEND_DUSKREEL;
    // Members are set only after the client exists, so an exception here leaves m_identity and
    // g_currentAssets as they were.
    m_assets = std::make_unique<zcs::Assets>(identity, config);
    m_identity = std::move(identity);
    g_currentAssets = this;
}

// Checks neither the names' folder nor m_busy; on the queued road update and RequestAssets have
// settled both.
void HiveletAssetsServiceCpp::StartLoad(const std::vector<std::string>& _names, const std::string& _folder,
                                        bool _install)
{
    if (!m_assets) {
        Engine::LogError(("assets: \"" + Engine::LoggableName(_folder)
                          + "\" cannot load before the service is initialised")
                             .c_str());
        Fail(_folder);
        return;
    }
    // Raised before the call, because OnLoadFinished drops a result that finds the service not
    // busy.
    m_busy = true;
    m_currentFolder = _folder;
    m_currentNames = _names;
    m_currentInstall = _install;
    try {
        m_assets->load(
            _names,
            [](const zcs::Assets::Paths&) {
                if (g_currentAssets)
                    g_currentAssets->OnLoadFinished(true);
            },
            [](const zcs::Assets::Names&, const zcs::Assets::Names&, zcs::Assets::ErrorCode, const std::string&) {
                if (g_currentAssets)
                    g_currentAssets->OnLoadFinished(false);
            });
    } catch (...) {
        // An exception takes the same road as a reported failure, and the busy check there
        // prevents a second emission if the load had already been finished.
        OnLoadFinished(false);
    }
}

void HiveletAssetsServiceCpp::LoadMetadata(const std::vector<std::string>& _names)
{
    if (!m_assets)
        return;
    try {
        m_assets->loadMetadata(_names, nullptr, nullptr);
    } catch (...) {
        // Only a head start for the next load.
    }
}

void HiveletAssetsServiceCpp::LoadMetadata()
{
    // Passes an empty list, so the other overload's guard and swallowed exceptions apply here too.
    LoadMetadata({});
}

std::string HiveletAssetsServiceCpp::GetLocalPath(const std::string& _name)
{
    if (!m_assets)
        return {};
    zcs::Assets::Info info;
    info.name = _name;
    return m_assets->getLocalPath(info);
}

std::string HiveletAssetsServiceCpp::GetChecksum(const std::string& _name)
{
    // Empty as well before Initialise and after Destroy.
    return m_assets ? m_assets->getLocalChecksum(_name) : std::string();
}

void HiveletAssetsServiceCpp::OnLoadFinished(bool _success)
{
    // A result of a load that Destroy abandoned.
    if (!m_busy)
        return;
    const std::string folder = std::move(m_currentFolder);
    const std::vector<std::string> names = std::move(m_currentNames);
    m_busy = false;
    m_currentFolder.clear();
    m_currentNames.clear();
    Files files;
    if (_success && m_currentInstall) {
        InstallAssets(m_downloadFolder, names, files);
    } else if (_success) {
        for (const std::string& name : names) {
            // Each pair is the path in the download folder and the registered local path: "a.bin"
            // gives "assets_service/a.bin" first. A name without a registration is left out while
            // the load still counts as successful.
            if (const Registration* registration = FindAsset(name))
                files.emplace_back(m_downloadFolder + name, registration->localPath);
        }
    }
    m_assetsLoaded.Emit(_success, folder, files);
}

void HiveletAssetsServiceCpp::Fail(const std::string& _folder)
{
    m_assetsLoaded.Emit(false, _folder, Files());
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
