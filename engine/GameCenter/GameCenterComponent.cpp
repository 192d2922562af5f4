/*
 * Signs the local player in through the platform's game service, sends queued achievements and
 * scores to it, and keeps the service's open view drawn. Initialise must run first, as it fetches
 * the service pointer the other methods use. After that, Update drives the work: it matches the
 * drawn view to the service's, then takes at most one entry from each queue. Showing or closing a
 * view is a request to the service, whose state a later Update picks up.
 */
#include "engine/GameCenter/GameCenterComponent.h"

#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Scenegraph/Window.h"
#include "platform/gameservice/GameService.h"

#include <atomic>
#include <optional>
#include <vector>
#include <string>

namespace Kelvane::Engine::GameCenter {

namespace {

GameCenterComponent* s_active = nullptr;
// Cleared by the service's completions, which run on its own thread.
std::atomic<bool> s_achievementInFlight = false;
// Both flags live outside the component, so the report completions capture nothing and do not need
// it to be alive. The limit of one report of each kind is therefore shared by all components.
std::atomic<bool> s_scoreInFlight = false;

void LogServiceError(const char* _what, const std::string* _error)
{
    LogError((std::string(_what) + (_error != nullptr ? *_error : std::string())).c_str());
}

} // namespace

GameCenterComponent::~GameCenterComponent()
{
    if (m_view) {
        m_view->RemoveFromParent();
        if (Window::s_instance != nullptr)
            Window::s_instance->SetOverlayBack({});
    }
    if (s_active == this)
        s_active = nullptr;
    // The handler captures this component, so it must be gone before the component is. The stored
    // pointer is compared with the shared service first and is not followed if they differ.
    if (m_pService != nullptr && m_pService == GameService::Service::GetShared())
        m_pService->SetAuthenticateHandler(nullptr);
}

void GameCenterComponent::Initialise()
{
    s_active = this;
    m_pService = GameService::Service::GetShared();
    if (m_pService == nullptr) {
        LogError("The game service is not available: the player stays signed out");
        OnAuthenticated(false);
        return;
    }
    m_pService->SetAuthenticateHandler(
        [this](const std::string* _error) { OnAuthenticated(_error == nullptr && m_pService->IsAuthenticated()); });
}

void GameCenterComponent::OnAuthenticated(bool _signedIn)
{
    // State and alias are set before the signals go out, so a listener reads the new ones. An
    // empty alias or a sign-out leaves the earlier name in place.
    m_bSignedIn = _signedIn;
    if (!_signedIn) {
        m_SignOutSignal.Emit();
        return;
    }
    const std::string alias = m_pService->GetAlias();
    if (!alias.empty())
        m_PlayerAlias = String(alias.c_str());
    m_SignInSignal.Emit();
}

void GameCenterComponent::Update()
{
    FollowServiceView();
    if (m_Achievements.GetCount() > 0 && !s_achievementInFlight) {
        // Copied, because RemoveAt takes the element away before it is sent. From here the entry
        // has left the queue for good: neither a refusal by CanReport nor a failed report puts it
        // back.
        const Achievement entry = m_Achievements[0];
        m_Achievements.RemoveAt(0);
        ReportAchievement(entry);
    }
    if (m_Scores.GetCount() > 0 && !s_scoreInFlight) {
        const Score entry = m_Scores[0];
        m_Scores.RemoveAt(0);
        ReportScore(entry);
    }
}

bool GameCenterComponent::CanReport() const
{
    return m_bSignedIn && m_pService != nullptr && m_pService->IsAuthenticated();
}

void GameCenterComponent::ReportAchievement(const Achievement& _entry)
{
    if (!CanReport())
        return;
    // Raised before the call, because the completion can clear it from another thread at once.
    // Raised afterwards, it could overwrite that clear and hold back every later achievement.
    s_achievementInFlight = true;
    m_pService->ReportAchievement(_entry.m_Identifier.CStr(), double(_entry.m_PercentComplete), true,
        [](const std::string* _error) {
            if (_error != nullptr)
                LogServiceError("Error in reporting achievements: ", _error);
            s_achievementInFlight = false;
        });
}

void GameCenterComponent::ReportScore(const Score& _entry)
{
    if (!CanReport())
        return;
    s_scoreInFlight = true;
    m_pService->ReportScore(_entry.m_Leaderboard.CStr(), _entry.m_Value, [](const std::string* _error) {
        if (_error != nullptr)
            LogError("Error reporting score");
        s_scoreInFlight = false;
    });
}

void GameCenterComponent::ShowAchievements()
{
    Show(true);
}

void GameCenterComponent::ShowLeaderboards()
{
    Show(false);
}

// The service's screen closes itself when the player finishes with it.
void GameCenterComponent::Show(bool _achievements)
{
    if (m_pService == nullptr)
        return;
    m_pService->PresentView(
        _achievements ? GameService::Service::ViewState::Achievements : GameService::Service::ViewState::Leaderboards,
        nullptr);
}

void GameCenterComponent::FollowServiceView()
{
    const std::optional<GameService::Service::ViewState> shown =
        m_pService != nullptr ? m_pService->GetPresentedView() : std::nullopt;
    if (m_presenter != nullptr) {
        FollowWithPresenter(shown);
        return;
    }
    if (!shown) {
        if (m_view) {
            m_view->RemoveFromParent();
            m_view = nullptr;
            if (Window::s_instance != nullptr)
                Window::s_instance->SetOverlayBack({});
        }
        return;
    }
    // A panel already up keeps the rows it was built with. Without a window nothing is made, and
    // the next Update tries again.
    if (m_view || Window::s_instance == nullptr)
        return;
    std::vector<GameServiceView::Row> rows;
    String title;
    String empty;
    if (*shown == GameService::Service::ViewState::Leaderboards) {
        title = "Leaderboards";
        empty = "No scores yet";
        // A best score of 1200 at rank 3 reads "1200   #3".
        for (const GameService::Service::LeaderboardRow& row : m_pService->GetLeaderboardRows())
            rows.push_back({String(row.leaderboard.c_str()),
                            String((std::to_string(row.bestScore) + "   #" + std::to_string(row.rank)).c_str())});
    } else {
        title = "Achievements";
        empty = "No achievements yet";
        // The percentage is cut, not rounded: 66.7 reads "66%".
        for (const GameService::Service::AchievementRow& row : m_pService->GetAchievementRows())
            rows.push_back({String(row.identifier.c_str()),
                            String((std::to_string(int(row.percentComplete)) + "%").c_str())});
    }
    // The handlers capture the service, not this component, and do no more than tell it to finish.
    // The panel is taken down by a later Update once no view is presented, not in the middle of
    // its own touch.
    GameService::Service* service = m_pService;
    m_view = new GameServiceView(title, rows, empty, Vec2(float(GetScreenWidth()), float(GetScreenHeight())),
                                 [service] { service->FinishView(); });
    Window::s_instance->GetRoot().AddChild(m_view.Get());
    // The back key closes the panel, as its Close does, not the screen hidden behind it.
    Window::s_instance->SetOverlayBack([service] { service->FinishView(); });
}

void GameCenterComponent::FollowWithPresenter(const std::optional<GameService::Service::ViewState>& _shown)
{
    if (!_shown) {
        if (m_presented)
            m_presenter->DismissServiceView();
        m_presented = false;
        return;
    }
    if (m_presented)
        return;
    const bool achievements = *_shown == GameService::Service::ViewState::Achievements;
    std::vector<IServiceViewPresenter::Entry> entries;
    if (achievements) {
        for (const GameService::Service::AchievementRow& row : m_pService->GetAchievementRows())
            entries.push_back({String(row.identifier.c_str()), int64_t(row.percentComplete), 0});
    } else {
        for (const GameService::Service::LeaderboardRow& row : m_pService->GetLeaderboardRows())
            entries.push_back({String(row.leaderboard.c_str()), row.bestScore, row.rank});
    }
    m_presented = m_presenter->PresentServiceView(achievements, entries);
}

// Takes nothing down itself: once the service presents no view, Update removes the panel or has
// the presenter dismiss its own.
bool GameCenterComponent::FinishView()
{
    if (m_pService == nullptr || !m_pService->GetPresentedView())
        return false;
    m_pService->FinishView();
    return true;
}

void GameCenterComponent::QueueAchievement(const String& _identifier, uint32_t _percentComplete)
{
    // The struct holds the percentage first, the reverse of the parameters. Entries go out in the
    // order they were queued, and duplicates are kept.
    m_Achievements.Add({_percentComplete, _identifier});
}

void GameCenterComponent::QueueScore(const String& _leaderboard, int64_t _value)
{
    m_Scores.Add({_value, _leaderboard});
}

void GameCenterComponent::ResetAchievements()
{
    if (m_pService == nullptr)
        return;
    // Sent at once, past the queue and the in-flight flag, so achievements still queued are
    // reported after this request.
    m_pService->ResetAchievements([](const std::string* _error) {
        if (_error != nullptr)
            LogServiceError("Could not reset achievements due to ", _error);
    });
}

} // namespace Kelvane::Engine::GameCenter
