#pragma once
#include "engine/Core/Object.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "source/gui/Button.h"
#include "source/gui/TimerWidget.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class Dialog;
class EventProperties;

// Which activity an activities tile stands for: a local event (kind 0), a remote special
// event (1), the endless level mode (2) or the season activity (3). It holds a reference to
// the event, which the event service may drop while the tile still shows.
class EventWidgetData : public Engine::Object {
    KELVANE_CLASS(EventWidgetData, Engine::Object)

public:
    enum eKind : int32_t { kLocalEvent = 0, kRemoteEvent = 1, kInfiniteLevel = 2, kSeasonActivity = 3 };
    static constexpr uint32_t kNoUnlock = 0xFFFFFFFFu;
    static constexpr uint32_t kNoEnd = 0xFFFFFFFFu;

    explicit EventWidgetData(EventProperties* _event);
    // Kinds 2 and 3, which have no event.
    explicit EventWidgetData(int32_t _kind);

    // Kind 1 reads the times of the service's event of its type; kind 2 the endless
    // mode's current period; kind 3 never ends.
    uint32_t GetStartTime() const;
    uint32_t GetEndTime() const;
    uint32_t GetUnlockLevel() const;
    // The event this tile stands for no longer runs (kinds 0 and 1 only).
    bool IsEventGone() const;

    const Engine::String& GetEventType() const { return m_eventType; }
    int32_t GetKind() const { return m_kind; }
    EventProperties* GetEventProperties() const { return m_eventProperties.Get(); }

private:
    Engine::String m_eventType;
    int32_t m_kind = kRemoteEvent;
    Engine::SharedPtr<EventProperties> m_eventProperties;
};

// One tile of the activities screen: the activity's title, two lines of blurb, its
// picture and badges for coming soon, new, ending soon, locked or over, and a countdown.
// It recomputes its state every frame from the activity's times and the player's level;
// only its "button_view" takes taps, opening the activity's own screen. A tile whose
// remote event has ended keeps its look, and closes the screen over the map once the
// event has gone. Owns its data.
class EventWidget : public Button {
public:
    enum eState : int32_t {
        kStateNone = 0,
        kStateComingSoon = 1,
        kStateLocked = 2,
        kStateNew = 3,
        kStateRunning = 4,
        kStateEndingSoon = 5,
        kStateOver = 6,
        kStateOverKept = 7,
    };

    EventWidget(EventWidgetData* _data, Dialog* _face);
    ~EventWidget() override;

    bool Update() override;
    // The state the activity is in now: 1 to 6.
    int32_t GetCurrentState() const;
    // Shows the children of _state; 0 is refused with a log line.
    void ChangeState(int32_t _state);
    // The blurb of the activity's type: 0 to 2 lines.
    std::vector<Engine::String> GetDescriptions() const;
    void SetDescriptionLines(const std::vector<Engine::String>& _lines);
    void OnViewPressed();

    int32_t GetState() const { return m_state; }
    bool IsCloseRequested() const { return m_closeRequested; }
    const EventWidgetData& GetData() const { return *m_data; }
    // The title the tile shows for its data.
    Engine::String GetEventTitle() const;
    // The texture of "panel_event" for the tile's activity; 0 leaves the layout's.
    uint32_t GetBackgroundTextureId() const;
    // The current time the tile's state is judged on, the event service's clock (the endless
    // mode's clock for kind 2); tests set their own.
    static inline uint32_t (*s_now)() = nullptr;

private:
    void Setup();
    void SetupBackground();
    void Refresh();
    void Show(const char* _name, bool _visible) const;
    void OnViewClicked(const Engine::String& /*_button*/) { OnViewPressed(); }
    uint32_t Now() const;

    int32_t m_state = kStateNone;
    EventWidgetData* m_data = nullptr;
    TimerWidget m_timer;
    Button* m_view = nullptr;
    bool m_closeRequested = false;
};

} // namespace Kelvane::Fizzgrove
