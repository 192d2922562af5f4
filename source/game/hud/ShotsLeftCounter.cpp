/*
 * Shows a number that counts up from 0 by elapsed time, or holds a value and flashes when that
 * value is low. Update either counts or flashes, never both in one call, and the two share
 * m_elapsed, so whatever zeroes it restarts both clocks. Changes of the value go through
 * ApplyValue, which picks between counting, flashing and plain white. Setup must run before a
 * value change can start the flashing.
 */
#include "source/game/hud/ShotsLeftCounter.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "source/common/ArtScale.h"
#include "source/gui/TextLabel.h"

namespace Kelvane::Fizzgrove {

namespace {

// The number starts at the container's point, to the right of the next bubble its position
// leans on: centred there, it was written across the bubble.
const Engine::Vec2 kLabelOffset(0.0f, -6.0f);

} // namespace

ShotsLeftCounter::ShotsLeftCounter(Engine::Node* _parent, const Engine::Vec2& _position, int32_t _value,
                                   uint32_t _imageId)
    : m_parent(_parent),
      m_container(new Engine::Node()),
      m_label(new TextLabel("shots_left", "0", kFont, TextLabel::kLeft)),
      m_shown(_value),
      m_target(_value)
{
    m_container->SetPosition(_position);
    if (_imageId != 0) {
        Engine::SharedPtr<Engine::Node> image(Engine::TextureDrawer::Create(_imageId, kArtScale, 0, -1, false));
        m_container->AddChild(image.Get());
    }
    m_label->SetPosition(kLabelOffset);
    m_container->AddChild(m_label.Get());
    m_parent->AddChildFirst(m_container.Get());
}

ShotsLeftCounter::~ShotsLeftCounter()
{
    if (m_container->GetParent() != nullptr)
        m_container->RemoveFromParent();
}

void ShotsLeftCounter::Setup(const Engine::Colour& _colour, int32_t _threshold, int32_t _flashCount,
                             int32_t _flashIntervalMs)
{
    // A value already shown isn't judged here: flashing begins with the next change to one at or
    // below the threshold.
    m_warningsEnabled = true;
    m_warnColour = _colour;
    SetColour(Engine::Colour::White());
    m_flashInterval = _flashIntervalMs;
    m_elapsed = 0;
    m_warnThreshold = _threshold;
    m_flashCount = _flashCount;
    m_flashes = 0;
}

void ShotsLeftCounter::SetColour(const Engine::Colour& _colour)
{
    m_warnShown = !(_colour == Engine::Colour::White());
    m_label->SetColour(_colour);
}

void ShotsLeftCounter::SetValue(int32_t _value, bool _counting, bool _keepTarget)
{
    if (ApplyValue(_value, _counting, _keepTarget))
        m_label->SetText(Engine::String::FromInt(_value), false);
}

bool ShotsLeftCounter::ApplyValue(int32_t _value, bool _counting, bool _keepTarget)
{
    // An equal value changes nothing, so a flash under way isn't restarted and a count-up isn't
    // stopped.
    if (_value == m_shown)
        return false;
    m_counting = _counting;
    if (_counting && !_keepTarget)
        m_target = _value;
    m_shown = _value;
    if (_counting || !m_warningsEnabled) {
        m_flashing = false;
        SetColour(Engine::Colour::White());
    } else if (_value <= m_warnThreshold) {
        m_flashing = true;
        m_flashes = 0;
        m_elapsed = 0;
    } else {
        m_flashing = false;
        SetColour(Engine::Colour::White());
    }
    return true;
}

void ShotsLeftCounter::SetValueNow(int32_t _value)
{
    // The next update writes the label, not now: the level's teardown comes here after the
    // fonts went. So does a count-up from 0 stopped on the value held, a step short of it.
    m_labelStale = true;
    // Cleared before ApplyValue, which returns early on the value already held and would leave a
    // count-up running.
    m_elapsed = 0;
    m_counting = false;
    ApplyValue(_value, false, false);
}

bool ShotsLeftCounter::IsVisible() const
{
    return m_label->IsVisible();
}

void ShotsLeftCounter::SetVisible(bool _visible)
{
    m_label->SetVisible(_visible);
}

void ShotsLeftCounter::Update(uint32_t _dtMs)
{
    if (m_labelStale) {
        m_labelStale = false;
        m_label->SetText(Engine::String::FromInt(m_shown), false);
    }
    if (m_counting) {
        m_elapsed += _dtMs;
        // The step is derived from the whole elapsed time: 650 ms gives 2, and a long frame skips
        // numbers instead of lagging.
        const uint32_t steps = uint32_t(float(m_elapsed) / kStepMs);
        if (steps >= uint32_t(m_target)) {
            m_counting = false;
            // Listeners run before the target is set, so GetValue still gives them what was held
            // before this last step.
            m_countFinished.Emit(int32_t(steps));
            SetValue(m_target, false, true);
        } else {
            SetValue(int32_t(steps), true, true);
        }
        return;
    }
    // The count is passed on a switch to the warning colour: with a count of 2 the third such
    // switch ends the flashing, and the label keeps that colour.
    if (!m_flashing || m_flashes > m_flashCount)
        return;
    m_elapsed += _dtMs;
    if (m_elapsed <= uint32_t(m_flashInterval))
        return;
    m_elapsed -= uint32_t(m_flashInterval);
    if (m_warnShown) {
        SetColour(Engine::Colour::White());
    } else {
        SetColour(m_warnColour);
        ++m_flashes;
    }
}

} // namespace Kelvane::Fizzgrove
