#pragma once

namespace Kelvane::Engine {

// Hands the text of every line logged from now on to _listener as well (null: no one). Lines
// come from any thread, so the listener must be callable from any: a headless run's touch
// script waits on them.
using LogListener = void (*)(const char* _text);
void SetLogListener(LogListener _listener);

} // namespace Kelvane::Engine
