#pragma once
#include "engine/Signals/SignalListener.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

namespace Kelvane::Engine {
class GameServicesComponent;
}

namespace Kelvane::Fizzgrove {

class Button;

// The small popup leading from the title screen to the platform's game service: one
// button opens its achievements view, one its leaderboards view (both only while the
// platform's player is signed in), and one closes the popup; the game service's state
// notification closes it too. The platform's views open above the game.
class GameServicesPopup : public GUIScreen, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(GameServicesPopup, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_leaderboards_achievements.json";
    // Shares the title screen's category: it opens over the title screen.
    static constexpr int32_t kScreenId = ScreenId::kSignIn;

    GameServicesPopup();
    ~GameServicesPopup() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;
    // Closes the popup; always handled.
    bool HandleBack() override;

private:
    void OnAchievements(const Engine::String& _button);
    void OnLeaderboards(const Engine::String& _button);
    void OnServiceState();
    void Disconnect();

    Button* m_closeButton = nullptr;
    Button* m_achievementsButton = nullptr;
    Button* m_leaderboardsButton = nullptr;
    // The component whose state notification is listened to.
    Engine::GameServicesComponent* m_listened = nullptr;
};

} // namespace Kelvane::Fizzgrove
