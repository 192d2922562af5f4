#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Delegate.h"
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class ArchiveManager;
class AreaDLCAssetInfo;
class DLCAssetInfo;
class GameDownloader;
class MapDLCManager;

// Keeps the world map's surroundings of the player available: requests the area
// packs up to five areas beyond the player's progress with urgent priority and
// reports to a waiting caller when they are in (or why not), downloads the
// further areas in the background, and keeps a window of at most five installed
// area packs mounted in mount group 1, centred on the last area the map view
// shows. Runs on the main thread; the managers it uses are not owned.
class MapDLCRequestor : public Crosslane_Legacy::Service, public Crosslane_Legacy::SignalListener {
    KELVANE_SERVICE(MapDLCRequestor, Crosslane_Legacy::Service)

public:
    enum eResult : int32_t {
        eResult_Installed = 0,    // every requested area pack is installed
        eResult_OwnAreaReady = 1, // ended early, the player's own area pack is installed
        eResult_Failed = 2,       // ended early without the own area, or a waited-for pack failed
        eResult_TimedOut = 3,     // no progress for kRequestTimeout seconds
    };
    enum eReason : int32_t {
        eReason_None = 0,
        eReason_Connection = 1, // no connection, or a waited-for download failed
        eReason_Install = 2,
        eReason_Space = 3,
    };
    using CompletionDelegate = Crosslane_Legacy::Delegate<void, int32_t, int32_t>;
    // The highest level the player reached on the world map.
    using LevelReachedSource = std::function<uint32_t()>;

    static constexpr uint32_t kRequestTimeout = 26;
    // Areas beyond the player's that a request waits for.
    static constexpr int32_t kAreasAhead = 5;
    static constexpr int32_t kWindowGroup = 1;

    MapDLCRequestor(MapDLCManager* _mapDlcManager, ArchiveManager* _archiveManager, GameDownloader* _downloader);

    void SetLevelReached(LevelReachedSource _source) { m_levelReached = std::move(_source); }

    // True when the caller must wait for its delegate; otherwise the delegate was
    // called (or nothing was missing) before the return.
    bool RequestAreaPacks(const CompletionDelegate& _onComplete);
    // A pack of areas 1 to the player's area + 5 is not installed.
    bool HasMissingAreaPacks() const;
    // The map view's visible areas changed: the window follows the last one and
    // its missing packs are fetched first. Ignored while a request waits.
    void SetVisibleAreas(int32_t _firstVisible, int32_t _lastVisible);
    // That area's pack alone in the window group, or none when it is not installed.
    void MountOnlyArea(int32_t _areaId);
    void update(float _frameTimeMs) override;

    // The window of at most the group's cap of areas around the centre area.
    std::pair<int32_t, int32_t> ComputeWindow() const;
    // Mounts the installed packs of the areas (inclusive) in the window group, and
    // unmounts those leaving; nothing for an area 0.
    void ApplyWindow(int32_t _first, int32_t _last);
    std::pair<int32_t, int32_t> GetWindow() const { return {m_windowFirst, m_windowLast}; }
    bool IsWaiting() const { return !m_waiting.empty(); }
    // The area packs a request still waits for.
    const std::vector<AreaDLCAssetInfo*>& GetWaiting() const { return m_waiting; }

    // An area pack that has just become installed.
    Crosslane_Legacy::Signal1<AreaDLCAssetInfo&> m_onAreaPackInstalled;
    // The id of each area pack as it lands (the map's tile streaming retries its tiles).
    Crosslane_Legacy::Signal1<const std::string&> m_downloadFinished;

private:
    void OnPackStateChanged(DLCAssetInfo& _pack);
    void Complete(int32_t _result, int32_t _reason);
    int32_t GetPlayerArea() const;
    int32_t GetNumAreas() const;
    bool IsConnected() const;
    int32_t EarlyResult() const;

    MapDLCManager* m_mapDlcManager;
    ArchiveManager* m_archiveManager;
    GameDownloader* m_downloader;
    LevelReachedSource m_levelReached;
    int32_t m_firstVisibleArea = 0;
    int32_t m_centreArea = 0;
    int32_t m_windowFirst = 0;
    int32_t m_windowLast = 0;
    std::vector<AreaDLCAssetInfo*> m_waiting;
    CompletionDelegate m_onComplete;
    uint32_t m_requestStartTime = 0; // 0: no timer
};

} // namespace Kelvane::Fizzgrove
