/*
 * Runs the popup shown before a tower level: it fills in the levels left, the progress strip and
 * the event's timer, and starts the level on Play. Everything is looked up when the layout loads
 * and dropped when it unloads. UpdateScreen closes the popup when the event ends, or leaves for
 * the world map if no tower was running at load. OnPlayPressed passes through the content and
 * lives checks before it asks the HUD for the level, and m_levelStarting shuts out further presses
 * meanwhile.
 */
#include "source/screens/ChallengeTower/ChallengeTowerLevelInfoScreen.h"

#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/Window.h"
#include "source/SpecialEvent/ChallengeTowerMapReader.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/ChallengeTowerProgressStrip.h"
#include "source/game/Game.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/gui/TimerWidget.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/screens/ContentScreens/DownloadContentScreen.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(ChallengeTowerLevelInfoScreen);

namespace {

constexpr const char* kInfoTowerEvent = "Challenge_Tower";
constexpr const char* kInfoLivesShop = "PurchaseLivesScreen";

// The running event when it is the tower; null otherwise.
EventChallengeTowerProperties* RunningTower()
{
    return GetCurrentEventAs<EventChallengeTowerProperties>(kInfoTowerEvent);
}

} // namespace

ChallengeTowerLevelInfoScreen::ChallengeTowerLevelInfoScreen()
    : GUIScreen(kLayoutName, ScreenId::kModeInfo, 0),
      // Events end on the device's clock; the server's would count to another end.
      m_timerWidget(std::make_unique<TimerWidget>(TimerWidget::kDeviceTime))
{
}

// Defined here, where TimerWidget and ChallengeTowerProgressStrip are complete types, which their
// unique_ptr members need to delete them.
ChallengeTowerLevelInfoScreen::~ChallengeTowerLevelInfoScreen() = default;

void ChallengeTowerLevelInfoScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    EventChallengeTowerProperties* tower = RunningTower();
    if (root == nullptr)
        return;
    if (tower == nullptr) {
        // The map opens this popup only while the tower runs; one that ended in between leaves.
        Engine::LogError("ChallengeTowerLevelInfoScreen: no challenge tower event is running; back to the world map");
        // Only noted here; UpdateScreen makes the change of screen and can repeat it while the HUD
        // refuses.
        m_leaveForMap = true;
        return;
    }
    const std::shared_ptr<ChallengeTowerMapReader> reader = tower->GetMapReader();
    // Without a map reader the count is 0 and the popup still opens.
    const uint32_t count = reader ? reader->GetLevelCount() : 0;
    const uint32_t unlocked = tower->GetCollectedCount();
    auto* content = dynamic_cast<Dialog*>(root->FindWidget("content"));
    if (content == nullptr) {
        Engine::LogError("ChallengeTowerLevelInfoScreen: the layout has no dialog \"content\"");
        return;
    }
    m_progressStrip = std::make_unique<ChallengeTowerProgressStrip>(*content, EventChallengeTowerProperties::IsHardMode());
    m_playButton = dynamic_cast<Button*>(content->FindWidget("button_play"));
    if (m_playButton != nullptr) {
        m_playButton->SetTouchEnabled(true);
        m_playButton->m_clickSignal.Connect({this, &ChallengeTowerLevelInfoScreen::OnPlayClicked});
        Hud::AttachSquashPulse(m_playButton, kPlayPulsePauseMs);
    }
    if (auto* back = dynamic_cast<Button*>(content->FindWidget("button_back")))
        back->m_clickSignal.Connect({this, &ChallengeTowerLevelInfoScreen::OnBackClicked});
    m_levelNumberText = dynamic_cast<TextLabel*>(content->FindWidget("text_level_num"));
    if (!EventChallengeTowerProperties::IsHardMode())
        if (Engine::Node* hard = root->FindDescendant("hard_mode"))
            hard->SetVisible(false);

    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const size_t collected = player->GetEventSaveDataService().GetRewardTiersCollected(kInfoTowerEvent).size();
    Engine::String text;
    // Compares the reward tiers the player has collected with the number in the grand prize; only
    // a full set reads as completed, whatever the level count says.
    if (collected == tower->GetGrandPrizeCount())
        text = Engine::Localization::GetText("COMPLETED");
    else
        text = Engine::Localization::GetText(count == unlocked ? "%s Level left" : "%s Levels left",
                                             Engine::String::FromInt(int32_t(count) - int32_t(unlocked) + 1));
    if (m_levelNumberText != nullptr)
        m_levelNumberText->SetText(text, true);
    m_timerWidget->Bind(root, tower->GetEndTime(), "timer");
    // A popup without a level passes 0 as the level number.
    m_progressStrip->Refresh(true, m_level != nullptr ? int32_t(m_level->GetNumber()) : 0);
}

void ChallengeTowerLevelInfoScreen::OnLayoutUnloaded()
{
    m_playButton = nullptr;
    m_levelNumberText = nullptr;
    // The strip was built on the layout's content dialog, so it goes when the layout does.
    m_progressStrip.reset();
    m_leaveForMap = false;
    m_levelStarting = false;
}

void ChallengeTowerLevelInfoScreen::GainFocus()
{
    GUIScreen::GainFocus();
    // A level start leaves the flag set and the button off, so both are restored here; otherwise
    // Play would stay dead when the popup comes back to the front.
    m_levelStarting = false;
    if (m_playButton != nullptr)
        m_playButton->SetTouchEnabled(true);
}

void ChallengeTowerLevelInfoScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(true);
}

void ChallengeTowerLevelInfoScreen::UpdateScreen(uint32_t _frameTime)
{
    if (m_leaveForMap) {
        // Tried on each update until the HUD returns a screen. The early return also keeps the
        // timer below from being updated, as it was never bound in this case.
        if (Hud::GetInstance().ShowScreenByClassName("MapScreen") != nullptr)
            m_leaveForMap = false;
        return;
    }
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
    // Closes when the time is up or another event has taken the tower's place. With no current
    // event at all, the popup stays open and the timer is still updated.
    if (event && (event->GetTimeRemaining() == 0 || event->GetEventType() != kInfoTowerEvent)) {
        OnBack(Engine::String());
        return;
    }
    m_timerWidget->Update(_frameTime);
}

void ChallengeTowerLevelInfoScreen::OnPlayPressed()
{
    // A press without a level, or while one is already starting, does nothing.
    if (m_level == nullptr || m_levelStarting)
        return;
    Game::SetPlayingWithGuestBird(false);
    if (Engine::Window* window = Engine::Window::s_instance)
        window->SetInputEnabled(true);
    AudioManager::GetInstance().Resume();
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    DLCManager* content = registry != nullptr ? registry->GetService<DLCManager>() : nullptr;
    // Queues the missing packs but does not stop the press; whether this level can start is
    // decided by its own check further down.
    if (content != nullptr && !content->AreEnabledPacksReady())
        content->QueuePendingPacks();
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Stamped before the checks below, so a press that ends at the download notice or the lives
    // shop counts as well.
    if (MapProgress* tower = player->GetWorldProgress().GetMapProgress(kChallengeTowerMapId))
        tower->StampProgressTime();
    Hud& hud = Hud::GetInstance();
    // Checked ahead of the lives, so a player is not sent to the shop for a level that could not
    // start anyway. Without a DLCManager the check is skipped.
    if (content != nullptr && !content->ArePacksForLevelReady(int32_t(m_level->GetNumber()))) {
        Engine::LogInfo(("ChallengeTowerLevelInfoScreen: the content of tower level " + std::to_string(m_level->GetNumber())
                         + " is not downloaded; the download notice shows instead")
                            .c_str());
        hud.ShowPopup<DownloadContentScreen>(1, false, true, true, false);
        return;
    }
    if (!player->HasLivesToPlay()) {
        // The lives shop lives above this layer: asked for by name.
        hud.ShowScreenByClassName(kInfoLivesShop);
        return;
    }
    // Set before StartLevel, so a press arriving during the call is turned away at the top. After
    // a successful start it stays set until GainFocus or the unloading of the layout clears it.
    m_levelStarting = true;
    if (m_playButton != nullptr)
        m_playButton->SetTouchEnabled(false);
    if (hud.StartLevel(m_level) == nullptr) {
        // The router refused now (a transition runs): the player may press again.
        m_levelStarting = false;
        if (m_playButton != nullptr)
            m_playButton->SetTouchEnabled(true);
    }
}

} // namespace Kelvane::Fizzgrove
