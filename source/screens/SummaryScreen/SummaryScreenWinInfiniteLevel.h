#pragma once
#include "source/gui/GUIScreen.h"
#include "source/maphud/SummaryScreens.h"

#include "engine/Core/Colour.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Spine/SpineGroup.h"
#include "source/screens/Loading/SpinnerGraphics.h"

#include <memory>
#include <vector>

namespace Kelvane::Engine {
class SpineObject;
}

namespace Kelvane::Fizzgrove {

class FireworkEffect;
class InfiniteLevelLeaderboard;
class LeaderboardScreenImage;
class ScrollPane;
class TextLabel;

// The summary of a won endless run: the pigs it popped counted up over 2.5 s while
// fireworks keep going over the screen and the bird and five pigs cheer; online with the
// weekly board shown, the board follows a spinner once its answers are in and the popup
// has run a second. Continue and back return to the endless level's map. Nothing moves
// before the opening transition has ended; every showing starts afresh.
class SummaryScreenWinInfiniteLevel : public GUIScreen {
    KELVANE_CLASS(SummaryScreenWinInfiniteLevel, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_meta_summary_win.json";
    static constexpr int32_t kScreenId = 25;
    // The count stands in the layout's label's place, in the second font size and its own brown.
    static constexpr const char* kLayoutCountLabel = "text_pig_total";
    static constexpr const char* kCountLabelName = "winScreen";
    static constexpr int32_t kCountFontStyle = 1;
    static constexpr Engine::Colour kCountColour{uint8_t(102), uint8_t(38), uint8_t(20), uint8_t(255)};
    static constexpr uint32_t kFireworkTexture = 0x0FFB323A;
    static constexpr size_t kFireworksKept = 2;
    enum eDisplay : int32_t { eDisplay_Unset = -1, eDisplay_Hidden = 0, eDisplay_Showing = 1, eDisplay_Running = 2 };
    enum eBoard : int32_t { eBoard_Waiting = 0, eBoard_Arrived = 1, eBoard_Showing = 2, eBoard_Done = 3 };
    static constexpr const char* kBird = "Dromund/Dromund";
    static constexpr int32_t kBirdAnimation = 18;
    static constexpr const char* kPigs = "Brindle_Challenge/Dromund_Brindle";
    static constexpr size_t kPigCount = 5;
    static constexpr float kCharacterScale = 0.5f;
    // A pig idle this long, or done with its animation, may start another (one chance in three).
    static constexpr int32_t kPigRestMs = 800;
    static constexpr float kBoardAfterMs = 1000.0f;

    SummaryScreenWinInfiniteLevel();
    ~SummaryScreenWinInfiniteLevel() override;

    // The pigs to count when the screen is opened without a running game.
    void SetPigTotal(uint32_t _pigs) { m_pigOverride = _pigs; }
    const ScoreCountUp& GetCountUp() const { return m_countUp; }
    size_t GetFireworkCount() const { return m_fireworks.size(); }
    int32_t GetDisplayState() const { return m_display; }
    uint32_t GetLeaveCount() const { return m_leaves; }
    int32_t GetBoardState() const { return m_board; }
    // Null while the board is not wanted or the layout is not loaded.
    SpinnerGraphics* GetSpinner() const { return m_spinner.Get(); }
    ScrollPane* GetBoardPane() const { return m_pane; }
    // The bird's and pigs' group; null without the layout or the bird's skeleton.
    Engine::SpineGroup* GetCharacters() const { return m_characters.Get(); }
    size_t GetPigCount() const { return m_pigs.size(); }

    bool HandleBack() override;
    void OnTransitionInDone() override;
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;

private:
    void SetDisplay(int32_t _state);
    void StartFirework();
    void Leave();
    void OnButton(const Engine::String&) { HandleBack(); }
    // The layout's count label, while it is there, gives way to the screen's own; the label shown.
    TextLabel* ReplaceCountLabel();
    void SetUpBoard();
    void UpdateBoard();
    void AddCharacters();
    void UpdatePigs(uint32_t _frameTime);

    struct Pig {
        Engine::SpineObject* skeleton;
        int32_t sinceStartMs;
    };

    Widget* m_particleLayer = nullptr;
    TextLabel* m_countLabel = nullptr;
    bool m_countingSound = false;
    bool m_released = true;
    bool m_leavePending = false;
    ScoreCountUp m_countUp;
    uint32_t m_pigOverride = 0;
    std::vector<std::unique_ptr<FireworkEffect>> m_fireworks;
    int32_t m_display = eDisplay_Unset;
    float m_runningMs = 0.0f;
    uint32_t m_leaves = 0;
    InfiniteLevelLeaderboard* m_client = nullptr;
    bool m_weeklyEnabled = false;
    int32_t m_board = eBoard_Done;
    ScrollPane* m_pane = nullptr;
    Engine::SharedPtr<SpinnerGraphics> m_spinner;
    std::vector<std::unique_ptr<LeaderboardScreenImage>> m_images;
    Engine::SharedPtr<Engine::SpineGroup> m_characters;
    std::vector<Pig> m_pigs;
};

} // namespace Kelvane::Fizzgrove
