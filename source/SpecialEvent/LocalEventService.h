#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Collections/SharedArray.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Signals/SignalListener.h"
#include "source/SpecialEvent/LocalEventProperties.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

class LocalEventSaveData;

// The application component of the events the device schedules itself ("Double_Points",
// "Triple_Swap", ...). "local_events" declares the kinds and their defaults; game code
// starts a kind for some seconds, extends it or stops it. A started event walks the same
// states as the remote events on the event service's clock, and its start and end live in
// the kind's save record so that it runs on after a restart. Main thread only.
class LocalEventService : public Engine::AppComponent, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(LocalEventService, AppComponent)

public:
    // -1 made, 0 reading the settings, 1 settings read, 2 running.
    static constexpr int32_t kStateCreated = -1;
    static constexpr int32_t kStateReading = 0;
    static constexpr int32_t kStateRead = 1;
    static constexpr int32_t kStateRunning = 2;

    // The running application's service, or null.
    static LocalEventService* Find();

    // Loads the icons' pack and resumes the runs whenever a sign-in brings the player's profile.
    void Initialise();
    void OnSignInStateChanged(int32_t _state);
    // Reads "local_events" from the remote settings.
    void LoadSettings() { SetState(kStateReading); }
    void SetState(int32_t _state);
    int32_t GetState() const { return m_state; }
    // Registers the local kinds of the array, the first of each kind; other elements are
    // skipped. Running events are dropped.
    void ReadSettings(const Json::Value& _events);
    // Re-reads the duration and unlock level of the registered kinds.
    void UpdateSettings(const Json::Value& _events);

    // Starts the kind in _delaySeconds for _seconds (0: its default), or extends it by
    // _seconds when it runs; then saves the player.
    void StartOrExtendEvent(const Engine::String& _type, int32_t _seconds, int32_t _delaySeconds);
    // Takes the kind out of the running events without ending it.
    void StopEvent(const Engine::String& _type);
    bool HasEvent(const Engine::String& _type) const;
    LocalEventProperties* GetEvent(const Engine::String& _type) const;
    // The running event of that kind while it is Active.
    LocalEventProperties* GetActiveEvent(const Engine::String& _type) const;
    // The registered kind, running or not.
    LocalEventProperties* GetEventProperties(const Engine::String& _type) const;
    // The kind's default length; 0 for a kind not registered.
    uint32_t GetEventDuration(const Engine::String& _type) const;
    bool HasEndedEvents() const { return !m_ended.empty(); }
    // The oldest event that ended, releasing its packs unless it runs again; null when none.
    Engine::SharedPtr<LocalEventProperties> PopEndedEvent();
    std::vector<Engine::String> GetRunningEventTypes() const;
    const Engine::SharedArray<EventProperties>& GetRunningEvents() const { return m_running; }

    // The level-start herald's icon of each running kind that has one (double score, triple swap).
    std::vector<uint32_t> GetHeraldIconIds() const;
    // The resource pack each level loads for every running kind that has one, in the
    // order of GetHeraldIconIds (kinds may share a pack).
    std::vector<int32_t> GetLevelPackIds() const;
    // The local events' pack ("LocalEvent_DoubleScore").
    static constexpr int32_t kLevelPack = 299;
    // The local events' icons ("LocalEvent_Icons"), loaded by Initialise for the whole run.
    static constexpr int32_t kIconPack = 298;
    // The double-points herald for that many running events: 1-3 have one, other counts 0.
    static uint32_t GetRunningCountIconId(uint32_t _count);

    // Picks the runs up from the save records (after the settings and after sign-in).
    void Resume();
    // The game came back to the front: a clock set back stops the runs, which resume from
    // their records. Only while the player is in the game.
    void OnBecomeActive();
    void SetInGame(bool _inGame) { m_inGame = _inGame; }
    // Releases the icons' pack and every registered kind's packs.
    void UnloadAssets();
    // Runs the running events' states; moves those that ended to the ended queue.
    void Update() override;

private:
    LocalEventProperties* StartEvent(const Engine::String& _type, int32_t _seconds, int32_t _delaySeconds);
    void StartNewEvent(const Engine::String& _type, int32_t _seconds, int32_t _delaySeconds);
    void ExtendEvent(const Engine::String& _type, int32_t _seconds);
    void ResumeEvent(const Engine::String& _type, uint32_t _id, int32_t _seconds, int32_t _delaySeconds);
    void RemoveRunning(const Engine::String& _type);
    void SortRunning();
    static LocalEventSaveData* FindSaveData(const Engine::String& _type);

    int32_t m_state = kStateCreated;
    bool m_inGame = false;
    Engine::SharedArray<EventProperties> m_running;
    std::set<std::string> m_runningTypes;
    std::deque<Engine::SharedPtr<LocalEventProperties>> m_ended;
    std::map<uint64_t, Engine::SharedPtr<LocalEventProperties>> m_registered;
};

} // namespace Kelvane::Fizzgrove
