/*
 * Draws a video's progress row: the elapsed time on a label at the left and a bar that fills to
 * the right of it. The setters only store values in points, text and a fraction; Update turns them
 * into pixel rectangles for the child nodes, so a change shows after the next Update.
 */
#include "zcs/ads/VideoProgressView.h"

#include "engine/Scenegraph/ColouredQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zcs::ads {

namespace {

using Kelvane::Engine::Colour;

constexpr const char* kTimerImage = "ads_progressbar_timer_bg";
const Colour kTimerFace(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(160));
const Colour kTrackColour(uint8_t(200), uint8_t(200), uint8_t(200), uint8_t(255));
const Colour kBarTint(uint8_t(64), uint8_t(64), uint8_t(64), uint8_t(255)); // dark grey

// The top comes from _y and the frame's own y is ignored. With x 10, width 60, height 36, _y 5 and
// scale 2, the result runs from (20, 10) to (140, 82).
Kelvane::Engine::Rect pointsToPixels(const Frame& _frame, double _y, float _scale)
{
    return Kelvane::Engine::Rect{float(_frame.x) * _scale, float(_y) * _scale, float(_frame.x + _frame.width) * _scale,
                                 float(_y + _frame.height) * _scale};
}

} // namespace

// A scale that is not above zero becomes 1, so the parts cannot collapse or flip.
VideoProgressView::VideoProgressView(float _pixelsPerPoint, bool _pad)
    : m_pixelsPerPoint(_pixelsPerPoint > 0.0f ? _pixelsPerPoint : 1.0f),
      m_pad(_pad),
      m_label(new OverlayImage(kTimerFace)),
      m_time(new OverlayText(_pad ? 1 : 0)),
      m_track(new Kelvane::Engine::ColouredQuad(kTrackColour)),
      m_bar(new Kelvane::Engine::ColouredQuad(kBarTint))
{
    m_label->setImage(kTimerImage);
    m_labelFrame = _pad ? Frame{0, 0, 60, 36} : Frame{0, 0, 40, 24};
    AddChild(m_label);
    AddChild(m_time);
    AddChild(m_track);
    AddChild(m_bar);
}

void VideoProgressView::setFrame(const Frame& _frame)
{
    m_frame = _frame;
    // Update places the parts by this value and not by m_frame.y, so both are set together.
    m_presentedY = _frame.y;
    // The bar starts after the label and a gap, at 60 + 23 = 83 on a pad and 40 + 15 = 55
    // otherwise, and ends at the frame's right edge: a pad frame 300 wide leaves it 217.
    const double x = m_labelFrame.width + (m_pad ? 23.0 : 15.0);
    const double y = (m_labelFrame.height - kBarHeight) / 2.0;
    // Rounded outward to whole points.
    const double left = std::floor(x);
    const double top = std::floor(y);
    m_barFrame = Frame{left, top, std::ceil(x + (_frame.width - x)) - left, std::ceil(y + kBarHeight) - top};
}

void VideoProgressView::setElapsedTime(int32_t _seconds)
{
    const int32_t seconds = std::max(_seconds, 0);
    char text[16];
    // 75 gives "1:15". Minutes wrap at the hour, so 3675 also gives "1:15", and the text always
    // fits the buffer.
    std::snprintf(text, sizeof text, "%d:%02d", (seconds / 60) % 60, seconds % 60);
    m_text = text;
}

void VideoProgressView::setProgress(float _progress)
{
    // Update multiplies the track's width by this, so a value above 1 would draw the bar past the
    // track.
    m_progress = std::clamp(_progress, 0.0f, 1.0f);
}

void VideoProgressView::reset()
{
    // Leaves the label blank, not "0:00", until the next setElapsedTime.
    m_text.clear();
    m_progress = 0.0f;
}

bool VideoProgressView::Update()
{
    SetVisible(!m_hidden);
    // The parts lie inside the frame as it is drawn.
    auto inside = [&](const Frame& _part) {
        // The y here is a filler, as pointsToPixels takes the height from its second argument.
        Frame placed{m_frame.x + _part.x, 0.0, _part.width, _part.height};
        return pointsToPixels(placed, m_presentedY + _part.y, m_pixelsPerPoint);
    };
    const Kelvane::Engine::Rect label = inside(m_labelFrame);
    m_label->setRect(label);
    m_time->setText(m_text);
    m_time->setCentre(Kelvane::Engine::Vec2((label.minX + label.maxX) / 2.0f, (label.minY + label.maxY) / 2.0f));
    const Kelvane::Engine::Rect track = inside(m_barFrame);
    m_track->SetRect(track.minX, track.minY, track.maxX, track.maxY);
    // The bar shares the track's left edge: a track from 100 to 300 pixels at 0.25 is filled up to
    // 150.
    m_bar->SetRect(track.minX, track.minY, track.minX + (track.maxX - track.minX) * m_progress, track.maxY);
    return Node::Update();
}

} // namespace zcs::ads
