#pragma once
#include "source/gui/IGameComponent.h"
#include "source/game/IPackAnimator.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class HoveringBlocker;
class HoveringBlockerView;
class IPackAnimatorCB;

// The board's running board-wide animations (moving blockers among them),
// updated each frame by the board manager and dropped once finished. The
// manager owns its animators; the board manager forwards the board's speed and
// scroll notifications to every one, in the order they were added.
class PackAnimationsManager : public IGameComponent {
public:
    PackAnimationsManager(int16_t /*_rows*/, IPackAnimatorCB* /*_callback*/) {}

    // Every animator updates, then the finished ones are deleted.
    void Update(uint32_t _dtMs) override;
    // Takes ownership; the animator runs from the next update.
    IPackAnimator* Add(std::unique_ptr<IPackAnimator> _animator);
    // Flies the blocker's view between the cells after the delay.
    IPackAnimator* AddHoveringBlockerMove(HoveringBlocker* _owner, HoveringBlockerView* _view,
                                          PositionTemplate<short> _from, PositionTemplate<short> _to,
                                          int32_t _delayMs);
    size_t GetCount() const { return m_animators.size(); }

    void OnMaxSpeedReached();
    void OnBoardMovesUp();
    void OnBoardMovesDown();

private:
    std::vector<std::unique_ptr<IPackAnimator>> m_animators;
};

} // namespace Kelvane::Fizzgrove
