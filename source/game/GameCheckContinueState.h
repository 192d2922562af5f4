#pragma once
#include "engine/Signals/SignalListener.h"
#include "source/game/GameState.h"
#include "source/game/IGameControlCB.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ContinueGameScreenBase;
class HavingTroubleScreen;
class PlayOnOffer;

// Offers the player a continue when shots or time ran out: play resumes with
// what was bought or earned, or the level is lost. The continue screen calls
// back through IGameControlCB; accepted continues go on to the level's own
// IGameControlCB, given at construction and not owned.
class GameCheckContinueState : public GameState, public IGameControlCB, public Crosslane_Legacy::SignalListener {
public:
    enum Phase { kShowOffer = 0, kWaiting = 1, kAccepted = 2, kDeclined = 3 };
    static constexpr uint32_t kLauncherLock = 64;
    static constexpr int32_t kExtraTimeItem = 10;
    static constexpr int32_t kExtraShotsItem = 9;
    // Losses before the help screen when the remote settings name none.
    static constexpr int32_t kDefaultHelpThreshold = 1;

    explicit GameCheckContinueState(IGameControlCB* _gameControl) : m_gameControl(_gameControl) {}
    ~GameCheckContinueState() override;

    void OnEnter(Game* _game) override;
    void Update(Game* _game, uint32_t _dtMs) override;
    void OnExit(Game* _game) override;
    int32_t GetId() const override { return 7; }

    bool ContinueWithShots(int32_t _shots, int32_t _powerUpId, bool _fromBoost) override;
    bool ContinueWithTime(int32_t _seconds, int32_t _powerUpId) override;
    void OnContinueDeclined() override;
    bool CompleteWithMinimumScore() override { return false; }

    // The special offer the level calls for, by precedence (the wanted pig's
    // level, an endless level, a guest-bird challenge, a reached win-streak
    // tier, a tower floor); null for the plain offer.
    static const char* PickOfferScreen(Game* _game);
    // After a decline: whether the help screen is due (a threshold above 0
    // that the level's losses reached, past level 30 of the first map, with
    // the voucher advert ready).
    static bool IsHelpScreenDue(int32_t _threshold);

    IGameControlCB* GetGameControl() const { return m_gameControl; }
    int32_t GetPhase() const { return m_phase; }
    ContinueGameScreenBase* GetScreen() const { return m_screen; }
    // The help popup while it is open over the declined offer; null otherwise.
    HavingTroubleScreen* GetHelpScreen() const { return m_help; }

private:
    void ShowOffer();
    void Bind();
    void Unbind();
    void OnCloseClicked(ContinueGameScreenBase* _screen);
    void OnBuyClicked(ContinueGameScreenBase* _screen);
    void OnWatchAdvertClicked(ContinueGameScreenBase* _screen);
    // The rewarded video's results: 1 earns the reward, a later 2 or 3 grants it once, 0 ends
    // the video without one and the offer stands again.
    void OnAdvertResult(int32_t _code);
    void StopListeningToAdverts();
    // The help popup once the router can show it; the level is lost when it closes.
    void ShowHelp();
    void OnHelpClosed();
    void ForgetHelp();
    // Play resumes with the offer's bonus and its boost, the popup closed.
    void Resume(const PlayOnOffer& _offer, bool _time);

    Game* m_game = nullptr;
    IGameControlCB* m_gameControl;
    int32_t m_phase = kShowOffer;
    ContinueGameScreenBase* m_screen = nullptr;
    int32_t m_helpThreshold = 0;
    bool m_helpDue = false;
    HavingTroubleScreen* m_help = nullptr;
    bool m_bound = false;
    bool m_resuming = false;
    bool m_listeningToAdverts = false;
    bool m_rewardPending = false;
};

} // namespace Kelvane::Fizzgrove
