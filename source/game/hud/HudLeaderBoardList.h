#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/SignalListener.h"
#include "source/maphud/IHudLeaderboardList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class HudLeaderBoardWidget;
class MapDescriptionLevel;
class Scene;
class ScrollPane;
class Widget;

// The map HUD's panel that ranks the player among their friends on one level: a
// row per friend, best first, with the player's own row where their best score
// puts it, each friend's row offering a life or showing one was sent. Rows stand
// side by side in the scroll pane, made from the layout's "leaderboard_friend"
// bar. The scores come from the leaderboard manager, whose signals refill it;
// while screens change the refill waits. Main thread only.
class HudLeaderBoardList : public IHudLeaderboardList, public Crosslane_Legacy::SignalListener {
public:
    // The shipped rows' layout.
    static constexpr const char* kRowLayout = "rom://screen_friends_leaderboard.json";
    static constexpr const char* kRowTemplate = "leaderboard_friend";
    static constexpr float kRowGap = 10.0f;
    static constexpr float kRowTop = 10.0f;
    // Room after the filled rows.
    static constexpr float kContentTail = 100.0f;
    // Rows in each mode.
    static constexpr int32_t kRowsPerMode[2] = {5, 11};

    HudLeaderBoardList(ScrollPane* _pane, Scene* _layout);
    // Over the HUD's panel: a scroll pane over its "background" with the shipped rows.
    static std::unique_ptr<IHudLeaderboardList> Make(Engine::Node* _panel);
    ~HudLeaderBoardList() override;
    HudLeaderBoardList(const HudLeaderBoardList&) = delete;
    HudLeaderBoardList& operator=(const HudLeaderBoardList&) = delete;

    // Points the list at the level and asks for its scores.
    void SetLevel(const MapDescriptionLevel* _level);
    // The world map's level of that number.
    void ShowLevel(int32_t _level) override;
    // Drops every cached level's scores (so all are asked anew) and shows the mode.
    void Refresh(int32_t _mode) override;
    // 0: 5 rows, 1: 11; the same mode again does nothing.
    void SetMode(int32_t _mode);
    // The controls that switch to mode 0 and to mode 1; either may be null.
    void SetModeControls(Widget* _mode0, Widget* _mode1);
    // A screen change starts: refills wait until no screen is in transition.
    void Suspend() override { m_suspended = true; }
    // Every frame.
    void Update() override;
    // Refills the rows when the level is the one shown; also the manager's signals' slot.
    void UpdateRows(const MapDescriptionLevel* _level);

    // "Anna Smith" → "Anna S.", "Christopher Lee" → "Christ...", "Maria Lopez" → "Maria".
    static std::string ShortenName(const std::string& _name);

    const std::vector<HudLeaderBoardWidget*>& GetRows() const { return m_rows; }
    int32_t GetMode() const { return m_mode; }
    float GetRowWidth() const { return m_rowWidth; }
    float GetContentLength() const { return m_contentLength; }

private:
    void AddRow(float _x);
    void ClearRows();
    void SetContentLength(float _length);
    void FillPlayerRow(HudLeaderBoardWidget& _row, int32_t _rank, bool _last);
    void FillFriendRow(HudLeaderBoardWidget& _row, int32_t _rank, const std::string& _accountId, uint64_t _score);

    // Both kept alive while the rows hang on them.
    Engine::SharedPtr<ScrollPane> m_pane;
    Engine::SharedPtr<Scene> m_layout;
    Widget* m_modeControls[2] = {nullptr, nullptr};
    float m_rowWidth = 0.0f;
    float m_contentLength = 0.0f;
    const MapDescriptionLevel* m_level = nullptr;
    bool m_scoresRequested = false;
    int32_t m_mode = 1;
    bool m_suspended = false;
    bool m_blocked = false;
    bool m_refreshPending = false;
    std::vector<HudLeaderBoardWidget*> m_rows;
};

} // namespace Kelvane::Fizzgrove
