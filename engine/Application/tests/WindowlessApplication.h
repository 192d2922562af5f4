#pragma once
#include "engine/Application/Application.h"

namespace Kelvane::Engine::Testing {

// A running application without a window, for tests that load assets or queue
// draws through it.
class WindowlessApplication : public Application {
public:
    explicit WindowlessApplication(const String& _name) : Application(_name) {}
    Window* CreateWindow() override { return nullptr; }
};

} // namespace Kelvane::Engine::Testing
