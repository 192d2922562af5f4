#pragma once
#include "engine/Core/String.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/TimerWidget.h"

#include <map>
#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class Image;
class TextLabel;
class LocalEventProperties;

// What the popup shows of one local event kind: its widgets and its texts.
class LocalEventPopupScreenModel {
public:
    virtual ~LocalEventPopupScreenModel() = default;
    // Finds the widgets in _dialog and binds the timer.
    virtual void Init(Dialog* _dialog, const Engine::String& _eventType);
    virtual Engine::String GetName() const = 0;
    virtual Engine::String GetDescriptionLine1() const = 0;
    virtual Engine::String GetDescriptionLine2() const = 0;

    // The running event of the model's kind, or null.
    LocalEventProperties* GetEvent() const;

    Dialog* main = nullptr;
    Dialog* popUp = nullptr;
    Image* powerUp = nullptr;
    Image* glow = nullptr;
    Button* okay = nullptr;
    Button* back = nullptr;
    TextLabel* header = nullptr;
    TextLabel* name = nullptr;
    TextLabel* description1 = nullptr;
    TextLabel* description2 = nullptr;
    TimerWidget timer{TimerWidget::kDeviceTime};
    Engine::String eventType;
};

class DoublePointsEventPopupScreenModel : public LocalEventPopupScreenModel {
public:
    Engine::String GetName() const override;
    Engine::String GetDescriptionLine1() const override;
    Engine::String GetDescriptionLine2() const override;
};

class TripleSwapEventPopupScreenModel : public LocalEventPopupScreenModel {
public:
    Engine::String GetName() const override;
    Engine::String GetDescriptionLine1() const override;
    Engine::String GetDescriptionLine2() const override;
};

// Fills the widgets: the event's icon under a turning glow, its texts and time left.
class LocalEventPopupScreenView {
public:
    virtual ~LocalEventPopupScreenView() = default;
    virtual void Init(LocalEventPopupScreenModel* _model);
    virtual void Update(uint32_t _frameTime);
    virtual void ShowIcon();
    virtual void ShowTexts();

private:
    LocalEventPopupScreenModel* m_model = nullptr;
};

// Closes the popup on its buttons and when the event has ended.
class LocalEventPopupScreenController {
public:
    virtual ~LocalEventPopupScreenController() = default;
    virtual void Init(LocalEventPopupScreenModel* _model, LocalEventPopupScreenView* _view);
    virtual void Update(uint32_t _frameTime);
    virtual void Close();
    bool IsClosed() const { return m_closed; }

private:
    void OnClicked(const Engine::String&) { Close(); }

    LocalEventPopupScreenModel* m_model = nullptr;
    bool m_closed = false;
};

// Explains a running double-score or triple-swap event, opened from the map's local
// event button with the event's kind.
class LocalEventPopupScreen : public GUIScreen {
    KELVANE_CLASS(LocalEventPopupScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_power_up_info.json";

    LocalEventPopupScreen();

    // The kind is bound at once when the layout is in already and no kind is bound yet.
    void SetEventType(const Engine::String& _type);
    const Engine::String& GetEventType() const { return m_eventType; }
    LocalEventPopupScreenModel* GetModel() const { return m_current != nullptr ? m_current->model.get() : nullptr; }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnBack(const Engine::String& _source) override;

private:
    void BindKind();

    struct Kind {
        std::unique_ptr<LocalEventPopupScreenModel> model;
        std::unique_ptr<LocalEventPopupScreenView> view;
        std::unique_ptr<LocalEventPopupScreenController> controller;
    };

    std::map<std::string, Kind> m_kinds;
    Engine::String m_eventType;
    Kind* m_current = nullptr;
};

} // namespace Kelvane::Fizzgrove
