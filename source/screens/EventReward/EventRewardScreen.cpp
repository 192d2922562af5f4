/*
 * Shows pending event rewards in a popup whose layout and parts are chosen by a string key. The
 * static entry point turns the first pending record into a key and asks the Hud for the screen of
 * that name. The constructor then picks the layout from the kind table, and once it has loaded,
 * the same table's factory makes the model, view and controller. The screen owns these as raw
 * pointers from layout load to unload and deletes them in the reverse order of their set-up. When
 * they were not made, the frame update closes the screen instead.
 */
#include "source/screens/EventReward/EventRewardScreen.h"

#include "engine/Core/Log.h"
#include "engine/Scenegraph/Window.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Scene.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/EventReward/EventRewardKinds.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(EventRewardScreen);

namespace {

// Makes one row of the kind table. The lambda captures nothing: the three types are fixed in it at
// compile time, so each row can build its own parts later. They come from plain new, and the
// screen must delete them, which DeleteParts does.
template <class Model = EventRewardScreenModel, class View = EventRewardScreenView,
          class Controller = EventRewardScreenController>
EventRewardScreenKind Kind(const char* _layout, const char* _kindKey)
{
    return {_layout, _kindKey, [](const Engine::String& _key) {
                return EventRewardScreenParts{new Model(_key), new View(), new Controller()};
            }};
}

// Builds the screen's cache name from the event type, so "Furywing" is looked up as
// "EventRewardScreenFurywing". No cached screen, or one of another class, counts as not opened.
bool RewardRewardScreenOpened(const Engine::String& _eventType)
{
    const auto* screen = dynamic_cast<const EventRewardScreen*>(
        Hud::GetInstance().FindCachedScreen((std::string("EventRewardScreen") + _eventType.CStr()).c_str()));
    return screen != nullptr && screen->WasLayoutEverRequested();
}

// The comma expression stores the function in the hook during static initialisation and yields
// true. The variable exists just to run that assignment, so nothing reads it.
[[maybe_unused]] const bool s_rewardHookSet = (EventHooks::s_rewardScreenOpened = &RewardRewardScreenOpened, true);

} // namespace

// Built on the first call, so it can be used whatever the order of static initialisation. Two
// sorts of key share the map: event types, matched exactly with GetEventType, and fixed names that
// GetKeyForPendingReward returns for certain reward types. A key missing here gets the fallback
// layout and a screen that closes itself.
const std::map<std::string, EventRewardScreenKind>& EventRewardScreen::GetKinds()
{
    static const std::map<std::string, EventRewardScreenKind> kinds = {
        {"Furywing", Kind(kMiniLayout, "undefined")},
        {"Bonus_Bubbles_Mini", Kind(kMiniLayout, "undefined")},
        {"Boost_Adverts", Kind(kMiniLayout, "undefined")},
        {"Collection_Mini",
         Kind<EventRewardScreenCollectEggsModel, EventRewardScreenCollectEggsView>(kMiniLayout, "collect_the_eggs")},
        {"Guest_Bird", Kind(kMiniLayout, "undefined")},
        {"Level_Blast", Kind(kMiniLayout, "level_blast")},
        {"Super_Fireball", Kind(kMiniLayout, "super_fireball_event")},
        {"Unlimited_Lives_Mini", Kind(kMiniLayout, "undefined")},
        {"Wanted_Pigs",
         Kind<EventRewardScreenWantedPigsModel, EventRewardScreenWantedPigsView,
              EventRewardScreenWantedPigsController>(kMiniLayout, "wanted_pigs")},
        {"Super_Rainbow", Kind(kMiniLayout, "super_rainbow")},
        {"guest_stars",
         Kind<EventRewardScreenInfiniteLevelDailyModel, EventRewardScreenGuestBirdView>(kMiniLayout, "guest_stars")},
        {"InfiniteLevelDaily",
         Kind<EventRewardScreenInfiniteLevelDailyModel, EventRewardScreenInfiniteLevelDailyView>(kMiniLayout,
                                                                                                 "infinite_level")},
        {"InfiniteLevelWeekly",
         Kind<EventRewardScreenInfiniteLevelWeeklyModel, EventRewardScreenInfiniteLevelWeeklyView>(kBundleLayout,
                                                                                                   "infinite_level")},
        {"Challenge_Tower", Kind(kMiniLayout, "challenge_tower")},
        {"Local_Win_Streak",
         Kind<EventRewardScreenModel, EventRewardScreenWinStreakView, EventRewardScreenWinStreakController>(
             kMiniLayout, "win_streak")},
        {"Local_Happy_Hour", Kind(kMiniLayout, "HappyHour")},
    };
    return kinds;
}

namespace {

const char* RewardLayoutOf(const Engine::String& _key)
{
    const auto found = EventRewardScreen::GetKinds().find(_key.CStr());
    // The base class needs a layout name even for an unknown key, so the mini layout stands in;
    // OnLayoutLoaded later refuses to build parts for such a key.
    return found != EventRewardScreen::GetKinds().end() ? found->second.layoutFile : EventRewardScreen::kMiniLayout;
}

} // namespace

// The layout is looked up with the parameter because m_name is not yet set while the base class is
// constructed.
EventRewardScreen::EventRewardScreen(const Engine::String& _key)
    : GUIScreen(RewardLayoutOf(_key), ScreenId::kEvent, 0), m_name(_key)
{
    if (GetKinds().count(_key.CStr()) == 0)
        Engine::LogError((std::string("EventRewardScreen: no reward kind \"") + _key.CStr() + "\"").c_str());
}

EventRewardScreen::~EventRewardScreen()
{
    // Covers a screen destroyed without an unload; after an unload there is nothing left to
    // delete.
    DeleteParts();
}

// Looks at the first pending record only and removes nothing. An empty key means that no reward is
// pending or that no kind can show it.
Engine::String EventRewardScreen::GetKeyForPendingReward()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const PendingEventReward* first = player != nullptr ? player->GetFirstPendingEventReward() : nullptr;
    if (first == nullptr)
        return {};
    switch (first->type) {
    case PendingEventReward::kInfiniteLevelDaily: return "InfiniteLevelDaily";
    case PendingEventReward::kInfiniteLevelWeekly: return "InfiniteLevelWeekly";
    // The guest-bird tier and bundle records both show as guest stars.
    case PendingEventReward::kLocalGuestBirdTier:
    case PendingEventReward::kLocalGuestBirdBundle: return "guest_stars";
    // Only the win streak grants these; the current remote event may be of any kind.
    case PendingEventReward::kWinStreak: return "Local_Win_Streak";
    case PendingEventReward::kHappyHour: return "Local_Happy_Hour";
    default: break;
    }
    // Any other reward type is shown as the current event's kind, provided the table has that
    // event type. If the event is gone by now, the error is logged and the record stays pending.
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
    if (event && GetKinds().count(event->GetEventType().CStr()) != 0)
        return event->GetEventType();
    Engine::LogError(("EventRewardScreen: no screen shows a pending reward of type " + std::to_string(first->type))
                         .c_str());
    return {};
}

// Returns null without opening anything when the key is empty. The reward is still on the player's
// list at this point; the parts are not made until the layout has loaded.
EventRewardScreen* EventRewardScreen::ShowForPendingReward()
{
    const Engine::String key = GetKeyForPendingReward();
    return key.IsEmpty() ? nullptr : Hud::GetInstance().ShowScreenByName<EventRewardScreen>(key);
}

void EventRewardScreen::OnLayoutRequested()
{
    // Not cleared on unload, so it still tells that the screen was opened after it has closed.
    m_layoutEverRequested = true;
    GUIScreen::OnLayoutRequested();
}

void EventRewardScreen::OnLayoutLoaded()
{
    const auto kind = GetKinds().find(m_name.CStr());
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (kind == GetKinds().end() || player == nullptr || !player->HasPendingEventRewards()) {
        // Every caller checks the list first; nothing is taken and the screen closes.
        Engine::LogError((std::string("EventRewardScreen ") + m_name.CStr()
                          + ": opened with no pending event reward it can show")
                             .c_str());
        // m_parts stays empty, which UpdateScreen takes as the sign to close.
        return;
    }
    m_parts = kind->second.create(kind->second.kindKey);
    // The view needs the initialised model, and the controller needs both.
    m_parts.model->Initialise(GetLayout());
    m_parts.view->Initialise(m_parts.model);
    m_parts.controller->Initialise(m_parts.model, m_parts.view);
}

// Each part is shut down just before its own delete, while the parts it was given still exist: the
// controller first, then the view, and the model last.
void EventRewardScreen::DeleteParts()
{
    if (m_parts.controller != nullptr)
        m_parts.controller->Shutdown();
    delete m_parts.controller;
    if (m_parts.view != nullptr)
        m_parts.view->Shutdown();
    delete m_parts.view;
    if (m_parts.model != nullptr)
        m_parts.model->Shutdown();
    delete m_parts.model;
    // Makes a second call harmless, as when the destructor follows an unload.
    m_parts = {};
}

void EventRewardScreen::OnLayoutUnloaded()
{
    DeleteParts();
}

void EventRewardScreen::UpdateScreen(uint32_t _elapsedMs)
{
    if (Engine::Window::s_instance != nullptr && Engine::Window::s_instance->IsTransitioning())
        return;
    if (m_parts.controller == nullptr) {
        // PopScreen is not told which screen to remove, so this waits until the screen is on top
        // and tries again each frame. The bound check keeps a screen that is still loading open.
        if (IsLayoutBound() && Hud::GetInstance().GetTopScreen() == this)
            Hud::GetInstance().PopScreen(true);
        return;
    }
    m_parts.controller->OnUpdate(_elapsedMs);
    // If the controller's update leads to an unload, m_parts has been cleared by now, hence the
    // fresh test.
    if (m_parts.view != nullptr)
        m_parts.view->OnUpdate(_elapsedMs);
}

void EventRewardScreen::OnFirstShow()
{
    GUIScreen::OnFirstShow();
    // The parts are null when OnLayoutLoaded found no reward to show.
    if (m_parts.controller != nullptr)
        m_parts.controller->OnShow();
    if (m_parts.view != nullptr)
        m_parts.view->OnShow();
}

} // namespace Kelvane::Fizzgrove
