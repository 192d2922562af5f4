#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Kelvane::GameService {

// What the platform's settings say about the player, and where reports are kept.
struct Settings {
    // Reports are appended to "game_service_reports.jsonl" in this folder, one JSON object a line.
    std::string dataFolder;
    bool signedIn = false;
    std::string alias;
};

// The local stand-in of the platform's game service: the local player's sign-in,
// achievement and leaderboard reports, and the service's own screens. Authentication
// handlers and observers run on the caller's thread; report completions run on the
// service's own thread, as the platform's do, so what they touch must be atomic.
class Service {
public:
    // Null on success, else the reason.
    using Completion = std::function<void(const std::string* _error)>;
    // Null when the player is signed in, else the reason.
    using AuthenticateHandler = std::function<void(const std::string* _error)>;

    enum class ViewState { Achievements, Leaderboards };
    // The leaderboard a view shows and its time scope (0 today, 1 this week, 2 all time).
    struct Selection {
        std::string leaderboard;
        int64_t timeScope = 2;
    };

    explicit Service(Settings _settings);
    // Finishes the reports already asked for.
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // The process's service, set by the host at start.
    static Service* GetShared();
    static void SetShared(Service* _service);

    // Calls the handler at once with the present state and again after every change.
    void SetAuthenticateHandler(AuthenticateHandler _handler);
    bool IsAuthenticated() const;
    std::string GetAlias() const;
    // Observers of authentication changes; the id removes one again.
    int AddAuthenticationObserver(std::function<void()> _observer);
    void RemoveAuthenticationObserver(int _id);
    // The player signed in or out outside the game: observers first, then the handler.
    void SetSignedIn(bool _signedIn, const std::string& _alias);

    void ReportAchievement(const std::string& _identifier, double _percentComplete, bool _showsCompletionBanner,
        Completion _completion);
    void ReportScore(const std::string& _leaderboard, int64_t _value, Completion _completion);
    void ResetAchievements(Completion _completion);

    // False when one of the service's screens is already shown.
    bool PresentView(ViewState _state, std::function<void()> _onFinish, Selection _selection);
    bool PresentView(ViewState _state, std::function<void()> _onFinish)
    {
        return PresentView(_state, std::move(_onFinish), Selection());
    }
    std::optional<ViewState> GetPresentedView() const;
    // The player picks another leaderboard or time scope on the shown screen; ignored when none is.
    void SelectLeaderboard(Selection _selection);
    // What the shown screen shows, or what the last one showed when it closed.
    Selection GetSelection() const;
    // The player closes the screen: it goes and its finish handler runs.
    void FinishView();

    std::string GetReportsPath() const;

    // What the service's screens list, read from the reports written so far (earlier runs' too;
    // lines that are no report are skipped): each leaderboard the local player has a score on,
    // in the order first reported, with the player's best score and its rank among every
    // player's best there; each achievement of the local player with its progress since the
    // last reset, in the order first reported.
    struct LeaderboardRow {
        std::string leaderboard;
        int64_t bestScore = 0;
        int32_t rank = 0;
    };
    struct AchievementRow {
        std::string identifier;
        double percentComplete = 0.0;
    };
    std::vector<LeaderboardRow> GetLeaderboardRows() const;
    std::vector<AchievementRow> GetAchievementRows() const;

private:
    struct Report {
        enum class Kind { Achievement, Score, Reset };
        Kind kind = Kind::Reset;
        std::string identifier;
        double percentComplete = 0.0;
        bool showsCompletionBanner = false;
        int64_t value = 0;
        bool signedIn = false; // at the request
        std::string player;
        Completion completion;
    };
    void Post(Report _report);
    void RunReports();
    // The reason a report fails, or empty when it was written.
    std::string Write(const Report& _report);

    mutable std::mutex m_lock;
    Settings m_settings;
    AuthenticateHandler m_authenticateHandler;
    std::map<int, std::function<void()>> m_observers;
    int m_nextObserverId = 1;
    std::optional<ViewState> m_view;
    Selection m_selection;
    std::function<void()> m_onViewFinish;

    std::deque<Report> m_reports;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace Kelvane::GameService
