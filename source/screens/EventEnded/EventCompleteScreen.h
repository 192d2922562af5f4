#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>
#include <map>
#include <string>

namespace Kelvane::Fizzgrove {

class EventCompleteScreenController;
class EventCompleteScreenModel;
class EventCompleteScreenView;

// One kind's model, view and controller on the ended screen; owned by the screen's kind table.
struct EventCompleteScreenParts {
    EventCompleteScreenModel* model = nullptr;
    EventCompleteScreenView* view = nullptr;
    EventCompleteScreenController* controller = nullptr;
};

// The popup telling the player a remote event has ended. It is shown, then handed its event;
// each layout load builds the parts of every kind and drives the event's, and the event's id
// stands in m_eventId while that layout is loaded, which lets the event machine complete the
// event. Handed no event, or one of a kind it does not know, it logs and closes.
class EventCompleteScreen : public GUIScreen {
    KELVANE_CLASS(EventCompleteScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_mini_event_ended.json";

    EventCompleteScreen() : GUIScreen(kLayoutName, ScreenId::kEvent, 0) {}
    ~EventCompleteScreen() override;

    // The popup shown over the map for _event; null while no screen may be shown.
    static EventCompleteScreen* ShowFor(const Engine::SharedPtr<EventProperties>& _event);

    void SetEvent(const Engine::SharedPtr<EventProperties>& _event) { m_event = _event; }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _elapsedMs) override;
    void OnFirstShow() override;

    uint32_t GetEventId() const { return m_eventId; }
    const EventCompleteScreenParts& GetParts() const { return m_parts; }
    size_t GetKindCount() const { return m_kinds.size(); }

private:
    void DeleteKinds();

    Engine::SharedPtr<EventProperties> m_event;
    uint32_t m_eventId = 0;
    EventCompleteScreenParts m_parts;
    std::map<std::string, EventCompleteScreenParts> m_kinds;
};

} // namespace Kelvane::Fizzgrove
