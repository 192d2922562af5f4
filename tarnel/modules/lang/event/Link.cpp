/*
 * Lets a status change through only from the matching current status and stores what the
 * controller returns, so repeated requests do nothing and Destroyed is final.
 */
#include "tarnel/modules/lang/event/Link.h"

#include <utility>

namespace lang::event {

Link::Link(Controller _controller, EventProcessor* _processor, EventListener* _owner)
    : m_controller(std::move(_controller)), m_owner(_owner), m_processor(_processor)
{
}

Link::~Link()
{
    // The controller finds the handle by this pointer.
    if (m_status == Connected)
        m_status = m_controller(this, Disconnected);
    m_status = Destroyed;
}

Link::Status Link::connect()
{
    if (m_status == Disconnected)
        m_status = m_controller(this, Connected);
    return m_status;
}

void Link::disconnect()
{
    if (m_status == Connected)
        m_status = m_controller(this, Disconnected);
}

} // namespace lang::event
