/*
 * Fills and runs the popup of a timed local event through a model, a view and a controller held
 * per kind in m_kinds. BindKind builds the kinds, picks one by the event type and initialises its
 * model first, since the other two use the widgets it found. UpdateScreen then drives the
 * controller before the view, outside window transitions. With a kind bound, the buttons, the back
 * action and the event's end all lead to the controller's Close, which pops the screen once.
 */
#include "source/screens/LocalEvents/LocalEventPopupScreen.h"

#include "engine/Animation/ValueDrivers.h"
#include "engine/Animation/ValueGenerator.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/Window.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(LocalEventPopupScreen);

namespace {

constexpr uint32_t kOkayPulsePauseMs = 1000;
// The glow turns slowly backwards, for ever.
constexpr float kGlowTurnRate = -0.00125f;

// A null dialog, a missing widget and a widget of another type all end the same way: one log line
// and null. The popup goes on without that widget, so users of the model's pointers test them
// first.
template <typename T>
T* Find(Dialog* _dialog, const char* _name)
{
    T* widget = _dialog != nullptr ? dynamic_cast<T*>(_dialog->FindWidget(_name, true)) : nullptr;
    if (widget == nullptr)
        Engine::LogError((std::string(LocalEventPopupScreen::kLayoutName) + ": no \"" + _name + "\"").c_str());
    return widget;
}

} // namespace

void LocalEventPopupScreenModel::Init(Dialog* _dialog, const Engine::String& _eventType)
{
    eventType = _eventType;
    main = Find<Dialog>(_dialog, "main");
    popUp = Find<Dialog>(_dialog, "pop_up");
    // The glow is looked up under "pop_up", unlike the other widgets, which are under "main";
    // without "pop_up" this lookup logs and gives null as well.
    glow = Find<Image>(popUp, "image_glow");
    powerUp = Find<Image>(main, "image_power_up");
    okay = Find<Button>(main, "button_okay");
    back = Find<Button>(main, "button_back");
    header = Find<TextLabel>(main, "text_header");
    name = Find<TextLabel>(main, "text_power_up_name");
    description1 = Find<TextLabel>(main, "text_power_up_description1");
    description2 = Find<TextLabel>(main, "text_power_up_description2");
    if (_dialog != nullptr)
        timer.Bind(_dialog, 0, "timer");
}

// Asks the service afresh on each call instead of keeping the pointer, which is how the controller
// notices that the event has gone. Null also when there is no service.
LocalEventProperties* LocalEventPopupScreenModel::GetEvent() const
{
    const LocalEventService* events = LocalEventService::Find();
    return events != nullptr ? events->GetEvent(eventType) : nullptr;
}

Engine::String DoublePointsEventPopupScreenModel::GetName() const
{
    return Engine::Localization::GetText("Double Score");
}

Engine::String DoublePointsEventPopupScreenModel::GetDescriptionLine1() const
{
    return Engine::Localization::GetText("Use the double score power up");
}

Engine::String DoublePointsEventPopupScreenModel::GetDescriptionLine2() const
{
    return Engine::Localization::GetText("to help you earn more stars");
}

Engine::String TripleSwapEventPopupScreenModel::GetName() const
{
    return Engine::Localization::GetText("Triple Swap");
}

Engine::String TripleSwapEventPopupScreenModel::GetDescriptionLine1() const
{
    return Engine::Localization::GetText("See an extra bubble that can");
}

Engine::String TripleSwapEventPopupScreenModel::GetDescriptionLine2() const
{
    return Engine::Localization::GetText("be swapped into the slingshot");
}

void LocalEventPopupScreenView::Init(LocalEventPopupScreenModel* _model)
{
    m_model = _model;
    if (m_model->main != nullptr)
        m_model->main->SetVisible(true);
    ShowIcon();
    ShowTexts();
    // The value passed is the end as a point in time, the same one the controller compares with
    // Time::Now(), not a number of seconds left.
    if (const LocalEventProperties* event = m_model->GetEvent())
        m_model->timer.SetTimeRemaining(event->GetEndTime());
    if (m_model->glow != nullptr) {
        auto* turn = new Engine::ValueF32();
        turn->m_from = 0.0f;
        turn->m_to = 100.0f;
        turn->m_mode = Engine::kValueLinear;
        turn->m_rate = kGlowTurnRate;
        auto* rotator = new Engine::NodeRotator();
        rotator->AddChild(turn);
        m_model->glow->AddChild(rotator);
    }
}

void LocalEventPopupScreenView::Update(uint32_t _frameTime)
{
    m_model->timer.Update(_frameTime);
}

void LocalEventPopupScreenView::ShowIcon()
{
    const LocalEventProperties* event = m_model->GetEvent();
    if (m_model->powerUp != nullptr && event != nullptr)
        m_model->powerUp->SetTexture(event->GetIconId(), false);
}

void LocalEventPopupScreenView::ShowTexts()
{
    const struct {
        TextLabel* label;
        Engine::String text;
    } texts[] = {{m_model->name, m_model->GetName()},
                 {m_model->description1, m_model->GetDescriptionLine1()},
                 {m_model->description2, m_model->GetDescriptionLine2()}};
    for (const auto& text : texts)
        if (text.label != nullptr)
            text.label->SetText(text.text, false);
}

void LocalEventPopupScreenController::Init(LocalEventPopupScreenModel* _model, LocalEventPopupScreenView* /*_view*/)
{
    m_model = _model;
    m_closed = false;
    if (m_model->okay != nullptr) {
        m_model->okay->m_clickSignal.Connect({this, &LocalEventPopupScreenController::OnClicked});
        Hud::AttachSquashPulse(m_model->okay, kOkayPulsePauseMs);
    }
    if (m_model->back != nullptr)
        m_model->back->m_clickSignal.Connect({this, &LocalEventPopupScreenController::OnClicked});
}

void LocalEventPopupScreenController::Update(uint32_t /*_frameTime*/)
{
    // Closes once the end has passed or the event no longer runs: a frame that comes
    // after the last second must not leave the popup up.
    const LocalEventProperties* event = m_model->GetEvent();
    // The end itself counts as over: with an end time of 1000 the popup stays at 999 and closes at
    // 1000. Opened for a kind with no running event, it closes on its first update.
    if (event == nullptr || uint32_t(Engine::Time::Now()) >= event->GetEndTime())
        Close();
}

void LocalEventPopupScreenController::Close()
{
    // One click can arrive here twice: buttons wired to OnBack while no kind was known keep that
    // connection when a kind is bound later and OnClicked is added. The flag lets only the first
    // call pop a screen.
    if (m_closed)
        return;
    m_closed = true;
    Hud::GetInstance().PopScreen(true);
}

LocalEventPopupScreen::LocalEventPopupScreen() : GUIScreen(kLayoutName, ScreenId::kEvent, 0) {}

// Called before the layout loads, this only stores the type and OnLayoutLoaded binds it. Once a
// kind is bound a new type does not rebind, because a second Init on the same layout would add
// another rotator, pulse and set of click connections.
void LocalEventPopupScreen::SetEventType(const Engine::String& _type)
{
    m_eventType = _type;
    // Shown before its kind was known, it would keep the layout's stand-in texts and picture.
    if (IsLayoutBound() && m_current == nullptr)
        BindKind();
}

void LocalEventPopupScreen::OnLayoutLoaded()
{
    BindKind();
}

void LocalEventPopupScreen::BindKind()
{
    m_kinds.clear();
    m_kinds["Double_Points"] = {std::make_unique<DoublePointsEventPopupScreenModel>(),
                                std::make_unique<LocalEventPopupScreenView>(),
                                std::make_unique<LocalEventPopupScreenController>()};
    m_kinds["Triple_Swap"] = {std::make_unique<TripleSwapEventPopupScreenModel>(),
                              std::make_unique<LocalEventPopupScreenView>(),
                              std::make_unique<LocalEventPopupScreenController>()};
    const auto found = m_kinds.find(m_eventType.CStr());
    // Points into the map: std::map keeps its elements in place, so the pointer holds until
    // m_kinds is cleared. The key has to match the event type exactly, including case.
    m_current = found != m_kinds.end() ? &found->second : nullptr;
    if (m_current == nullptr) {
        // No kind yet: the opener sets it next.
        if (!m_eventType.IsEmpty())
            Engine::LogError(("LocalEventPopupScreen: no popup for the kind \"" + std::string(m_eventType.CStr()) + "\"").c_str());
        // Nothing to show, but its buttons still close it.
        auto* main = dynamic_cast<Dialog*>(GetLayout()->FindWidget("main"));
        for (const char* name : {"button_back", "button_okay"})
            if (auto* button = main != nullptr ? dynamic_cast<Button*>(main->FindWidget(name, true)) : nullptr)
                button->m_clickSignal.Connect({this, &LocalEventPopupScreen::OnBack});
        return;
    }
    // The model goes first because the view and controller read its widget pointers and event type
    // during their own Init.
    m_current->model->Init(GetLayout(), m_eventType);
    m_current->view->Init(m_current->model.get());
    m_current->controller->Init(m_current->model.get(), m_current->view.get());
}

void LocalEventPopupScreen::OnLayoutUnloaded()
{
    m_kinds.clear();
    // The type is forgotten with the layout, so the opener sets it again for each showing.
    m_eventType = Engine::String();
    m_current = nullptr;
}

void LocalEventPopupScreen::UpdateScreen(uint32_t _frameTime)
{
    const Engine::Window* window =
        Engine::Application::s_current != nullptr ? Engine::Application::s_current->GetWindow() : nullptr;
    // During a transition neither the end check nor the timer runs, so an event that ends
    // meanwhile closes the popup only afterwards. Having no window does not block updates.
    if (m_current == nullptr || (window != nullptr && window->IsTransitioning()))
        return;
    m_current->controller->Update(_frameTime);
    if (!m_current->controller->IsClosed())
        m_current->view->Update(_frameTime);
}

void LocalEventPopupScreen::OnBack(const Engine::String& /*_source*/)
{
    if (m_current != nullptr)
        m_current->controller->Close();
    else
        Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
