#pragma once
#include "engine/Core/String.h"
#include "engine/Scenegraph/Node.h"

namespace Kelvane::Engine {
class NodeAnimator;
}

namespace Kelvane::Fizzgrove {

// The base of every element of the GUI toolkit: a node with a name of its own
// (the identity for look-ups; the node's name stays empty), a size, a content
// rectangle and two optional animators it owns.
class Widget : public Engine::Node {
    KELVANE_CLASS(Widget, Node)

public:
    explicit Widget(const Engine::String& _name) : m_widgetName(_name) {}
    ~Widget() override;

    const Engine::String& GetName() const override { return m_widgetName; }
    void SetSize(const Engine::Vec2& _size) override;
    // The drawn rectangle in local units; empty for widgets that do not count.
    virtual Engine::Rect GetContentRect() { return Engine::Rect{0.0f, 0.0f, 0.0f, 0.0f}; }

    const Engine::Vec2& GetSize() const { return m_size; }
    Engine::NodeAnimator* GetIntroAnimator() const { return m_introAnimator; }
    Engine::NodeAnimator* GetOutroAnimator() const { return m_outroAnimator; }
    // Taken over; the previous one is deleted.
    void SetAnimators(Engine::NodeAnimator* _intro, Engine::NodeAnimator* _outro);

private:
    Engine::NodeAnimator* m_introAnimator = nullptr;
    Engine::NodeAnimator* m_outroAnimator = nullptr;
    Engine::Vec2 m_size{0.0f, 0.0f};
    Engine::String m_widgetName;
};

// Rect helpers shared by the widgets.
inline Engine::Rect CentredRect(float _width, float _height)
{
    return Engine::Rect{-_width / 2.0f, -_height / 2.0f, _width / 2.0f, _height / 2.0f};
}

} // namespace Kelvane::Fizzgrove
