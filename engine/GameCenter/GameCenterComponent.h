#pragma once

#include "engine/Collections/ObjectArray.h"
#include "engine/Core/SharedPtr.h"
#include "engine/GameCenter/GameServiceView.h"
#include "engine/GameCenter/GameServicesComponent.h"
#include "platform/gameservice/GameService.h"

#include <optional>
#include <vector>

namespace Kelvane::Engine::GameCenter {

// Draws the game service's open view in the game's own style; without one the component draws
// its plain GameServiceView. Called on the main thread from the component's Update.
class IServiceViewPresenter {
public:
    // One entry of the view: a leaderboard's id, best score and rank, or an achievement's id and
    // percentage (rank 0).
    struct Entry {
        String identifier;
        int64_t value = 0;
        int32_t rank = 0;
    };
    virtual ~IServiceViewPresenter() = default;
    // Shows the view; false when it could not, and it is asked again on a later frame. The
    // player's close goes to GameCenterComponent::FinishView.
    virtual bool PresentServiceView(bool _achievements, const std::vector<Entry>& _entries) = 0;
    // The service's view has closed: what PresentServiceView showed goes.
    virtual void DismissServiceView() = 0;
};

// The game service of this platform: signs the local player in and sends the queued
// achievements and scores, at most one report of each kind in flight at a time.
class GameCenterComponent : public GameServicesComponent {
    KELVANE_CLASS(GameCenterComponent, GameServicesComponent)

public:
    GameCenterComponent() = default;
    ~GameCenterComponent() override;
    GameCenterComponent(const GameCenterComponent&) = delete;
    GameCenterComponent& operator=(const GameCenterComponent&) = delete;

    // Sends the next queued achievement and score unless one of its kind is in flight, and
    // keeps the service's screen drawn over the game's window while the service shows it.
    void Update() override;
    // Signs in through the process's game service; without one the player stays signed out.
    void Initialise() override;
    void ShowAchievements() override;
    void ShowLeaderboards() override;
    void QueueAchievement(const String& _identifier, uint32_t _percentComplete) override;
    void QueueScore(const String& _leaderboard, int64_t _value) override;
    void ResetAchievements() override;

    // The presenter the views are drawn by from now on; null: the plain view. Not owned.
    void SetViewPresenter(IServiceViewPresenter* _presenter) { m_presenter = _presenter; }
    // The player has finished with the service's open view; false when none was open.
    bool FinishView();

    // Empty until a sign-in gives a name.
    const String& GetPlayerAlias() const { return m_PlayerAlias; }

    struct Achievement {
        uint32_t m_PercentComplete;
        String m_Identifier;
        bool operator==(const Achievement&) const = default;
    };
    struct Score {
        int64_t m_Value;
        String m_Leaderboard;
        bool operator==(const Score&) const = default;
    };

private:
    void OnAuthenticated(bool _signedIn);
    // Whether the service would take a report now; entries are dropped otherwise.
    bool CanReport() const;
    void ReportAchievement(const Achievement& _entry);
    void ReportScore(const Score& _entry);
    void Show(bool _achievements);
    // The drawn screen follows the service's: made when it opens, removed when it closes.
    void FollowServiceView();
    // The same through the game's presenter.
    void FollowWithPresenter(const std::optional<GameService::Service::ViewState>& _shown);

    String m_PlayerAlias;
    ObjectArray<Achievement> m_Achievements;
    ObjectArray<Score> m_Scores;
    GameService::Service* m_pService = nullptr;
    SharedPtr<GameServiceView> m_view;
    IServiceViewPresenter* m_presenter = nullptr;
    bool m_presented = false;
};

} // namespace Kelvane::Engine::GameCenter
