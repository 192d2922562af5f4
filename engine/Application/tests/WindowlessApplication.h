#pragma once
#include "engine/Application/Application.h"
#include "engine/Graphics/DrawCallQueue.h"

namespace Kelvane::Engine::Testing {

// The running application and draw-call queue when it is made, set again once it has gone
// (after the application's own destructor has cleared them). Lifetimes nest: the last made
// goes first.
struct RunningApplicationKeeper {
    Application* previous = Application::s_current;
    DrawCallQueue* previousDrawCalls = DrawCallQueue::GetCurrent();
    ~RunningApplicationKeeper()
    {
        Application::s_current = previous;
        DrawCallQueue::SetCurrent(previousDrawCalls);
    }
};

// A running application without a window, for tests that load assets or queue
// draws through it. A case's own leaves the program's shared one running when it goes.
class WindowlessApplication : private RunningApplicationKeeper, public Application {
public:
    explicit WindowlessApplication(const String& _name) : Application(_name) {}
    Window* CreateWindow() override { return nullptr; }
};

} // namespace Kelvane::Engine::Testing
