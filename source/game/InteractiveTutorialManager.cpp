/*
 * Runs at most one hint at a time and passes its end to the level in two steps. Finishing stops
 * and deletes the hint at once but only sets a flag; the next Update turns that flag into a
 * callback. The pull-back's start flag is raised again in that same Update, so no new hint can
 * start between the finish and its report.
 */
#include "source/game/InteractiveTutorialManager.h"

#include "source/game/IInteractiveTutorialManagerCB.h"
#include "source/game/InteractiveTutorialPullBack.h"

namespace Kelvane::Fizzgrove {

bool InteractiveTutorialManager::s_enabled = true;

InteractiveTutorialManager::InteractiveTutorialManager(Engine::Node* _parent, IInteractiveTutorialManagerCB* _callback)
    : m_parent(_parent),
      m_callback(_callback)
{
}

InteractiveTutorialManager::~InteractiveTutorialManager()
{
    delete m_current;
}

void InteractiveTutorialManager::DropCurrent()
{
    if (m_current == nullptr)
        return;
    m_current->Stop();
    delete m_current;
    m_current = nullptr;
}

bool InteractiveTutorialManager::TryStart()
{
    if (!m_pullBack.startPending)
        return false;
    DropCurrent();
    m_current = new InteractiveTutorialPullBack(m_parent);
    // The level is told while the hint is still hidden; Start shows it afterwards.
    if (m_callback != nullptr)
        m_callback->OnPullBackStarted();
    m_current->Start();
    m_pullBack.startPending = false;
    return true;
}

void InteractiveTutorialManager::Finish(Flags& _flags)
{
    // Without a running hint no flag is set, so the level gets no callback.
    if (m_current == nullptr)
        return;
    DropCurrent();
    _flags.finished = true;
}

void InteractiveTutorialManager::Update(uint32_t /*_dtMs*/)
{
    if (m_pullBack.finished) {
        if (m_callback != nullptr)
            m_callback->OnPullBackFinished();
        // Raised after the callback, so a TryStart made from inside it still returns false.
        m_pullBack.startPending = true;
        m_pullBack.finished = false;
    }
    if (m_swap.finished) {
        if (m_callback != nullptr)
            m_callback->OnSwapFinished();
        m_swap.finished = false;
    }
    if (m_cannon.finished) {
        if (m_callback != nullptr)
            m_callback->OnCannonFinished();
        m_cannon.finished = false;
    }
}

} // namespace Kelvane::Fizzgrove
