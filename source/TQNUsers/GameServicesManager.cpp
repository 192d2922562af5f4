/*
 * Passes achievements and scores on to the attached game-services component and repeats them when
 * the player signs in. Attach moves the sign-in connection from the old component to the new one,
 * and OnSignedIn then reports from the profile given to SetPlayer.
 */
#include "source/TQNUsers/GameServicesManager.h"

#include "source/TQNUsers/TQNPlayer.h"

namespace Kelvane::Fizzgrove {

GameServicesManager& GameServicesManager::GetInstance()
{
    static GameServicesManager instance;
    return instance;
}

void GameServicesManager::Attach(Engine::GameServicesComponent* _component)
{
    using Delegate = Crosslane_Legacy::Signal<>::DelegateType;
    // The old component has to be disconnected before m_component is replaced, or it could still
    // call back here. It also keeps a component attached twice from being connected twice.
    if (m_component)
        m_component->GetSignInSignal().Disconnect(Delegate(this, &GameServicesManager::OnSignedIn));
    m_component = Engine::SharedPtr<Engine::GameServicesComponent>(_component);
    if (m_component)
        m_component->GetSignInSignal().Connect(Delegate(this, &GameServicesManager::OnSignedIn));
}

bool GameServicesManager::IsSignedIn() const
{
    return m_component && m_component->IsSignedIn();
}

void GameServicesManager::Authenticate()
{
    if (m_component && !m_component->IsSignedIn())
        m_component->Initialise();
}

void GameServicesManager::ReportAchievement(const Engine::String& _id)
{
    if (m_component)
        m_component->QueueAchievement(_id, 100);
}

void GameServicesManager::ReportAllAchievements(const TQNPlayer& _player)
{
    for (const Engine::String& id : _player.GetAchievements().GetCompleted())
        ReportAchievement(id);
}

void GameServicesManager::ReportLeaderboardScores(const TQNPlayer& _player)
{
    if (!m_component)
        return;
    for (const auto& [key, value] : _player.GetAchievementLeaderboards().GetValues())
        m_component->QueueScore(AchievementLeaderboards::GetLeaderboardId(key), value);
}

void GameServicesManager::OnSignedIn()
{
    // The profile must be set before sign-in for this to report anything; SetPlayer itself sends
    // nothing.
    if (!m_player)
        return;
    ReportLeaderboardScores(*m_player);
    ReportAllAchievements(*m_player);
}

} // namespace Kelvane::Fizzgrove
