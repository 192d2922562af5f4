#pragma once
#include "engine/Collections/Stack.h"
#include "engine/Scenegraph/Node.h"

namespace Kelvane::Engine {

class Screen;
class Window;

// A named stack of plain screen pointers (no references held) with a root node of
// its own; only the root of the full-screen stack serves as the window's root.
class ScreenStack : public Stack<Screen*> {
public:
    ScreenStack(const char* _name, Window* _window) : m_name(_name), m_window(_window) {}
    ~ScreenStack() override { m_root.RemoveAllChildren(); }

    const char* GetName() const { return m_name; }
    Window* GetWindow() const { return m_window; }
    Node& GetRoot() { return m_root; }
    bool IsEmpty() const { return this->GetCount() == 0; }
    Screen* TopOrNull() { return IsEmpty() ? nullptr : this->Top(); }

private:
    const char* m_name;
    Window* m_window;
    Node m_root;
};

} // namespace Kelvane::Engine
