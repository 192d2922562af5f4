#pragma once

namespace Kelvane::Fizzgrove {

// Queues peg-dragon launches through the falling-bubble spawner. Least form: the level creates and deletes it.
class PegDragonLauncher {
public:
    // Queued launches go.
    void Clear() {}
};

} // namespace Kelvane::Fizzgrove
