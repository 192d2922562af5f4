#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {

class EventHubScreenController;
class EventHubScreenModel;
class EventHubScreenView;

// One event kind's model, view and controller on the hub.
struct EventHubEntry {
    std::unique_ptr<EventHubScreenModel> model;
    std::unique_ptr<EventHubScreenView> view;
    std::unique_ptr<EventHubScreenController> controller;

    EventHubEntry();
    EventHubEntry(EventHubEntry&&) noexcept;
    ~EventHubEntry();
};

// The information screen of the current special event. Each layout load builds a model,
// view and controller for every kind it knows and drives the current event's; the layout
// unload deletes them all. With no current event, or one of a kind it does not know, it
// closes itself on the next frame.
class EventHubScreen : public GUIScreen {
    KELVANE_CLASS(EventHubScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_event_hub.json";

    EventHubScreen() : GUIScreen(kLayoutName, ScreenId::kEvent, 0) {}
    ~EventHubScreen() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _elapsedMs) override;
    void OnFirstShow() override;
    bool HandleBack() override;

    EventHubScreenModel* GetModel() const { return m_model; }
    EventHubScreenView* GetView() const { return m_view; }
    EventHubScreenController* GetController() const { return m_controller; }
    size_t GetEntryCount() const { return m_entries.size(); }

private:
    std::map<std::string, EventHubEntry> m_entries;
    EventHubScreenModel* m_model = nullptr;
    EventHubScreenView* m_view = nullptr;
    EventHubScreenController* m_controller = nullptr;
};

} // namespace Kelvane::Fizzgrove
