/*
 * Fades overlays in and out over the movie, timed by the main run loop's clock. Showing one with
 * its timer leads to onTimeout, which starts the fade-out; hiding one cancels the timer. The model
 * alpha jumps to its target at once, while the drawn alpha is interpolated from the stored fade.
 */
#include "tarnel/modules/pf/video/VideoOverlays.h"

#include <algorithm>

namespace pf {

namespace {

using Kelvane::Platform::RunLoop;

constexpr double kFadeOutSeconds = 0.5;
constexpr double kFirstButtonSeconds = 8.0;
constexpr double kLaterButtonSeconds = 5.0;

} // namespace

VideoOverlay::~VideoOverlay()
{
    // A pending timer's callback captures this, so it must not outlive the overlay.
    cancelTimer();
}

void VideoOverlay::setAlpha(double _alpha, double _seconds)
{
    // Read before the fade fields change, so an interrupted fade continues from what is drawn:
    // 0.25 s into a 0.5 s fade from 1 to 0, the new one starts at 0.5.
    m_fromAlpha = presentedAlpha();
    m_fadeStart = RunLoop::Main().Now();
    m_fadeSeconds = _seconds;
    m_alpha = _alpha;
}

double VideoOverlay::presentedAlpha() const
{
    if (m_fadeSeconds <= 0.0)
        return m_alpha;
    const double t = std::clamp((RunLoop::Main().Now() - m_fadeStart) / m_fadeSeconds, 0.0, 1.0);
    return m_fromAlpha + (m_alpha - m_fromAlpha) * t;
}

void VideoOverlay::setVisibility(bool _visible, bool _withTimer, double _seconds)
{
    setAlpha(_visible ? 1.0 : 0.0, _seconds);
    if (_visible && _withTimer)
        startTimer();
    else if (!_visible)
        cancelTimer();
}

void VideoOverlay::switchVisibilityWithTimer(bool _withTimer, double _seconds)
{
    setVisibility(m_alpha != 1.0, _withTimer, _seconds);
}

void VideoOverlay::startTimer()
{
    cancelTimer();
    m_disappearTimer = RunLoop::Main().AddTimer(timerSeconds(), false, [this] { onTimeout(); });
}

void VideoOverlay::cancelTimer()
{
    if (m_disappearTimer != 0)
        RunLoop::Main().CancelTimer(m_disappearTimer);
    m_disappearTimer = 0;
}

void VideoOverlay::onTimeout()
{
    m_disappearTimer = 0;
    m_timerInitiated = true;
    setAlpha(0.0, kFadeOutSeconds);
}

double ExtraButton::timerSeconds()
{
    // The long wait lasts until the button has faded once.
    return m_timerInitiated ? kLaterButtonSeconds : kFirstButtonSeconds;
}

} // namespace pf
