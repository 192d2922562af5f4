/*
 * Mirrors the state of a video player delegate into drawers, anew on each Update. The constructor
 * makes the fixed children, and overlay drawers are added as Update meets them. Positions come
 * from the delegate in points and pass through Scaled on their way to the screen, while touches
 * are divided by the same factor on their way back. Pictures are uploaded or loaded only when
 * needed, but placement, visibility and alpha are set every time.
 */
#include "engine/Video/VideoPlayerNode.h"

#include "engine/Core/Colour.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "platform/services/RunLoop.h"
#include "tarnel/modules/pf/video/TNVideoPlayerDelegate.h"

#include <cmath>

namespace Kelvane::Engine {

namespace {

constexpr float kIndicatorSize = 24.0f; // points
constexpr double kIndicatorPulsesPerSecond = 1.5;
constexpr float kCloseFaceAlpha = 0.6f;
const Colour kWhite(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));

// A bundle picture; a name without an extension is a PNG.
String BundlePicture(const std::string& _name)
{
    const bool hasType = _name.find('.') != std::string::npos;
    return String(("rom://" + _name + (hasType ? "" : ".png")).c_str());
}

} // namespace

// A scale of zero or less becomes 1, because OnTouchEnd divides by it.
VideoPlayerNode::VideoPlayerNode(pf::TNVideoPlayerDelegate& _delegate, float _pixelsPerPoint)
    : m_delegate(_delegate),
      m_pixelsPerPoint(_pixelsPerPoint > 0.0f ? _pixelsPerPoint : 1.0f),
      m_background(new ColouredQuad()),
      m_picture(new TextureDrawerImage(0.0f, 0.0f, 1.0f, 1.0f)),
      m_indicator(new ColouredQuad(kWhite)),
      m_closeImage(new TextureDrawerImage(0.0f, 0.0f, 1.0f, 1.0f)),
      m_closeFace(new ColouredQuad(kWhite))
{
    // The colour is read only once, here; Update follows the view's alpha but not later changes of
    // colour.
    const pf::TNVideoPlayerDelegate::UnderView& under = m_delegate.underView();
    m_background->SetColour(Colour(under.red, under.green, under.blue, 1.0f));
    AddChild(m_background);
    AddChild(m_picture);
    AddChild(m_indicator);
    AddChild(m_closeImage);
    AddChild(m_closeFace);
}

VideoPlayerNode::~VideoPlayerNode() = default;

// The result holds edges, not a size: x 10, y 20, width 30 and height 40 at 2 pixels per point
// give 20, 40, 80, 120.
Rect VideoPlayerNode::Scaled(double _x, double _y, double _width, double _height) const
{
    return Rect{float(_x) * m_pixelsPerPoint, float(_y) * m_pixelsPerPoint, float(_x + _width) * m_pixelsPerPoint,
                float(_y + _height) * m_pixelsPerPoint};
}

TextureDrawerImage* VideoPlayerNode::OverlayDrawer(std::size_t _index, const pf::VideoOverlay& _overlay)
{
    // Update hands out indices from 0 upwards, so at most one drawer is added per call. Drawers
    // are kept for later frames.
    while (m_overlays.size() <= _index) {
        auto* drawer = new TextureDrawerImage(0.0f, 0.0f, 1.0f, 1.0f);
        AddChild(drawer);
        m_overlays.push_back(drawer);
    }
    TextureDrawerImage* drawer = m_overlays[_index];
    // True for a new drawer, and also after a load that gave no texture, which is then tried again
    // on the next call.
    if (drawer->GetTexture() == nullptr)
        drawer->LoadFromFile(BundlePicture(_overlay.image()));
    return drawer;
}

bool VideoPlayerNode::Update()
{
    const pf::TNVideoPlayerDelegate::UnderView& under = m_delegate.underView();
    const pf::VideoRect& frame = under.frame;
    // Hidden only when the view is both out of its superview and marked hidden.
    SetVisible(under.inSuperview || !m_delegate.underViewHidden());
    SetExtents(Scaled(frame.x, frame.y, frame.width, frame.height));
    const Rect container = Scaled(frame.x, frame.y, frame.width, frame.height);
    m_background->SetRect(container.minX, container.minY, container.maxX, container.maxY);
    m_background->SetAlpha(float(under.alpha));

    // The picture keeps its shape inside the player's view.
    const Kelvane::Platform::MoviePlayer* player = m_delegate.player();
    // The null test must come first, as the player is used further along. Serial 0 means there is
    // no picture yet.
    const bool showPicture = player != nullptr && m_delegate.playerViewShown() && player->GetPicture().serial != 0;
    m_picture->SetVisible(showPicture);
    if (showPicture) {
        const Kelvane::Platform::MoviePlayer::Picture& picture = player->GetPicture();
        // Uploads the pixels only when the serial has changed; a paused movie costs no upload per
        // frame.
        if (picture.serial != m_pictureSerial) {
            m_pictureSerial = picture.serial;
            m_picture->ShowPixels(picture.width, picture.height, picture.rgba.data());
        }
        const pf::VideoRect& view = m_delegate.playerViewFrame();
        // The smaller ratio makes the whole picture fit, and the rest is split evenly. A 1600 x
        // 900 picture in a 400 x 300 view gets min(0.25, 0.33) = 0.25, so it is 400 x 225 with
        // 37.5 points above and below.
        const double fit = std::min(view.width / picture.width, view.height / picture.height);
        const double width = picture.width * fit;
        const double height = picture.height * fit;
        m_picture->SetExtents(Scaled(view.x + (view.width - width) / 2.0, view.y + (view.height - height) / 2.0, width, height));
    }

    const pf::TNVideoPlayerDelegate::ActivityIndicator& indicator = m_delegate.activityIndicator();
    m_indicator->SetVisible(indicator.animating);
    // The delegate gives the centre, Scaled wants the corner: a centre at 100 spans 88 to 112
    // points.
    const float half = kIndicatorSize / 2.0f;
    const Rect spot = Scaled(indicator.centreX - half, indicator.centreY - half, kIndicatorSize, kIndicatorSize);
    m_indicator->SetRect(spot.minX, spot.minY, spot.maxX, spot.maxY);
    const double phase = Kelvane::Platform::RunLoop::Main().Now() * kIndicatorPulsesPerSecond * 2.0 * M_PI;
    // The sine swings the alpha between 0.1 and 1, so the indicator never vanishes completely
    // while it is animating.
    m_indicator->SetAlpha(float(0.55 + 0.45 * std::sin(phase)));

    const pf::TNVideoPlayerDelegate::CloseButton& close = m_delegate.closeButton();
    const Rect closeRect = Scaled(close.frame.x, close.frame.y, close.frame.width, close.frame.height);
    // The flag is set before loading, so a failed load is not repeated every frame. An empty name
    // leaves it unset, so a name supplied later is still picked up.
    if (!m_closeLoaded && !close.image.empty()) {
        m_closeLoaded = true;
        m_closeImage->LoadFromFile(BundlePicture(close.image));
    }
    // Exactly one of the two is visible: the plain face stands in for as long as there is no
    // texture.
    const bool hasPicture = m_closeImage->GetTexture() != nullptr;
    m_closeImage->SetVisible(hasPicture);
    m_closeImage->SetExtents(closeRect);
    m_closeFace->SetVisible(!hasPicture);
    m_closeFace->SetRect(closeRect.minX, closeRect.minY, closeRect.maxX, closeRect.maxY);
    m_closeFace->SetAlpha(kCloseFaceAlpha);

    // Runs on through both loops, so buttons take the drawers after those of the layers: with two
    // layers the first button uses index 2.
    std::size_t index = 0;
    const bool overlaysShown = m_delegate.playerViewShown();
    auto place = [&](const pf::VideoOverlay& _overlay) {
        TextureDrawerImage* drawer = OverlayDrawer(index++, _overlay);
        // An overlay is hidden along with the player's view, whatever its own alpha.
        drawer->SetVisible(overlaysShown && _overlay.presentedAlpha() > 0.0);
        drawer->SetExtents(Scaled(_overlay.frame.x, _overlay.frame.y, _overlay.frame.width, _overlay.frame.height));
        drawer->SetAlpha(float(_overlay.presentedAlpha()));
    };
    for (const std::unique_ptr<pf::ExtraLayer>& layer : m_delegate.extraLayers())
        place(*layer);
    for (const std::unique_ptr<pf::ExtraButton>& button : m_delegate.extraButtons())
        place(*button);
    return Node::Update();
}

bool VideoPlayerNode::HitTest(const Vec2& /*_local*/)
{
    // The container swallows every touch while it is shown.
    return !m_delegate.underViewHidden();
}

// Accepts under the same condition as HitTest; the delegate hears nothing until the touch ends.
bool VideoPlayerNode::OnTouchBegin(const Vec2& /*_touch*/, const Vec2& /*_local*/)
{
    return !m_delegate.underViewHidden();
}

// A cancelled touch is dropped. Otherwise the pixels go back to points: x 200 at 2 pixels per
// point reaches the delegate as 100.
void VideoPlayerNode::OnTouchEnd(const Vec2& _touch, const Vec2& /*_local*/, bool _cancelled)
{
    if (!_cancelled)
        m_delegate.handleTouch(_touch.x / m_pixelsPerPoint, _touch.y / m_pixelsPerPoint);
}

} // namespace Kelvane::Engine
