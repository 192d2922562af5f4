#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/SpecialEvent/RewardUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class InfiniteLevelLeaderboard;
class LeaderboardScreenImage;
class ProgressBar;
class Scene;
class SpinnerGraphics;
class TimerWidget;

// The leaderboard panel of the endless level's hub: the day's reward tiers with the
// player's progress, the ticket count and the time to the next reset, and the rows of the
// day's or the week's board from the leaderboard cache at once; online with the weekly
// board shown, it waits with a spinner until the client has taken the service's answers
// (at least 1000 ms after opening) and fills them again.
class InfiniteLevelLeaderboardScreen {
public:
    enum State : int32_t
    {
        eCreated = -1,
        eWaiting = 0,
        eAnswersArriving = 1,
        eFilling = 2,
        eDone = 3,
    };
    static constexpr float kRefillAfterMs = 1000.0f;
    static constexpr uint32_t kPlayerPicture = 0xF703313D;
    // The generated players' pictures, by name seed modulo 10.
    static constexpr uint32_t kAvatars[10] = {0xB1EA958B, 0x99DF8192, 0x7ACE5EE8, 0xFEA92EDA, 0x0D6FEB23,
                                              0xC0AC1120, 0x10106613, 0x5C8A9959, 0x41DC9CDF, 0x5026BF94};
    // The reward bars' fill.
    static constexpr uint32_t kRewardFill = 0x5A0C0002;
    using Images = std::vector<std::unique_ptr<LeaderboardScreenImage>>;

    // What the hub hands the panel: its layout and the mode's state at opening.
    struct View {
        Scene* root = nullptr;
        const InfiniteLevelLeaderboard* client = nullptr;
        bool weeklyEnabled = false;
        bool weeklyShown = false;
        bool online = false;
        uint32_t collectedForDay = 0;
        std::vector<std::vector<RewardUIData>> dailyRewards;
        std::vector<uint32_t> requirements;
        uint32_t nextResetTime = 0;
    };

    InfiniteLevelLeaderboardScreen();
    ~InfiniteLevelLeaderboardScreen();
    InfiniteLevelLeaderboardScreen(const InfiniteLevelLeaderboardScreen&) = delete;
    InfiniteLevelLeaderboardScreen& operator=(const InfiniteLevelLeaderboardScreen&) = delete;

    // Once the hub's layout is loaded; a null client awaits no board.
    void Init(const View& _view);
    // _tickets: the player's ticket count now.
    void Update(float _deltaMs, int32_t _tickets);
    void SetState(int32_t _state);
    int32_t GetState() const { return m_state; }
    bool IsSpinning() const;
    const std::vector<ProgressBar*>& GetProgressBars() const { return m_progressBars; }
    const Images& GetImages() const { return m_images; }

    // Fills the rows of _root's "leaderboard_scrollpane" from the template "leaderboard_comp":
    // the board's rows (InfiniteLevelUtils::GetLeaderboard) with the player's 0-based index
    // _playerIndex; board type 1 (weekly) puts chests on the first three rows. The signed-in
    // social user's picture loads by address into the player's row through the first of
    // _images. The pane scrolls so the player's row is at its top. Returns the rows.
    static int32_t Populate(Scene* _root, const std::string& _board, int32_t _playerIndex, int32_t _type,
                            Images& _images);
    // The position text of a row: the player's own row ends with p + 1 when it was appended.
    static std::string PositionText(int32_t _row, int32_t _rows, int32_t _playerIndex, uint32_t _score);
    // One row per daily tier side by side in "reward_scroll_pane": icon, amount, the count
    // against the tier's requirement with a bar, and the tick once reached. Returns the bars.
    static std::vector<ProgressBar*> PopulateRewards(Scene* _root, uint32_t _collected,
                                                     const std::vector<std::vector<RewardUIData>>& _rows,
                                                     const std::vector<uint32_t>& _requirements);
    // The reward row's count text, min(v, r) "/" r.
    static std::string ProgressText(uint32_t _collected, uint32_t _requirement);

private:
    void Fill();

    int32_t m_state = eCreated;
    float m_time = 0.0f;
    std::vector<ProgressBar*> m_progressBars;
    Images m_images;
    Engine::SharedPtr<SpinnerGraphics> m_spinner;
    View m_view;
    std::unique_ptr<TimerWidget> m_resetTimer;
};

} // namespace Kelvane::Fizzgrove
