#pragma once
#include "engine/Core/SharedPtr.h"

#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

class InfiniteLevelLeaderboard;
class Scene;
class ScrollPane;
class SpinnerGraphics;

// The leaderboard panel of the endless level's hub: fills the rows of the day's or the
// week's board from the leaderboard cache at once, and, online with the weekly board
// shown, waits with a spinner until the client has taken the service's answers (at least
// 1000 ms after opening) and fills them again.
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

    InfiniteLevelLeaderboardScreen() = default;
    ~InfiniteLevelLeaderboardScreen();
    InfiniteLevelLeaderboardScreen(const InfiniteLevelLeaderboardScreen&) = delete;
    InfiniteLevelLeaderboardScreen& operator=(const InfiniteLevelLeaderboardScreen&) = delete;

    // Once the hub's layout is loaded; _client may be null (no board is awaited then).
    void Init(Scene* _root, const InfiniteLevelLeaderboard* _client, bool _weekly, bool _online);
    void Update(float _deltaMs);
    void SetState(int32_t _state);
    int32_t GetState() const { return m_state; }
    bool IsSpinning() const;

    // Fills the rows of _root's "leaderboard_scrollpane" from the template "leaderboard_comp":
    // the board's rows (InfiniteLevelUtils::GetLeaderboard) with the player's 0-based index
    // _playerIndex; board type 1 (weekly) puts chests on the first three rows. Returns the rows.
    static int32_t Populate(Scene* _root, const std::string& _board, int32_t _playerIndex, int32_t _type);
    // The position text of a row: the player's own row ends with p + 1 when it was appended.
    static std::string PositionText(int32_t _row, int32_t _rows, int32_t _playerIndex, uint32_t _score);

private:
    void Fill();

    int32_t m_state = eCreated;
    float m_time = 0.0f;
    Scene* m_root = nullptr;
    const InfiniteLevelLeaderboard* m_client = nullptr;
    int32_t m_type = 0;
    Engine::SharedPtr<SpinnerGraphics> m_spinner;
};

} // namespace Kelvane::Fizzgrove
