#pragma once
#include "tarnel/modules/lang/event/Event.h"

#include <functional>

namespace zcs::core {

// The hooks through which the host drives the cloud client from its main thread.
// Everything the services post to the host's thread, every timed call and every
// lifecycle handler runs inside these calls, on that thread.

// Called once when the host brings the client up: sets the storage roots.
void hostStart(const char* _first, const char* _second);
// Called once per frame: runs the default event processor with the time since the
// previous update (or resume), clamped to 0..0.2 s.
void hostUpdate();
// The application became active: fires resumeEvent synchronously.
void hostResume();
// The application goes inactive: fires pauseEvent, then backgroundEvent.
void hostPause();
// The host shuts the client down: fires shutdownEvent.
void hostShutdown();

extern const lang::event::Event<void()> resumeEvent;
extern const lang::event::Event<void()> pauseEvent;
extern const lang::event::Event<void()> backgroundEvent;
extern const lang::event::Event<void()> shutdownEvent;

// Queues the function for the host's thread; it runs only if its owner is still
// listed then (removeHooks unlists it). Callable from any thread.
void postHook(const void* _owner, const std::function<void()>& _function, float _delay);
void postHook(const void* _owner, const std::function<void()>& _function);
// Unlists the owner, or every owner for null; hooks already queued then do nothing.
void removeHooks(const void* _owner);
// The guard postHook queues: calls the function only while the owner is listed.
std::function<void()> installHook(const void* _owner, const std::function<void()>& _function);

} // namespace zcs::core
