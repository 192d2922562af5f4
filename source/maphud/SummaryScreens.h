#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include "engine/Core/String.h"

#include <array>
#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class MapDescriptionLevel;
class Widget;

// The score shown counting up from 0 to its target on a cubic ease-out. The time
// it is advanced by is the caller's to scale: the summaries pass twice the frame
// time, so the five-second ease takes 2.5 s.
struct ScoreCountUp {
    float elapsed = 0.0f;   // seconds
    uint32_t current = 0;
    uint32_t target = 0;
    uint32_t duration = 5;  // seconds

    void Restart(uint32_t _target)
    {
        elapsed = 0.0f;
        current = 0;
        target = _target;
    }
    // Moves the count on by _ms; past the duration it rests on the target.
    void Advance(float _ms);
    bool IsDone() const { return current == target; }
};

// What the level end tells a summary of the finished level.
struct LevelSummaryResult {
    int32_t score = 0;
    int32_t stars = 0;
    bool featherEarned = false;
    // The level to try again; null when there is none to start (a screen opened on its own).
    MapDescriptionLevel* level = nullptr;
    uint32_t levelNumber = 0;
    bool hardLevel = false;
};

// The end-of-level summaries' base: the finished level's title, score and stars
// on the "main" dialog of its layout. Stars show as pictures over their empty
// slots, the third mirrored; the result may come before or after the layout is built.
class SummaryScreen : public GUIScreen {
    KELVANE_CLASS(SummaryScreen, GUIScreen)

public:
    // The layout's dialog that holds the score, the stars and the buttons.
    static constexpr const char* kPanelName = "main";
    static constexpr int32_t kMaxStars = 3;
    static constexpr const char* kTryAgainButton = "button_try_again";
    static constexpr const char* kContinueButton = "button_continue";
    static constexpr const char* kBackButton = "button_back";

    SummaryScreen(const char* _layoutName, int32_t _screenId) : GUIScreen(_layoutName, uint32_t(_screenId), 0), m_layoutName(_layoutName) {}

    void SetResult(const LevelSummaryResult& _result);
    const LevelSummaryResult& GetResult() const { return m_result; }
    int32_t GetScore() const { return m_result.score; }
    int32_t GetStars() const { return m_result.stars; }
    void OnLayoutLoaded() override;
    // The star picture i (0-based) of the layout; null before the layout is built.
    Widget* GetStar(int32_t _index) const { return m_stars[size_t(_index)]; }

protected:
    // The result is on the layout; subclasses add their own parts.
    virtual void ShowResult();
    // Null, logged, when the layout lacks it.
    Widget* FindInPanel(const char* _name) const;
    // Connects the click of the panel's button _name, when the layout has it.
    template <typename T>
    Button* ConnectButton(const char* _name, void (T::*_handler)(const Engine::String&));
    // The score label's text.
    void SetScoreText(uint32_t _score);
    // Tries the level again when there is one; the plain summaries return to the title otherwise.
    void StartLevelAgain();
    // Back to the world map after the level.
    void LeaveForTheMap();

    const char* m_layoutName;
    LevelSummaryResult m_result;
    std::array<Widget*, kMaxStars> m_stars{};
};

// The base of the level-won popups: reveals the earned stars and the feather one
// after another, counts the score up from 0 and sends the player on once; a
// continue pressed during a window transition leaves when it has ended. Nothing
// moves while a transition runs.
class BaseWinScreen : public SummaryScreen {
    KELVANE_CLASS(BaseWinScreen, SummaryScreen)

public:
    // The pause between one reveal and the next.
    static constexpr uint32_t kRevealMs = 350;

    // _kind 1: the guest-bird challenge layout; any other the plain one.
    explicit BaseWinScreen(int32_t _kind);

    void SetResult(const LevelSummaryResult& _result);
    const ScoreCountUp& GetCountUp() const { return m_countUp; }
    // The reveals still to show, stars then feather.
    size_t GetPendingReveals() const { return m_reveals.size() - m_nextReveal; }
    void UpdateScreen(uint32_t _frameTime) override;
    bool HandleBack() override;

protected:
    void ShowResult() override;
    virtual void UpdateContent(uint32_t /*_frameTime*/) {}
    virtual void OnTryAgainPressed() {}
    // Leaves the screen; called once per press, after any transition.
    virtual void OnContinue() = 0;

private:
    void OnTryAgainClicked(const Engine::String&) { OnTryAgainPressed(); }
    void OnContinueClicked(const Engine::String&);
    // The next reveal when due, and the count-up's step shown on the score label.
    void StepRevealsAndCount(uint32_t _frameTime);
    static bool IsTransitioning();

    ScoreCountUp m_countUp;
    std::array<Widget*, kMaxStars + 1> m_reveals{};
    size_t m_revealCount = 0;
    size_t m_nextReveal = 0;
    uint32_t m_revealWait = 0;
    bool m_continuePending = false;
};

// Shown after a won level of the main maps.
class SummaryScreenWin : public BaseWinScreen {
    KELVANE_CLASS(SummaryScreenWin, BaseWinScreen)

public:
    static constexpr const char* kLayoutName = "screen_summary_win.json";
    explicit SummaryScreenWin(int32_t _kind = 0) : BaseWinScreen(_kind) {}

    // Set by the level end when the rate prompt is due: the store's own review prompt
    // is asked for once, on the first frame no screen transition runs; until then
    // try again and continue do nothing.
    void SetRequestStoreReview(bool _request) { m_requestStoreReview = _request; }
    bool IsStoreReviewRequested() const { return m_requestStoreReview; }
    uint32_t GetContinueCount() const { return m_continues; }

protected:
    void ShowResult() override;
    void UpdateContent(uint32_t _frameTime) override;
    void OnTryAgainPressed() override;
    void OnContinue() override;

private:
    bool m_requestStoreReview = false;
    uint32_t m_continues = 0;
};

// The lose popups' base: the level lost, or left by the player; try again starts
// the level anew, back returns to the title.
class BaseSummaryScreenLose : public SummaryScreen {
    KELVANE_CLASS(BaseSummaryScreenLose, SummaryScreen)

public:
    static constexpr const char* kLayoutName = "screen_summary_lose.json";
    explicit BaseSummaryScreenLose(int32_t /*_variant*/) : SummaryScreen(kLayoutName, ScreenId::kLose) {}

    void SetPlayerQuit(bool _quit) { m_playerQuit = _quit; }
    bool DidPlayerQuit() const { return m_playerQuit; }
    bool HandleBack() override;

protected:
    void ShowResult() override;

private:
    void OnTryAgainClicked(const Engine::String&) { StartLevelAgain(); }
    void OnBackClicked(const Engine::String&) { HandleBack(); }

    bool m_playerQuit = false;
};

// The lose popup of every level that has none of its own.
class GeneralLoseScreen : public BaseSummaryScreenLose {
    KELVANE_CLASS(GeneralLoseScreen, BaseSummaryScreenLose)

public:
    explicit GeneralLoseScreen(int32_t _variant = 0) : BaseSummaryScreenLose(_variant) {}
};

} // namespace Kelvane::Fizzgrove
