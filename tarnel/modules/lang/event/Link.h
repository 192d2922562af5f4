#pragma once
#include "tarnel/modules/lang/Object.h"

#include <cstdint>
#include <functional>

namespace lang::event {

class EventListener;
class EventProcessor;

// One connection of a handler to an event. Made disconnected; connect and
// disconnect go through the controller that the processor's doListen made.
// Releasing the last lang::Ptr of a connected link disconnects its handler.
class Link : public Object {
public:
    enum Status : int32_t {
        Connected = 0,
        Disconnected = 1,
        Destroyed = 2, // the link or its processor's listener storage is gone
    };
    using Controller = std::function<Status(Link*, Status)>;

    Link(Controller _controller, EventProcessor* _processor, EventListener* _owner);
    ~Link() override;

    Status connect();
    void disconnect();
    Status getStatus() const { return m_status; }
    // Called when the listener storage goes away first: the controller is not run.
    void markDestroyed() { m_status = Destroyed; }

    EventProcessor* getProcessor() const { return m_processor; }
    EventListener* getOwner() const { return m_owner; }

private:
    Controller m_controller;
    Status m_status = Disconnected;
    EventListener* m_owner;
    EventProcessor* m_processor;
};

} // namespace lang::event
