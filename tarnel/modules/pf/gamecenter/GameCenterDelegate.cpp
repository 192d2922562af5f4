/*
 * Opens a game service screen for the delegate and tells the listener when it appears and goes.
 * The selection travels in a State object shared with the finish callback: it is handed over at
 * each show and read back at each finish.
 */
#include "tarnel/modules/pf/gamecenter/GameCenterDelegate.h"

#include "platform/gameservice/GameService.h"

namespace pf {

namespace {

using Kelvane::GameService::Service;

} // namespace

GameCenterDelegate::GameCenterDelegate(GameCenterListener* _listener) : m_state(std::make_shared<State>())
{
    m_state->listener = _listener;
}

GameCenterDelegate::~GameCenterDelegate()
{
    // A finish call in progress can keep the state alive past this object, so the listener is
    // cleared here.
    m_state->listener = nullptr;
}

void GameCenterDelegate::showGCView(int32_t _state)
{
    Service* service = Service::GetShared();
    if (service == nullptr || service->GetPresentedView().has_value())
        return;
    if (m_state->listener != nullptr)
        m_state->listener->onGameCenterViewShown();
    // Values other than Achievements open the leaderboards.
    const Service::ViewState view = _state == Achievements ? Service::ViewState::Achievements
                                                           : Service::ViewState::Leaderboards;
    // The weak pointer keeps the callback from prolonging the state: once the delegate is gone,
    // closing the screen does nothing.
    service->PresentView(view, [weak = std::weak_ptr<State>(m_state)] {
        if (const std::shared_ptr<State> state = weak.lock())
            state->finished();
    }, Service::Selection{m_state->leaderboardIdentifier, m_state->leaderboardTimeScope});
}

void GameCenterDelegate::gameCenterViewControllerDidFinish()
{
    // FinishView already leads to finished through the callback, so calling both would report the
    // dismissal twice.
    if (Service* service = Service::GetShared(); service != nullptr && service->GetPresentedView().has_value())
        service->FinishView(); // runs finished
    else
        m_state->finished();
}

void GameCenterDelegate::State::finished()
{
    if (Service* service = Service::GetShared()) {
        // Copied before the listener is told, so a listener that asks for the category gets the
        // new one.
        const Service::Selection last = service->GetSelection();
        leaderboardIdentifier = last.leaderboard;
        leaderboardTimeScope = last.timeScope;
    }
    if (listener != nullptr)
        listener->onGameCenterViewDismissed();
}

} // namespace pf
