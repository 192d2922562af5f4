#include "source/game/GameEndedState.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/DeviceServices.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "source/Questbook/GameSettings.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/Achievements.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/BirdDailyStats.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/RateAppScreen.h"
#include "source/game/actors/CharacterManager.h"
#include "source/game/base/Score.h"
#include "source/game/hud/LevelHud.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/maphud/IMapEntry.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/state/AppToggles.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {
constexpr const char* kCollectionEvent = "Collection_Mini";
constexpr uint32_t kStatEventItemsCollected = 49;
constexpr const char* kWinStreakEvent = "Local_Win_Streak";
// The analytics action of a ticket handed back.
constexpr const char* kTicketGivenBack = "give_back";

// The profile's win-streak record while the win-streak manager is active, else null.
RemoteWinStreakEventSaveData* ActiveWinStreak(TQNPlayer& _player)
{
    const WinStreakManager* manager = WinStreakManager::Find();
    if (manager == nullptr || manager->GetState() < 1)
        return nullptr;
    return dynamic_cast<RemoteWinStreakEventSaveData*>(_player.GetEventSaveDataService().FindEventSaveData(kWinStreakEvent));
}

// The current pig caught: the event's next pig is at large, with no escapes yet.
void RecordWantedPigCaught(EventSaveDataService& _saves)
{
    _saves.AddPoppedWantedPig();
    _saves.SetLastCaughtWantedPigName(_saves.GetWantedPigName());
    _saves.SetHasJustCaughtWantedPig(true);
    _saves.ClearWantedPigIndex();
    _saves.SetNumberOfEscapes(0);
    _saves.RecordWantedPigCaughtLevel();
    if (auto* wanted = GetCurrentEventAs<EventWantedPigsProperties>("Wanted_Pigs")) {
        wanted->SetEscaped(false);
        wanted->ReloadFromSaveData();
        wanted->OnWantedPigsActivated();
    }
}

// A won tower floor keeps its score and stars, opens the floor above and stamps the tower's
// progress; the floor is no longer running, so a restart does not take the tower back.
void RecordChallengeTowerWin(Game* _game, TQNPlayer& _player)
{
    _player.GetEventSaveDataService().SetChallengeTowerResetProgress(false);
    const MapDescriptionLevel& level = *_game->GetLevel();
    ProgressLogic& progress = ProgressLogic::GetInstance();
    progress.RecordStarsAndScore(level, _game->GetScore()->GetScore(), uint32_t(_game->GetScore()->GetStars()));
    WorldProgress& world = _player.GetWorldProgress();
    const uint32_t next = level.GetNumber() + 1;
    const MapDescription* tower = progress.GetWorldDataModel().GetMap(kChallengeTowerMapId);
    if (tower != nullptr && tower->GetLevel(next) != nullptr && world.IsLevelLocked(kChallengeTowerMapId, next))
        world.SetLevelLocked(kChallengeTowerMapId, next, false);
    if (MapProgress* map = world.GetMapProgress(kChallengeTowerMapId))
        map->StampProgressTime();
}

// Not a level-blast, tower or endless level: a win counts for the bird, the day and the
// achievements.
bool CountsAsMapLevelWin(Game* _game)
{
    const int32_t mapId = _game->GetLevel()->GetMapId();
    return mapId != kLevelBlastMapId && mapId != kChallengeTowerMapId && _game->GetLevelMode() != Game::kModeEndless;
}

// The achievements and the leaderboards' values for the stars the level has now; unlocking
// or setting them again changes nothing.
void RecordMapLevelStars(Game* _game, TQNPlayer& _player)
{
    const MapDescriptionLevel& level = *_game->GetLevel();
    OnLevelCompletedForAchievements(level, _player);
    OnLevelWonForAchievements(level, uint32_t(_game->GetScore()->GetStars()), _player);
    UpdateStarsLeaderboardValue(ProgressLogic::GetInstance().GetWorldDataModel(), _player);
    UpdateFeathersLeaderboardValue(_player);
}

// As the win is decided: the won map level counts for its bird and the day's challenges and
// leaves the pending list.
void RecordDecidedMapLevelWin(Game* _game, TQNPlayer& _player)
{
    if (!CountsAsMapLevelWin(_game))
        return;
    _player.AddLevelsComplete(_game->GetCharacterManager()->GetCharacterNumber(), 1);
    _player.AddDailyStat(DailyChallengesSaveData::kDaily_LevelsComplete, 1);
    if (const int32_t own = GetBirdDailyStats(_game->GetCharacterManager()->GetCharacterNumber()).levelsComplete;
        own != 0)
        _player.AddDailyStat(DailyChallengesSaveData::eChallenge(own), 1);
    RecordMapLevelStars(_game, _player);
    _player.ClearPendingLevel(_game->GetLevel()->GetNumber());
}

// At the level's end: the golden feather, known once the celebration's score is, and the
// stars the celebration may have raised.
void RecordMapLevelWin(Game* _game, TQNPlayer& _player)
{
    if (!CountsAsMapLevelWin(_game))
        return;
    if (_game->GetStats().GetStat(GameStats::kFeatherEarned) == 1) {
        _player.AddDailyStat(DailyChallengesSaveData::kDaily_GoldFeathersEarned, 1);
        if (!_game->GetLevel()->IsGuestBirdChallenge())
            ClientSideAnalytics::GetInstance().GoldFeatherEarned();
    }
    RecordMapLevelStars(_game, _player);
}

// The current event's progress after the level: +1 for a win, -1 for a loss.
void ReportEventProgress(bool _won)
{
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
    if (!event)
        return;
    ClientSideAnalytics::GetInstance().EventProgress(event->GetId(), event->GetEventType(), _won ? 1 : -1,
                                                     int32_t(event->GetCollectedCount()), int32_t(event->GetTargetCount()),
                                                     event->GetSecondsLeft(Engine::Time::Now()));
}

// Guest-bird challenges and endless levels keep out of the win streak.
bool CountsForWinStreak(Game* _game)
{
    return !_game->GetLevel()->IsGuestBirdChallenge() && _game->GetLevelMode() != Game::kModeEndless;
}

// A won level that the win-streak summary would follow: the streak unlocked (state 2 or
// more) and the level at least one before the first of the streak's levels.
bool IsWinStreakSummaryLevel(Game* _game, TQNPlayer& _player)
{
    const WinStreakManager* manager = WinStreakManager::Find();
    if (manager == nullptr || manager->GetState() < 2)
        return false;
    const RemoteWinStreakEventSaveData* streak = ActiveWinStreak(_player);
    const uint32_t lowest = streak != nullptr && !streak->active_levels.empty() ? *streak->active_levels.begin() : 0;
    return _game->GetLevel()->GetNumber() + 1 >= lowest;
}

// A guest-bird challenge played with the guest bird while the local challenge runs: its
// wins count towards the challenge's rewards.
bool CountsForGuestBirdChallenge(Game* _game)
{
    return _game->GetLevelMode() != Game::kModeEndless && Game::IsPlayingWithGuestBird() &&
           GetAppToggles().localGuestBirds && _game->GetLevel()->IsGuestBirdChallenge();
}

// The collection's items the level has brought in beyond those already recorded, each
// added (and announced) once.
void RecordCollectionItems(Game* _game, TQNPlayer& _player)
{
    const EventService* events = EventService::Find();
    if (events == nullptr || !events->IsEventRunning(kCollectionEvent))
        return;
    const uint32_t items = uint32_t(std::max(_game->GetStats().GetStat(kStatEventItemsCollected), 0));
    uint32_t& recorded = _game->GetRecordedEventShares().collectionItems;
    if (items <= recorded)
        return;
    _player.GetEventSaveDataService().AddCollectionProgress(items - recorded);
    recorded = items;
}

// A guest-bird challenge level played with the bird ends on the guest bird's own popups.
bool IsGuestBirdSummaryLevel(Game* _game)
{
    return _game->GetLevel()->IsGuestBirdChallenge() && Game::IsPlayingWithGuestBird();
}

// Made by name: the tower's and the guest bird's screens sit above the level.
constexpr const char* kGuestBirdWinScreen = "GuestBirdWinScreen";
constexpr const char* kGuestBirdLoseScreen = "GuestBirdLoseScreen";
constexpr const char* kTowerMapScreen = "ChallengeTowerMapScreen";
constexpr const char* kEndlessSummaryScreen = "SummaryScreenWinInfiniteLevel";
constexpr const char* kTowerLoseScreen = "ChallengeTowerLoseScreen";
constexpr const char* kWinStreakWinScreen = "WinStreakWinScreen";
constexpr const char* kWinStreakLoseScreen = "WinStreakLoseScreen";
constexpr const char* kLevelBlastLoseScreen = "LevelBlastLoseScreen";

// Whether the plain win summary follows the won level, the rate prompt with it.
bool FollowsWithSummaryScreenWin(Game* _game, TQNPlayer& _player)
{
    // A won tower floor goes back to the tower map.
    if (_game->GetLevel()->GetMapId() == kChallengeTowerMapId)
        return false;
    // A guest-bird challenge, an endless run and a streak level have their own popups.
    if (IsGuestBirdSummaryLevel(_game) || _game->GetLevelMode() == Game::kModeEndless)
        return false;
    return !IsWinStreakSummaryLevel(_game, _player);
}

// The lose popup of a special level, made by name (it sits above the level); null for the
// plain one.
const char* SpecialLoseScreen(Game* _game, TQNPlayer& _player)
{
    const MapDescriptionLevel& level = *_game->GetLevel();
    if (level.GetMapId() == kChallengeTowerMapId)
        return kTowerLoseScreen;
    if (level.GetMapId() == kLevelBlastMapId)
        return kLevelBlastLoseScreen;
    const WinStreakManager* manager = WinStreakManager::Find();
    const RemoteWinStreakEventSaveData* streak = ActiveWinStreak(_player);
    if (streak != nullptr && streak->primary_collected != 0 && manager->IsRewardTierReached(level.GetNumber()))
        return kWinStreakLoseScreen;
    return nullptr;
}
} // namespace

void GameEndedState::OnEnter(Game* _game)
{
    if (!_game->IsFirstShotFired()) {
        // Left before playing: nothing is recorded.
        AudioManager& audio = AudioManager::GetInstance();
        audio.StopMusic();
        audio.PlayMusic(kMapMusic);
        // A tower floor left unplayed goes back to the tower and changes nothing else.
        if (_game->GetLevel()->GetMapId() == kChallengeTowerMapId) {
            Hud::GetInstance().ShowScreenByClassName(kTowerMapScreen);
            return;
        }
        // The map lives in the screens above this layer: it is asked for by name; the title
        // screen stands in where no map is built.
        Engine::Screen* map = Hud::GetInstance().ShowScreenByClassName("MapScreen");
        if (map == nullptr)
            Hud::GetInstance().ShowSignIn();
        // An unplayed endless level gives its ticket back and goes back to its mode's screen;
        // leaving a streak level unplayed breaks the streak all the same. Either is saved at
        // once, so a restart keeps it.
        TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
        RemoteWinStreakEventSaveData* streak = ActiveWinStreak(player);
        if (_game->GetLevelMode() == Game::kModeEndless) {
            player.AddInfiniteLevelTickets(1, kTicketGivenBack);
            ProgressLogic::GetInstance().SavePlayer();
            if (auto* entry = dynamic_cast<IMapEntry*>(map))
                entry->SetMap(IMapEntry::kEndlessModeAction);
        } else if (streak != nullptr && !_game->GetLevel()->IsGuestBirdChallenge()) {
            streak->ResetStreak(Engine::Time::Now());
            ProgressLogic::GetInstance().SavePlayer();
        }
        return;
    }
    // What is recorded now is what every screen shows from here on.
    _game->GetScore()->Freeze();
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    if (_game->GetLevelMode() == Game::kModeEndless)
        RecordEndlessRun(_game, player);
    else if (m_won && CountsForGuestBirdChallenge(_game))
        RecordGuestBirdChallenge(_game, player);
    _game->GetHud()->CloseSettings();
    _game->SetScreenDarken(true, 0.0f);
    _game->RecordLevelResult(m_won);
    if (m_won)
        RecordWonEventResults(_game, player);
    ReportEventProgress(m_won);
    Hud::GetInstance().SetLeaderboardLevel(int32_t(_game->GetLevel()->GetNumber()));
    const bool tower = _game->GetLevel()->GetMapId() == kChallengeTowerMapId;
    if (tower)
        player.GetEventSaveDataService().SetChallengeTowerResetProgress(false);
    const GameStats& stats = _game->GetStats();
    ClientSideAnalytics::GetInstance().LevelEnd([&](uint32_t _id) { return stats.GetStat(_id); },
                                                [&](uint32_t _id) { return stats.GetStringStat(_id); });
    if (m_won)
        m_rateAppDue = FollowsWithSummaryScreenWin(_game, player) && DecideRateApp();
    // The map reads it back: straight after a loss it shows the news. A tower floor won
    // returns to the tower, not the map, and leaves it unset.
    if (!m_won)
        _game->GetScreen()->SetLevelResult(GameScreen::kResultLost);
    else if (!tower)
        _game->GetScreen()->SetLevelResult(GameScreen::kResultWon);
    m_summaryPending = !ShowSummary(_game);
    // A lost floor takes the tower back to its start, unless every prize is already won.
    if (!m_won && tower)
        player.CheckChallengeTowerReset(false);
    if (m_won)
        RecordMapLevelWin(_game, player);
    // A lost streak is broken only once its lose screen has it at stake.
    if (!m_won && CountsForWinStreak(_game)) {
        if (RemoteWinStreakEventSaveData* streak = ActiveWinStreak(player))
            streak->ResetStreak(Engine::Time::Now());
    }
    GameServicesManager& services = GameServicesManager::GetInstance();
    services.ReportLeaderboardScores(player);
    services.ReportAllAchievements(player);
    // The event records are the profile's: they are saved with it.
    ProgressLogic::GetInstance().SavePlayer();
}

void GameEndedState::RecordWonEventResults(Game* _game, TQNPlayer& _player)
{
    // The celebration's shots may have raised the items, score and stars since the win was decided.
    RecordCollectionItems(_game, _player);
    RecordBestEventResult(_game, _player);
    // A won floor reaches the cloud at once, where the tower's event reads it.
    if (_game->GetLevel()->GetMapId() == kChallengeTowerMapId)
        _player.RequestCloudSync();
}

void GameEndedState::RecordBestEventResult(Game* _game, TQNPlayer& _player)
{
    if (_game->GetLevel()->GetMapId() == kLevelBlastMapId) {
        EventSaveDataService& saves = _player.GetEventSaveDataService();
        const uint32_t stars = uint32_t(_game->GetScore()->GetStars());
        ProgressLogic::GetInstance().RecordStarsAndScore(*_game->GetLevel(), _game->GetScore()->GetScore(), stars);
        if (stars > saves.GetLevelBlastStars())
            saves.SetLevelBlastStars(stars);
    }
    if (_game->GetLevel()->GetMapId() == kChallengeTowerMapId)
        RecordChallengeTowerWin(_game, _player);
}

void GameEndedState::RecordDecidedWin(Game* _game, TQNPlayer& _player)
{
    if (Game::IsWantedPigLevel())
        RecordWantedPigCaught(_player.GetEventSaveDataService());
    RecordBestEventResult(_game, _player);
    RecordDecidedMapLevelWin(_game, _player);
    RecordCollectionItems(_game, _player);
    if (CountsForGuestBirdChallenge(_game))
        RecordGuestBirdChallenge(_game, _player);
    RemoteWinStreakEventSaveData* streak = CountsForWinStreak(_game) ? ActiveWinStreak(_player) : nullptr;
    if (streak == nullptr)
        return;
    WinStreakManager* manager = WinStreakManager::Find();
    if (!manager->IsRewardTierReached(_game->GetLevel()->GetNumber()))
        return;
    streak->AddWin();
    manager->CheckReachedRewards();
    manager->RebuildActiveLevels(true);
}

void GameEndedState::Update(Game* _game, uint32_t)
{
    // A popup closing as the level ended holds the summary back a frame or so.
    if (m_summaryPending)
        m_summaryPending = !ShowSummary(_game);
}

namespace {

// What the summary shows beyond score and stars: the record flag, the level-blast
// best, the daily statistics the level moved and whether a lost event level's retry is free.
void FillSummaryExtras(Game* _game, LevelSummaryResult& _result)
{
    constexpr uint32_t kStatProgressImproved = 40;
    _result.newHighScore = _game->GetStats().GetStat(kStatProgressImproved) == 1;
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player != nullptr)
        _result.levelBlastBestScore = player->GetEventSaveDataService().GetLevelBlastBestScore();
    for (const DailyChallengesSaveData::eChallenge stat : _game->GetStats().GetChangedDailyStats())
        _result.dailyStats.push_back(int32_t(stat));
    if (_result.mapId == kLevelBlastMapId || _result.challengeTower) {
        const EventService* events = EventService::Find();
        const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
        _result.freeRetry = event && event->LoseLifeOnFail();
    }
}

bool IsAdvertOfferPossible()
{
    const Engine::Adverts::AdManager* adverts = Engine::Adverts::AdManager::GetInstance();
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    const auto* link = registry != nullptr ? registry->GetService<Crosslane_Legacy::ConnectivityService>() : nullptr;
    return adverts != nullptr && adverts->IsAdAvailable() && link != nullptr && link->IsConnected();
}

// 3 a video for the running boost-advert event's boost, 2 one for a random free boost, 1 none.
int32_t ChooseLoseOffer(Game* _game)
{
    const MapDescriptionLevel* level = _game->GetLevel();
    if (level == nullptr || level->GetMapId() == kChallengeTowerMapId || level->IsGuestBirdChallenge()
        || !IsAdvertOfferPossible())
        return BaseSummaryScreenLose::eOffer_None;
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const uint32_t reached = player != nullptr ? player->GetWorldProgress().GetLevelReached(kMainMapId) : 0;
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
    if (events != nullptr && events->IsEventRunning(Engine::String("Boost_Adverts")) && event
        && int64_t(reached) >= int64_t(event->GetLevelUnlocked()))
        return BaseSummaryScreenLose::eOffer_EventAdvert;
    if (GameSettings::IsIncentivisedAdAvailable(reached))
        return BaseSummaryScreenLose::eOffer_Advert;
    return BaseSummaryScreenLose::eOffer_None;
}

} // namespace

bool GameEndedState::ShowSummary(Game* _game)
{
    LevelSummaryResult result;
    result.score = int32_t(_game->GetScore()->GetScore());
    result.stars = _game->GetScore()->GetStars();
    result.featherEarned = _game->GetStats().GetStat(GameStats::kFeatherEarned) == 1;
    result.level = _game->GetLevel();
    if (result.level != nullptr) {
        result.levelNumber = result.level->GetNumber();
        result.hardLevel = result.level->IsHardLevel();
        result.mapId = result.level->GetMapId();
        result.challengeTower = result.mapId == kChallengeTowerMapId;
        result.objective = result.level->GetGameObjective();
    }
    FillSummaryExtras(_game, result);
    Hud& hud = Hud::GetInstance();
    if (m_won && _game->GetLevel()->GetMapId() == kChallengeTowerMapId) {
        Engine::Screen* tower = hud.ShowScreenByClassName(kTowerMapScreen);
        // Back on the tower the next floor's info opens; rewards queued for the map come first.
        auto* entry = dynamic_cast<IMapEntry*>(tower);
        if (entry != nullptr && !ProgressLogic::GetInstance().GetPlayer()->HasPendingEventRewards())
            entry->SetMap(IMapEntry::kTowerLevelInfoAction);
        return tower != nullptr;
    }
    // An endless run has its own summary, made by name: it sits above the level.
    if (m_won && _game->GetLevelMode() == Game::kModeEndless)
        return hud.ShowScreenByClassName(kEndlessSummaryScreen) != nullptr;
    if (IsGuestBirdSummaryLevel(_game)) {
        if (m_won) {
            auto* summary = dynamic_cast<BaseWinScreen*>(hud.ShowScreenByClassName(kGuestBirdWinScreen));
            if (summary != nullptr)
                summary->SetResult(result);
            return summary != nullptr;
        }
        auto* summary = dynamic_cast<BaseSummaryScreenLose*>(hud.ShowScreenByClassName(kGuestBirdLoseScreen));
        if (summary == nullptr)
            return false;
        summary->SetPlayerQuit(_game->GetScreen()->IsQuitRequested());
        summary->SetOfferMode(BaseSummaryScreenLose::eOffer_None);
        summary->SetResult(result);
        return true;
    }
    if (m_won && m_rateAppDue && !Engine::HasStoreReview()) {
        // The rate screen first; it shows the summary prepared here once answered.
        if (!hud.CanShowScreen())
            return false;
        SummaryScreenWin* summary = hud.PreparePopup<SummaryScreenWin>(0);
        summary->SetResult(result);
        summary->SetRequestStoreReview(false);
        return hud.ShowPopup<RateAppScreen>() != nullptr;
    }
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // The popups of special levels sit above the level, made by name.
    if (m_won && IsWinStreakSummaryLevel(_game, player)) {
        auto* summary = dynamic_cast<BaseWinScreen*>(hud.ShowScreenByClassName(kWinStreakWinScreen));
        if (summary != nullptr)
            summary->SetResult(result);
        return summary != nullptr;
    }
    if (m_won) {
        auto* summary = hud.ShowScreenByName<SummaryScreenWin>(0);
        if (summary == nullptr)
            return false;
        summary->SetResult(result);
        summary->SetRequestStoreReview(m_rateAppDue);
        return true;
    }
    const char* special = SpecialLoseScreen(_game, player);
    auto* summary = special != nullptr ? dynamic_cast<BaseSummaryScreenLose*>(hud.ShowScreenByClassName(special))
                                       : hud.ShowScreenByName<GeneralLoseScreen>(0);
    if (summary == nullptr)
        return false;
    if (auto* streakScreen = dynamic_cast<IWinStreakLoseScreen*>(summary)) {
        const RemoteWinStreakEventSaveData* streak = ActiveWinStreak(player);
        streakScreen->SetWinStreakInfo(streak->award_consumed, int32_t(streak->primary_collected),
                                       WinStreakManager::Find()->GetRewardTierIconIds());
    }
    summary->SetPlayerQuit(_game->GetScreen()->IsQuitRequested());
    summary->SetOfferMode(ChooseLoseOffer(_game));
    summary->SetResult(result);
    return true;
}

void GameEndedState::OnExit(Game*)
{
    AudioManager::GetInstance().StopMusic();
    m_won = false;
    m_summaryPending = false;
    m_rateAppDue = false;
}

} // namespace Kelvane::Fizzgrove
