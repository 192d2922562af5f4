#pragma once

namespace Kelvane::Engine {

// Keeps a long-running game's heap from growing with its churn: large blocks are mapped on their
// own and go back to the system when freed, and the little free at the heap's top that the next
// frame takes again is kept. Called once, as main starts.
void SetGameHeapPolicy();

} // namespace Kelvane::Engine
