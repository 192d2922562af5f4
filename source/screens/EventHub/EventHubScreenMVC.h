#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class EventProperties;
class Image;
class TextLabel;
class TimerWidget;
class Widget;

// _image shows the texture at the image's own size; with texture 0 it is hidden.
void ShowTexture(Image* _image, uint32_t _textureId);

// The part of one event kind's hub panel that finds the widgets and holds the event.
// Widgets are borrowed from the hub's layout; the model only lives while it is loaded.
class EventHubScreenModel {
public:
    explicit EventHubScreenModel(const Engine::String& _panelName);
    virtual ~EventHubScreenModel();
    EventHubScreenModel(const EventHubScreenModel&) = delete;
    EventHubScreenModel& operator=(const EventHubScreenModel&) = delete;

    virtual void Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event);
    virtual void FindDescriptionTexts();
    virtual void FindEventPanel();

    // The widget _name of the dialog _in (searched through its children); a missing one is
    // logged with the layout's name and answers null, so the kind shows without it.
    static Widget* FindIn(Widget* _in, const char* _name);
    template <class T>
    static T* FindAs(Widget* _in, const char* _name)
    {
        return dynamic_cast<T*>(FindIn(_in, _name));
    }

    Dialog* m_root = nullptr;
    Widget* m_panel = nullptr;
    Dialog* m_main = nullptr;
    std::vector<TextLabel*> m_descriptionTexts;
    std::unique_ptr<TimerWidget> m_timer;
    Engine::SharedPtr<EventProperties> m_event;
    Widget* m_comingSoonText = nullptr;
    uint32_t m_shownTime = 0;
    Image* m_eventImage = nullptr;
    Button* m_backButton = nullptr;
    Button* m_okayButton = nullptr;
    Engine::String m_panelName;
};

// Fills one kind's panel from its model.
class EventHubScreenView {
public:
    virtual ~EventHubScreenView() = default;

    virtual void Initialise(EventHubScreenModel* _model);
    virtual void Update(uint32_t /*_elapsedMs*/) {}
    virtual void OnFirstShow() {}
    virtual void UpdateLayout();
    virtual void RefreshRewardTexts();

    EventHubScreenModel* m_model = nullptr;
};

// Reacts to one kind's buttons and to time passing.
class EventHubScreenController {
public:
    virtual ~EventHubScreenController();

    virtual void Initialise(EventHubScreenModel* _model, EventHubScreenView* _view);
    virtual void OnUpdate(uint32_t _elapsedMs);
    virtual void OnFirstShow() {}
    // Okay, back or the device's back key ("BackKey"): reports how the hub closed, closes it and
    // grants what the event owes.
    virtual void OnButton(const Engine::String& _buttonName);
    virtual void AddListeners();
    virtual void RemoveListeners();

    EventHubScreenModel* m_model = nullptr;
    EventHubScreenView* m_view = nullptr;
};

} // namespace Kelvane::Fizzgrove
