#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "source/SpecialEvent/EventProperties.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class Image;
class ImageFileIcon;
class TextLabel;
class Widget;

// The part of one event kind's ended screen that finds the widgets and holds the event.
class EventCompleteScreenModel {
public:
    explicit EventCompleteScreenModel(const Engine::String& _kindKey) : m_kindKey(_kindKey) {}
    virtual ~EventCompleteScreenModel();
    EventCompleteScreenModel(const EventCompleteScreenModel&) = delete;
    EventCompleteScreenModel& operator=(const EventCompleteScreenModel&) = delete;

    virtual void Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event);
    // The theme's widget for the halloween and summer themes, else the kind key's.
    virtual void FindKindWidget();

    Dialog* m_root = nullptr;
    Widget* m_main = nullptr;
    Button* m_buttonBack = nullptr;
    Button* m_buttonOkay = nullptr;
    Widget* m_kindWidget = nullptr;
    Image* m_eventImage = nullptr;
    Engine::String m_kindKey;
    Engine::SharedPtr<EventProperties> m_event;
};

// Fills one kind's widgets.
class EventCompleteScreenView {
public:
    virtual ~EventCompleteScreenView() = default;

    virtual void Initialise(EventCompleteScreenModel* _model);
    virtual void OnUpdate(uint32_t /*_elapsedMs*/) {}
    virtual void OnShow() {}
    virtual void ShowEventImage();
    virtual void SetTexts() {}

    EventCompleteScreenModel* m_model = nullptr;
};

// Okay and back: report how the screen closed and close it.
class EventCompleteScreenController {
public:
    virtual ~EventCompleteScreenController();

    virtual void Initialise(EventCompleteScreenModel* _model, EventCompleteScreenView* _view);
    virtual void OnUpdate(uint32_t /*_elapsedMs*/) {}
    virtual void OnShow() {}
    virtual void OnClose(const Engine::String& _buttonName);

    EventCompleteScreenModel* m_model = nullptr;
    EventCompleteScreenView* m_view = nullptr;

private:
    void Disconnect();
};

// The level blast: the blast level's area picture in place of the event image.
class EventCompleteScreenLevelBlastModel : public EventCompleteScreenModel {
public:
    using EventCompleteScreenModel::EventCompleteScreenModel;
    void Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event) override;

    ImageFileIcon* m_areaImage = nullptr;
};

class EventCompleteScreenLevelBlastView : public EventCompleteScreenView {
public:
    void ShowEventImage() override;
};

// The wanted pigs: the gang, its three pigs and which of them were caught.
class EventCompleteScreenWantedPigsModel : public EventCompleteScreenModel {
public:
    using EventCompleteScreenModel::EventCompleteScreenModel;
    void Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event) override;

    TextLabel* m_textGangName = nullptr;
    Image* m_imagePig1 = nullptr;
    Image* m_imagePig2 = nullptr;
    Image* m_imagePig3 = nullptr;
    TextLabel* m_textPigName1 = nullptr;
    TextLabel* m_textPigName2 = nullptr;
    TextLabel* m_textPigName3 = nullptr;
    Image* m_imageBanner = nullptr;
    Image* m_imagePigSkull = nullptr;
};

class EventCompleteScreenWantedPigsView : public EventCompleteScreenView {
public:
    static constexpr uint32_t kBannerTexture = 0x2F601629;
    static constexpr uint32_t kSkullTexture = 0xFD1C6220;

    void ShowEventImage() override;
    void SetTexts() override;
};

} // namespace Kelvane::Fizzgrove
