/*
 * Provides the shared behaviour of an event hub panel, split into a model that finds widgets, a
 * view that fills them and a controller that handles buttons and time. The model has to be
 * initialised first, since the view and the controller read its widget pointers and its event. The
 * view then hides the known panels, shows the model's own and fills it in. The controller connects
 * the buttons, advances the timer and, on closing, disconnects, pops the screen and grants
 * rewards. Steps that differ by kind are virtual, so derived classes extend them and call back
 * here.
 */
#include "source/screens/EventHub/EventHubScreenMVC.h"

#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"
#include "source/gui/TimerWidget.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/EventHubScreen.h"
#include "source/screens/EventReward/EventRewardScreenMVC.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kOkayPulseDelayMs = 1000;

// Every kind's panel: the view hides them all before showing its own.
constexpr const char* kPanelNames[] = {
    "furywing", "boost_adverts", "bonus_bubble_text", "collect_the_eggs", "collect_the_eggs_LNY",
    "collect_the_eggs_st_patricks", "collect_the_candy", "collect_the_eggs_Summer", "guest_bird", "level_blast",
    "super_fireball", "super_rainbow", "unlimited_lives", "wanted_pigs", "wanted_pigs_pirates", "challenge_tower",
    "win_streak"};

} // namespace

void ShowTexture(Image* _image, uint32_t _textureId)
{
    if (_image == nullptr)
        return;
    // An image without a texture cannot be drawn: an event without that art shows none.
    _image->SetVisible(_textureId != 0);
    if (_textureId != 0)
        _image->SetTexture(_textureId, false);
}

EventHubScreenModel::EventHubScreenModel(const Engine::String& _panelName)
    : m_timer(std::make_unique<TimerWidget>(TimerWidget::kDeviceTime)), m_panelName(_panelName)
{
}

EventHubScreenModel::~EventHubScreenModel() = default;

// A null _in and one that is not a dialog both count as not found and are logged. A widget that
// exists but has another type is not logged: FindAs then simply returns null.
Widget* EventHubScreenModel::FindIn(Widget* _in, const char* _name)
{
    auto* dialog = dynamic_cast<Dialog*>(_in);
    Widget* found = dialog != nullptr ? dialog->FindWidget(_name, true) : nullptr;
    if (found == nullptr)
        Engine::LogError((std::string(EventHubScreen::kLayoutName) + ": no widget \"" + _name + "\" in \""
                          + (_in != nullptr ? _in->GetName().CStr() : "(none)") + "\"")
                             .c_str());
    return found;
}

void EventHubScreenModel::Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event)
{
    m_root = _root;
    m_event = _event;
    // An event still counting down gives its start time, and any other state its end time. The
    // event is dereferenced here, so _event must not be null.
    m_shownTime = m_event->GetStateIndex() == EventProperties::kStateCountdown ? m_event->GetStartTime()
                                                                                : m_event->GetEndTime();
    m_main = FindAs<Dialog>(m_root, "main");
    // Virtual, and reads m_root and m_event, so both are set above. The description texts are
    // searched in the panel it finds and have to follow it.
    FindEventPanel();
    FindDescriptionTexts();
    m_comingSoonText = FindIn(m_main, "text_coming_soon");
    m_eventImage = FindAs<Image>(m_main, "image_event_image");
    m_okayButton = FindAs<Button>(m_main, "button_okay");
    m_backButton = FindAs<Button>(m_main, "button_back");
    m_timer->Bind(m_root, m_shownTime, "timer");
}

void EventHubScreenModel::FindDescriptionTexts()
{
    for (const char* name : {"text_description1", "text_description2", "text_description3"}) {
        auto* dialog = dynamic_cast<Dialog*>(m_panel);
        // Null is stored for a missing label so that positions stay fixed: "text_description3" is
        // index 2 even if the second is absent. The lookup bypasses FindIn, so a panel with fewer
        // labels logs no error.
        m_descriptionTexts.push_back(dialog != nullptr ? dynamic_cast<TextLabel*>(dialog->FindWidget(name, true))
                                                       : nullptr);
    }
}

void EventHubScreenModel::FindEventPanel()
{
    m_panel = FindIn(m_root, m_panelName.CStr());
}

void EventHubScreenView::Initialise(EventHubScreenModel* _model)
{
    m_model = _model;
    // The model's own panel is normally in this list too, so it must be shown after the loop. A
    // panel whose name is not listed would not be hidden here.
    for (const char* name : kPanelNames)
        if (Widget* panel = EventHubScreenModel::FindIn(m_model->m_root, name))
            panel->SetVisible(false);
    if (m_model->m_panel != nullptr)
        m_model->m_panel->SetVisible(true);
    UpdateLayout();
    RefreshRewardTexts();
}

void EventHubScreenView::UpdateLayout()
{
    const bool countdown = m_model->m_event->GetStateIndex() == EventProperties::kStateCountdown;
    if (m_model->m_comingSoonText != nullptr)
        m_model->m_comingSoonText->SetVisible(countdown);
    // The timer and the coming soon text exclude each other: during the countdown only the text
    // shows.
    m_model->m_timer->SetVisible(!countdown);
    // The event's picture comes with the event's packs: one that is not loaded is hidden, as
    // drawing it would stop the game.
    const uint32_t picture = m_model->m_event->GetSecondIconId();
    ShowTexture(m_model->m_eventImage, picture);
    if (picture != 0 && m_model->m_eventImage != nullptr)
        ShowRegion(m_model->m_eventImage, picture, false);
}

// Uses each label's current text as the lookup key, which is why derived views write their texts
// before calling this.
void EventHubScreenView::RefreshRewardTexts()
{
    for (TextLabel* label : m_model->m_descriptionTexts)
        if (label != nullptr)
            label->SetText(Engine::Localization::GetText(label->GetText()), true);
}

EventHubScreenController::~EventHubScreenController()
{
    // Resolves to this class's version during destruction, so derived controllers with extra
    // buttons disconnect them in their own destructors. The model must outlive the controller, as
    // its button pointers are read.
    RemoveListeners();
}

void EventHubScreenController::Initialise(EventHubScreenModel* _model, EventHubScreenView* _view)
{
    m_model = _model;
    m_view = _view;
    // Virtual, and reads the buttons through m_model, so the model is stored first.
    AddListeners();
    if (m_model->m_okayButton != nullptr)
        Hud::AttachSquashPulse(m_model->m_okayButton, kOkayPulseDelayMs);
}

void EventHubScreenController::OnUpdate(uint32_t _elapsedMs)
{
    m_model->m_timer->Update(_elapsedMs);
}

void EventHubScreenController::OnButton(const Engine::String& _buttonName)
{
    ClientSideAnalytics::GetInstance().SendEvent(
        "screen_viewed", {{"screen_viewed", "screen_mini_event_hub"}, {"button_used_to_close", _buttonName.CStr()}});
    // Disconnecting comes first, so another click on a button cannot reach this handler and grant
    // the rewards again. The call is virtual and also covers a derived kind's buttons.
    RemoveListeners();
    Hud::GetInstance().PopScreen(true);
    // Without a player the hub still closes, but nothing is granted.
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->GrantEventRewards(*m_model->m_event);
}

void EventHubScreenController::AddListeners()
{
    // Both buttons share one handler; the name it receives tells them apart in the analytics
    // event.
    for (Button* button : {m_model->m_okayButton, m_model->m_backButton})
        if (button != nullptr)
            button->m_clickSignal.Connect({this, &EventHubScreenController::OnButton});
}

void EventHubScreenController::RemoveListeners()
{
    // The model is null if Initialise never ran, and the destructor still calls this.
    if (m_model == nullptr)
        return;
    for (Button* button : {m_model->m_okayButton, m_model->m_backButton})
        if (button != nullptr)
            button->m_clickSignal.Disconnect({this, &EventHubScreenController::OnButton});
}

} // namespace Kelvane::Fizzgrove
