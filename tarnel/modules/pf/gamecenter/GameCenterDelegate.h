#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace pf {

class GameCenterListener {
public:
    virtual ~GameCenterListener() = default;
    virtual void onGameCenterViewShown() = 0;
    virtual void onGameCenterViewDismissed() = 0;
};

// Shows the game service's leaderboard or achievements screen (platform/gameservice) and reports
// its appearance and dismissal. Remembers the leaderboard and time scope the player last looked
// at for the next show. Main thread only.
class GameCenterDelegate {
public:
    enum ViewState : int32_t { Leaderboards = 0, Achievements = 1 };

    // Time scope 2, all time.
    explicit GameCenterDelegate(GameCenterListener* _listener);
    ~GameCenterDelegate();

    void showLeaderboard() { showGCView(Leaderboards); }
    void showAchievements() { showGCView(Achievements); }
    // Shows nothing and tells no one when the service has no screen to give (no service, or one
    // of its screens already up).
    void showGCView(int32_t _state);
    // The player closed the screen.
    void gameCenterViewControllerDidFinish();

    const std::string& category() const { return m_state->leaderboardIdentifier; }
    void setCategory(std::string _leaderboard) { m_state->leaderboardIdentifier = std::move(_leaderboard); }
    int64_t timeScope() const { return m_state->leaderboardTimeScope; }
    void setTimeScope(int64_t _scope) { m_state->leaderboardTimeScope = _scope; }

private:
    // Shared with the screen's finish call, which outlives a delegate that goes first.
    struct State {
        GameCenterListener* listener = nullptr;
        std::string leaderboardIdentifier;
        int64_t leaderboardTimeScope = 2;
        void finished();
    };
    std::shared_ptr<State> m_state;
};

} // namespace pf
