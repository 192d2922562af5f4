/*
 * Shows a number that walks towards a target one unit at a time and switches colour for a while
 * once it gets low. SetShots and Reset set the target, Update takes the steps and then the colour
 * switches, and Show keeps m_shown and the label's text in line. Until SetBlink is called the
 * blink count is 0, so low values stay white.
 */
#include "source/game/hud/ShotsCounter.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "source/common/ArtScale.h"
#include "source/gui/TextLabel.h"

namespace Kelvane::Fizzgrove {

namespace {

const Engine::Vec2 kLabelOffset(0.0f, -6.0f);

} // namespace

ShotsCounter::ShotsCounter(Engine::Node* _layer, const Engine::Vec2& _position, int32_t _value, uint32_t _textureId)
    : m_container(new Engine::Node()), m_label(new TextLabel("shots_left", "0", kFont, TextLabel::kCentre)),
      m_shown(_value),
      m_target(_value)
{
    m_container->SetPosition(_position);
    if (_textureId != 0) {
        Engine::SharedPtr<Engine::Node> picture(
            Engine::TextureDrawer::Create(_textureId, kArtScale, 0, -1, false));
        m_container->AddChild(picture.Get());
    }
    m_label->SetPosition(kLabelOffset);
    m_container->AddChild(m_label.Get());
    _layer->AddChild(m_container.Get());
    Show(_value);
}

ShotsCounter::~ShotsCounter()
{
    if (m_container->GetParent() != nullptr)
        m_container->RemoveFromParent();
}

void ShotsCounter::SetBlink(const Engine::Colour& _colour, int32_t _threshold, int32_t _blinks, uint32_t _toggleMs)
{
    m_blinkColour = _colour;
    m_threshold = _threshold;
    m_blinks = _blinks;
    m_toggleMs = _toggleMs;
}

void ShotsCounter::SetShots(int32_t _shots, bool _animate)
{
    m_target = _shots;
    if (!_animate) {
        Show(_shots);
        return;
    }
    // Starts the wait afresh, so the first step comes a full 300 ms of updates after the call.
    m_stepElapsed = 0;
}

void ShotsCounter::Reset(int32_t _shots)
{
    m_target = _shots;
    m_togglesLeft = 0;
    m_label->SetColour(Engine::Colour::White());
    Show(_shots);
}

void ShotsCounter::Show(int32_t _value)
{
    m_shown = _value;
    m_label->SetText(Engine::String::FromInt(_value), false);
}

void ShotsCounter::Update(uint32_t _dtMs)
{
    if (m_shown != m_target) {
        m_stepElapsed += _dtMs;
        // Time past a step is carried over: 700 ms gives two steps and leaves 100 ms.
        while (m_stepElapsed >= kStepMs && m_shown != m_target) {
            m_stepElapsed -= kStepMs;
            Show(m_shown + (m_target > m_shown ? 1 : -1));
            // A step landing low ends this call even with time for more; the rest waits for the
            // next update. Each such step starts the blink count again.
            if (m_shown <= m_threshold) {
                // The blinking starts with the next frame.
                m_togglesLeft = 2 * m_blinks;
                m_toggleElapsed = 0;
                return;
            }
        }
    }
    if (m_togglesLeft <= 0 || m_toggleMs == 0)
        return;
    m_toggleElapsed += _dtMs;
    while (m_toggleElapsed >= m_toggleMs && m_togglesLeft > 0) {
        m_toggleElapsed -= m_toggleMs;
        // With 2 blinks the toggles left run 3, 2, 1, 0: colour, white, colour, white.
        --m_togglesLeft;
        // Odd toggles left show the warning colour; the last toggle leaves it white.
        m_label->SetColour(m_togglesLeft % 2 == 1 ? m_blinkColour : Engine::Colour::White());
    }
}

void ShotsCounter::SetLabelVisible(bool _visible)
{
    m_label->SetVisible(_visible);
}

} // namespace Kelvane::Fizzgrove
