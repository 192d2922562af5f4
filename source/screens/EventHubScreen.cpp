/*
 * Shows the hub of the running special event by keeping a table from event type to a model, view
 * and controller, and driving one row of it. Loading the layout fills the table and picks the row
 * of the current event, held in three raw pointers that stay null when no row fits. The frame,
 * first-show and back handlers test the controller pointer to tell the two cases apart. Each frame
 * updates the controller before the view until the event's time runs out, when the screen pops
 * itself. Unloading drops the pointers together with the table they borrow from.
 */
#include "source/screens/EventHubScreen.h"

#include "engine/Core/Log.h"
#include "engine/Scenegraph/Window.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"
#include "source/screens/ChallengeTower/ChallengeTowerHubController.h"
#include "source/screens/ChallengeTower/ChallengeTowerHubPanel.h"
#include "source/screens/EventHub/EventHubKinds.h"
#include "source/screens/EventHub/WinStreakInfoPanel.h"
#include "source/screens/WinStreakInfoScreen.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(EventHubScreen);
// The win streak's own screen shares the hub's layout and panel and is made by name (its
// activities tile, --screen): registered here so it stays in the program with the hub.
KELVANE_REGISTER_CLASS(WinStreakInfoScreen);

namespace {

// The view and controller default to the plain classes, so a kind names just the parts it
// replaces. Nothing is initialised here: the parts see neither layout nor event until
// OnLayoutLoaded picks their entry.
template <class Model, class View = EventHubScreenView, class Controller = EventHubScreenController>
EventHubEntry MakeEntry(std::unique_ptr<Model> _model)
{
    EventHubEntry entry;
    entry.model = std::move(_model);
    entry.view = std::make_unique<View>();
    entry.controller = std::make_unique<Controller>();
    return entry;
}

std::unique_ptr<EventHubScreenModel> Panel(const char* _name)
{
    return std::make_unique<EventHubScreenModel>(_name);
}

// Null both without a service and without a current event, so the caller needs one test.
Engine::SharedPtr<EventProperties> CurrentEvent()
{
    const EventService* events = EventService::Find();
    return events != nullptr ? events->GetCurrentEvent() : nullptr;
}

} // namespace

// Defined here because the header only forward-declares the three classes, and unique_ptr needs
// the complete type to delete one.
EventHubEntry::EventHubEntry() = default;
EventHubEntry::EventHubEntry(EventHubEntry&&) noexcept = default;

// Deleted controller first: it disconnects from the model's buttons.
EventHubEntry::~EventHubEntry()
{
    controller.reset();
    // The view was initialised with a pointer to the model, so it also goes before it.
    view.reset();
    model.reset();
}

EventHubScreen::~EventHubScreen() = default;

void EventHubScreen::OnLayoutLoaded()
{
    // The keys are compared with the event's type string, so they must match GetEventType exactly.
    // Every kind is built here, but at most one is initialised.
    m_entries.emplace("Local_Win_Streak", MakeEntry<WinStreakInfoScreenModel, WinStreakInfoScreenView>(
                                              std::make_unique<WinStreakInfoScreenModel>()));
    m_entries.emplace("Furywing", MakeEntry(Panel("furywing")));
    m_entries.emplace("Bonus_Bubbles_Mini",
                      MakeEntry<EventHubScreenModel, EventHubScreenBonusBubblesView>(Panel("bonus_bubble_text")));
    m_entries.emplace("Boost_Adverts", MakeEntry(Panel("boost_adverts")));
    m_entries.emplace("Collection_Mini",
                      MakeEntry<EventHubScreenCollectEggsModel, EventHubScreenCollectEggsView,
                                EventHubScreenCollectEggsController>(std::make_unique<EventHubScreenCollectEggsModel>()));
    m_entries.emplace("Guest_Bird", MakeEntry<EventHubScreenModel, EventHubScreenGuestBirdView>(Panel("guest_bird")));
    m_entries.emplace("Level_Blast",
                      MakeEntry<EventHubScreenLevelBlastModel, EventHubScreenLevelBlastView,
                                EventHubScreenLevelBlastController>(std::make_unique<EventHubScreenLevelBlastModel>()));
    m_entries.emplace("Super_Fireball",
                      MakeEntry<EventHubSuperFireballScreenModel, EventHubScreenView,
                                EventHubSuperFireballScreenController>(
                          std::make_unique<EventHubSuperFireballScreenModel>()));
    m_entries.emplace("Super_Rainbow",
                      MakeEntry<EventHubSuperRainbowScreenModel, EventHubScreenView,
                                EventHubSuperRainbowScreenController>(
                          std::make_unique<EventHubSuperRainbowScreenModel>()));
    m_entries.emplace("Unlimited_Lives_Mini", MakeEntry(Panel("unlimited_lives")));
    m_entries.emplace("Wanted_Pigs",
                      MakeEntry<EventHubScreenWantedPigsModel, EventHubScreenWantedPigsView,
                                EventHubScreenWantedPigsController>(std::make_unique<EventHubScreenWantedPigsModel>()));
    m_entries.emplace("Challenge_Tower",
                      MakeEntry<EventHubChallengeTowerScreenModel, EventHubChallengeTowerScreenView,
                                EventHubChallengeTowerScreenController>(
                          std::make_unique<EventHubChallengeTowerScreenModel>()));

    const Engine::SharedPtr<EventProperties> event = CurrentEvent();
    // With no event the result is end(), so a missing event and an unknown type share the branch
    // below and differ only in the log text.
    const auto found = event ? m_entries.find(event->GetEventType().CStr()) : m_entries.end();
    if (found == m_entries.end()) {
        Engine::LogError(event ? (std::string("EventHubScreen: no hub for the event type ")
                                  + event->GetEventType().CStr())
                                     .c_str()
                               : "EventHubScreen: opened with no current event");
        return;
    }
    // These borrow from the map entry and stay valid until m_entries is cleared.
    m_model = found->second.model.get();
    m_view = found->second.view.get();
    m_controller = found->second.controller.get();
    // The order matters: the view is given the model, and the controller is given both.
    m_model->Initialise(GetLayout(), event);
    m_view->Initialise(m_model);
    m_controller->Initialise(m_model, m_view);
}

void EventHubScreen::OnLayoutUnloaded()
{
    // Cleared before the entries, so the getters never hand out a pointer to a deleted part.
    m_model = nullptr;
    m_view = nullptr;
    m_controller = nullptr;
    m_entries.clear();
}

void EventHubScreen::UpdateScreen(uint32_t _elapsedMs)
{
    if (Engine::Window::s_instance != nullptr && Engine::Window::s_instance->IsTransitioning())
        return;
    // Opened without a hub to show: it goes as soon as it can.
    if (m_controller == nullptr) {
        // The controller is also null before the layout has loaded; this check keeps a screen that
        // is still loading from closing itself.
        if (IsLayoutBound())
            Hud::GetInstance().PopScreen(true);
        return;
    }
    // The event shown, not the service's current one: once it has ended the service may
    // drop it, and the hub would then never close.
    const Engine::SharedPtr<EventProperties>& event = m_model->m_event;
    // While the event counts down the hub stays open but idle, and the time check below is not
    // reached.
    if (event->GetStateIndex() == EventProperties::kStateCountdown)
        return;
    if (event->GetTimeRemaining() > 0) {
        m_controller->OnUpdate(_elapsedMs);
        m_view->Update(_elapsedMs);
        return;
    }
    // Reached once the remaining time is 0 or less.
    Hud::GetInstance().PopScreen(true);
}

void EventHubScreen::OnFirstShow()
{
    GUIScreen::OnFirstShow();
    if (m_controller == nullptr)
        return;
    m_controller->OnFirstShow();
    m_view->OnFirstShow();
}

bool EventHubScreen::HandleBack()
{
    // The back key goes in as a button name, so the controller decides what it does. With no
    // controller the key does nothing here, and UpdateScreen closes the screen.
    if (m_controller != nullptr)
        m_controller->OnButton("BackKey");
    return true;
}

} // namespace Kelvane::Fizzgrove
