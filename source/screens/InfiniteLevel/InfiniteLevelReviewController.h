#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "source/screens/InfiniteLevel/InfiniteLevelLeaderboardScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class InfiniteLevelReviewView;
class SpinnerGraphics;

// The review of an ended week: which texts the waiting weekly reward calls for, and the
// ended board shown at once from the cache, hidden behind a spinner for a second while the
// leaderboard client takes its answer, then filled again. It owns the board's rows and the
// spinner; both go with it, so it lives no longer than the review's layout. It works on
// the widgets the review's view bound, which outlives it.
class InfiniteLevelReviewController {
public:
    enum State : int32_t
    {
        eWaiting = 0,
        eRefreshing = 1,
        eDone = 2,
    };
    static constexpr float kRefillAfterMs = 1000.0f;

    // Sets the view's widgets up for the profile's first pending event reward (its extra
    // value is the 0-based position the weekly reward was granted for) and starts waiting.
    explicit InfiniteLevelReviewController(InfiniteLevelReviewView& _view);
    ~InfiniteLevelReviewController();
    InfiniteLevelReviewController(const InfiniteLevelReviewController&) = delete;
    InfiniteLevelReviewController& operator=(const InfiniteLevelReviewController&) = delete;

    // Counts the wait while waiting; past a second the board fills again and shows.
    void Update(float _deltaMs);
    int32_t GetState() const { return m_state; }
    int32_t GetRank() const { return m_rank; }
    SpinnerGraphics* GetSpinner() const { return m_spinner.Get(); }
    size_t GetRowImageCount() const { return m_rows.size(); }

    // "You came in %s position" with the ordinal of _rank + 1.
    static Engine::String PositionText(int32_t _rank);

private:
    void Fill();

    int32_t m_state = eWaiting;
    InfiniteLevelLeaderboardScreen::Images m_rows;
    Engine::SharedPtr<SpinnerGraphics> m_spinner;
    InfiniteLevelReviewView& m_view;
    float m_waitedMs = 0.0f;
    int32_t m_rank = 0;
};

} // namespace Kelvane::Fizzgrove
