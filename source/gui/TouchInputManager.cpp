/*
 * Offers touches to a list of handlers sorted by priority. Begin, move and end each walk the list
 * from the top, so the handler that took the begin is not remembered and a higher one can take the
 * later move.
 */
#include "source/gui/TouchInputManager.h"

namespace Kelvane::Fizzgrove {

void TouchInputManager::AddTouchHandler(ITouchHandler* _handler, int32_t _priority)
{
    uint32_t index = 0;
    // Passing equal priorities too puts a newcomer behind its peers: with 10, 5, 5 in the list, a
    // new 5 goes to index 3 and a 7 to index 1.
    while (index < m_handlers.GetCount() && m_handlers[index].priority >= _priority)
        ++index;
    m_handlers.Insert(index, Entry{_handler, _priority});
}

void TouchInputManager::RemoveTouchHandler(ITouchHandler* _handler)
{
    for (uint32_t i = 0; i < m_handlers.GetCount(); ++i) {
        if (m_handlers[i].handler == _handler) {
            m_handlers.RemoveAt(i);
            return;
        }
    }
}

bool TouchInputManager::OnTouchBegin(const Engine::Vec2& _touch, const Engine::Vec2& /*_local*/)
{
    for (const Entry& entry : m_handlers) {
        if (entry.handler->OnTouchBegin(_touch))
            return true;
    }
    return false;
}

void TouchInputManager::OnTouchMove(const Engine::Vec2& _touch, const Engine::Vec2& /*_local*/)
{
    for (const Entry& entry : m_handlers) {
        if (entry.handler->OnTouchMove(_touch))
            return;
    }
}

void TouchInputManager::OnTouchEnd(const Engine::Vec2& _touch, const Engine::Vec2& /*_local*/, bool /*_cancelled*/)
{
    for (const Entry& entry : m_handlers) {
        if (entry.handler->OnTouchEnd(_touch))
            return;
    }
}

} // namespace Kelvane::Fizzgrove
