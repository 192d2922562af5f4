/*
 * Runs the free lives popup from layout load to unload. Loading reads the player's lives and
 * advert state and leaves one panel open, either the lives-full one or the video offer. A press on
 * the watch button starts a video and connects a payout handler; the payout swaps the panels and
 * creates the hearts, which the frame update then moves and retires. m_rewardConnected tells
 * whether the handler is in place, so it is connected once at most and released on payout, unload
 * or destruction.
 */
#include "source/screens/FreeLives/FreeLivesHubScreen.h"

#include "engine/Core/Log.h"
#include "engine/Scenegraph/Window.h"
#include "source/Questbook/GameSettings.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/actors/CollectionAnimationFlash.h"
#include "source/game/hud/InLevelPurchase.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdManager.h"
#include "source/screens/Loading/SpinnerGraphics.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(FreeLivesHubScreen);

namespace {

constexpr uint32_t kPulsePauseMs = 1000;
constexpr uint32_t kHeartPhaseMs[] = {100, 100, 750};
constexpr float kSpinnerX = 100.0f;
constexpr float kSpinnerY = -30.0f;
constexpr int32_t kFullLives = 5;
// The heart's picture in flight.
constexpr uint32_t kHeartTimeline = 0x5A1E0C03;

TQNPlayer* HubPlayer()
{
    // HasPlayer is asked first, so callers get a plain null when there is no player.
    ProgressLogic& progress = ProgressLogic::GetInstance();
    return progress.HasPlayer() ? progress.GetPlayer() : nullptr;
}

Button* FindButton(Dialog* _panel, const char* _name)
{
    return _panel != nullptr ? dynamic_cast<Button*>(_panel->FindWidget(_name, true)) : nullptr;
}

void ShowPanel(Dialog* _panel, bool _visible)
{
    if (_panel != nullptr)
        _panel->SetVisible(_visible);
}

} // namespace

FreeLivesHubScreen::FreeLivesHubScreen() : GUIScreen(kLayoutName, kScreenId, 0) {}

FreeLivesHubScreen::~FreeLivesHubScreen()
{
    // Covers a screen destroyed while a video is still awaited: the signal must not keep a handler
    // on a deleted object.
    DisconnectReward();
}

int32_t FreeLivesHubScreen::GetShownGift(int32_t _lives, int32_t _gift)
{
    // With 2 lives and a gift of 3 the sum 5 is below 6, so 3 is shown. With 4 lives and a gift of
    // 3 the sum is 7, so 5 - 4 = 1 is shown.
    return _lives + _gift < kFullLives + 1 ? _gift : kFullLives - _lives;
}

Dialog* FreeLivesHubScreen::Panel(const char* _name) const
{
    // Looked up anew on each call, so no panel pointer is kept beyond the layout's life.
    Scene* layout = GetLayout();
    return layout != nullptr ? dynamic_cast<Dialog*>(layout->FindWidget(_name)) : nullptr;
}

void FreeLivesHubScreen::OnLayoutLoaded()
{
    Dialog* main = Panel("main");
    Dialog* watch = Panel("watch_video");
    Dialog* added = Panel("lives_added");
    Dialog* full = Panel("lives_full");
    // All four panels are required, since the code below uses watch and added without a null
    // check.
    if (main == nullptr || watch == nullptr || added == nullptr || full == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": a \"main\", \"watch_video\", \"lives_added\" or \"lives_full\" "
                                                     "dialog is missing")
                             .c_str());
        return;
    }
    if (Button* back = FindButton(main, "button_back"))
        back->m_clickSignal.Connect({this, &FreeLivesHubScreen::OnBack});

    TQNPlayer* player = HubPlayer();
    // Without a player the lives count as 0 and the state is off, which leads to the video offer
    // below.
    const int32_t lives = player != nullptr ? player->GetLivesInventory().GetLives() : 0;
    const int32_t state = player != nullptr
        ? GameSettings::GetFreeLivesAdState(player->GetLevelReachedOnCurrentMap(), player->GetLivesAdsWatchedToday(),
                                            lives, player->GetLivesInventory().IsUnlimitedLivesActive())
        : GameSettings::kFreeLivesOff;
    // Only this state has a panel of its own; the others, kFreeLivesOff included, go on to the
    // video offer.
    if (state == GameSettings::kFreeLivesFull) {
        ShowPanel(watch, false);
        ShowPanel(added, false);
        if (Button* okay = FindButton(full, "button_okay")) {
            okay->m_clickSignal.Connect({this, &FreeLivesHubScreen::OnBack});
            Hud::AttachSquashPulse(okay, kPulsePauseMs);
        }
        return;
    }
    ShowPanel(added, false);
    ShowPanel(full, false);
    if (Button* okay = FindButton(added, "button_okay")) {
        okay->m_clickSignal.Connect({this, &FreeLivesHubScreen::OnBack});
        Hud::AttachSquashPulse(okay, kPulsePauseMs);
    }
    if (Button* watchButton = FindButton(watch, "button_watch")) {
        watchButton->m_clickSignal.Connect({this, &FreeLivesHubScreen::OnWatchPressed});
        Hud::AttachSquashPulse(watchButton, kPulsePauseMs);
        m_spinner = Engine::SharedPtr<SpinnerGraphics>(new SpinnerGraphics());
        m_spinner->SetPosition(Engine::Vec2(kSpinnerX, kSpinnerY));
        // As a child of the button the spinner is placed relative to it. It stands still until a
        // video has started.
        watchButton->AddChild(m_spinner.Get());
        m_spinner->Stop();
    }
    // Worked out once from the lives at load time, so the lives-added panel later repeats the
    // number that was offered.
    const Engine::String shown = Engine::String("x") + Engine::String::FromInt(
        GetShownGift(lives, int32_t(GameSettings::GetFreeLivesToGift())));
    watch->SetLabelText("text_value", shown);
    added->SetLabelText("text_value", shown);
}

void FreeLivesHubScreen::OnLayoutUnloaded()
{
    // The handler goes first, so no payout can start hearts on panels that are being unloaded.
    DisconnectReward();
    m_hearts.clear();
    m_spinner = Engine::SharedPtr<SpinnerGraphics>();
    // Hearts dropped in flight no longer raise the shown lives, so the count is brought up to date
    // here.
    if (TQNPlayer* player = HubPlayer())
        player->GetLivesInventory().SyncLives();
}

void FreeLivesHubScreen::OnBack(const Engine::String&)
{
    if (Engine::Window* window = Engine::Window::s_instance)
        window->SetInputEnabled(true);
    Hud::GetInstance().PopScreen(true);
}

void FreeLivesHubScreen::OnWatchPressed(const Engine::String&)
{
    Engine::Adverts::AdManager* adverts = Engine::Adverts::AdManager::GetInstance();
    // A second press while a payout is awaited is ignored; otherwise the handler could be
    // connected twice and run twice for one video.
    if (m_rewardConnected)
        return;
    // The video is asked for before the handler is connected, so a failed start leaves nothing to
    // undo and the button can be pressed again.
    if (adverts == nullptr || !adverts->WatchAdForLives()) {
        Hud::GetInstance().ShowScreen<NoAdvertsAvailable>(1, false, true, true, false);
        return;
    }
    adverts->LivesRewardedSignal.Connect({this, &FreeLivesHubScreen::OnLivesRewarded});
    m_rewardConnected = true;
    if (m_spinner.Get() != nullptr)
        m_spinner->Start();
}

void FreeLivesHubScreen::OnLivesRewarded(int32_t _lives)
{
    // One payout per press: the next video needs a new press, which connects the handler again.
    DisconnectReward();
    if (m_spinner.Get() != nullptr)
        m_spinner->Stop();
    ShowPanel(Panel("watch_video"), false);
    ShowPanel(Panel("lives_added"), true);
    FlyHearts(_lives);
}

void FreeLivesHubScreen::DisconnectReward()
{
    if (!m_rewardConnected)
        return;
    // Cleared even when the advert manager is already gone.
    m_rewardConnected = false;
    if (Engine::Adverts::AdManager* adverts = Engine::Adverts::AdManager::GetInstance())
        adverts->LivesRewardedSignal.Disconnect({this, &FreeLivesHubScreen::OnLivesRewarded});
}

void FreeLivesHubScreen::FlyHearts(int32_t _count)
{
    m_hearts.clear();
    Dialog* added = Panel("lives_added");
    if (added == nullptr)
        return;
    // The HUD's heart, in the panel's own space.
    const Engine::Vec2 target = Hud::GetInstance().GetLivesIconPositionIn(*added);
    const Engine::Node* heartImage = added->FindWidget("image_heart", true);
    // Without the picture the hearts start at the panel's origin; they still fly and still raise
    // the count.
    const Engine::Vec2 start = heartImage != nullptr ? PlaceOf(*heartImage) : Engine::Vec2(0.0f, 0.0f);
    // Hearts follow each other by kHeartStepMs. For 3 lives the delays are 0, 300 and 600 ms and
    // the sounds 167, 168 and 169; a count of 0 creates none.
    for (int32_t i = 0; i < _count; ++i) {
        CollectionAnimationSettings settings;
        settings.type = kHeartKind;
        settings.soundId = kFirstHeartSound + i;
        settings.delay = uint32_t(i) * kHeartStepMs;
        settings.phase1Duration = kHeartPhaseMs[0];
        settings.phase2Duration = kHeartPhaseMs[1];
        settings.phase3Duration = kHeartPhaseMs[2];
        settings.phase4Duration = 0;
        settings.startPosition = start;
        settings.endPosition = target;
        auto heart = std::make_unique<CollectionAnimationFlash>(CollectionAnimation::CellConverter(), added, settings);
        heart->SetVisual(kHeartTimeline, true);
        m_hearts.push_back(std::move(heart));
    }
}

void FreeLivesHubScreen::UpdateScreen(uint32_t _frameTime)
{
    TQNPlayer* player = HubPlayer();
    for (size_t i = 0; i < m_hearts.size();) {
        m_hearts[i]->Update(_frameTime);
        if (m_hearts[i]->IsActive()) {
            ++i;
            continue;
        }
        // The next heart takes this one's place and is updated in the same frame.
        m_hearts.erase(m_hearts.begin() + std::ptrdiff_t(i));
        if (player != nullptr) {
            CurrencyComponent& lives = player->GetLivesInventory().GetLivesCurrency();
            // With 3 shown and 5 real lives, two landing hearts bring the display to 5 and a third
            // changes nothing.
            if (lives.GetDisplayed() < lives.Get())
                lives.SetDisplayed(lives.GetDisplayed() + 1);
        }
    }
}

} // namespace Kelvane::Fizzgrove
