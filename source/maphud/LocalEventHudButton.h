#pragma once
#include "engine/Core/String.h"
#include "source/gui/TimerWidget.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;
class Image;

// What the map's local-event buttons read of the local events above the HUD, and the
// popup they open; the application sets it. Without one the buttons stay hidden.
class IHudLocalEventsCB {
public:
    virtual ~IHudLocalEventsCB() = default;
    // The kinds that hold a running event, in the local event service's order.
    virtual std::vector<Engine::String> GetRunningEventTypes() = 0;
    // The running event of the kind: its icon and end time; false when it no longer runs.
    virtual bool FindEvent(const Engine::String& _type, uint32_t& _iconId, uint32_t& _endTime) = 0;
    // Shows the popup that explains the kind; false when the router refused.
    virtual bool OpenEventPopup(const Engine::String& _type) = 0;
};

// One round button of the map HUD for a running local event (double score, triple swap):
// the event's icon and the time it has left; a tap opens the event's popup. The HUD owns
// two and hands each the kind it shows; the widgets are the layout's. Main thread only.
class LocalEventHudButton {
public:
    // The HUD's two buttons, first to last.
    static constexpr const char* kButtonNames[2] = {"button_power_up", "button_power_up2"};
    static inline IHudLocalEventsCB* s_events = nullptr;

    // Binds the click, the icon and the timer of _button, and hides it.
    explicit LocalEventHudButton(Button* _button);
    ~LocalEventHudButton();
    LocalEventHudButton(const LocalEventHudButton&) = delete;
    LocalEventHudButton& operator=(const LocalEventHudButton&) = delete;

    void SetEventType(const Engine::String& _type) { m_eventType = _type; }
    const Engine::String& GetEventType() const { return m_eventType; }
    // Shows the button with its event's icon and end time.
    void Show();
    void Hide();
    bool IsShown() const;
    // Runs the countdown while the event runs; hides the button once it has gone.
    void Update(uint32_t _frameTime);
    void OnClicked(const Engine::String& _button);

    Button* GetButton() const { return m_button; }
    Image* GetIcon() const { return m_icon; }

private:
    Button* m_button;
    TimerWidget m_timer{TimerWidget::kDeviceTime};
    Engine::String m_eventType;
    Image* m_icon = nullptr;
    // The icon's picture in the layout, shown for an event kind without an icon.
    uint32_t m_layoutIcon = 0;
};

} // namespace Kelvane::Fizzgrove
