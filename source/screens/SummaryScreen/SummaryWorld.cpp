/*
 * Connects the summary screens with the rest of the game: the player's progress, the map, quests
 * and events, adverts and analytics. After a win, UpdateLevelRecord stores the result and returns
 * a code, which ContinueAfterWin takes to choose what the map does next. Quest panels are gathered
 * as plain data by GetQuestPanels and turned into live panels by MakeQuestPanel. The player is
 * looked up anew on each call and may be absent, in which case the calls fall back to a plain
 * answer. Between calls the object holds the free boost callback, the awaited advert provider and
 * the callback for its close.
 */
#include "source/screens/SummaryScreen/SummaryWorld.h"

#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Localization/Localization.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/DailyChallenges/DailyChallengesSaveData.h"
#include "source/Questbook/Questbook.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/DailyBonusModel.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Characters/FlashPlayerNodeStarWinAnimation.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "source/game/hud/QuestProgressController.h"
#include "source/gui/Widget.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/LevelReleaseManager.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/BoostPopups/FreeBoostPopup.h"
#include "source/screens/LevelInfo/LevelInfoScreen.h"
#include "source/screens/Map/MapInterstitial.h"
#include "source/screens/SummaryScreen/EventSummaryScreens.h"
#include "source/screens/Map/MapScreen.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

// The level end asks for the event popups by name; they are registered with the world
// every program that shows them installs, so --screen finds them too.
KELVANE_REGISTER_CLASS(WinStreakWinScreen);
KELVANE_REGISTER_CLASS(WinStreakLoseScreen);
KELVANE_REGISTER_CLASS(LevelBlastLoseScreen);

namespace {

constexpr int32_t kStatLevelReached = 2;
constexpr int32_t kStatLevelCompleted = 3;
constexpr int32_t kStatAreaCompleted = 5;
constexpr int32_t kFreeBoostTutorial = LevelInfoScreen::kFreeBoostTutorial;
// Without an incentivised reward registered the engine's answer falls back to this boost.
constexpr uint32_t kFallbackBoost = LevelInfoScreen::kDefaultBoost;
// Names the plain free boost in the analytics, both when its advert starts and when the reward is
// given.
constexpr const char* kFreeBoostPlacement = "RewardVideo.rainbowBubbleVoucher";
constexpr uint32_t kPopTexture = 0x99B972D2;
// The pack scale of the summary's star and feather pictures.
constexpr float kRevealArtScale = 4.0f;
constexpr uint32_t kLevelBlastPanelImage = 0x1729761D;
constexpr uint32_t kWantedPigsPanelImage = 0xFD1C6220;
// These names are compared with the current event's type in AddEventPanels and must match it
// exactly, including case.
constexpr const char* kCollectionEvent = "Collection_Mini";
constexpr const char* kLevelBlastEvent = "Level_Blast";
constexpr const char* kWantedPigsEvent = "Wanted_Pigs";
constexpr int32_t kBurstMs = 1000;

// May be null, so callers test the result before using it.
TQNPlayer* Player() { return ProgressLogic::GetInstance().GetPlayer(); }

// Opens the map after a win or as a fallback. The result can be null, and callers that queue
// something on the map check for that.
MapScreen* ShowMap()
{
    return Hud::GetInstance().ShowScreen<MapScreen>(0, false, false, true, false);
}

void SendAdsEvent(const char* _action, const std::string& _placement)
{
    ClientSideAnalytics::GetInstance().SendEvent("ads",
                                                 {{"action", _action}, {"ad_placement", _placement}, {"ad_unit", ""}});
}

// The gate of the player's area when the won level was its last: shows the gate on the
// map, starting its wait once; true when this case applied.
bool ContinueAtGate(TQNPlayer& _player, const LevelPosition& _at, const AreaTileInfo& _tile, int32_t _levelRecord,
                    bool _celebrate)
{
    MapGate* gate = _tile.gate.get();
    MapProgress* map = _player.GetWorldProgress().GetMapProgress(_at.mapId);
    // Without a gate, without map progress, or on a level that is not the area's last, this case
    // does not apply. Nothing has been opened yet, so the caller is free to show the map itself.
    if (gate == nullptr || map == nullptr || uint32_t(_at.levelNumber) != _tile.lastLevel)
        return false;
    // Held by reference, so the writes below go into the player's own progress and not into a
    // copy.
    GateProgress& progress = map->GetAreaProgress(uint32_t(_at.areaId))->gate;
    // From here on the answer is true even if no map came up, which keeps the caller from opening
    // it a second time.
    MapScreen* screen = ShowMap();
    if (screen != nullptr && _celebrate)
        screen->QueueHardLevelCelebration();
    // An unlocked gate has no wait left to start, so the map alone is enough.
    if (progress.unlocked || screen == nullptr)
        return true;
    // Read before the state changes, because afterwards a gate opened now looks like one opened
    // earlier. State 0 becomes 1 and queues the popup, state 1 queues the popup again, and a
    // higher state does neither.
    const bool opened = gate->state == 0;
    if (gate->state == 0)
        gate->state = 1;
    if (gate->state == 1)
        screen->QueueGatePopup();
    progress.state = gate->state;
    bool timeSet = false;
    // Zero stands for a wait that has not begun. The end time is set once, so winning the level
    // again does not lengthen the wait: at time 1000 with 600 seconds to wait it becomes 1600 and
    // stays there.
    if (progress.unlockTimestamp == 0) {
        progress.unlockTimestamp = uint32_t(Engine::Time::Now()) + gate->waitSeconds;
        timeSet = true;
    }
    // The record closing the gate on this win counts as its change from untouched.
    if (timeSet || opened || _levelRecord == 3)
        _player.RequestCloudSync();
    return true;
}

// The summary's panel is the HUD's quest controller; its changed channel reaches the summary.
class SummaryQuestPanel final : public ISummaryQuestPanel {
public:
    // Data with a quest lets the controller read its progress from that quest; otherwise the plain
    // numbers, picture and texts are used. A negative target is raised to 0 before the cast, which
    // would make a huge number of it.
    SummaryQuestPanel(Engine::Node* _panel, const QuestPanelData& _data)
        : m_controller(_data.quest != nullptr
                           ? new QuestProgressController(_panel, _data.quest, _data.title)
                           : new QuestProgressController(_panel, _data.current, uint32_t(std::max(_data.target, 0)),
                                                         _data.imageId, 0, _data.title, _data.text, _data.showCount))
    {
        // The connection holds this object's address, so the panel must stay where it was made;
        // MakeQuestPanel creates it on the heap for that reason.
        m_controller->GetChangedChannel().Connect({this, &SummaryQuestPanel::OnChanged});
    }

    void SetChangedCallback(ChangedCallback _changed) override { m_changed = std::move(_changed); }
    bool SetState(int32_t _state) override { return m_controller->SetState(_state); }
    bool StartWait(int32_t _state, float _milliseconds) override { return m_controller->StartWait(_state, _milliseconds); }
    bool StartMove(int32_t _state, const Engine::Vec2& _from, const Engine::Vec2& _to) override
    {
        return m_controller->StartMove(_state, _from, _to);
    }
    void Update(float _dtMs) override { m_controller->Update(_dtMs); }
    int32_t GetState() const override { return m_controller->GetState(); }
    Engine::Node* GetRootNode() const override { return m_controller->GetRootNode(); }

private:
    // Swaps the controller for this panel in the call, so the summary deals with the interface
    // alone. Changes before a callback is set are dropped.
    void OnChanged(QuestProgressController*, int32_t _state)
    {
        if (m_changed)
            m_changed(this, _state);
    }

    Engine::SharedPtr<QuestProgressController> m_controller;
    ChangedCallback m_changed;
};

// The controller's states pass through as the summary's codes.
static_assert(int32_t(ISummaryQuestPanel::kIdle) == QuestProgressController::kIdle
              && int32_t(ISummaryQuestPanel::kMovingIn) == QuestProgressController::kMovingIn
              && int32_t(ISummaryQuestPanel::kFilling) == QuestProgressController::kFilling
              && int32_t(ISummaryQuestPanel::kCompleting) == QuestProgressController::kCompleting
              && int32_t(ISummaryQuestPanel::kWaiting) == QuestProgressController::kWaiting
              && int32_t(ISummaryQuestPanel::kMovingOut) == QuestProgressController::kMovingOut);

} // namespace

// Made on the first call and kept until the program ends, so the callbacks bound to it stay valid
// while screens come and go.
SummaryWorld& SummaryWorld::GetInstance()
{
    static SummaryWorld world;
    return world;
}

// The returned code has to be handed on to ContinueAfterWin. It is 0 when there is no player or no
// level, which reads there as nothing new.
int32_t SummaryWorld::UpdateLevelRecord(const LevelSummaryResult& _result)
{
    TQNPlayer* player = Player();
    if (player == nullptr || _result.level == nullptr)
        return 0;
    const int32_t record = player->GetWorldProgress().UpdateLevelRecord(*_result.level);
    // Codes 1 and 2 report the level to the stats and to analytics, and 2 reports a completed area
    // as well. Any other code goes straight back, so a win without such a record is not reported.
    if (record != 1 && record != 2)
        return record;
    player->NotifyStatChanged(kStatLevelReached);
    player->NotifyStatChanged(kStatLevelCompleted);
    if (record == 2)
        player->NotifyStatChanged(kStatAreaCompleted);
    using Crosslane_Legacy::Analytics::FacebookAnalyticsService;
    if (auto* events = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<FacebookAnalyticsService>()) {
        FacebookAnalyticsService::AppEventParams parameters;
        // The number is sent one higher than it is held: levelNumber 14 goes out as "15".
        parameters.predefined[FacebookAnalyticsService::kLevel] = std::to_string(_result.levelNumber + 1);
        events->LogEvent(FacebookAnalyticsService::kLevelAchieved, parameters);
    }
    return record;
}

// The cases are tried from the most special to the plainest, and each way out opens the map once.
// Follow-ups are queued on the map screen, so they come after ShowMap has returned it.
void SummaryWorld::ContinueAfterWin(const LevelSummaryResult& _result, int32_t _levelRecord)
{
    // A win in this mode opens the map in its initial state and ignores the level record, as none
    // of the follow-ups below apply to it.
    if (_result.IsLevelBlast()) {
        if (MapScreen* map = ShowMap())
            map->SetMap(MapScreen::eAction_Initial);
        return;
    }
    TQNPlayer* player = Player();
    if (player == nullptr) {
        ShowMap();
        return;
    }
    WorldProgress& world = player->GetWorldProgress();
    // What follows is chosen from where the player now stands in the world, not from the level
    // held in the result.
    const LevelPosition at = world.GetPosition();
    const WorldDataModel& data = ProgressLogic::GetInstance().GetWorldDataModel();
    const AreaTileInfo* tile = ProgressLogic::GetInstance().GetStreamModel().FindAreaTile(uint32_t(at.areaId));
    // This check has to come before ContinueAtGate, which is given the tile by reference and so
    // needs one that exists.
    if (data.GetLevel(at.mapId, uint32_t(at.levelNumber)) == nullptr || tile == nullptr) {
        // The map data does not know where the player stands: the plain map.
        Engine::LogError(("summary: the map has no level " + std::to_string(at.levelNumber) + " in area "
                          + std::to_string(at.areaId) + "; the map opens without a follow-up")
                             .c_str());
        ShowMap();
        return;
    }
    const uint32_t levelCount = data.GetNumLevels(at.mapId);
    const int32_t released = LevelReleaseManager::GetInstance()->GetMaxLevel();
    // Capped means that no further level can be played: the map ends here or the released levels
    // do. With 200 levels and 150 released, level 150 is capped; a release limit of -1 means none,
    // and then level 200 is.
    const bool capped = uint32_t(at.levelNumber) >= levelCount || (released != -1 && at.levelNumber >= released);
    // The won level's record opened what follows it (a level, an area or its gate): its first win.
    const bool celebrate = _result.hardLevel && _levelRecord >= 1 && _levelRecord <= 3;
    // A capped level skips the gate, so its wait does not begin while nothing playable lies behind
    // it.
    if (!capped && ContinueAtGate(*player, at, *tile, _levelRecord, celebrate))
        return;
    MapScreen* map = ShowMap();
    if (map != nullptr && celebrate)
        map->QueueHardLevelCelebration();
    // At the cap the map, with its celebration if one was earned, is all there is to show.
    if (map == nullptr || capped)
        return;
    const bool nextLocked = world.IsLevelLocked(at.mapId, uint32_t(at.levelNumber) + 1);
    // Goes on if the next level is still locked or this win made a new record of 1 or 2. Replaying
    // an old level with the next one open ends here, with the map left as it is.
    if (!(nextLocked || _levelRecord == 1 || _levelRecord == 2) || uint32_t(at.levelNumber) >= levelCount)
        return;
    // The unlock follow-up starts with area 3: from area 2 it is queued for 3, while from area 1
    // the sum is 2 and the player just moves on. Code 4 gets past the check above only when the
    // next level is locked, and then asks for the update popup.
    if (_levelRecord == 2 && uint32_t(at.areaId + 1) > 2u)
        map->QueueAreaUnlockedIfAtFrontier(at.areaId + 1);
    else if (_levelRecord == 4)
        map->QueueUpdatePopup();
    else
        map->QueueMoveIfAtFrontier();
}

// Differs from ShowMap in the third argument, and queues no follow-up, since a loss opens nothing
// new.
void SummaryWorld::ReturnToMapAfterLoss()
{
    Hud::GetInstance().ShowScreen<MapScreen>(0, false, true, true, false);
}

// No player counts as no unlimited lives, so a caller does not offer free play by mistake.
bool SummaryWorld::HasUnlimitedLives() const
{
    const TQNPlayer* player = Player();
    return player != nullptr && player->GetLivesInventory().IsUnlimitedLivesActive();
}

bool SummaryWorld::HasLivesToPlay() const
{
    const TQNPlayer* player = Player();
    return player != nullptr && player->HasLivesToPlay();
}

void SummaryWorld::RequestCloudSync()
{
    if (TQNPlayer* player = Player())
        player->RequestCloudSync();
}

// False means that the popup did not open and nothing was set on it, so the caller still has to go
// somewhere.
bool SummaryWorld::ShowLevelInfo(const LevelSummaryResult& _result, bool _fromLoseScreen, bool _advertPlay)
{
    auto* info = Hud::GetInstance().ShowPopup<LevelInfoScreen>(0, false, true, true, false);
    if (info == nullptr)
        return false;
    info->SetLevel(_result.level);
    if (_fromLoseScreen) {
        // The boost offer needs both the caller's wish and the level screen's permission;
        // otherwise play is plain. After a win the play mode is not touched and _advertPlay has no
        // effect.
        const bool offer = _advertPlay && LevelInfoScreen::IsIncentivisedOfferAllowed();
        info->SetPlayMode(offer ? LevelInfoScreen::kPlayWithBoostOffer : LevelInfoScreen::kPlainPlay);
    }
    // Stated for the win too: a map opening closed before its layout was built keeps its
    // flags, and its Close would then uncover the finished level.
    info->SetOrigin(false, _fromLoseScreen);
    return true;
}

void SummaryWorld::ShowPurchaseLives()
{
    // The lives shop is made by name; the summary is set aside until it closes.
    Hud::GetInstance().ShowScreenByClassName("PurchaseLivesScreen", 1);
}

// Takes the cheapest way there is: a game still in memory is restarted in place, else the level is
// started again, and with no level at all the map opens.
void SummaryWorld::RetryLevel(const LevelSummaryResult& _result)
{
    Hud& hud = Hud::GetInstance();
    auto* running = dynamic_cast<GameScreen*>(hud.FindScreen(Hud::kGameScreenId));
    if (running != nullptr && running->GetGame() != nullptr) {
        // The game screen is still on the stack, so restarting its game and popping the top screen
        // is enough; no new screen is made.
        running->GetGame()->Restart();
        hud.PopScreen(true);
        return;
    }
    // If a game screen exists, its level is used; the level in the result counts only when there
    // is no such screen.
    MapDescriptionLevel* level = running != nullptr ? running->GetLevel() : _result.level;
    if (level == nullptr) {
        Engine::LogError("summary: no level to try again; the map opens");
        ShowMap();
        return;
    }
    if (auto* screen = dynamic_cast<GameScreen*>(hud.StartLevel(level)))
        screen->DiscardGame();
}

void SummaryWorld::SetOriginScreenName(const char* _name)
{
    Game::SetOriginScreenName(Engine::String(_name));
}

// Event panels come first, then the daily challenges, then the daily bonus. AddQuestPanel stops at
// the limit, so when places run short the later kinds are the ones left out.
std::vector<QuestPanelData> SummaryWorld::GetQuestPanels(const LevelSummaryResult& _result)
{
    std::vector<QuestPanelData> panels;
    TQNPlayer* player = Player();
    if (player == nullptr)
        return panels;
    AddEventPanels(*player, _result, panels);
    const Engine::Application* application = Engine::Application::s_current;
    const Questbook::Questbook* daily =
        application != nullptr ? application->GetComponent<Questbook::QuestbookDaily>() : nullptr;
    DailyChallengesSaveData& challenges = player->GetDailyChallenges();
    for (const char* difficulty : DailyChallengesSaveData::kChallengeNames) {
        const Engine::String name(difficulty);
        const DailyChallengesSaveData::QuestData* data = challenges.GetQuestData(name);
        // A challenge is shown if it has data, its flag is not set, and its stat is among those
        // listed for this level. Without the daily questbook all of them are skipped.
        if (daily == nullptr || data == nullptr || challenges.IsQuestFlagSet(name)
            || std::find(_result.dailyStats.begin(), _result.dailyStats.end(), int32_t(data->m_statId))
                   == _result.dailyStats.end())
            continue;
        AddQuestPanel(daily->FindQuestByHash(data->m_hash),
                      Engine::Localization::GetText(name == Engine::String("Easy") ? "Daily Quest" : "Quest"), panels);
    }
    const DailyBonusModel& bonus = player->GetDailyBonus();
    const Questbook::Questbook* rewards =
        application != nullptr ? application->GetComponent<Questbook::QuestbookDailyRewards>() : nullptr;
    // The bonus quest must lie past the last consumed one: index 3 shows after a consumed 2, but
    // not after a consumed 3. The test against 0 guards the cast to size_t below, where -1 would
    // become a huge index.
    if (rewards != nullptr && bonus.currentQuestIndex > bonus.consumedIndex && bonus.currentQuestIndex >= 0
        && size_t(bonus.currentQuestIndex) < bonus.encounteredQuests.size()) {
        const Questbook::QuestbookObject* quest =
            rewards->FindQuestByHash(bonus.encounteredQuests[size_t(bonus.currentQuestIndex)]);
        const Questbook::Reward* reward = quest != nullptr ? quest->GetReward() : nullptr;
        // Bonuses whose reward is of type "free" get no panel. This is apart from the check in
        // AddQuestPanel, which looks at the quest's difficulty.
        if (reward != nullptr && reward->GetType().ToLower() != "free")
            AddQuestPanel(quest, Engine::Localization::GetText("Daily Bonus"), panels);
    }
    return panels;
}

void SummaryWorld::AddQuestPanel(const Questbook::QuestbookObject* _quest, const Engine::String& _title,
                                 std::vector<QuestPanelData>& _panels)
{
    // Null is accepted so that callers can pass a lookup's result straight on. A full list or a
    // quest of "free" difficulty is passed over without a message.
    if (_quest == nullptr || _panels.size() >= size_t(SummaryScreenWin::kMaxQuestPanels)
        || _quest->GetDifficulty().ToLower() == "free")
        return;
    // Setting the quest pointer is what makes SummaryQuestPanel use the quest itself, so the
    // numbers, picture and text stay at their defaults.
    QuestPanelData panel;
    panel.quest = _quest;
    panel.title = _title;
    _panels.push_back(panel);
}

// One event at most is current, and its type picks one branch; an event of another type adds
// nothing.
void SummaryWorld::AddEventPanels(TQNPlayer& _player, const LevelSummaryResult& _result,
                                  std::vector<QuestPanelData>& _panels)
{
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
    if (!event)
        return;
    const EventSaveDataService& saves = _player.GetEventSaveDataService();
    const Engine::String type = event->GetEventType();
    // The object's class is checked as well as its type name, because the static_cast below does
    // no check of its own.
    if (type == Engine::String(kCollectionEvent) && event->GetStateIndex() == EventProperties::kStateActive
        && Engine::IsInstanceOf<EventCollectionProperties>(event.Get())) {
        const auto& collection = static_cast<const EventCollectionProperties&>(*event);
        const std::vector<int32_t> collected = saves.GetRewardTiersCollected(type);
        // Looks for the first tier not yet collected and stops there. With tiers of 10, 25 and 50
        // and the first collected, the panel is for 25. A tier that requires 0 also ends the
        // search, but without a panel.
        for (const ICollectionRewardTier* tier : collection.GetRewardTiers()) {
            const auto requirement = int32_t(tier->GetRequirement());
            if (std::find(collected.begin(), collected.end(), requirement) != collected.end())
                continue;
            if (requirement != 0) {
                QuestPanelData panel;
                // Progress is held to the tier's requirement: 40 collected towards 25 shows as 25
                // of 25.
                panel.current = std::min(int32_t(saves.GetCollectionProgress()), requirement);
                panel.target = requirement;
                panel.imageId = collection.GetCollectibleImageId();
                panel.title = Engine::Localization::GetText(event->GetEventName().CStr());
                _panels.push_back(panel);
            }
            break;
        }
    } else if (type == Engine::String(kLevelBlastEvent) && _result.level != nullptr) {
        MapDescriptionLevelDetails details;
        const bool known = GameScreen::LoadLevelDetails(*_result.level, details);
        const int32_t targets[3] = {details.bronzeScore, details.silverScore, details.goldScore};
        const auto stars = int32_t(saves.GetLevelBlastStars());
        // One panel for each star earned but not yet collected. With one tier collected and three
        // stars, i runs over 1 and 2, giving the silver and gold scores; with as many collected as
        // earned there are none.
        for (auto i = int32_t(saves.GetRewardTiersCollected(type).size()); i < stars; ++i) {
            QuestPanelData panel;
            panel.current = int32_t(saves.GetLevelBlastBestScore());
            // If the level's details could not be read, or there are more than three stars, the
            // target is 0 instead of a read past the array.
            panel.target = known && i < 3 ? targets[i] : 0;
            panel.imageId = kLevelBlastPanelImage;
            panel.title = Engine::Localization::GetText("Ravid Ivivod");
            panel.text = Engine::Localization::GetText("Reach the target score: %s", Engine::String::FromInt(panel.target));
            _panels.push_back(panel);
        }
    } else if (type == Engine::String(kWantedPigsEvent) && Game::IsWantedPigLevel()) {
        // The panel stands for a single catch, so it is full from the start at 1 of 1. Without a
        // save record the name in the text is left empty.
        const auto* record = dynamic_cast<const WantedPigsEventSaveData*>(saves.FindEventSaveData(type));
        QuestPanelData panel;
        panel.current = 1;
        panel.target = 1;
        panel.imageId = kWantedPigsPanelImage;
        panel.title = Engine::Localization::GetText("Wanted Pigs");
        panel.text = Engine::Localization::GetText("Capture %s",
                                                   record != nullptr ? record->lastCaughtWantedPigName : Engine::String());
        _panels.push_back(panel);
    }
}

// Shown once per player. False means that nothing was shown, and _onWatch is then dropped without
// being called.
bool SummaryWorld::ShowFreeBoostExplanation(std::function<void()> _onWatch)
{
    TQNPlayer* player = Player();
    if (player == nullptr || player->HasCompletedTutorial(kFreeBoostTutorial))
        return false;
    auto* popup = Hud::GetInstance().ShowPopup<FreeBoostPopup>(1, false, true, true, false);
    if (popup == nullptr)
        return false;
    // Kept in a member because the popup calls back into this object, not into the caller. A later
    // explanation replaces it.
    m_onFreeBoostWatch = std::move(_onWatch);
    popup->SetWatchCallback({this, &SummaryWorld::OnFreeBoostWatch});
    // Marked only after the popup has opened, so a failed attempt leaves the explanation for
    // another time.
    player->MarkTutorialComplete(kFreeBoostTutorial);
    return true;
}

void SummaryWorld::OnFreeBoostWatch()
{
    if (m_onFreeBoostWatch)
        m_onFreeBoostWatch();
}

void SummaryWorld::ShowNoAdvertsAvailable()
{
    Hud::GetInstance().ShowPopup<NoAdvertsAvailable>(1, false, true, true, false);
}

// Reports the start and nothing more; the reward itself is given by GrantAdvertBoost.
void SummaryWorld::OnAdvertStarted()
{
    SendAdsEvent("ad_watched", kFreeBoostPlacement);
}

bool SummaryWorld::ShowInterstitial(std::function<void()> _onClosed)
{
    auto* finished = Engine::Adverts::AdManager::GetAdFinishedChannel();
    // The channel is checked before the advert is shown: without it the close could not be heard
    // and _onClosed would never run.
    Engine::Adverts::ProviderHivelet* provider = finished != nullptr ? MapInterstitial::Show() : nullptr;
    if (provider == nullptr)
        return false;
    // Listened for only once asked, and only for this provider's close.
    if (m_interstitialProvider == nullptr)
        finished->AddListener(this, &SummaryWorld::OnInterstitialClosed);
    // Asking again while an advert is awaited replaces the provider and the callback, but adds no
    // second listener.
    m_interstitialProvider = provider;
    m_onInterstitialClosed = std::move(_onClosed);
    return true;
}

void SummaryWorld::OnInterstitialClosed(Engine::Object* _provider)
{
    // The channel also carries other providers, whose finishes are ignored while the listener
    // stays on.
    if (_provider == nullptr || _provider != m_interstitialProvider)
        return;
    // Cleared and unlistened before the callback runs, so that the callback may call
    // ShowInterstitial again and have its own listener added.
    m_interstitialProvider = nullptr;
    if (auto* finished = Engine::Adverts::AdManager::GetAdFinishedChannel())
        finished->RemoveListener(this, &SummaryWorld::OnInterstitialClosed);
    // Moved to a local first, since the callback may store a new one in the member. The member is
    // then emptied by hand, because a moved-from std::function is not sure to be empty.
    const std::function<void()> closed = std::move(m_onInterstitialClosed);
    m_onInterstitialClosed = nullptr;
    if (closed)
        closed();
}

void SummaryWorld::SetBoostOfferShown(bool _shown)
{
    Game::SetBoostOfferShown(_shown);
}

// Picks the boost by the kind of offer, reports it, counts the advert for the player if there is
// one, and leaves the boost with Game as pending.
void SummaryWorld::GrantAdvertBoost(int32_t _offerMode)
{
    uint32_t boost = kFallbackBoost;
    // An event offer takes its boost from the running event and reports the boost's number as the
    // placement. If the event has ended by now, the player still gets the fallback boost.
    if (_offerMode == BaseSummaryScreenLose::eOffer_EventAdvert) {
        auto* event = GetCurrentEventAs<EventBoostAdvertProperties>("Boost_Adverts");
        if (event == nullptr) {
            Engine::LogError("summary: no boost-advert event runs; the plain free boost is given");
        } else {
            boost = uint32_t(event->GetBoostPowerUpId());
        }
        SendAdsEvent("reward_granted", std::to_string(boost));
        ClientSideAnalytics::GetInstance().SendEvent("boost_ad_viewed", {});
    } else {
        SendAdsEvent("reward_granted", kFreeBoostPlacement);
        // Without an advert manager the fallback boost stays in place, so a watched advert is
        // rewarded all the same.
        if (const Engine::Adverts::AdManager* adverts = Engine::Adverts::AdManager::GetInstance())
            boost = adverts->ChooseRewardedReward(kFallbackBoost);
    }
    if (TQNPlayer* player = Player())
        player->IncrementNumAdsWatched();
    Game::PushPendingBoost(boost);
}

std::unique_ptr<ISummaryQuestPanel> SummaryWorld::MakeQuestPanel(Engine::Node* _panel, const QuestPanelData& _data)
{
    return std::make_unique<SummaryQuestPanel>(_panel, _data);
}

// Null when the timeline is not found, so the result needs a check before it is added to a scene.
Engine::Node* SummaryWorld::MakeTimelineNode(uint32_t _assetId, int32_t _playMode)
{
    Engine::FlashAnimationData* data = FindTimeline(_assetId, "summary");
    return data != nullptr ? new Engine::FlashPlayerNode(data, _playMode, nullptr, true) : nullptr;
}

// Needs a node that is not null. If the effect cannot be made, the node is left as it was.
void SummaryWorld::AddPopBurst(Engine::Node* _node)
{
    Engine::ParticleEffectSet* burst =
        CreatePopEffect(ParticleEffectLibrary::GetInstance(), Engine::Vec2(0.0f, 0.0f), kPopTexture, 1.0f);
    if (burst == nullptr)
        return;
    // No pointer to the burst is kept here, so it has to take itself off the node when it is over.
    burst->m_removeWhenFinished = true;
    _node->AddChild(burst);
    // A single emission of 1000 ms is asked for, and then continuous emitting is switched off,
    // which makes this one burst and lets it finish.
    burst->Emit(kBurstMs, burst->m_emitterPosition);
    burst->m_emitting = false;
}

Engine::FlashPlayerNode* SummaryWorld::MakeStarReveal(uint32_t _artId, const Engine::Vec2& _size,
                                                     Engine::FlashPlayerNode::IAnimationListener* _listener)
{
    Engine::TextureDrawer* drawer = Engine::TextureDrawer::Create(_artId, kRevealArtScale, 0, -1, true);
    // A missing picture does not stop the reveal: the node is still made, with a null drawer and
    // with the listener passed on.
    if (drawer != nullptr)
        drawer->SetRect(CentredRect(_size.x, _size.y));
    return new FlashPlayerNodeStarWinAnimation(drawer, _listener);
}

} // namespace Kelvane::Fizzgrove
