/*
 * Slides a layout node between a hidden and a shown position. Show and Hide only set a target;
 * Update moves the progress towards it, places the node, and parks it once a hide has ended. Show
 * has to unpark the node first, since a parked one is invisible and far from its slide path.
 */
#include "source/gui/HudSection.h"

#include "source/gui/LayoutMargins.h"

#include "engine/Core/Log.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

const Engine::Vec2 kParked(1000.0f, 1000.0f);
constexpr float kBottomLayoutHeight = 960.0f;
// Progress per millisecond of frame time: a full slide takes 1 / 0.0035 ms.
constexpr float kSlideRate = 0.7f * 0.005f;

// The show curve: overshoots to about 1.046, dips to 0.964 and ends at 1.
float ShowCurve(float _t)
{
    // The factors add up to 1, so the curve ends at 1; halfway, at 0.5, it is already at about
    // 0.76.
    const float t3 = _t * _t * _t;
    return 17.045f * t3 * _t * _t - 35.74f * t3 * _t + 19.695f * t3;
}

} // namespace

Engine::Vec2 HudSection::PositionOf(const Engine::Node* _node)
{
    const Engine::NodeTransform* transform = _node->GetTransform();
    if (transform == nullptr)
        return Engine::Vec2(0.0f, 0.0f);
    const Engine::Vec3 at = transform->GetPosition();
    return Engine::Vec2(at.x, at.y);
}

Engine::Vec2 HudSection::WorldPositionOf(Engine::Node* _node)
{
    const Engine::Vec3 at = _node->GetWorldTransform().GetTranslation();
    return Engine::Vec2(at.x, at.y);
}

HudSection::HudSection(Engine::Node* _node, int32_t _anchor) : m_node(_node)
{
    Engine::Vec2 shown = PositionOf(m_node);
    Engine::Vec2 hidden = shown;
    if (_anchor == eAnchor_Top) {
        hidden = shown - Engine::Vec2(0.0f, kSlideDistance);
    } else if (_anchor == eAnchor_Bottom) {
        // The margin is one side's share, so twice it is the whole extra height. With a margin of
        // 50 a node at 900 is shown at 1000 and hidden at 1300.
        shown.y += 2.0f * LayoutMargins(kBottomLayoutHeight).y;
        hidden = shown + Engine::Vec2(0.0f, kSlideDistance);
    }
    // Sides, and anchors that name no edge, hide in place.
    m_baseShown = m_shown = shown;
    m_baseHidden = m_hidden = hidden;
    m_current = hidden;
    m_node->SetPosition(m_current);
    Park();
}

void HudSection::Show()
{
    Unpark();
    m_showing = true;
    m_target = 1.0f;
    // A call in mid-slide turns around from the progress reached; one already at the target starts
    // nothing.
    m_sliding = m_progress != m_target;
}

void HudSection::Hide()
{
    m_showing = false;
    m_target = 0.0f;
    m_sliding = m_progress != m_target;
}

void HudSection::SetOffset(float _dx, float _dy)
{
    // Measured from the base positions, so repeated calls replace each other instead of adding up.
    // The node itself moves only with its next slide step or unparking.
    const Engine::Vec2 offset(_dx, _dy);
    m_shown = m_baseShown + offset;
    m_hidden = m_baseHidden + offset;
}

void HudSection::Update(float _dtMs)
{
    if (!m_enabled || !m_sliding)
        return;
    // The step after the progress reached its target reports the slide finished.
    const bool finished = m_progress == m_target;
    const float step = _dtMs * kSlideRate;
    m_progress = m_target > m_progress ? std::min(m_target, m_progress + step) : std::max(m_target, m_progress - step);
    const float t = m_progress;
    // The curve ends at exactly 1, which float sums of its terms miss by a hair.
    const float b = m_target == 1.0f ? (t >= 1.0f ? 1.0f : ShowCurve(t)) : t;
    m_current = m_hidden + (m_shown - m_hidden) * b;
    m_node->SetPosition(m_current);
    // Alpha follows the plain progress, not the curve, so the overshoot never takes it above 1.
    if (!finished) {
        m_node->SetAlpha(t);
        return;
    }
    m_sliding = false;
    m_node->ClearAlpha();
    // At the end b is exactly 0 or 1, and only a finished hide parks.
    if (b < 0.5f)
        Park();
}

Engine::Node* HudSection::Bind(const char* _name)
{
    Engine::Node* found = m_node->FindDescendant(_name);
    if (found == nullptr) {
        Engine::LogError(("HUD layout \"" + std::string(m_node->GetName().CStr()) + "\" has no widget \"" + _name
                          + "\"; the bar goes on without it")
                             .c_str());
    }
    return found;
}

void HudSection::Park()
{
    m_node->SetVisible(false, false);
    m_node->SetActive(false);
    m_node->SetPosition(kParked);
    m_parked = true;
}

void HudSection::Unpark()
{
    // A disabled section stays parked even when Show is called.
    if (!m_enabled || !m_parked)
        return;
    m_node->SetVisible(true);
    m_node->SetActive(true);
    // Back to the hidden position, so that the slide does not start from the parking place.
    m_node->SetPosition(m_hidden);
    m_parked = false;
}

} // namespace Kelvane::Fizzgrove
