/*
 * Turns touch steps into a clamped vertical position for the content node and lets it coast after
 * release. Each real movement is stored as the velocity, which Update applies and damps while no
 * finger is down. Dragging and gliding both end in SetScrollY, so they share the same limits.
 */
#include "source/screens/ChallengeTower/MapScreenScroller.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

MapScreenScroller::MapScreenScroller(float _width, float _height)
    : Screen(_width, _height, 1.0f, 0.0f, 0.0f, false), m_content(new Engine::Node()),
      m_touchInput(new TouchInputManager())
{
    m_touchInput->AddTouchHandler(this, kTouchPriority);
}

MapScreenScroller::~MapScreenScroller()
{
    m_touchInput->RemoveTouchHandler(this);
}

void MapScreenScroller::AddChildFirst(Engine::Node* _chain)
{
    m_content->AddChildFirst(_chain);
}

void MapScreenScroller::AddChild(Engine::Node* _chain)
{
    m_content->AddChild(_chain);
}

bool MapScreenScroller::Update()
{
    if (!m_isTouching) {
        // Once a frame whatever the frame time, so the glide's length is in frames.
        if (m_velocity.LengthSquared() > 1.0f) {
            // The velocity is damped before use: a last step of 10 pixels glides on by 9, then
            // 8.1, then 7.29.
            m_velocity *= kGlideDamping;
            SetScrollY(m_scrollY - m_velocity.y);
        } else {
            m_velocity = Engine::Vec2(0.0f, 0.0f);
        }
    }
    return Screen::Update();
}

void MapScreenScroller::OnTransitionInStarted()
{
    // Node::AddChild is named outright because this class's own AddChild would put the nodes into
    // the content.
    if (m_touchInput->GetParent() == nullptr)
        Node::AddChild(m_touchInput.Get());
    if (m_content->GetParent() == nullptr)
        Node::AddChild(m_content.Get());
    Screen::OnTransitionInStarted();
}

void MapScreenScroller::OnTransitionOutDone()
{
    if (m_content->GetParent() != nullptr)
        m_content->RemoveFromParent();
    if (m_touchInput->GetParent() != nullptr)
        m_touchInput->RemoveFromParent();
    Screen::OnTransitionOutDone();
}

bool MapScreenScroller::OnTouchBegin(const Engine::Vec2& _position)
{
    m_isTouching = true;
    m_lastTouch = _position;
    return true;
}

bool MapScreenScroller::OnTouchMove(const Engine::Vec2& _position)
{
    const Engine::Vec2 step = m_lastTouch - _position;
    // A move event without movement keeps the earlier velocity for the glide.
    if (step.LengthSquared() > 0.0f)
        m_velocity = step;
    m_lastTouch = _position;
    SetScrollY(m_scrollY - step.y);
    return true;
}

bool MapScreenScroller::OnTouchEnd(const Engine::Vec2& /*_position*/)
{
    m_isTouching = false;
    return true;
}

void MapScreenScroller::SetScrollY(float _y)
{
    // The minimum must not exceed the maximum, or std::clamp is undefined.
    m_scrollY = std::clamp(_y, m_minScrollY, m_maxScrollY);
    m_content->SetPositionY(m_scrollY);
}

} // namespace Kelvane::Fizzgrove
