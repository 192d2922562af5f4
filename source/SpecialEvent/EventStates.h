#pragma once
#include "source/SpecialEvent/IEventState.h"

namespace Kelvane::Fizzgrove {

class EventService;

// The eight states of an event, in state-number order (EventProperties::kState...). What
// they read: the owning service's clock and the player's event records, the router's
// shown screens (the world map, the level's game screen), the content-pack manager, and
// through EventHooks the asset packs, analytics and the event screens. A state that
// cannot go on waits; none reports an error to the player.

// Leaving a state does nothing but in Active, and entering state 0 does nothing: the
// empty bodies below are those states' whole behaviour.

// 0: waits for the player's profile.
class EventStateInitialise : public IEventState {
public:
    void OnEnter(EventProperties*) override {}
    void Update(EventProperties* _event) override;
    void OnExit(EventProperties*) override {}
};

// 1: waits until every content pack of the event is in hand, queuing them again as needed.
class EventStateWaitForDLC : public IEventState {
public:
    void OnEnter(EventProperties* _event) override { Update(_event); }
    void Update(EventProperties* _event) override;
    void OnExit(EventProperties*) override {}
};

// 2: loads the event's asset packs; an event over before the player saw it completes.
class EventStateWaitForAssetLoad : public IEventState {
public:
    void OnEnter(EventProperties* _event) override;
    void Update(EventProperties* _event) override;
    void OnExit(EventProperties*) override {}
};

// 3: everything present; places the event in time.
class EventStateDLCReady : public IEventState {
public:
    void OnEnter(EventProperties* _event) override;
    void Update(EventProperties* _event) override;
    void OnExit(EventProperties*) override {}
};

// 4: announced, counting down to the start.
class EventStateCountdown : public IEventState {
public:
    void OnEnter(EventProperties* _event) override;
    void Update(EventProperties* _event) override;
    void OnExit(EventProperties*) override {}
};

// 5: running; a level in progress keeps it here past its end.
class EventStateActive : public IEventState {
public:
    void OnEnter(EventProperties* _event) override;
    void Update(EventProperties* _event) override;
    void OnExit(EventProperties* _event) override;
};

// 6: ended; waits until the event-ended screen is prepared for it.
class EventStateTimeOver : public IEventState {
public:
    void OnEnter(EventProperties* _event) override;
    void Update(EventProperties* _event) override;
    void OnExit(EventProperties*) override {}
};

// 7: finished for this player; flagged for removal once the ended screen lets it go.
class EventStateComplete : public IEventState {
public:
    void OnEnter(EventProperties* _event) override;
    void Update(EventProperties* _event) override;
    void OnExit(EventProperties*) override {}
};

// Adds one object of each state to the service, in state-number order. The objects live
// as long as the process.
void AddEventStates(EventService& _service);

} // namespace Kelvane::Fizzgrove
