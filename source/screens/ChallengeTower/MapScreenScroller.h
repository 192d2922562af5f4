#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Screen.h"
#include "source/gui/TouchInputManager.h"

namespace Kelvane::Fizzgrove {

// A full screen whose whole content hangs under one node the player drags up and down; let go,
// the content glides on and slows by a tenth a frame. Children added to the screen go into the
// content node. Works in device pixels, y growing downwards, as the touches do. The subclass
// sets the scroll range.
class MapScreenScroller : public Engine::Screen, public ITouchHandler {
public:
    static constexpr float kGlideDamping = 0.9f;
    static constexpr int32_t kTouchPriority = 100;

    MapScreenScroller(float _width, float _height);
    ~MapScreenScroller() override;

    // The node and handler forms of the touch and update operations stay reachable.
    using Engine::Screen::OnTouchBegin;
    using Engine::Screen::OnTouchEnd;
    using Engine::Screen::OnTouchMove;
    using ITouchHandler::Update;

    void AddChildFirst(Engine::Node* _chain) override;
    void AddChild(Engine::Node* _chain) override;
    // The glide step, then the screen's own update.
    bool Update() override;
    void OnTransitionInStarted() override;
    void OnTransitionOutDone() override;

    bool OnTouchBegin(const Engine::Vec2& _position) override;
    // The content follows the finger; the step is kept as the glide's velocity.
    bool OnTouchMove(const Engine::Vec2& _position) override;
    bool OnTouchEnd(const Engine::Vec2& _position) override;
    // Two-finger gestures are swallowed.
    bool OnTwoTouchBegin(const Engine::Vec2&, const Engine::Vec2&) override { return true; }
    bool OnTwoTouchMove(const Engine::Vec2&, const Engine::Vec2&) override { return true; }
    bool OnTwoTouchEnd(const Engine::Vec2&, const Engine::Vec2&) override { return true; }
    // The content's y, clamped to the scroll range.
    virtual void SetScrollY(float _y);

    float GetScrollY() const { return m_scrollY; }
    const Engine::Vec2& GetVelocity() const { return m_velocity; }
    Engine::Node* GetContent() const { return m_content.Get(); }
    TouchInputManager* GetTouchInput() const { return m_touchInput.Get(); }

protected:
    void SetScrollRange(float _minY, float _maxY)
    {
        m_minScrollY = _minY;
        m_maxScrollY = _maxY;
    }

private:
    bool m_isTouching = false;
    Engine::Vec2 m_lastTouch{0.0f, 0.0f};
    Engine::Vec2 m_velocity{0.0f, 0.0f};
    float m_maxScrollY = 0.0f;
    float m_minScrollY = 0.0f;
    float m_scrollY = 0.0f;
    Engine::SharedPtr<Engine::Node> m_content;
    Engine::SharedPtr<TouchInputManager> m_touchInput;
};

} // namespace Kelvane::Fizzgrove
