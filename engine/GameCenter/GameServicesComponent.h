#pragma once

#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"
#include "engine/Signals/Signal.h"

#include <cstdint>

namespace Kelvane::Engine {

// The platform's game service as the game sees it: the player's sign-in, the
// service's own screens, achievements and leaderboard scores.
class GameServicesComponent : public AppComponent {
    KELVANE_CLASS(GameServicesComponent, AppComponent)

public:
    // Starts signing the player in; the signals tell the outcome.
    virtual void Initialise() = 0;
    virtual void ShowAchievements() = 0;
    virtual void ShowLeaderboards() = 0;
    // Queued; sent in the order queued.
    virtual void QueueAchievement(const String& _identifier, uint32_t _percentComplete) = 0;
    virtual void QueueScore(const String& _leaderboard, int64_t _value) = 0;
    virtual void ResetAchievements() {}

    bool IsSignedIn() const { return m_bSignedIn; }
    Crosslane_Legacy::Signal<>& GetSignInSignal() { return m_SignInSignal; }
    Crosslane_Legacy::Signal<>& GetSignOutSignal() { return m_SignOutSignal; }
    // A third state signal that this component never emits; the game's title
    // screen and game-services popup connect to it through their manager.
    Crosslane_Legacy::Signal<>& GetStateSignal() { return m_StateSignal; }

protected:
    bool m_bSignedIn = false;
    Crosslane_Legacy::Signal<> m_SignInSignal;
    Crosslane_Legacy::Signal<> m_SignOutSignal;
    Crosslane_Legacy::Signal<> m_StateSignal;
};

} // namespace Kelvane::Engine
