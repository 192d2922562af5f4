#pragma once
#include "crosslane/HttpRequestService.h"
#include "engine/Application/AppComponent.h"
#include "engine/Signals/Signal.h"
#include "engine/Signals/SignalListener.h"

#include <json/value.h>

#include <cstdint>
#include <map>
#include <string>

namespace Kelvane::Crosslane_Legacy {
class RemoteSettingsService;
}

namespace Kelvane::Fizzgrove {

// One level's retuned values: its number, its shots and four scores (one, two and
// three stars, the feather).
struct LevelBalance {
    int32_t id = 0;
    int32_t moves = 0;
    int32_t scores[4] = {};
};

// The backend's retuning of the main map's levels. While the remote setting
// "levelBalanceManager"."isEnabled" is true and the player has a backend session, the
// table of the level-balance service ("/api/v2/levels", hourly, a minute after a
// failure) gives the levels of map 1 their shots and scores as their details load.
// Level details are read afresh for each play, so a level takes the table as its
// details load: switching the setting off gives the level files' values from the next
// load on; switched on again, the table applies once the next answer came.
//
// The answer: {"levels": [{"id": 12, "moves": 30, "scores": [1000, 2000, 3000, 4000]}]};
// a value that is not a JSON integer counts as 0, and an entry holding a 0 (or fewer than
// four scores) is refused with a log line. Main thread only.
class LevelBalanceManager : public Engine::AppComponent, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(LevelBalanceManager, AppComponent)

public:
    enum eStatus : int32_t {
        eStatus_InFlight = 1,
        eStatus_Received = 2,
        eStatus_Failed = 3,
        eStatus_Idle = 4,
    };
    static constexpr int32_t kRetrySeconds = 3600;
    static constexpr int32_t kFailureRetrySeconds = 60;

    // _host: the service's address without the path; the leaderboard web service's by default.
    explicit LevelBalanceManager(std::string _host = DefaultHost());
    ~LevelBalanceManager() override;

    static std::string DefaultHost();
    // The application's component; null without an application or one.
    static LevelBalanceManager* Find();

    // Sends the request when one is due, the setting is on and a token is known.
    void Update() override;

    // The level's entry while the table applies (on, and received since last switched on); else null.
    const LevelBalance* GetLevelBalance(int32_t _level) const;
    bool IsEnabled() const { return m_enabled; }
    int32_t GetStatus() const { return m_status; }
    const std::map<int32_t, LevelBalance>& GetTable() const { return m_table; }

    // Reads the setting from the remote settings' tree.
    void OnRemoteSettingsChanged();
    // Takes the session's access token and asks for the table at the next frame.
    void OnSessionChanged();

    // Emitted when a received table is applied to the levels (true) and when switching the
    // balance off takes it back (false): the levels loaded for play take their values again.
    Crosslane_Legacy::Signal<bool> m_balanceChanged;

private:
    struct Receiver;

    void ConnectRemoteSettings();
    void SendRequest();
    void OnResponse(const Crosslane_Legacy::HttpRequestService::Response& _response);
    void ParseLevels(const Json::Value& _levels);
    void ApplyBalance();
    void RevertBalance();

    std::string m_host;
    int32_t m_status = eStatus_Idle;
    std::map<int32_t, LevelBalance> m_table;
    int64_t m_lastRequestTime = 0;
    int32_t m_retryInterval = kRetrySeconds;
    bool m_enabled = false;
    bool m_requestDue = false;
    // Whether the table came after the last switch-on.
    bool m_applied = false;
    std::string m_accessToken;
    Crosslane_Legacy::RemoteSettingsService* m_remote = nullptr;
    // Outlives the manager while a request is in flight.
    Receiver* m_receiver;
};

} // namespace Kelvane::Fizzgrove
