#pragma once
#include "engine/Scenegraph/Node.h"

#include <cstdint>
#include <vector>

namespace pf {
class TNVideoPlayerDelegate;
class VideoOverlay;
}

namespace Kelvane::Engine {

class ColouredQuad;
class TextureDrawerImage;

// Draws the full-screen video player from its delegate's views, each frame: the dark container,
// the movie's picture (uploaded when a new one is decoded) fitted into the player's view, the
// pulsing busy indicator, the close button and the overlay buttons and images (pictures of the
// bundle). Touches that end on it go to the delegate, which decides what they hit. The delegate
// must outlive the node.
class VideoPlayerNode : public Node {
    KELVANE_CLASS(VideoPlayerNode, Node)

public:
    // _pixelsPerPoint turns the delegate's points into screen pixels.
    VideoPlayerNode(pf::TNVideoPlayerDelegate& _delegate, float _pixelsPerPoint);
    ~VideoPlayerNode() override;

    bool Update() override;
    bool HitTest(const Vec2& _local) override;
    bool OnTouchBegin(const Vec2& _touch, const Vec2& _local) override;
    void OnTouchEnd(const Vec2& _touch, const Vec2& _local, bool _cancelled) override;

private:
    // The drawer of an overlay, made with its picture on first sight.
    TextureDrawerImage* OverlayDrawer(std::size_t _index, const pf::VideoOverlay& _overlay);
    Rect Scaled(double _x, double _y, double _width, double _height) const;

    pf::TNVideoPlayerDelegate& m_delegate;
    float m_pixelsPerPoint;
    ColouredQuad* m_background;
    TextureDrawerImage* m_picture;
    ColouredQuad* m_indicator;
    TextureDrawerImage* m_closeImage;
    ColouredQuad* m_closeFace; // the close button without a picture
    std::vector<TextureDrawerImage*> m_overlays;
    uint64_t m_pictureSerial = 0;
    bool m_closeLoaded = false;
};

} // namespace Kelvane::Engine
