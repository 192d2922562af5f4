#include "source/application/EventScreensHost.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/GuestBirds.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/MysteryBoxAnimationScreen.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/EventEnded/EventCompleteScreen.h"
#include "source/screens/EventHub/MiniEventHudSection.h"
#include "source/screens/EventReward/EventRewardScreen.h"
#include "source/screens/LocalEvents/LocalEventPopupScreen.h"
#include "source/screens/Rewards/ChestRewardScreen.h"

#include <json/reader.h>

#include <ctime>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kHourSeconds = 3600;
constexpr const char* kAskedLocalEvent = "Double_Points";
constexpr const char* kSecondAskedLocalEvent = "Triple_Swap";

// The event `--screen` shows when the remote settings have brought none.
constexpr const char* kShownEvent = R"({"event_type": "Collection_Mini", "event_name": "Egg Hunt",
    "event_theme": "LNY", "reward_tiers": [{"rewardID": "gold", "requirement": 10},
                                            {"rewardID": "superFireball", "requirement": 25}]})";
// The win streak `--screen` shows when none runs, with three reward tiers when the remote
// settings have brought none.
constexpr const char* kShownWinStreak = R"({"event_type": "Local_Win_Streak", "event_name": "Win Streak"})";
constexpr const char* kShownWinStreakRewards = R"({"rewardData": {"randomRewards": {"requirements": [1, 2, 3],
    "rewardTiers": [{"rewardID": "gold", "weights": [1, 1, 1]}, {"rewardID": "gem", "weights": [1, 1, 1]},
                    {"rewardID": "eagleEye", "weights": [1, 1, 1]}]}}})";
constexpr uint32_t kShownStreak = 3;
constexpr uint32_t kShownBestStreak = 5;
// The guest bird the challenge's hub shows for `--screen` when no period has drawn one.
constexpr uint32_t kShownGuestBird = 2;
// The second event the activities tab lists for `--screen`.
constexpr const char* kSecondShownEvent = R"({"event_type": "Super_Fireball", "event_name": "Fireball Frenzy"})";

Engine::SharedPtr<EventProperties> CurrentEvent()
{
    const EventService* events = EventService::Find();
    return events != nullptr ? events->GetCurrentEvent() : nullptr;
}

// An event (a collection unless _json says otherwise), _length seconds long, that ends _endsIn
// seconds from now (in the past when negative); it enters _state once added, after it is marked
// started when _started.
EventProperties* AddShownEvent(int64_t _endsIn, int32_t _state, bool _started, const char* _json = kShownEvent,
                               int64_t _length = kHourSeconds)
{
    EventService* events = EventService::Find();
    Json::Value entry;
    if (events == nullptr || !Json::Reader().parse(_json, entry))
        return nullptr;
    const int64_t now = int64_t(std::time(nullptr));
    entry["timestamp_start"] = Json::Int64(now + _endsIn - _length);
    entry["timestamp_end"] = Json::Int64(now + _endsIn);
    EventProperties* event = EventProperties::Create(entry["event_type"].asCString());
    if (event == nullptr)
        return nullptr;
    event->ReadSettings(entry);
    if (_started)
        ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService().MarkEventStarted(event->GetEventType(),
                                                                                              event->GetId());
    events->AddEvent(event);
    event->SetState(_state);
    return event;
}

bool IsMapInFront()
{
    const Hud& hud = Hud::GetInstance();
    const auto* front = dynamic_cast<const Engine::Screen*>(hud.GetTopScreen());
    return front != nullptr && front == hud.FindScreen(ScreenId::kMap);
}

} // namespace

EventScreensHost::EventScreensHost()
{
    LocalEventHudButton::s_events = this;
    Hud::GetInstance().SetMiniEventSectionMaker(&EventScreensHost::MakeEventButton);
    Hud::s_isMiniEventDue = &EventScreensHost::IsEventButtonDue;
}

EventScreensHost::~EventScreensHost()
{
    if (LocalEventHudButton::s_events == this)
        LocalEventHudButton::s_events = nullptr;
    // The application's HUD has ended before its members.
    if (Hud* hud = Hud::Find())
        hud->SetMiniEventSectionMaker(nullptr);
    Hud::s_isMiniEventDue = nullptr;
}

void EventScreensHost::Update(float /*_frameTime*/)
{
    ShowDueScreen();
}

MiniEventHudSection* EventScreensHost::GetEventButton()
{
    return dynamic_cast<MiniEventHudSection*>(Hud::GetInstance().GetMiniEventSection());
}

std::unique_ptr<HudSection> EventScreensHost::MakeEventButton(Engine::Node* _hudRoot)
{
    auto* hudLayout = dynamic_cast<Scene*>(_hudRoot);
    const Engine::SharedPtr<Scene> layout(hudLayout != nullptr ? Scene::Load(kEventButtonLayout) : nullptr);
    Engine::Node* node = layout ? layout->FindWidget("mini_event_hud") : nullptr;
    if (node == nullptr) {
        Engine::LogError((std::string(kEventButtonLayout) + ": no \"mini_event_hud\"; the map shows no event button")
                             .c_str());
        return nullptr;
    }
    // The HUD's layout keeps the button's and lets it go with itself.
    hudLayout->AddWidget(layout.Get());
    return std::make_unique<MiniEventHudSection>(node, HudSection::eAnchor_Bottom);
}

bool EventScreensHost::IsEventButtonDue()
{
    const Engine::SharedPtr<EventProperties> event = CurrentEvent();
    return event && (event->GetStateIndex() == EventProperties::kStateCountdown
                     || event->GetStateIndex() == EventProperties::kStateActive);
}

void EventScreensHost::ShowDueScreen()
{
    Hud& hud = Hud::GetInstance();
    if (!hud.IsEnabled() || !hud.CanShowScreen() || !IsMapInFront())
        return;
    // Pending rewards are the map's own special screen.
    const Engine::SharedPtr<EventProperties> event = CurrentEvent();
    if (event && event->GetStateIndex() == EventProperties::kStateTimeOver && event->IsScheduleValid()) {
        EventCompleteScreen::ShowFor(event);
    }
}

std::vector<Engine::String> EventScreensHost::GetRunningEventTypes()
{
    const LocalEventService* local = LocalEventService::Find();
    std::vector<Engine::String> types;
    if (local == nullptr)
        return types;
    // The running list's order: by start.
    const Engine::SharedArray<EventProperties>& running = local->GetRunningEvents();
    for (uint32_t i = 0; i < running.GetCount(); ++i)
        if (local->GetEvent(running[i]->GetEventType()) != nullptr)
            types.push_back(running[i]->GetEventType());
    return types;
}

bool EventScreensHost::FindEvent(const Engine::String& _type, uint32_t& _iconId, uint32_t& _endTime)
{
    const LocalEventService* local = LocalEventService::Find();
    const LocalEventProperties* event = local != nullptr ? local->GetEvent(_type) : nullptr;
    if (event == nullptr)
        return false;
    _iconId = event->GetIconId();
    _endTime = event->GetEndTime();
    return true;
}

bool EventScreensHost::OpenEventPopup(const Engine::String& _type)
{
    // The guest birds' event has a screen of its own, not a power-up's popup.
    if (_type == "Local_Guest_Bird")
        return Hud::GetInstance().ShowScreenByClassName("GuestBirdInfoScreen") != nullptr;
    auto* popup = Hud::GetInstance().ShowPopup<LocalEventPopupScreen>(0, false, true, true, false);
    if (popup == nullptr)
        return false;
    popup->SetEventType(_type);
    return true;
}

void EventScreensHost::PrepareAskedScreen(const std::string& _name)
{
    if (_name == "EventHubScreen" && !CurrentEvent())
        AddShownEvent(kHourSeconds, EventProperties::kStateActive, false);
    // Started, so its time-over state waits for the screen to have shown it.
    if (_name == "EventCompleteScreen" && !CurrentEvent())
        AddShownEvent(-1, EventProperties::kStateTimeOver, true);
    // The activities tab lists two running events: one just begun, one about to end.
    if (_name == "ActivitiesScreen" && !CurrentEvent()) {
        AddShownEvent(kHourSeconds * 19 / 2, EventProperties::kStateActive, false, kShownEvent, kHourSeconds * 10);
        AddShownEvent(kHourSeconds, EventProperties::kStateActive, false, kSecondShownEvent, kHourSeconds * 48);
    }
    if (_name == "WinStreakInfoScreen")
        PrepareWinStreak();
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (_name == "EventRewardScreen" && player != nullptr && !player->HasPendingEventRewards()) {
        player->AddPendingEventReward(PendingEventReward::kInfiniteLevelWeekly, "gold", 500, 0);
        player->AddPendingEventReward(PendingEventReward::kInfiniteLevelWeekly, "gem", 2, 0);
        player->AddPendingEventReward(PendingEventReward::kInfiniteLevelWeekly, "infiniteLevelTicket", 3, 0);
    }
    if (_name == "ChestRewardScreen" && player != nullptr && !player->HasPendingEventRewards()) {
        player->AddPendingEventReward(0, "gold", 30, 0);
        player->AddPendingEventReward(0, "fireball", 2, 0);
    }
    // The local-event popup explains a running double score.
    if (LocalEventService* local = LocalEventService::Find(); _name == "LocalEventPopupScreen" && local != nullptr
                                                              && !local->HasEvent(kAskedLocalEvent))
        local->StartOrExtendEvent(kAskedLocalEvent, kHourSeconds, 0);
    // The guest challenge's hub and summaries show the bird of a running period.
    if (LocalEventService* local = LocalEventService::Find();
        _name.rfind("GuestBird", 0) == 0 && local != nullptr && !local->HasEvent("Local_Guest_Bird")) {
        auto* kind = dynamic_cast<LocalEventGuestBirdProperties*>(local->GetEventProperties("Local_Guest_Bird"));
        if (kind != nullptr && kind->GetGuestBird() == 0) {
            kind->SetGuestBird(kShownGuestBird);
            for (const int32_t pack : GuestBirds::GetGuestBirdPacks(kShownGuestBird))
                GameHelper::LoadResourcePack(pack);
        }
        local->StartOrExtendEvent("Local_Guest_Bird", kHourSeconds * 12, 0);
    }
    // The map's HUD shows a button for each of two running local events.
    if (LocalEventService* local = LocalEventService::Find();
        _name == "MapScreen" && local != nullptr && local->GetRunningEvents().GetCount() == 0) {
        local->StartOrExtendEvent(kAskedLocalEvent, kHourSeconds, 0);
        local->StartOrExtendEvent(kSecondAskedLocalEvent, kHourSeconds * 2, 0);
    }
}

// A running streak of three, the best five, so the meter plays its intro and then its loop.
void EventScreensHost::PrepareWinStreak()
{
    const EventService* events = EventService::Find();
    WinStreakManager* manager = WinStreakManager::Find();
    if (events == nullptr || manager == nullptr || events->FindEvent("Local_Win_Streak"))
        return;
    AddShownEvent(kHourSeconds, EventProperties::kStateActive, true, kShownWinStreak);
    if (manager->GetRewardTierIconIds().empty()) {
        Json::Value rewards;
        Json::Reader().parse(kShownWinStreakRewards, rewards);
        WinStreakManager::ReadSettings(rewards);
    }
    manager->SetState(WinStreakManager::kStateRunning);
    EventSaveDataService* saves = events->GetSaveData();
    if (auto* record = dynamic_cast<RemoteWinStreakEventSaveData*>(
            saves != nullptr ? saves->FindEventSaveData("Local_Win_Streak") : nullptr)) {
        record->primary_collected = kShownStreak;
        record->highest_ever_collected = kShownBestStreak;
    }
}

void EventScreensHost::OnAskedScreenShown(Engine::Screen* _screen)
{
    if (auto* ended = dynamic_cast<EventCompleteScreen*>(_screen))
        ended->SetEvent(CurrentEvent());
    // A reward as the daily challenges hand one over, from its box.
    if (auto* reward = dynamic_cast<MysteryBoxAnimationScreen*>(_screen)) {
        Questbook::Reward gold;
        gold.SetType("gold");
        gold.SetValue(50);
        reward->SetReward(gold, true);
    }
    // The chest opens the profile's pending rewards, as the tower map hands them over.
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (auto* chest = dynamic_cast<ChestRewardScreen*>(_screen); chest != nullptr && player != nullptr) {
        std::vector<PendingEventReward> rewards;
        while (player->HasPendingEventRewards())
            rewards.push_back(player->PopPendingEventReward());
        chest->SetRewards(rewards);
    }
    if (auto* local = dynamic_cast<LocalEventPopupScreen*>(_screen))
        local->SetEventType(kAskedLocalEvent);
}

} // namespace Kelvane::Fizzgrove
