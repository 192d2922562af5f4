#include "source/screens/SummaryScreen/SummaryWorld.h"

#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Localization/Localization.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/DailyChallenges/DailyChallengesSaveData.h"
#include "source/Questbook/Questbook.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/LevelReleaseManager.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/BoostPopups/FreeBoostPopup.h"
#include "source/screens/LevelInfo/LevelInfoScreen.h"
#include "source/screens/Map/MapScreen.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kStatLevelReached = 2;
constexpr int32_t kStatLevelCompleted = 3;
constexpr int32_t kStatAreaCompleted = 5;
constexpr int32_t kFreeBoostTutorial = LevelInfoScreen::kFreeBoostTutorial;
// Without an incentivised reward registered the engine's answer falls back to this boost.
constexpr uint32_t kFallbackBoost = LevelInfoScreen::kDefaultBoost;
constexpr const char* kFreeBoostPlacement = "RewardVideo.rainbowBubbleVoucher";
constexpr uint32_t kPopTexture = 0x99B972D2;
constexpr int32_t kBurstMs = 1000;

TQNPlayer* Player() { return ProgressLogic::GetInstance().GetPlayer(); }

MapScreen* ShowMap()
{
    return Hud::GetInstance().ShowScreen<MapScreen>(0, false, false, true, false);
}

void SendAdsEvent(const char* _action, const std::string& _placement)
{
    ClientSideAnalytics::GetInstance().SendEvent("ads",
                                                 {{"action", _action}, {"ad_placement", _placement}, {"ad_unit", ""}});
}

std::string Lower(const Engine::String& _text)
{
    std::string lower(_text.CStr());
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char _c) { return char(std::tolower(_c)); });
    return lower;
}

// The gate of the player's area when the won level was its last: shows the gate on the
// map, starting its wait once; true when this case applied.
bool ContinueAtGate(TQNPlayer& _player, const LevelPosition& _at, const AreaTileInfo& _tile, int32_t _levelRecord)
{
    MapGate* gate = _tile.gate.get();
    MapProgress* map = _player.GetWorldProgress().GetMapProgress(_at.mapId);
    if (gate == nullptr || map == nullptr || uint32_t(_at.levelNumber) != _tile.lastLevel)
        return false;
    GateProgress& progress = map->GetAreaProgress(uint32_t(_at.areaId))->gate;
    MapScreen* screen = ShowMap();
    if (progress.unlocked || screen == nullptr)
        return true;
    const bool opened = gate->state == 0;
    if (gate->state == 0)
        gate->state = 1;
    if (gate->state == 1)
        screen->QueueGatePopup();
    progress.state = gate->state;
    bool timeSet = false;
    if (progress.unlockTimestamp == 0) {
        progress.unlockTimestamp = uint32_t(Engine::Time::Now()) + gate->waitSeconds;
        timeSet = true;
    }
    // The record closing the gate on this win counts as its change from untouched.
    if (timeSet || opened || _levelRecord == 3)
        _player.RequestCloudSync();
    return true;
}

} // namespace

SummaryWorld& SummaryWorld::GetInstance()
{
    static SummaryWorld world;
    return world;
}

int32_t SummaryWorld::UpdateLevelRecord(const LevelSummaryResult& _result)
{
    TQNPlayer* player = Player();
    if (player == nullptr || _result.level == nullptr)
        return 0;
    const int32_t record = player->GetWorldProgress().UpdateLevelRecord(*_result.level);
    if (record != 1 && record != 2)
        return record;
    player->NotifyStatChanged(kStatLevelReached);
    player->NotifyStatChanged(kStatLevelCompleted);
    if (record == 2)
        player->NotifyStatChanged(kStatAreaCompleted);
    using Crosslane_Legacy::Analytics::FacebookAnalyticsService;
    if (auto* events = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<FacebookAnalyticsService>()) {
        FacebookAnalyticsService::AppEventParams parameters;
        parameters.predefined[FacebookAnalyticsService::kLevel] = std::to_string(_result.levelNumber + 1);
        events->LogEvent(FacebookAnalyticsService::kLevelAchieved, parameters);
    }
    return record;
}

void SummaryWorld::ContinueAfterWin(const LevelSummaryResult& _result, int32_t _levelRecord)
{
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
    const LevelPosition at = world.GetPosition();
    const WorldDataModel& data = ProgressLogic::GetInstance().GetWorldDataModel();
    const AreaTileInfo* tile = ProgressLogic::GetInstance().GetStreamModel().FindAreaTile(uint32_t(at.areaId));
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
    const bool capped = uint32_t(at.levelNumber) >= levelCount || (released != -1 && at.levelNumber >= released);
    if (!capped && ContinueAtGate(*player, at, *tile, _levelRecord))
        return;
    MapScreen* map = ShowMap();
    if (map == nullptr || capped)
        return;
    const bool nextLocked = world.IsLevelLocked(at.mapId, uint32_t(at.levelNumber) + 1);
    if (!(nextLocked || _levelRecord == 1 || _levelRecord == 2) || uint32_t(at.levelNumber) >= levelCount)
        return;
    if (_levelRecord == 2 && uint32_t(at.areaId + 1) > 2u)
        map->QueueAreaUnlockedIfAtFrontier(at.areaId + 1);
    else if (_levelRecord == 4)
        map->QueueUpdatePopup();
    else
        map->QueueMoveIfAtFrontier();
}

void SummaryWorld::ReturnToMapAfterLoss()
{
    Hud::GetInstance().ShowScreen<MapScreen>(0, false, true, true, false);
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

bool SummaryWorld::ShowLevelInfo(const LevelSummaryResult& _result, bool _fromLoseScreen, bool _advertPlay)
{
    auto* info = Hud::GetInstance().ShowPopup<LevelInfoScreen>(0, false, true, true, false);
    if (info == nullptr)
        return false;
    info->SetLevel(_result.level);
    if (_fromLoseScreen) {
        info->SetPlayMode(_advertPlay ? LevelInfoScreen::kPlainPlay + 1 : LevelInfoScreen::kPlainPlay);
        info->SetOrigin(false, true);
    }
    return true;
}

void SummaryWorld::ShowPurchaseLives()
{
    // The lives shop is made by name; the summary is set aside until it closes.
    constexpr const char* kLivesShop = "PurchaseLivesScreen";
    if (!Hud::IsScreenClassName(kLivesShop)) {
        Engine::LogInfo("summary: no lives to play and no lives shop; the summary stays");
        return;
    }
    Hud::GetInstance().ShowScreenByClassName(kLivesShop);
}

void SummaryWorld::RetryLevel(const LevelSummaryResult& _result)
{
    Hud& hud = Hud::GetInstance();
    auto* running = dynamic_cast<GameScreen*>(hud.FindScreen(Hud::kGameScreenId));
    if (running != nullptr && running->GetGame() != nullptr) {
        running->GetGame()->Restart();
        hud.PopScreen(true);
        return;
    }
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

std::vector<QuestPanelData> SummaryWorld::GetQuestPanels(const LevelSummaryResult& _result)
{
    std::vector<QuestPanelData> panels;
    TQNPlayer* player = Player();
    const Engine::Application* application = Engine::Application::s_current;
    const Questbook::Questbook* book =
        application != nullptr ? application->GetComponent<Questbook::QuestbookDaily>() : nullptr;
    if (player == nullptr || book == nullptr)
        return panels;
    DailyChallengesSaveData& daily = player->GetDailyChallenges();
    for (const char* difficulty : DailyChallengesSaveData::kChallengeNames) {
        if (panels.size() >= size_t(SummaryScreenWin::kMaxQuestPanels))
            break;
        const Engine::String name(difficulty);
        const DailyChallengesSaveData::QuestData* data = daily.GetQuestData(name);
        if (data == nullptr || daily.IsQuestFlagSet(name)
            || std::find(_result.dailyStats.begin(), _result.dailyStats.end(), int32_t(data->m_statId))
                   == _result.dailyStats.end())
            continue;
        const Questbook::QuestbookObject* quest = book->FindQuestByHash(data->m_hash);
        if (quest == nullptr || Lower(quest->GetDifficulty()) == "free")
            continue;
        QuestPanelData panel;
        quest->GetProgress(panel.current, panel.target);
        panel.title = Engine::Localization::GetText(name == Engine::String("Easy") ? "Daily Quest" : "Quest");
        panel.text = Engine::Localization::GetText(quest->GetTitle().CStr());
        panels.push_back(panel);
    }
    return panels;
}

bool SummaryWorld::ShowFreeBoostExplanation(std::function<void()> _onWatch)
{
    TQNPlayer* player = Player();
    if (player == nullptr || player->HasCompletedTutorial(kFreeBoostTutorial))
        return false;
    auto* popup = Hud::GetInstance().ShowPopup<FreeBoostPopup>(1, false, true, true, false);
    if (popup == nullptr)
        return false;
    m_onFreeBoostWatch = std::move(_onWatch);
    popup->SetWatchCallback({this, &SummaryWorld::OnFreeBoostWatch});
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

void SummaryWorld::OnAdvertStarted()
{
    SendAdsEvent("ad_watched", kFreeBoostPlacement);
}

void SummaryWorld::GrantAdvertBoost(int32_t _offerMode)
{
    uint32_t boost = kFallbackBoost;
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
    }
    if (TQNPlayer* player = Player())
        player->SetNumAdsWatched(player->GetNumAdsWatched() + 1);
    Game::PushPendingBoost(boost);
}

Engine::Node* SummaryWorld::MakeTimelineNode(uint32_t _assetId, int32_t _playMode)
{
    Engine::FlashAnimationData* data = FindTimeline(_assetId, "summary");
    return data != nullptr ? new Engine::FlashPlayerNode(data, _playMode, nullptr, true) : nullptr;
}

void SummaryWorld::AddPopBurst(Engine::Node* _node)
{
    Engine::ParticleEffectSet* burst =
        CreatePopEffect(ParticleEffectLibrary::GetInstance(), Engine::Vec2(0.0f, 0.0f), kPopTexture, 1.0f);
    if (burst == nullptr)
        return;
    burst->m_removeWhenFinished = true;
    _node->AddChild(burst);
    burst->Emit(kBurstMs, burst->m_emitterPosition);
    burst->m_emitting = false;
}

} // namespace Kelvane::Fizzgrove
