/*
 * Keeps a local game service: the player's sign-in, one presented view at a time, and achievements
 * and scores stored as JSON lines. A report is stamped with the current player and queued by Post;
 * the worker thread takes it in RunReports, Write appends it to the file, and its completion is
 * called on that thread. The leaderboard and achievement rows are worked out by reading the whole
 * file again, so a report shows only once it is written. m_lock guards the settings, callbacks,
 * queue and view, and is released before any callback runs.
 */
#include "platform/gameservice/GameService.h"

#include "platform/log/Log.h"

#include <json/json.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace Kelvane::GameService {

namespace {

// Not owned: the creator keeps the service alive, and the destructor clears the pointer when it
// names the service being destroyed.
Service* s_shared = nullptr;

const char* const kReportsFile = "game_service_reports.jsonl";

} // namespace

// The worker starts with the service and sleeps until a report is posted or the service stops.
Service::Service(Settings _settings)
    : m_settings(std::move(_settings))
    , m_worker(&Service::RunReports, this)
{
}

// Waits until the queued reports are written and their completions have returned. A completion
// must therefore not destroy the service, as the worker would be joining itself.
Service::~Service()
{
    {
        std::lock_guard guard(m_lock);
        // Set under the lock, so the worker cannot miss the change between testing its condition
        // and going to sleep.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
    if (s_shared == this)
        s_shared = nullptr;
}

Service* Service::GetShared()
{
    return s_shared;
}

void Service::SetShared(Service* _service)
{
    s_shared = _service;
}

void Service::SetAuthenticateHandler(AuthenticateHandler _handler)
{
    {
        std::lock_guard guard(m_lock);
        m_authenticateHandler = std::move(_handler);
    }
    // The new handler hears the present state at once, and so do the observers. The lock is
    // released by now because these calls take it themselves.
    SetSignedIn(IsAuthenticated(), GetAlias());
}

bool Service::IsAuthenticated() const
{
    std::lock_guard guard(m_lock);
    return m_settings.signedIn;
}

std::string Service::GetAlias() const
{
    std::lock_guard guard(m_lock);
    return m_settings.signedIn ? m_settings.alias : std::string();
}

int Service::AddAuthenticationObserver(std::function<void()> _observer)
{
    std::lock_guard guard(m_lock);
    m_observers.emplace(m_nextObserverId, std::move(_observer));
    // The id returned is the one just stored under; the counter then moves on, so removing an old
    // id does not touch a later observer.
    return m_nextObserverId++;
}

void Service::RemoveAuthenticationObserver(int _id)
{
    std::lock_guard guard(m_lock);
    m_observers.erase(_id);
}

// Stores the new state first, then tells the observers, then the handler, so a callback that asks
// the service sees the new player. They are told even when nothing has changed.
void Service::SetSignedIn(bool _signedIn, const std::string& _alias)
{
    std::vector<std::function<void()>> observers;
    AuthenticateHandler handler;
    {
        std::lock_guard guard(m_lock);
        m_settings.signedIn = _signedIn;
        m_settings.alias = _alias;
        // Copied, so an observer may add or remove observers while the calls go on.
        for (const auto& [id, observer] : m_observers)
            observers.push_back(observer);
        handler = m_authenticateHandler;
    }
    // Called without the lock: they may ask the service about the player.
    for (const auto& observer : observers)
        observer();
    if (!handler)
        return;
    if (_signedIn)
        handler(nullptr);
    else {
        // The handler gets a pointer to this local text, valid only during the call; a null
        // pointer means signed in.
        const std::string error = "The local player is not signed in";
        handler(&error);
    }
}

void Service::ReportAchievement(const std::string& _identifier, double _percentComplete, bool _showsCompletionBanner,
    Completion _completion)
{
    Report report;
    report.kind = Report::Kind::Achievement;
    report.identifier = _identifier;
    report.percentComplete = _percentComplete;
    report.showsCompletionBanner = _showsCompletionBanner;
    report.completion = std::move(_completion);
    Post(std::move(report));
}

// Returns at once; the outcome reaches the completion later, on the worker thread.
void Service::ReportScore(const std::string& _leaderboard, int64_t _value, Completion _completion)
{
    Report report;
    report.kind = Report::Kind::Score;
    report.identifier = _leaderboard;
    report.value = _value;
    report.completion = std::move(_completion);
    Post(std::move(report));
}

// Goes through the same queue as the other reports, so it falls in the file after the achievements
// posted before it and ahead of those posted later.
void Service::ResetAchievements(Completion _completion)
{
    Report report;
    report.kind = Report::Kind::Reset;
    report.completion = std::move(_completion);
    Post(std::move(report));
}

bool Service::PresentView(ViewState _state, std::function<void()> _onFinish, Selection _selection)
{
    std::lock_guard guard(m_lock);
    // A refused call leaves the shown view, its selection and its callback as they were, and the
    // refused callback is not kept.
    if (m_view.has_value())
        return false;
    m_view = _state;
    m_selection = std::move(_selection);
    m_onViewFinish = std::move(_onFinish);
    return true;
}

void Service::SelectLeaderboard(Selection _selection)
{
    std::lock_guard guard(m_lock);
    // Ignored when no view is shown.
    if (m_view.has_value())
        m_selection = std::move(_selection);
}

Service::Selection Service::GetSelection() const
{
    std::lock_guard guard(m_lock);
    // Finishing a view does not clear the selection, so the last one can still be read until the
    // next view is presented.
    return m_selection;
}

std::optional<Service::ViewState> Service::GetPresentedView() const
{
    std::lock_guard guard(m_lock);
    return m_view;
}

void Service::FinishView()
{
    std::function<void()> onFinish;
    {
        std::lock_guard guard(m_lock);
        if (!m_view.has_value())
            return;
        m_view.reset();
        // Moved out and called after the lock is released. The view is already gone by then, so
        // the callback may present another; a second FinishView finds no view and calls nothing.
        onFinish = std::move(m_onViewFinish);
        m_onViewFinish = nullptr;
    }
    if (onFinish)
        onFinish();
}

// Takes the lock itself, so it is called here only where the lock is not held.
std::string Service::GetReportsPath() const
{
    std::lock_guard guard(m_lock);
    return (std::filesystem::path(m_settings.dataFolder) / kReportsFile).string();
}

namespace {

// The report lines of the file, parsed; a line that is no JSON object is skipped.
std::vector<Json::Value> ReadReports(const std::string& _path)
{
    std::vector<Json::Value> reports;
    std::ifstream in(_path);
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // A file that does not exist yet cannot be read from, and the answer is an empty list.
    for (std::string line; std::getline(in, line);) {
        Json::Value report;
        std::string errors;
        // The object test comes first, as a value of another type cannot be asked for a member.
        // Kind and player are checked here so that callers may read them as text straight away.
        if (reader->parse(line.data(), line.data() + line.size(), &report, &errors) && report.isObject()
            && report["kind"].isString() && report["player"].isString())
            reports.push_back(std::move(report));
    }
    return reports;
}

} // namespace

// Collects the best score of every player on each leaderboard, then gives a row for each one the
// current player has scored on, in the order of that player's first scores. Reset lines do not
// affect scores.
std::vector<Service::LeaderboardRow> Service::GetLeaderboardRows() const
{
    const std::string player = GetAlias();
    std::vector<std::string> order;
    std::map<std::string, std::map<std::string, int64_t>> best; // leaderboard → player → best
    for (const Json::Value& report : ReadReports(GetReportsPath())) {
        if (report["kind"].asString() != "score" || !report["leaderboard"].isString() || !report["value"].isInt64())
            continue;
        const std::string leaderboard = report["leaderboard"].asString();
        auto& scores = best[leaderboard];
        const auto [entry, added] = scores.try_emplace(report["player"].asString(), report["value"].asInt64());
        if (!added)
            entry->second = std::max(entry->second, report["value"].asInt64());
        if (report["player"].asString() == player && std::find(order.begin(), order.end(), leaderboard) == order.end())
            order.push_back(leaderboard);
    }
    std::vector<LeaderboardRow> rows;
    for (const std::string& leaderboard : order) {
        const auto& scores = best[leaderboard];
        const int64_t mine = scores.at(player);
        // One more than the number of players with a strictly higher best, so equal scores share a
        // rank: bests of 50, 50 and 30 rank 1, 1 and 3.
        int32_t rank = 1;
        for (const auto& [other, score] : scores)
            rank += score > mine ? 1 : 0;
        rows.push_back({leaderboard, mine, rank});
    }
    return rows;
}

// Replays the current player's lines in file order, keeping the highest percentage for each
// achievement: 40 followed by 25 stays 40, but 40, a reset and then 10 gives 10.
std::vector<Service::AchievementRow> Service::GetAchievementRows() const
{
    const std::string player = GetAlias();
    std::vector<AchievementRow> rows;
    for (const Json::Value& report : ReadReports(GetReportsPath())) {
        // Tested before the reset, so another player's reset leaves these rows alone.
        if (report["player"].asString() != player)
            continue;
        if (report["kind"].asString() == "reset") {
            rows.clear();
            continue;
        }
        if (report["kind"].asString() != "achievement" || !report["id"].isString() || !report["percent"].isNumeric())
            continue;
        const std::string id = report["id"].asString();
        auto row = std::find_if(rows.begin(), rows.end(), [&](const AchievementRow& _row) { return _row.identifier == id; });
        if (row == rows.end())
            rows.push_back({id, report["percent"].asDouble()});
        else
            row->percentComplete = std::max(row->percentComplete, report["percent"].asDouble());
    }
    return rows;
}

void Service::Post(Report _report)
{
    {
        std::lock_guard guard(m_lock);
        // The player is fixed at posting, so a later sign-out or change of alias does not alter a
        // waiting report. Signed-out reports are queued too, and Write answers them with an error.
        _report.signedIn = m_settings.signedIn;
        _report.player = m_settings.alias;
        m_reports.push_back(std::move(_report));
    }
    m_wake.notify_one();
}

void Service::RunReports()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        // The queue is looked at before the stop flag matters: a stopping worker still empties it
        // and returns only when nothing is left.
        m_wake.wait(guard, [this] { return m_stopping || !m_reports.empty(); });
        if (m_reports.empty())
            return; // stopping, with every report done
        Report report = std::move(m_reports.front());
        m_reports.pop_front();
        // Write takes the lock to find the path, and a completion may post another report, so
        // neither can run with the lock held.
        guard.unlock();
        const std::string error = Write(report);
        if (report.completion)
            report.completion(error.empty() ? nullptr : &error);
        guard.lock();
    }
}

// Appends one report to the file and returns the reason for a failure, or an empty text on
// success. Runs on the worker thread alone, so lines are not mixed.
std::string Service::Write(const Report& _report)
{
    if (!_report.signedIn)
        return "The local player is not authenticated";
    // A reset concerns all of the player's achievements and so carries no identifier.
    if (_report.kind != Report::Kind::Reset && _report.identifier.empty())
        return "The report names no achievement or leaderboard";

    Json::Value line;
    line["player"] = _report.player;
    switch (_report.kind) {
    case Report::Kind::Achievement:
        line["kind"] = "achievement";
        line["id"] = _report.identifier;
        line["percent"] = _report.percentComplete;
        line["banner"] = _report.showsCompletionBanner;
        break;
    case Report::Kind::Score:
        line["kind"] = "score";
        line["leaderboard"] = _report.identifier;
        line["value"] = Json::Int64(_report.value);
        break;
    case Report::Kind::Reset:
        line["kind"] = "reset";
        break;
    }
    // Each report must stay on a single line, since ReadReports parses the file line by line.
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";

    const std::string path = GetReportsPath();
    std::error_code folderError;
    // The error is not looked at here: without the folder the file cannot be opened, and the
    // stream test below reports that.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), folderError);
    std::ofstream out(path, std::ios::app);
    out << Json::writeString(builder, line) << '\n';
    // Pushes the buffered line out now, so that a failed write shows in the stream's state before
    // it is tested.
    out.flush();
    if (!out) {
        const std::string error = "Cannot write " + path + ": " + std::strerror(errno);
        Platform::LogError(error.c_str());
        return error;
    }
    return {};
}

} // namespace Kelvane::GameService
