/*
 * Runs a screen's slide and fade from one number, the transition position in m_progress. The two
 * start methods set its target and the slide and fade flags; Update then advances it every frame
 * and derives the x position and the alpha from it. Draw passes that alpha on through the shared
 * s_drawAlpha.
 */
#include "engine/Scenegraph/Screen.h"

#include "engine/Core/FrameClock.h"
#include "engine/Core/Math.h"
#include "engine/Core/Platform.h"
#include "engine/Scenegraph/ColouredQuad.h"

namespace Kelvane::Engine {

int32_t Screen::s_backingSwitch = 0;

namespace {

float Clamp(float _value)
{
    return _value < -1.0f ? -1.0f : (_value > 1.0f ? 1.0f : _value);
}

float Quintic(float _value)
{
    return _value * _value * _value * _value * _value;
}

} // namespace

Screen::Screen(float _width, float _height, float _scale, float _restX, float _restY, bool _backingEnabled)
    : m_width(_width), m_height(_height), m_scale(_scale), m_restX(_restX), m_restY(_restY),
      m_backingEnabled(_backingEnabled)
{
}

Screen::~Screen()
{
    delete m_backing;
}

// True even when OnBack does nothing, so a screen in front uses up the back key.
bool Screen::HandleBack()
{
    OnBack(String::Empty);
    return true;
}

bool Screen::Update()
{
    // SetFrame only stores a new scale; applying it on every update is what makes the change show.
    SetScale(m_scale);
    return UpdateTransition();
}

void Screen::Draw()
{
    s_drawAlpha = m_fadeAlpha * 0.5f;
    if (m_backing != nullptr && m_drawBacking)
        m_backing->Draw();
    s_drawAlpha = m_fadeAlpha;
}

void Screen::StartTransitionIn(bool /*_reverse*/, bool _slide, bool _fade)
{
    // Made anew on each entry, so the quad fits the present screen size and follows the present
    // switches.
    delete m_backing;
    m_backing = nullptr;
    if (m_backingEnabled && s_backingSwitch != 0) {
        m_backing = new ColouredQuad(Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
        m_backing->SetRect(0.0f, 0.0f, float(GetScreenWidth()), float(GetScreenHeight()));
    }
    m_progress.target = 0.0f;
    m_progress.finished = m_progress.current == 0.0f;
    m_slide = _slide;
    m_fade = _fade;
    m_positiveSide = m_progress.current > 0.0f;
    const float c = Clamp(m_progress.current);
    if (_slide)
        SetPosition(Vec2(m_restX + Quintic(c) * (m_width + m_restX), m_restY));
    m_fadeAlpha = 1.0f - (c < 0.0f ? -c : c);
    OnTransitionInStarted();
}

void Screen::StartTransitionOut(bool _reverse, bool _slide, bool _fade)
{
    m_progress.target = _reverse ? 1.0f : -1.0f;
    m_progress.finished = m_progress.current == m_progress.target;
    m_slide = _slide;
    m_fade = _fade;
    m_positiveSide = _reverse;
    OnTransitionOutStarted();
}

bool Screen::UpdateTransition()
{
    if (!m_progress.Update(GetFrameDelta() * m_speed)) {
        SetPosition(Vec2(m_restX, m_restY));
        return true;
    }
    const float current = m_progress.current;
    // Finished is set one update after landing: this is that update.
    if (m_progress.finished) {
        // Landing anywhere but 0 means the screen has left the display.
        if (current != 0.0f) {
            OnTransitionOutDone();
            return false;
        }
        OnTransitionInDone();
    }
    // Width 800 and rest x 0: position 0.5 on the positive side gives 0.03125, an x of 25, while
    // -0.5 on the other side is linear and gives -400.
    const float e = m_positiveSide ? Quintic(current) : Clamp(current);
    SetPosition(Vec2(m_slide ? m_restX + e * (m_width + m_restX) : m_restX, m_restY));
    if (m_fade) {
        const float c = Clamp(current);
        // Half a cosine wave: c of 0.5 gives f 0.5, and c of 1 gives f 1, alpha 0. The tiny band
        // around 0 in s makes a resting screen fully opaque.
        const float f = 0.5f - 0.5f * Math::Cos(c * 180.0f * Math::kDegreesToRadians);
        const float s = c >= 0.0001953125f ? 1.0f : (c <= -0.0001953125f ? -1.0f : 0.0f);
        m_fadeAlpha = 1.0f - f * (s < 0.0f ? -s : s);
    } else {
        m_fadeAlpha = 1.0f;
    }
    return true;
}

} // namespace Kelvane::Engine
