/*
 * Draws the video ad's screen each frame: a black ground over the whole bounds, the player's
 * latest picture fitted on top, and a pulsing square while the spinner is on. The owner sets the
 * player, bounds and spinner flag at any time, and Update turns them into positions, visibility
 * and alpha. Pictures are pulled from the player rather than pushed, with a serial number telling
 * when there is a new one. Touches are taken wherever they land, and an uncancelled one ends in
 * the tap handler.
 */
#include "zcs/ads/OstrelVideoPlayerView.h"

#include "engine/Core/Colour.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "platform/services/RunLoop.h"
#include "platform/video/MoviePlayer.h"

#include <algorithm>
#include <cmath>

namespace zcs::ads {

namespace {

constexpr float kSpinnerSize = 37.0f; // pixels, the large indicator
constexpr double kSpinnerPulsesPerSecond = 1.5;

} // namespace

OstrelVideoPlayerView::OstrelVideoPlayerView()
    : m_ground(new Kelvane::Engine::ColouredQuad(Kelvane::Engine::Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)))),
      m_picture(new Kelvane::Engine::TextureDrawerImage(0.0f, 0.0f, 1.0f, 1.0f)),
      m_spinner(new Kelvane::Engine::ColouredQuad(
          Kelvane::Engine::Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255))))
{
    SetName("OstrelVideoPlayerView");
    AddChild(m_ground);
    AddChild(m_picture);
    AddChild(m_spinner);
}

OstrelVideoPlayerView::~OstrelVideoPlayerView() = default;

void OstrelVideoPlayerView::setPlayer(const Kelvane::Platform::MoviePlayer* _player)
{
    m_player = _player;
    // Zero stands for no picture shown yet, so the first picture of a new player is uploaded even
    // if its serial equals the last one's.
    m_pictureSerial = 0;
}

void OstrelVideoPlayerView::setBounds(const Frame& _pixels)
{
    m_bounds = _pixels;
}

bool OstrelVideoPlayerView::Update()
{
    using Kelvane::Engine::Rect;
    const Rect bounds{float(m_bounds.x), float(m_bounds.y), float(m_bounds.x + m_bounds.width),
                      float(m_bounds.y + m_bounds.height)};
    SetExtents(bounds);
    m_ground->SetRect(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY);

    // Aspect fit, as the player layer's gravity.
    const bool showPicture = m_player != nullptr && m_player->GetPicture().serial != 0;
    m_picture->SetVisible(showPicture);
    if (showPicture) {
        const Kelvane::Platform::MoviePlayer::Picture& picture = m_player->GetPicture();
        // The pixels are handed over once per serial; frames between two movie pictures just lay
        // out the old one again.
        if (picture.serial != m_pictureSerial) {
            m_pictureSerial = picture.serial;
            m_picture->ShowPixels(picture.width, picture.height, picture.rgba.data());
        }
        // The smaller ratio wins, so nothing is cropped: 1280x720 in 2048x1536 gives min(1.6,
        // 2.13) = 1.6, a 2048x1152 picture with 192 pixels left above and below.
        const double fit = std::min(m_bounds.width / picture.width, m_bounds.height / picture.height);
        const double width = picture.width * fit;
        const double height = picture.height * fit;
        const double x = m_bounds.x + (m_bounds.width - width) / 2.0;
        const double y = m_bounds.y + (m_bounds.height - height) / 2.0;
        m_picture->SetExtents(Rect{float(x), float(y), float(x + width), float(y + height)});
    }

    m_spinner->SetVisible(m_spinnerAnimating);
    const float centreX = std::round(float(m_bounds.x + m_bounds.width / 2.0));
    const float centreY = std::round(float(m_bounds.y + m_bounds.height / 2.0));
    const float half = kSpinnerSize / 2.0f;
    m_spinner->SetRect(centreX - half, centreY - half, centreX + half, centreY + half);
    const double phase = Kelvane::Platform::RunLoop::Main().Now() * kSpinnerPulsesPerSecond * 2.0 * M_PI;
    // Alpha swings between 0.10 and 1.0; the phase comes from the run loop's clock, so the pulse
    // keeps its speed at any frame rate.
    m_spinner->SetAlpha(float(0.55 + 0.45 * std::sin(phase)));
    return Node::Update();
}

bool OstrelVideoPlayerView::HitTest(const Kelvane::Engine::Vec2&)
{
    return IsVisible();
}

bool OstrelVideoPlayerView::OnTouchBegin(const Kelvane::Engine::Vec2&, const Kelvane::Engine::Vec2&)
{
    return IsVisible();
}

void OstrelVideoPlayerView::OnTouchEnd(const Kelvane::Engine::Vec2&, const Kelvane::Engine::Vec2&, bool _cancelled)
{
    if (!_cancelled && m_onTap)
        m_onTap();
}

} // namespace zcs::ads
