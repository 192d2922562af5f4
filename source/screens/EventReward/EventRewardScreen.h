#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Kelvane::Fizzgrove {

class EventRewardScreenController;
class EventRewardScreenModel;
class EventRewardScreenView;

// The model, view and controller of one showing; all null while no layout is loaded.
struct EventRewardScreenParts {
    EventRewardScreenModel* model = nullptr;
    EventRewardScreenView* view = nullptr;
    EventRewardScreenController* controller = nullptr;
};

// One row of the kind table: the layout, the kind key and what makes the parts.
struct EventRewardScreenKind {
    const char* layoutFile = nullptr;
    const char* kindKey = nullptr;
    std::function<EventRewardScreenParts(const Engine::String&)> create;
};

// The popup that shows event rewards waiting on the profile, one instance per key (an
// event_type or one of the endless level's, guest stars' and happy hour's keys), shown with
// Hud::ShowScreenByName. Each layout load takes the key's records off the pending list and
// builds a fresh model, view and controller; the unload shuts them down and deletes them.
// Opened with nothing pending, it logs, takes nothing and closes on the next frame.
class EventRewardScreen : public GUIScreen {
    KELVANE_CLASS(EventRewardScreen, GUIScreen)

public:
    static constexpr const char* kMiniLayout = "screen_mini_event_reward.json";
    static constexpr const char* kBundleLayout = "screen_meta_reward_bundle.json";
    // The key of the instance made by class name (the weekly rewards).
    static constexpr const char* kDefaultKey = "InfiniteLevelWeekly";

    EventRewardScreen() : EventRewardScreen(kDefaultKey) {}
    explicit EventRewardScreen(const Engine::String& _key);
    ~EventRewardScreen() override;

    // The 16 rows by key.
    static const std::map<std::string, EventRewardScreenKind>& GetKinds();
    // The key that shows the first pending record of the profile; empty when none does.
    static Engine::String GetKeyForPendingReward();
    // Shows the screen of the first pending record; null when none is pending or showable.
    static EventRewardScreen* ShowForPendingReward();

    void OnLayoutRequested() override;
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _elapsedMs) override;
    void OnFirstShow() override;

    const Engine::String& GetKey() const { return m_name; }
    const EventRewardScreenParts& GetParts() const { return m_parts; }
    // The layout has been asked for at least once since the screen was made.
    bool WasLayoutEverRequested() const { return m_layoutEverRequested; }

private:
    void DeleteParts();

    Engine::String m_name;
    EventRewardScreenParts m_parts;
    bool m_layoutEverRequested = false;
};

} // namespace Kelvane::Fizzgrove
