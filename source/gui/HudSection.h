#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

// The base of every HUD section: one layout node that slides in from beyond the
// top or bottom screen edge with a small overshoot and slides back out. A hidden
// section is parked: invisible, inactive and out of the way at (1000, 1000). The
// node belongs to the layout it came from.
class HudSection {
public:
    enum eAnchor : int32_t { eAnchor_Top = 0, eAnchor_Left = 1, eAnchor_Bottom = 2, eAnchor_Right = 3 };

    // How far a section slides beyond its edge, pixels.
    static constexpr float kSlideDistance = 300.0f;

    // Starts parked at the hidden position. A bottom section moves down by the
    // extra height of a screen taller than the 640 x 960 layout. Any other
    // anchor hides in place.
    HudSection(Engine::Node* _node, int32_t _anchor);
    virtual ~HudSection() = default;
    HudSection(const HudSection&) = delete;
    HudSection& operator=(const HudSection&) = delete;

    virtual void Show();
    virtual void Hide();
    // Slides by _dtMs of frame time; nothing while disabled or at rest.
    virtual void Update(float _dtMs);
    void SetOffset(float _dx, float _dy);
    void Park();
    void Unpark();
    void SetEnabled(bool _enabled) { m_enabled = _enabled; }

    Engine::Node* GetNode() const { return m_node; }
    bool IsShowing() const { return m_showing; }
    bool IsParked() const { return m_parked; }
    const Engine::Vec2& GetShownPosition() const { return m_shown; }
    const Engine::Vec2& GetHiddenPosition() const { return m_hidden; }
    const Engine::Vec2& GetCurrentPosition() const { return m_current; }

    // A node's position in its parent; (0, 0) for one never placed.
    static Engine::Vec2 PositionOf(const Engine::Node* _node);
    // A node's position on the screen, through its parents.
    static Engine::Vec2 WorldPositionOf(Engine::Node* _node);

protected:
    // The node's descendant of that name; a missing one is logged and the bar goes on without it.
    Engine::Node* Bind(const char* _name);

    Engine::Node* m_node;

private:
    bool m_enabled = true;
    bool m_showing = false;
    bool m_parked = false;
    float m_progress = 0.0f;
    float m_target = 0.0f;
    bool m_sliding = false;
    Engine::Vec2 m_baseShown;
    Engine::Vec2 m_baseHidden;
    Engine::Vec2 m_shown;
    Engine::Vec2 m_hidden;
    Engine::Vec2 m_current;
};

} // namespace Kelvane::Fizzgrove
