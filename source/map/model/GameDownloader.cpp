/*
 * Carries each request from a queue of downloads, through the assets service, to a list of
 * installs that copy the files into place. RequestDownload fills m_pendingDownloads; update hands
 * the first request to the service and m_current holds it until OnAssetsDownloadEnded takes the
 * answer. A request whose files the service did not place itself then moves to m_pendingInstalls,
 * which is saved to disk whenever a download adds to it or an install removes from it. The lists
 * share each request by pointer, so a change of priority is seen wherever the request waits. Start
 * has to run first, as it finds the services and connects the signals.
 */
#include "source/map/model/GameDownloader.h"

#include "crosslane/App/AppLifecycleEvents.h"
#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/HiveletAssetsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/map/model/ContentEnvironment.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// A copy of the pending installs from before an update of the game is not trusted.
constexpr const char* kOldPendingInstallsPath = "ram://pendinst.info";

// The sort is stable, so requests of equal priority keep their order of arrival: priorities 1, 3,
// 1 become 3, then the earlier 1, then the later 1.
void SortByPriority(std::vector<GameDownloader::Request>& _requests)
{
    std::stable_sort(_requests.begin(), _requests.end(),
                     [](const auto& _a, const auto& _b) { return _a->m_priority > _b->m_priority; });
}

} // namespace

bool DownloadInfo::HasDestination(const std::string& _path) const
{
    return std::any_of(m_paths.begin(), m_paths.end(),
                       [&_path](const auto& _entry) { return _entry.second.second == _path; });
}

GameDownloader::~GameDownloader()
{
    AppLifecycleEvents::GetInstance()->onBecameActive->Disconnect({this, &GameDownloader::OnBecameActive});
    // m_assetsService is null until Start has found the service, and then there is no connection
    // to it to undo.
    if (m_assetsService != nullptr)
        m_assetsService->m_assetsLoaded.Disconnect({this, &GameDownloader::OnAssetsDownloadEnded});
}

// All names are checked before the counter moves, so a refused request uses up no id. The counter
// is raised before use, which makes the first id 1 and leaves 0 free to mean refusal.
uint32_t GameDownloader::RequestDownload(const std::string& _assetKey, const std::vector<std::string>& _names,
                                         bool _autoCopy, int32_t _priority, bool _removeAfterInstall)
{
    // A name is joined to the download folder: never a path.
    for (const std::string& name : _names) {
        if (!IsPlainFileName(name)) {
            Engine::LogError(("downloads: \"" + name + "\" is not a plain file name; not requested").c_str());
            return 0;
        }
    }
    ++m_lastRequestId;
    m_pendingDownloads.push_back(
        MakeRequest(_assetKey, _names, _autoCopy, m_lastRequestId, _priority, _removeAfterInstall));
    return m_lastRequestId;
}

// Works out where each file is fetched to and where it goes. The service may be missing or a name
// unregistered: the request is still made, with an empty destination, and Install and AllPlaced
// count such a file as failed.
GameDownloader::Request GameDownloader::MakeRequest(const std::string& _assetKey,
                                                    const std::vector<std::string>& _names, bool _autoCopy,
                                                    uint32_t _requestId, int32_t _priority,
                                                    bool _removeAfterInstall) const
{
    auto request = std::make_shared<DownloadInfo>();
    request->m_assetKey = _assetKey;
    request->m_names = _names;
    request->m_installNames = _names;
    request->m_priority = _priority;
    request->m_requestId = _requestId;
    request->m_autoCopy = _autoCopy;
    request->m_removeAfterInstall = _removeAfterInstall;
    const std::string downloadFolder = m_assetsService != nullptr ? m_assetsService->GetDownloadFolder() : "";
    for (const std::string& name : _names) {
        const auto* registration = m_assetsService != nullptr ? m_assetsService->FindAsset(name) : nullptr;
        if (registration == nullptr)
            Engine::LogError(("downloads: \"" + name + "\" is not registered with the assets service; it cannot be "
                              "installed")
                                 .c_str());
        // The two parts are joined as they are, so the folder has to bring its own trailing slash:
        // "assets_service/" and "a.dat" give "assets_service/a.dat".
        request->m_paths[name] = {downloadFolder + name, registration != nullptr ? registration->localPath : ""};
    }
    return request;
}

// Asks the service manager rather than m_assetsService, so it also works before Start.
std::string GameDownloader::GetDownloadFolder()
{
    auto* assets = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::Hivelet::HiveletAssetsService>();
    return assets != nullptr ? assets->GetDownloadFolder() : std::string();
}

void GameDownloader::Start(bool _firstStartOfNewVersion)
{
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    m_assetsService = services->GetService<Crosslane_Legacy::Hivelet::HiveletAssetsService>();
    m_connectivity = services->GetService<Crosslane_Legacy::ConnectivityService>();
    // Leaving here also skips LoadPendingInstalls, which uses m_assetsService without a check of
    // its own.
    if (m_assetsService == nullptr) {
        Engine::LogError("downloads: no assets service is registered; nothing will be downloaded");
        return;
    }
    m_assetsService->m_assetsLoaded.Connect({this, &GameDownloader::OnAssetsDownloadEnded});
    AppLifecycleEvents::GetInstance()->onBecameActive->Connect({this, &GameDownloader::OnBecameActive});
    // Has to come before the load, which then finds no file and leaves the list empty.
    if (_firstStartOfNewVersion) {
        Engine::FileUtils::DeleteFile(kOldPendingInstallsPath);
        Engine::FileUtils::DeleteFile(kPendingInstallsPath);
    }
    LoadPendingInstalls();
}

// After a shortage update returns before it reaches its own check, so this is what lets the queue
// move again once the player has made room and come back.
void GameDownloader::OnBecameActive()
{
    CheckFreeSpace(kRequiredFreeSpace);
}

// Each call tries the urgent installs and starts at most one download. Only the front of the
// sorted queue is considered: when its priority is too low for a paused game, so is that of
// everything behind it.
void GameDownloader::update(float /*_frameTimeMs*/)
{
    if (!m_hasSpace)
        return;
    // Installs below kPausedMinimumPriority stay in the list, paused or not, until InstallPending
    // or InstallPack takes them.
    if (!m_pendingInstalls.empty())
        ProcessInstalls(kPausedMinimumPriority);
    if (m_pendingDownloads.empty() || m_busy || !m_assetsServiceReady)
        return;
    // Sorted anew each time because SetPriority changes a request in place without moving it.
    SortByPriority(m_pendingDownloads);
    // A copy of the pointer, not a reference into the vector, as listeners called further down may
    // add to the queue and move its elements.
    const Request request = m_pendingDownloads.front();
    // Without a connectivity service the game counts as offline, which holds back requests of
    // priority 0 but not those above it.
    const int32_t status = m_connectivity != nullptr ? m_connectivity->GetStatus() : Crosslane_Legacy::eConnectionNone;
    // Background downloads wait for Wi-Fi.
    if (status < Crosslane_Legacy::eConnectionWiFi && request->m_priority == 0)
        return;
    if (m_paused && request->m_priority < kPausedMinimumPriority)
        return;
    if (!CheckFreeSpace(kRequiredFreeSpace))
        return;
    if (!StartDownload(request))
        return;
    // Removed by identity rather than as the first element, since listeners may have changed the
    // queue while the download was starting.
    std::erase(m_pendingDownloads, request);
}

bool GameDownloader::CheckFreeSpace(uint64_t _bytes)
{
    // Cleared before the signal so that the value returned below can only be true if a listener's
    // own call set it. For example, a listener deletes files and calls CheckFreeSpace again with
    // success: m_hasSpace becomes true and this outer call returns true as well.
    m_hasSpace = false;
    if (GetCacheFreeSpace() >= _bytes) {
        m_hasSpace = true;
        return true;
    }
    m_onNotEnoughSpace.Emit();
    return m_hasSpace;
}

bool GameDownloader::StartDownload(const Request& _request)
{
    // Set before anything else, because OnAssetsDownloadEnded ignores an answer that does not
    // match m_current, and the empty case below calls it directly.
    m_current = _request;
    // With no files there is nothing to ask the service for: the request ends at once as a
    // success, and m_onDownloadStarted is not emitted.
    if (_request->m_installNames.empty()) {
        OnAssetsDownloadEnded(true, _request->m_assetKey, {});
        return true;
    }
    // The assets service copies into the destinations but makes no folders.
    if (_request->m_autoCopy) {
        for (const auto& [name, paths] : _request->m_paths) {
            if (!paths.second.empty())
                Engine::FileUtils::CreateDirectories(paths.second);
        }
    }
    const bool accepted = m_assetsService != nullptr
        && m_assetsService->RequestAssets(_request->m_assetKey, _request->m_installNames, _request->m_autoCopy);
    if (m_busy || !accepted) {
        // Offered again next frame; an answer for it is not awaited.
        m_current = nullptr;
        return false;
    }
    // Set before the signal, so an update reached from a listener cannot start a second download.
    // OnAssetsDownloadEnded and ClearBusy reset it.
    m_busy = true;
    m_onDownloadStarted.Emit(_request->m_assetKey, _request->m_names);
    return true;
}

// The loop goes on after a miss so that every missing file is logged. A request without files
// counts as placed.
bool GameDownloader::AllPlaced(const DownloadInfo& _request,
                               const std::vector<std::pair<std::string, std::string>>& _files)
{
    bool placed = true;
    for (const std::string& name : _request.m_installNames) {
        const auto path = _request.m_paths.find(name);
        const std::string destination = path != _request.m_paths.end() ? path->second.second : "";
        const bool listed = std::any_of(_files.begin(), _files.end(),
                                        [&destination](const auto& _file) { return _file.second == destination; });
        // All three are needed: a known destination, the service's own report of it in the second
        // part of a pair, and the file on disk.
        if (destination.empty() || !listed || !Engine::FileUtils::FileExists(destination)) {
            Engine::LogError(("downloads: \"" + name + "\" of \"" + _request.m_assetKey + "\" was not placed at \""
                              + destination + "\"; the download failed")
                                 .c_str());
            placed = false;
        }
    }
    return placed;
}

void GameDownloader::OnAssetsDownloadEnded(bool _success, const std::string& _assetKey,
                                           const std::vector<std::pair<std::string, std::string>>& _files)
{
    m_busy = false;
    // Answers are matched by asset key alone; the request id plays no part.
    if (m_current == nullptr || m_current->m_assetKey != _assetKey)
        return;
    // Keeps the request alive while listeners run, even if one of them causes m_current to change.
    const Request request = m_current;
    // Placed by the assets service: a file not at its destination is no success.
    if (_success && request->m_autoCopy)
        _success = AllPlaced(*request, _files);
    m_onDownloadEnded.Emit(_success, *request);
    // A failed download is not queued again: update removed it when it started, so whoever wants
    // another try has to request it anew.
    if (_success) {
        if (request->m_autoCopy) {
            m_onInstallEnded.Emit(true, *request);
        } else {
            m_pendingInstalls.push_back(request);
            // Saved at once, so a game closed before the install still finds the request at its
            // next start.
            SavePendingInstalls();
        }
    }
    // Cleared only after the signals, so HasWork stays true while their listeners run.
    m_current = nullptr;
}

void GameDownloader::InstallPending(int32_t _minimumPriority)
{
    ProcessInstalls(_minimumPriority);
}

void GameDownloader::ProcessInstalls(int32_t _minimumPriority)
{
    if (m_pendingInstalls.empty())
        return;
    SortByPriority(m_pendingInstalls);
    // Listeners may queue or install meanwhile: work on a copy.
    const std::vector<Request> requests = m_pendingInstalls;
    bool removed = false;
    for (const Request& request : requests) {
        // A request that could not be installed stays in the list for a later try. The erase finds
        // nothing, and does no harm, if a listener already took the request out.
        if (Install(request, _minimumPriority)) {
            std::erase(m_pendingInstalls, request);
            removed = true;
        }
    }
    // One write for the whole pass, and none when nothing changed.
    if (removed)
        SavePendingInstalls();
}

// True when at least one file was copied: of two files with one failure the callers still drop the
// request, and the failed file is reported only by the log and its own signal.
bool GameDownloader::Install(const Request& _request, int32_t _minimumPriority)
{
    if (_request->m_priority < _minimumPriority)
        return false;
    bool anyCopied = false;
    for (const std::string& name : _request->m_installNames) {
        const auto& [source, destination] = _request->m_paths[name];
        // The order matters: an empty destination stops the chain before a folder is made or a
        // copy is tried.
        const bool copied = !destination.empty() && Engine::FileUtils::CreateDirectories(destination)
            && Engine::FileUtils::CopyFile(source, destination);
        if (copied) {
            anyCopied = true;
            // Only after a successful copy, so a file that failed keeps its download.
            if (_request->m_removeAfterInstall)
                Engine::FileUtils::DeleteFile(source);
        } else {
            Engine::LogError(("downloads: " + source + " could not be installed at \"" + destination + "\"").c_str());
        }
        m_onInstallEnded.Emit(copied, *_request);
    }
    return anyCopied;
}

// Looks for the archive among m_names and goes on to the next request holding it when an install
// fails. The minimum of 0 leaves out requests of negative priority.
bool GameDownloader::InstallPack(const DLCAssetInfo& _pack)
{
    const std::vector<Request> requests = m_pendingInstalls;
    for (const Request& request : requests) {
        if (std::find(request->m_names.begin(), request->m_names.end(), _pack.m_fileName) == request->m_names.end())
            continue;
        if (Install(request, 0)) {
            std::erase(m_pendingInstalls, request);
            SavePendingInstalls();
            return true;
        }
    }
    return false;
}

// Takes the first match, looking at the running download, then the queue, then the installs.
// Nothing is sorted or saved here: update and ProcessInstalls sort before they choose, and the
// file gets the new value the next time it is written.
bool GameDownloader::SetPriority(const std::string& _destination, int32_t _priority)
{
    Request found;
    if (m_current != nullptr && m_current->HasDestination(_destination))
        found = m_current;
    for (const std::vector<Request>* list : {&m_pendingDownloads, &m_pendingInstalls}) {
        for (const Request& request : *list) {
            if (found == nullptr && request->HasDestination(_destination))
                found = request;
        }
    }
    if (found == nullptr)
        return false;
    found->m_priority = _priority;
    return true;
}

bool GameDownloader::IsPendingInstallPath(const std::string& _path) const
{
    return std::any_of(m_pendingInstalls.begin(), m_pendingInstalls.end(),
                       [&_path](const Request& _request) { return _request->HasDestination(_path); });
}

// An empty list is written too, as an empty "installs" array, so finished installs do not come
// back at the next start.
void GameDownloader::SavePendingInstalls() const
{
    Json::Value installs(Json::arrayValue);
    for (const Request& request : m_pendingInstalls) {
        Json::Value install(Json::objectValue);
        install["assetkey"] = request->m_assetKey;
        install["priority"] = request->m_priority;
        install["requestid"] = request->m_requestId;
        install["autocopy"] = request->m_autoCopy;
        install["removeAfterInstall"] = request->m_removeAfterInstall;
        Json::Value assets(Json::arrayValue);
        for (const std::string& name : request->m_installNames) {
            Json::Value asset(Json::objectValue);
            asset["filename"] = name;
            const auto path = request->m_paths.find(name);
            asset["src"] = path != request->m_paths.end() ? path->second.first : "";
            asset["dst"] = path != request->m_paths.end() ? path->second.second : "";
            assets.append(asset);
        }
        install["assetlist"] = assets;
        installs.append(install);
    }
    Json::Value root(Json::objectValue);
    root["installs"] = installs;
    Json::StreamWriterBuilder writer;
    // An empty indentation makes the JSON library write everything on one line.
    writer["indentation"] = "";
    const std::string text = Json::writeString(writer, root);
    // Replaced whole, so a crash leaves the old list or the new one.
    if (!Engine::FileUtils::ReplaceFile(kPendingInstallsPath, text.data(), text.size(), false))
        Engine::LogError((std::string("downloads: ") + kPendingInstallsPath + " could not be written").c_str());
}

void GameDownloader::LoadPendingInstalls()
{
    if (!Engine::FileUtils::FileExists(kPendingInstallsPath))
        return;
    Json::Value root;
    // The checks run in this order because looking up a key in a JSON value that is an array or a
    // number is an error in the library.
    if (!Engine::FileUtils::LoadJsonFile(kPendingInstallsPath, root) || !root.isObject()
        || !root["installs"].isArray()) {
        Engine::LogError((std::string("downloads: ") + kPendingInstallsPath
                          + " is not a list of pending installs (a JSON object with an \"installs\" array); ignored")
                             .c_str());
        return;
    }
    for (const Json::Value& install : root["installs"]) {
        const std::string key = install["assetkey"].isString() ? install["assetkey"].asString() : "";
        const Json::Value& assets = install["assetlist"];
        if (key.empty() || !assets.isArray() || assets.empty())
            continue;
        std::vector<std::string> names;
        bool valid = true;
        for (const Json::Value& asset : assets) {
            const auto text = [&asset](const char* _key) {
                return asset[_key].isString() ? asset[_key].asString() : std::string();
            };
            const std::string name = text("filename");
            // One bad file spoils the whole install. The name is checked again as in
            // RequestDownload, since it comes from disk and is joined to the download folder.
            valid = valid && IsPlainFileName(name) && !text("src").empty() && !text("dst").empty()
                && m_assetsService->FindAsset(name) != nullptr;
            names.push_back(name);
        }
        if (!valid) {
            Engine::LogError(("downloads: " + std::string(kPendingInstallsPath) + " has an install of \"" + key
                              + "\" with an incomplete or unknown file; dropped")
                                 .c_str());
            continue;
        }
        // A missing value or one of another type reads as 0, and as false for the flags below.
        const auto integer = [&install](const char* _key) {
            return install[_key].isInt64() ? install[_key].asInt64() : 0;
        };
        const auto flag = [&install](const char* _key) { return install[_key].isBool() && install[_key].asBool(); };
        // The stored "src" and "dst" only had to be present: MakeRequest takes both paths from the
        // service's current folder and registration, so a destination that has changed since the
        // save is followed.
        m_pendingInstalls.push_back(MakeRequest(key, names, flag("autocopy"), uint32_t(integer("requestid")),
                                                int32_t(integer("priority")), flag("removeAfterInstall")));
    }
}

} // namespace Kelvane::Fizzgrove
