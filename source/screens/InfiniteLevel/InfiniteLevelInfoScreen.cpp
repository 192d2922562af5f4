#include "source/screens/InfiniteLevel/InfiniteLevelInfoScreen.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/Log.h"
#include "engine/Scenegraph/Window.h"
#include "source/audio/AudioManager.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/gui/Button.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/GameDownloader.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"
#include "source/screens/ContentScreens/DownloadContentScreen.h"
#include "source/screens/GuestBird/PurchaseGuestBirdTicketScreen.h"
#include "source/screens/InfiniteLevel/RewardListScreen.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(InfiniteLevelInfoScreen);

namespace {

constexpr uint32_t kPlayPulsePauseMs = 1000;
constexpr int32_t kShotSoundGain = 256;
// The analytics source of a ticket given back.
constexpr const char* kTicketGivenBack = "give_back";

} // namespace

InfiniteLevelInfoScreen::~InfiniteLevelInfoScreen()
{
    Engine::DidBecomeActiveChannel.RemoveListener(this, &InfiniteLevelInfoScreen::OnBecameActive);
}

void InfiniteLevelInfoScreen::OnLayoutLoaded()
{
    // The board is asked afresh; the panel waits for its answer when it shows the week's.
    InfiniteLevelManager* endless = Endless();
    if (endless != nullptr)
        endless->GetLeaderboard().RequestLeaderboard("");
    // Every run of the day is drawn from the day's seed.
    InfiniteLevelUtils::SeedRandomByDay();
    if (auto* close = dynamic_cast<Button*>(FindPanelWidget(*this, "main", "button_close"))) {
        close->m_clickSignal.Disconnect({this, &InfiniteLevelInfoScreen::OnClose});
        close->m_clickSignal.Connect({this, &InfiniteLevelInfoScreen::OnClose});
    }
    if (auto* rewards = dynamic_cast<Button*>(FindPanelWidget(*this, "main", "meta_rewards_button"))) {
        rewards->m_clickSignal.Disconnect({this, &InfiniteLevelInfoScreen::OnRewards});
        rewards->m_clickSignal.Connect({this, &InfiniteLevelInfoScreen::OnRewards});
    }
    const auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    const auto* link = services != nullptr ? services->GetService<Crosslane_Legacy::ConnectivityService>() : nullptr;
    InfiniteLevelLeaderboardScreen::View view;
    view.root = GetLayout();
    view.online = link != nullptr && link->IsConnected();
    view.nextResetTime = InfiniteLevelManager::GetNextResetTime();
    if (endless != nullptr) {
        view.client = &endless->GetLeaderboard();
        view.weeklyEnabled = endless->IsWeeklyFeatureEnabled();
        view.weeklyShown = endless->IsRealWeeklyLeaderboardShown();
        view.dailyRewards = endless->GetRewardTierUI(InfiniteLevelUtils::eRecurrence_Daily);
        for (size_t slot = 0; slot < view.dailyRewards.size(); ++slot)
            view.requirements.push_back(endless->GetRewardRequirement(InfiniteLevelUtils::eRecurrence_Daily, int32_t(slot)));
    }
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player != nullptr)
        view.collectedForDay = player->GetInfiniteLevelSaveData().collected_for_day;
    m_panel = std::make_unique<InfiniteLevelLeaderboardScreen>();
    m_panel->Init(view);
    Game::SetOriginScreenName("level_info_screen");
    m_closeRequested = m_restartIssued = false;
    // The run plays over the background saved for the mode (the first one while its area is not here).
    if (MapDescriptionLevel* level = ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(kEndlessMap, 1);
        level != nullptr && player != nullptr)
        level->SetBackground(InfiniteLevelManager::GetBackgroundIdentifier(player->GetInfiniteLevelSaveData()));
    Game::SetPlayingWithGuestBird(false);
    if (player != nullptr)
        player->GetWorldProgress().SetMergeMovesPosition(false);
    m_play = dynamic_cast<Button*>(FindPanelWidget(*this, "main", "Meta_Play_Button"));
    if (m_play != nullptr) {
        m_play->m_clickSignal.Disconnect({this, &InfiniteLevelInfoScreen::OnPlayClicked});
        m_play->m_clickSignal.Connect({this, &InfiniteLevelInfoScreen::OnPlayClicked});
        m_play->SetTouchEnabled(true);
        Hud::AttachSquashPulse(m_play, kPlayPulsePauseMs);
    }
}

void InfiniteLevelInfoScreen::OnPlayPressed()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr || (m_play != nullptr && !m_play->IsTouchEnabled()))
        return;
    if (!IsContentReady())
        return;
    Hud& hud = Hud::GetInstance();
    if (!player->SpendInfiniteLevelTickets(1)) {
        // The hub stays open behind the shop; a purchase plays on when it has focus again.
        if (auto* shop = hud.ShowPopup<PurchaseGuestBirdTicketScreen>(1, true))
            shop->SetupTicketBundles(PurchaseGuestBirdTicketScreen::kModeEndless);
        return;
    }
    if (Engine::Window::s_instance != nullptr)
        Engine::Window::s_instance->SetInputEnabled(true);
    AudioManager::GetInstance().Resume();
    LoadShotSounds();
    if (m_play != nullptr)
        m_play->SetTouchEnabled(false);
    // Only a run under the hub starts again: a level left earlier keeps its game on the
    // cached screen behind the map, and restarting that would start nothing in front.
    auto* level = dynamic_cast<GameScreen*>(hud.FindCachedScreen("GameScreen"));
    Engine::Window* window = Engine::Window::s_instance;
    if (level != nullptr && level->GetGame() != nullptr && window != nullptr && window->GetTopFullScreen() == level) {
        // The endless level still runs under the hub: it starts again, once.
        if (!m_restartIssued) {
            if (Engine::Window::s_instance != nullptr)
                Engine::Window::s_instance->SetInputEnabled(false);
            m_restartIssued = true;
            level->GetGame()->Restart();
            m_closeRequested = true;
        }
        return;
    }
    if (hud.StartLevel(ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(kEndlessMap, 1)) != nullptr)
        return;
    // No run started (its level does not load): the ticket comes back and Play stays usable.
    player->AddInfiniteLevelTickets(1, kTicketGivenBack);
    ProgressLogic::GetInstance().SavePlayer();
    if (m_play != nullptr)
        m_play->SetTouchEnabled(true);
}

bool InfiniteLevelInfoScreen::IsContentReady()
{
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    if (services == nullptr)
        return true;
    if (auto* downloader = services->GetService<GameDownloader>(); downloader != nullptr && downloader->HasPendingInstalls())
        downloader->InstallPending(0);
    auto* content = services->GetService<DLCManager>();
    if (content == nullptr)
        return true;
    if (!content->AreEnabledPacksReady())
        content->QueuePendingPacks();
    // A catalogue without the pack leaves the mode's content to the bundle. On its way
    // counts: the level's own loading waits for the rest.
    if (content->GetPack(kContentPack) == nullptr || content->IsPackQueued(kContentPack))
        return true;
    Engine::LogInfo((std::string("InfiniteLevelInfoScreen: the content pack \"") + kContentPack
                     + "\" is not downloaded; the download notice shows instead")
                        .c_str());
    if (auto* notice = Hud::GetInstance().ShowPopup<DownloadContentScreen>(1, false, true, true, false))
        notice->SetCloseWhenDone(true);
    return false;
}

void InfiniteLevelInfoScreen::LoadShotSounds()
{
    AudioManager& audio = AudioManager::GetInstance();
    for (int32_t i = 0; i < kShotSoundCount; ++i) {
        // The map lets these ids go; whatever holds them now gives way to the shots.
        const int32_t id = kFirstShotSound + i;
        audio.UnloadSound(id);
        audio.RegisterClip(id, ("audio/sfx/treetrunk_shoot_0" + std::to_string(i + 1)).c_str(), kShotSoundGain);
    }
}

void InfiniteLevelInfoScreen::OnTransitionInStarted()
{
    GUIScreen::OnTransitionInStarted();
    Engine::DidBecomeActiveChannel.RemoveListener(this, &InfiniteLevelInfoScreen::OnBecameActive);
    Engine::DidBecomeActiveChannel.AddListener(this, &InfiniteLevelInfoScreen::OnBecameActive);
}

void InfiniteLevelInfoScreen::OnTransitionOutStarted()
{
    GUIScreen::OnTransitionOutStarted();
    Engine::DidBecomeActiveChannel.RemoveListener(this, &InfiniteLevelInfoScreen::OnBecameActive);
}

void InfiniteLevelInfoScreen::GainFocus()
{
    GUIScreen::GainFocus();
    if (m_play != nullptr)
        m_play->SetTouchEnabled(true);
    // Back from the ticket shop after buying endless tickets: the play goes on at once.
    auto* shop = Hud::GetInstance().GetCachedScreen<PurchaseGuestBirdTicketScreen>();
    if (shop->GetMode() == PurchaseGuestBirdTicketScreen::kModeEndless
        && shop->GetResult() == PurchaseGuestBirdTicketScreen::kResultBought) {
        shop->SetResult(PurchaseGuestBirdTicketScreen::kResultOpen);
        OnPlayPressed();
    }
}

InfiniteLevelManager* InfiniteLevelInfoScreen::Endless()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<InfiniteLevelManager>() : nullptr;
}

void InfiniteLevelInfoScreen::OnRewards(const Engine::String& /*_button*/)
{
    // The hub is set aside and comes back when the list closes.
    Hud::GetInstance().ShowPopup<RewardListScreen>(1, false, true, true, false);
}

void InfiniteLevelInfoScreen::OnLayoutUnloaded()
{
    m_panel.reset();
    m_play = nullptr;
}

void InfiniteLevelInfoScreen::UpdateScreen(uint32_t _frameTime)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (m_panel)
        m_panel->Update(float(_frameTime), player != nullptr ? player->GetInfiniteLevelTickets() : 0);
    // A record that has not taken a day yet has no period to leave.
    int16_t day = 0;
    int32_t week = 0;
    const InfiniteLevelManager* endless = Endless();
    if (endless != nullptr && player != nullptr && player->GetInfiniteLevelSaveData().day >= 0
        && endless->HasDayOrWeekChanged(day, week))
        m_closeRequested = true;
    Hud& hud = Hud::GetInstance();
    if (m_closeRequested && hud.GetTopScreen() == this && hud.CanShowScreen()) {
        m_closeRequested = false;
        hud.PopScreen(true);
    }
}

bool InfiniteLevelInfoScreen::HandleBack()
{
    Hud::GetInstance().PopScreen();
    return true;
}

} // namespace Kelvane::Fizzgrove
