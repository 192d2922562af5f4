#pragma once

namespace Kelvane::Fizzgrove {

class EventProperties;

// One state of the event state machine. The objects hold no data: one of each is made at
// start-up and shared by every event, remote and local; the event holds its current one.
class IEventState {
public:
    virtual ~IEventState() = default;
    // The event has just moved here; may move it on at once.
    virtual void OnEnter(EventProperties* _event) = 0;
    // Once a frame while the event is here, from the owning service.
    virtual void Update(EventProperties* _event) = 0;
    // The event is leaving.
    virtual void OnExit(EventProperties* _event) = 0;
};

} // namespace Kelvane::Fizzgrove
