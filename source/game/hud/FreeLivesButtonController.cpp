/*
 * Turns the player's free-lives figures into an offer state and applies it to the button, and runs
 * the advert that a press asks for. Refresh computes the state and hands it to SetState only when
 * it differs from the stored one. A press goes to the advert manager; the reward signal is
 * connected just while an advert is awaited, and its arrival ends the wait and closes the top
 * screen.
 */
#include "source/game/hud/FreeLivesButtonController.h"

#include "crosslane/Hivelet/HiveletAdsService.h"
#include "crosslane/ServiceManager.h"
#include "source/Questbook/GameSettings.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/game/hud/NoAdvertsAvailable.h"

namespace Kelvane::Fizzgrove {

// The popup has no source file of its own; it is made by name where it is shown.
KELVANE_REGISTER_CLASS(NoAdvertsAvailable);

namespace {

// The advert tracking event of an offer being shown.
constexpr int32_t kTrackOfferShown = 2;

void Show(Engine::Node* _node, bool _visible)
{
    if (_node)
        _node->SetVisible(_visible);
}

} // namespace

FreeLivesButtonController::FreeLivesButtonController(Button* _button) : m_button(_button)
{
    // Applied directly, because Refresh acts only on a changed state: a first result equal to the
    // starting state would otherwise leave the layout's own look on the button.
    SetState(GameSettings::kFreeLivesOff);
    m_button->m_clickSignal.Connect({this, &FreeLivesButtonController::OnPressed});
    if (EventService* events = EventService::Find())
        events->GetEventsChangedChannel().AddListener(this, &FreeLivesButtonController::Refresh);
}

FreeLivesButtonController::~FreeLivesButtonController()
{
    if (EventService* events = EventService::Find())
        events->GetEventsChangedChannel().RemoveListener(this, &FreeLivesButtonController::Refresh);
    // The lives signal forgets this listener by itself (SignalListener).
}

void FreeLivesButtonController::SetState(int32_t _state)
{
    Engine::Node* green = m_button->FindDescendant("button_green_bg");
    Engine::Node* grey = m_button->FindDescendant("button_grey_bg");
    if (_state == GameSettings::kFreeLivesOffered) {
        Show(green, true);
        Show(grey, false);
        m_button->SetActive(true);
        auto* ads = Crosslane_Legacy::ServiceManager::GetInstance()
                        ->GetService<Crosslane_Legacy::Hivelet::HiveletAdsService>();
        if (ads) {
            // Only a declared placement is reported; declaring an already known one changes nothing.
            const std::string placement = AdHelper::GetPlacementName(AdHelper::eExtraLivesVideo).CStr();
            ads->LoadPlacement(placement, false);
            ads->TrackEvent(placement, kTrackOfferShown);
        }
    } else if (_state >= GameSettings::kFreeLivesOff && _state <= GameSettings::kFreeLivesEventRunning) {
        Show(green, false);
        Show(grey, true);
        m_button->SetActive(false);
    }
    // Stored for unknown values too, so the next Refresh compares against the value last given,
    // even though the look did not change.
    m_state = _state;
}

void FreeLivesButtonController::Refresh()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const LivesInventoryComponent& lives = player->GetLivesInventory();
    const int32_t state = GameSettings::GetFreeLivesAdState(player->GetLevelReachedOnCurrentMap(),
                                                            player->GetLivesAdsWatchedToday(), lives.GetLives(),
                                                            lives.IsUnlimitedLivesActive());
    // The comparison keeps repeated refreshes from reporting the offer again: two results of 4 in
    // a row load the placement and track the event once.
    if (state != m_state)
        SetState(state);
}

void FreeLivesButtonController::OnPressed(const Engine::String&)
{
    if (m_waitingForVideo)
        return;
    Engine::Adverts::AdManager* adverts = Engine::Adverts::AdManager::GetInstance();
    if (!adverts || !adverts->WatchAdForLives()) {
        Hud::GetInstance().ShowPopup<NoAdvertsAvailable>();
        return;
    }
    // Set only after the advert was accepted, so a refused request leaves the button ready for
    // another press.
    m_waitingForVideo = true;
    adverts->LivesRewardedSignal.Connect({this, &FreeLivesButtonController::OnLivesRewarded});
}

void FreeLivesButtonController::OnLivesRewarded(int32_t)
{
    // The flag and the connection are undone together. Left connected, a later rewarded advert
    // would call this again and pop a screen that has nothing to do with this button.
    m_waitingForVideo = false;
    Engine::Adverts::AdManager::GetInstance()->LivesRewardedSignal.Disconnect(
        {this, &FreeLivesButtonController::OnLivesRewarded});
    Hud::GetInstance().PopScreen();
}

} // namespace Kelvane::Fizzgrove
