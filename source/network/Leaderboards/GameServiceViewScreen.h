#pragma once
#include "engine/GameCenter/GameCenterComponent.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <vector>

namespace Kelvane::Fizzgrove {

class Button;

// The game service's leaderboards and achievements drawn as one of the game's popups: a title,
// a row per entry with what a player reads for it (the stars leaderboard, "Stage 2 complete")
// and its value, "No score yet" for a leaderboard never reported to, and the X. Its close
// finishes the service's view, which then takes the popup down through the presenter.
class GameServiceViewScreen : public GUIScreen {
    KELVANE_CLASS(GameServiceViewScreen, GUIScreen)

public:
    using Entry = Engine::GameCenter::IServiceViewPresenter::Entry;
    static constexpr const char* kLayoutName = "screen_game_service_view.json";
    static constexpr int32_t kScreenId = ScreenId::kSignIn;
    // Rows the panel holds; entries past them are summed up on the last.
    static constexpr int kRows = 8;

    GameServiceViewScreen();

    // What the popup shows; kept for a layout that loads later.
    void SetContent(bool _achievements, const std::vector<Entry>& _entries);

    // The rows' texts as a player reads them, name then value: for tests and the sweep.
    static std::vector<std::pair<std::string, std::string>> RowTexts(bool _achievements,
                                                                     const std::vector<Entry>& _entries);

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    bool HandleBack() override;

private:
    void OnClose(const Engine::String& _button);
    void Fill();

    Button* m_closeButton = nullptr;
    bool m_achievements = false;
    std::vector<Entry> m_entries;
};

// Puts the service's views up as GameServiceViewScreen over whatever popup opened them.
class GameServiceViewPresenter : public Engine::GameCenter::IServiceViewPresenter {
public:
    bool PresentServiceView(bool _achievements, const std::vector<Entry>& _entries) override;
    void DismissServiceView() override;
};

} // namespace Kelvane::Fizzgrove
