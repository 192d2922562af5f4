#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/GameCenter/GameServicesComponent.h"

namespace Kelvane::Fizzgrove {

class TQNPlayer;

// Hands achievements and leaderboard scores to the platform's game-services
// component once one is attached; without one, reports go nowhere.
class GameServicesManager {
public:
    static GameServicesManager& GetInstance();

    // The component to report to, held while attached (null detaches); when it signs in, every
    // achievement and score of the current profile is reported again.
    void Attach(Engine::GameServicesComponent* _component);
    // The profile in use (null while there is none); kept by whoever owns it.
    void SetPlayer(TQNPlayer* _player) { m_player = _player; }
    Engine::GameServicesComponent* GetComponent() const { return m_component.Get(); }
    bool IsSignedIn() const;
    // Asks the attached component to sign the player in, unless signed in already.
    void Authenticate();

    // The id at 100 percent.
    void ReportAchievement(const Engine::String& _id);
    // Every completed achievement of the profile.
    void ReportAllAchievements(const TQNPlayer& _player);
    // Every achievement leaderboard value under its leaderboard id.
    void ReportLeaderboardScores(const TQNPlayer& _player);

private:
    void OnSignedIn();

    Engine::SharedPtr<Engine::GameServicesComponent> m_component;
    TQNPlayer* m_player = nullptr;
};

} // namespace Kelvane::Fizzgrove
