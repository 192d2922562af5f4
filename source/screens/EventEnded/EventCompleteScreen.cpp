/*
 * Runs the popup for an ended event by picking a model, view and controller to match the event's
 * type. Loading the layout builds the parts of every kind in a table, looks up the event's type
 * and initialises only the matching set. From then on the screen forwards its first show and its
 * updates to that set. When no set matches, m_parts stays empty, and the update loop takes that as
 * the cue to close. Unloading the layout deletes the parts and forgets the event.
 */
#include "source/screens/EventEnded/EventCompleteScreen.h"

#include "engine/Core/Log.h"
#include "engine/Scenegraph/Window.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"
#include "source/screens/ChallengeTower/ChallengeTowerHubPanel.h"
#include "source/screens/EventEnded/EventCompleteScreenMVC.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(EventCompleteScreen);

namespace {

// Kinds without special widgets use the default model and view. The caller takes ownership of all
// three objects.
template <class Model = EventCompleteScreenModel, class View = EventCompleteScreenView>
EventCompleteScreenParts EndedMake(const char* _kindKey)
{
    return {new Model(_kindKey), new View(), new EventCompleteScreenController()};
}

// Gives 0 when the screen is not cached or has no known event loaded.
uint32_t EndedEndedScreenEventId()
{
    const auto* screen = dynamic_cast<const EventCompleteScreen*>(Hud::GetInstance().FindCachedScreen(
        EventCompleteScreen::StaticClass()->GetName().CStr()));
    return screen != nullptr ? screen->GetEventId() : 0;
}

// The comma expression installs the hook while this constant is initialised; its value, true,
// carries no meaning.
[[maybe_unused]] const bool s_endedHookSet = (EventHooks::s_endedScreenEventId = &EndedEndedScreenEventId, true);

} // namespace

EventCompleteScreen::~EventCompleteScreen()
{
    DeleteKinds();
}

EventCompleteScreen* EventCompleteScreen::ShowFor(const Engine::SharedPtr<EventProperties>& _event)
{
    // OnLayoutLoaded reads the event, so it has to be set by the time the layout loads.
    auto* screen = Hud::GetInstance().ShowPopup<EventCompleteScreen>();
    if (screen != nullptr)
        screen->SetEvent(_event);
    return screen;
}

void EventCompleteScreen::OnLayoutLoaded()
{
    // Keys are event types; the argument names the kind's widget in the layout. Double_Points and
    // Super_Fireball share a widget name but not their parts, so no object is deleted twice. The
    // table must be empty here, as emplace would not store parts under a key already present.
    m_kinds.emplace("Furywing", EndedMake("furywing"));
    m_kinds.emplace("Double_Points", EndedMake("super_fireball"));
    m_kinds.emplace("Bonus_Bubbles_Mini", EndedMake("bonus_bubbles"));
    m_kinds.emplace("Boost_Adverts", EndedMake("boost_adverts"));
    m_kinds.emplace("Collection_Mini", EndedMake("collect_eggs"));
    m_kinds.emplace("Guest_Bird", EndedMake("guest_bird"));
    m_kinds.emplace("Level_Blast",
                    EndedMake<EventCompleteScreenLevelBlastModel, EventCompleteScreenLevelBlastView>("level_blast"));
    m_kinds.emplace("Super_Fireball", EndedMake("super_fireball"));
    m_kinds.emplace("Super_Rainbow", EndedMake("super_rainbow"));
    m_kinds.emplace("Unlimited_Lives_Mini", EndedMake("unlimited_lives"));
    m_kinds.emplace("Wanted_Pigs",
                    EndedMake<EventCompleteScreenWantedPigsModel, EventCompleteScreenWantedPigsView>("wanted_pigs"));
    m_kinds.emplace("Challenge_Tower",
                    EndedMake<EventCompleteScreenChallengeTowerModel, EventCompleteScreenChallengeTowerView>(
                        "challenge_tower"));
    m_kinds.emplace("Local_Win_Streak", EndedMake("win_streak"));

    const auto found = m_event ? m_kinds.find(m_event->GetEventType().CStr()) : m_kinds.end();
    if (found == m_kinds.end()) {
        Engine::LogError(m_event ? (std::string("EventCompleteScreen: no ended screen for the event type ")
                                    + m_event->GetEventType().CStr())
                                       .c_str()
                                 : "EventCompleteScreen: shown with no event");
        return;
    }
    m_eventId = m_event->GetId();
    // This copies pointers only; the table still owns the parts.
    m_parts = found->second;
    // The order matters: the view and the controller both work on widgets the model has found.
    m_parts.model->Initialise(GetLayout(), m_event);
    m_parts.view->Initialise(m_parts.model);
    m_parts.controller->Initialise(m_parts.model, m_parts.view);
}

void EventCompleteScreen::DeleteKinds()
{
    for (auto& [type, parts] : m_kinds) {
        // The controller goes before the model because its destructor reaches the buttons through
        // the model.
        delete parts.controller;
        delete parts.view;
        delete parts.model;
    }
    m_kinds.clear();
    // The chosen parts were among those just deleted, so these pointers must not outlive the
    // table.
    m_parts = {};
}

void EventCompleteScreen::OnLayoutUnloaded()
{
    DeleteKinds();
    // From here the ended-screen hook reports 0 again.
    m_eventId = 0;
    m_event = nullptr;
}

void EventCompleteScreen::UpdateScreen(uint32_t _elapsedMs)
{
    // A window transition holds back everything below, including the closing of a screen without
    // parts.
    if (Engine::Window::s_instance != nullptr && Engine::Window::s_instance->IsTransitioning())
        return;
    if (m_parts.controller == nullptr) {
        // PopScreen is not told which screen to close, hence the test that this one is on top.
        if (IsLayoutBound() && Hud::GetInstance().GetTopScreen() == this)
            Hud::GetInstance().PopScreen(true);
        return;
    }
    m_parts.controller->OnUpdate(_elapsedMs);
    m_parts.view->OnUpdate(_elapsedMs);
}

void EventCompleteScreen::OnFirstShow()
{
    GUIScreen::OnFirstShow();
    if (m_parts.controller == nullptr)
        return;
    m_parts.controller->OnShow();
    m_parts.view->OnShow();
}

} // namespace Kelvane::Fizzgrove
