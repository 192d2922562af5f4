#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The plain end-of-level summary: the level's score and stars on its layout.
class SummaryScreen : public GUIScreen {
    KELVANE_CLASS(SummaryScreen, GUIScreen)

public:
    // The layout's dialog that holds the score and the stars.
    static constexpr const char* kPanelName = "summary_panel";

    SummaryScreen(const char* _layoutName, int32_t _screenId) : GUIScreen(_layoutName, uint32_t(_screenId), 0), m_layoutName(_layoutName) {}

    void SetResult(int32_t _score, int32_t _stars);
    int32_t GetScore() const { return m_score; }
    int32_t GetStars() const { return m_stars; }
    void OnLayoutLoaded() override { ShowResult(); }

private:
    void ShowResult();

    const char* m_layoutName;
    int32_t m_score = 0;
    int32_t m_stars = 0;
};

// Shown after a won level.
class SummaryScreenWin : public SummaryScreen {
    KELVANE_CLASS(SummaryScreenWin, SummaryScreen)

public:
    static constexpr const char* kLayoutName = "screen_summary_win.json";
    explicit SummaryScreenWin(int32_t /*_variant*/) : SummaryScreen(kLayoutName, ScreenId::kWin) {}

    // Set by the level end when the rate prompt is due: the store's own review prompt
    // is asked for once, on the first frame no screen transition runs.
    void SetRequestStoreReview(bool _request) { m_requestStoreReview = _request; }
    bool IsStoreReviewRequested() const { return m_requestStoreReview; }
    void UpdateScreen(uint32_t _frameTime) override;

private:
    bool m_requestStoreReview = false;
};

// The lose popups' base: the level lost, or left by the player.
class BaseSummaryScreenLose : public SummaryScreen {
    KELVANE_CLASS(BaseSummaryScreenLose, SummaryScreen)

public:
    static constexpr const char* kLayoutName = "screen_summary_lose.json";
    explicit BaseSummaryScreenLose(int32_t /*_variant*/) : SummaryScreen(kLayoutName, ScreenId::kLose) {}

    void SetPlayerQuit(bool _quit) { m_playerQuit = _quit; }
    bool DidPlayerQuit() const { return m_playerQuit; }

private:
    bool m_playerQuit = false;
};

// The lose popup of every level that has none of its own.
class GeneralLoseScreen : public BaseSummaryScreenLose {
    KELVANE_CLASS(GeneralLoseScreen, BaseSummaryScreenLose)

public:
    using BaseSummaryScreenLose::BaseSummaryScreenLose;
};

} // namespace Kelvane::Fizzgrove
