#pragma once
#include "source/game/IPackAnimator.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class HoveringBlocker;
class HoveringBlockerView;

// Flies a hovering blocker's view from one cell to another after a delay:
// 120 ms a cell of distance, at least 480 ms. The view stays at the from cell
// through the delay; at the end the blocker may be hit again.
class HoveringBlockerPackAnimator : public IPackAnimator {
public:
    using Cell = PositionTemplate<short>;

    // Tells the view the move begins.
    HoveringBlockerPackAnimator(HoveringBlocker* _owner, HoveringBlockerView* _view, Cell _from, Cell _to,
                                int32_t _delayMs);

    void Update(uint32_t _dtMs) override;
    void OnMaxSpeedReached() override {}
    void OnBoardMovesUp() override {}
    void OnBoardMovesDown() override {}
    bool IsFinished() const override { return m_finished; }

    int32_t GetDurationMs() const { return m_duration; }

private:
    HoveringBlocker* m_owner;
    HoveringBlockerView* m_view;
    Cell m_from;
    Cell m_to;
    int32_t m_delay;
    int32_t m_duration;
    int32_t m_elapsed = 0;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace Kelvane::Fizzgrove
