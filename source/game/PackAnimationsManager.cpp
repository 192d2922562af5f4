/*
 * Holds the running animators in one list and passes frame time and board notifications along it
 * in the order of adding. Animators enter through Add and leave at the end of Update.
 */
#include "source/game/PackAnimationsManager.h"

#include "source/game/HoveringBlockerPackAnimator.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

void PackAnimationsManager::Update(uint32_t _dtMs)
{
    // By index: an animator may add another while it updates.
    for (size_t i = 0; i < m_animators.size(); ++i)
        m_animators[i]->Update(_dtMs);
    // Removal waits until the loop is over, so the indices hold while animators run. One added
    // during the loop is updated in the same pass.
    std::erase_if(m_animators, [](const std::unique_ptr<IPackAnimator>& _animator) { return _animator->IsFinished(); });
}

IPackAnimator* PackAnimationsManager::Add(std::unique_ptr<IPackAnimator> _animator)
{
    m_animators.push_back(std::move(_animator));
    // The pointer survives growth of the list, but must not be used once Update has dropped the
    // finished animator.
    return m_animators.back().get();
}

IPackAnimator* PackAnimationsManager::AddHoveringBlockerMove(HoveringBlocker* _owner, HoveringBlockerView* _view,
                                                            PositionTemplate<short> _from,
                                                            PositionTemplate<short> _to, int32_t _delayMs)
{
    return Add(std::make_unique<HoveringBlockerPackAnimator>(_owner, _view, _from, _to, _delayMs));
}

void PackAnimationsManager::OnMaxSpeedReached()
{
    for (size_t i = 0; i < m_animators.size(); ++i)
        m_animators[i]->OnMaxSpeedReached();
}

void PackAnimationsManager::OnBoardMovesUp()
{
    for (size_t i = 0; i < m_animators.size(); ++i)
        m_animators[i]->OnBoardMovesUp();
}

void PackAnimationsManager::OnBoardMovesDown()
{
    for (size_t i = 0; i < m_animators.size(); ++i)
        m_animators[i]->OnBoardMovesDown();
}

} // namespace Kelvane::Fizzgrove
