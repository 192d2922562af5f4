/*
 * Decides which area packs are fetched, at what priority, and which are mounted. RequestAreaPacks
 * fills m_waiting with the missing packs near the player; OnPackStateChanged takes them out as
 * they install, and update watches the connection and the timeout. Each way a request ends goes
 * through Complete, which empties m_waiting and calls the delegate once. Apart from that, the
 * mount window follows the map view through SetVisibleAreas, which does nothing while m_waiting
 * holds packs. An area without a listed pack is skipped throughout, neither waited for nor
 * mounted.
 */
#include "source/map/model/MapDLCRequestor.h"

#include "crosslane/ConnectivityService.h"
#include "source/map/model/ArchiveManager.h"
#include "source/map/model/ContentEnvironment.h"
#include "source/map/model/GameDownloader.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/WorldDataModel.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// Queued areas beyond the waited-for ones: background downloads, Wi-Fi only.
constexpr int32_t kBackgroundPriority = 0;
// Packs that a waiting request or the visible window needs now.
constexpr int32_t kUrgentPriority = 4;

} // namespace

MapDLCRequestor::MapDLCRequestor(MapDLCManager* _mapDlcManager, ArchiveManager* _archiveManager,
                                 GameDownloader* _downloader)
    : m_mapDlcManager(_mapDlcManager), m_archiveManager(_archiveManager), m_downloader(_downloader)
{
    if (m_mapDlcManager != nullptr)
        m_mapDlcManager->m_onPackStateChanged.Connect({this, &MapDLCRequestor::OnPackStateChanged});
}

int32_t MapDLCRequestor::GetNumAreas() const
{
    const MapDescription* world = m_mapDlcManager != nullptr ? m_mapDlcManager->GetWorldMap() : nullptr;
    return world != nullptr ? int32_t(world->GetNumAreas()) : 0;
}

int32_t MapDLCRequestor::GetPlayerArea() const
{
    const MapDescription* world = m_mapDlcManager != nullptr ? m_mapDlcManager->GetWorldMap() : nullptr;
    // Without a source the player counts as being on level 1; a reported level 0 is raised to 1
    // below.
    const uint32_t level = m_levelReached ? m_levelReached() : 1;
    const MapDescriptionArea* area = world != nullptr ? world->GetAreaOfLevel(std::max(level, 1u)) : nullptr;
    // A level beyond the described world counts as its first area, whose pack every player needs.
    return area != nullptr ? int32_t(area->GetAreaId()) : 1;
}

bool MapDLCRequestor::IsConnected() const
{
    const Crosslane_Legacy::ConnectivityService* connectivity =
        m_mapDlcManager != nullptr ? m_mapDlcManager->GetConnectivity() : nullptr;
    // Without a session's assets service nothing can download: as good as offline.
    return connectivity != nullptr && connectivity->IsConnected() && m_downloader != nullptr
        && m_downloader->IsAssetsServiceReady();
}

// Chooses the result for a request that cannot start its downloads: with the player's own area
// installed the caller hears eResult_OwnAreaReady, otherwise a failure.
int32_t MapDLCRequestor::EarlyResult() const
{
    const AreaDLCAssetInfo* own = m_mapDlcManager->FindByArea(GetPlayerArea());
    return own != nullptr && m_mapDlcManager->IsPackInstalled(*own) ? eResult_OwnAreaReady : eResult_Failed;
}

std::pair<int32_t, int32_t> MapDLCRequestor::ComputeWindow() const
{
    // Half the group's limit, rounded down, on each side of the centre. With a limit of 5 and 20
    // areas, centre 10 gives 8 to 12; near the ends the window shifts instead of shrinking, so
    // centre 1 gives 1 to 5 and centre 20 gives 16 to 20.
    const int32_t half = int32_t(m_archiveManager->GetGroupLimit(kWindowGroup)) / 2;
    const int32_t centre = m_centreArea;
    const int32_t areas = GetNumAreas();
    if (centre - half <= 0)
        return {1, 2 * half + 1};
    if (areas < centre + half)
        return {areas - 2 * half, areas};
    return {centre - half, centre + half};
}

void MapDLCRequestor::ApplyWindow(int32_t _first, int32_t _last)
{
    // The window is 0 to 0 until the first request or view change, and a pack may install before
    // that; the mount group is then left alone.
    if (_first == 0 || _last == 0)
        return;
    std::vector<DLCAssetInfo*> packs;
    for (int32_t area = _first; area <= _last; ++area) {
        AreaDLCAssetInfo* pack = m_mapDlcManager->FindByArea(area);
        if (pack != nullptr && m_mapDlcManager->IsPackInstalled(*pack))
            packs.push_back(pack);
    }
    m_archiveManager->SetGroupPacks(packs, kWindowGroup);
}

bool MapDLCRequestor::RequestAreaPacks(const CompletionDelegate& _onComplete)
{
    // Stored before anything else, because Complete may already call it further down in this same
    // call.
    m_onComplete = _onComplete;
    m_requestStartTime = GetContentTime();
    const int32_t playerArea = GetPlayerArea();
    m_firstVisibleArea = m_centreArea = playerArea;
    std::tie(m_windowFirst, m_windowLast) = ComputeWindow();
    ApplyWindow(m_windowFirst, m_windowLast);

    const int32_t areas = GetNumAreas();
    // A player in area 3 waits for areas 1 to 8, or 1 to 6 in a world of six areas.
    const int32_t lastWaited = std::min(playerArea + kAreasAhead, areas);
    m_waiting.clear();
    for (int32_t area = 1; area <= lastWaited; ++area) {
        AreaDLCAssetInfo* pack = m_mapDlcManager->FindByArea(area);
        if (pack == nullptr)
            continue;
        if (!m_mapDlcManager->IsPackInstalled(*pack))
            m_waiting.push_back(pack);
        m_downloader->SetPriority(pack->m_path, kUrgentPriority);
    }
    bool spaceFailed = false;
    if (!m_waiting.empty()) {
        // Offline the request ends here, before the background areas are queued.
        if (!IsConnected()) {
            Complete(EarlyResult(), eReason_Connection);
            return false;
        }
        if (m_downloader->CheckFreeSpace(GameDownloader::kRequiredFreeSpace)) {
            // The braces build a list of base pointers from the area pack pointers, as QueueList
            // takes the base type.
            m_mapDlcManager->QueueList({m_waiting.begin(), m_waiting.end()}, kUrgentPriority);
        } else {
            // Complete empties m_waiting, but its delegate may start a new request that fills it
            // again. The flag keeps the return value false for this request all the same.
            spaceFailed = true;
            Complete(EarlyResult(), eReason_Space);
        }
    } else {
        Complete(eResult_Installed, eReason_None);
    }
    std::vector<DLCAssetInfo*> background;
    for (int32_t area = lastWaited + 1; area <= areas; ++area) {
        AreaDLCAssetInfo* pack = m_mapDlcManager->FindByArea(area);
        if (pack != nullptr && !m_mapDlcManager->IsPackInstalled(*pack))
            background.push_back(pack);
    }
    m_mapDlcManager->QueueList(background, kBackgroundPriority);
    return !m_waiting.empty() && !spaceFailed;
}

// Covers the same areas that RequestAreaPacks would wait for, without changing any state.
bool MapDLCRequestor::HasMissingAreaPacks() const
{
    const int32_t lastArea = std::min(GetPlayerArea() + kAreasAhead, GetNumAreas());
    for (int32_t area = 1; area <= lastArea; ++area) {
        const AreaDLCAssetInfo* pack = m_mapDlcManager->FindByArea(area);
        if (pack != nullptr && !m_mapDlcManager->IsPackInstalled(*pack))
            return true;
    }
    return false;
}

void MapDLCRequestor::SetVisibleAreas(int32_t _firstVisible, int32_t _lastVisible)
{
    if (!m_waiting.empty())
        return;
    m_firstVisibleArea = _firstVisible;
    m_centreArea = _lastVisible;
    // Computed from m_centreArea, so the centre has to be set first.
    std::tie(m_windowFirst, m_windowLast) = ComputeWindow();
    std::vector<DLCAssetInfo*> missing;
    for (int32_t area = m_windowFirst; area <= m_windowLast; ++area) {
        AreaDLCAssetInfo* pack = m_mapDlcManager->FindByArea(area);
        if (pack != nullptr && !m_mapDlcManager->IsPackInstalled(*pack))
            missing.push_back(pack);
    }
    if (!missing.empty()) {
        // Everything is lowered first and the window's missing packs raised after; the other way
        // round would undo their urgent priority.
        m_mapDlcManager->SetAllDownloadPriorities(kBackgroundPriority);
        m_mapDlcManager->QueueList(missing, kUrgentPriority);
    }
    ApplyWindow(m_windowFirst, m_windowLast);
}

// The stored window is left unchanged, so the next ApplyWindow, for instance after a pack
// installs, mounts the whole window again.
void MapDLCRequestor::MountOnlyArea(int32_t _areaId)
{
    AreaDLCAssetInfo* pack = m_mapDlcManager->FindByArea(_areaId);
    if (pack != nullptr && m_mapDlcManager->IsPackInstalled(*pack))
        m_archiveManager->SetGroupPacks({pack}, kWindowGroup);
    else
        m_archiveManager->SetGroupPacks({}, kWindowGroup);
}

void MapDLCRequestor::OnPackStateChanged(DLCAssetInfo& _pack)
{
    auto& area = static_cast<AreaDLCAssetInfo&>(_pack);
    // Looked up before the branches below, since both the erase and Complete change m_waiting.
    const bool waited = std::find(m_waiting.begin(), m_waiting.end(), &area) != m_waiting.end();
    if (_pack.m_state == DLCManager::ePackState_Installed) {
        // Mounts the new pack, if it lies in the window, before the listeners of the two signals
        // run.
        ApplyWindow(m_windowFirst, m_windowLast);
        m_onAreaPackInstalled.Emit(area);
        m_downloadFinished.Emit(area.m_id);
        if (!waited)
            return;
        std::erase(m_waiting, &area);
        if (m_waiting.empty())
            Complete(eResult_Installed, eReason_None);
        else
            m_requestStartTime = GetContentTime();
    } else if (waited && _pack.m_state == DLCManager::ePackState_DownloadFailed) {
        // One failed pack ends the whole request, even if others are still downloading.
        Complete(eResult_Failed, eReason_Connection);
    } else if (waited && _pack.m_state == DLCManager::ePackState_InstallFailed) {
        Complete(eResult_Failed, eReason_Install);
    }
}

void MapDLCRequestor::Complete(int32_t _result, int32_t _reason)
{
    m_waiting.clear();
    m_requestStartTime = 0;
    // Cleared first: the caller may start its next request from the delegate.
    if (!m_onComplete.IsEmpty()) {
        // The local copy stays valid while it runs, even when a new request stores another
        // delegate in the member.
        const CompletionDelegate onComplete = m_onComplete;
        m_onComplete = CompletionDelegate();
        onComplete(_result, _reason);
    }
}

void MapDLCRequestor::update(float /*_frameTimeMs*/)
{
    if (m_waiting.empty())
        return;
    // A lost connection ends the request at the next update, without waiting for the timeout. With
    // a start time of 100, the timeout comes at 126.
    if (!IsConnected())
        Complete(eResult_Failed, eReason_Connection);
    else if (m_requestStartTime != 0 && GetContentTime() - m_requestStartTime >= kRequestTimeout)
        Complete(eResult_TimedOut, eReason_Connection);
}

} // namespace Kelvane::Fizzgrove
