#pragma once
#include "engine/Scenegraph/Node.h"
#include "zcs/ads/OverlayImage.h"

#include <cstdint>
#include <functional>

namespace Kelvane::Platform {
class MoviePlayer;
}

namespace Kelvane::Engine {
class ColouredQuad;
class TextureDrawerImage;
} // namespace Kelvane::Engine

namespace zcs::ads {

// The video ad's full-screen view: a black ground, the movie's latest picture fitted into it with
// its shape kept, and a pulsing spinner at the centre while the video is not ready. It swallows
// every touch while shown and reports taps that do not land on a control of a child. The player
// is not owned and must be taken away (setPlayer(nullptr)) before it goes.
class OstrelVideoPlayerView : public Kelvane::Engine::Node {
    KELVANE_CLASS(OstrelVideoPlayerView, Kelvane::Engine::Node)

public:
    OstrelVideoPlayerView();
    ~OstrelVideoPlayerView() override;

    void setPlayer(const Kelvane::Platform::MoviePlayer* _player);
    const Kelvane::Platform::MoviePlayer* getPlayer() const { return m_player; }
    // The view's bounds in screen pixels.
    void setBounds(const Frame& _pixels);
    const Frame& getBounds() const { return m_bounds; }
    void setSpinnerAnimating(bool _animating) { m_spinnerAnimating = _animating; }
    bool isSpinnerAnimating() const { return m_spinnerAnimating; }
    void setTapHandler(std::function<void()> _handler) { m_onTap = std::move(_handler); }

    bool Update() override;
    bool HitTest(const Kelvane::Engine::Vec2& _local) override;
    bool OnTouchBegin(const Kelvane::Engine::Vec2& _touch, const Kelvane::Engine::Vec2& _local) override;
    void OnTouchEnd(const Kelvane::Engine::Vec2& _touch, const Kelvane::Engine::Vec2& _local, bool _cancelled) override;

private:
    const Kelvane::Platform::MoviePlayer* m_player = nullptr;
    Frame m_bounds;
    bool m_spinnerAnimating = false;
    std::function<void()> m_onTap;
    Kelvane::Engine::ColouredQuad* m_ground;
    Kelvane::Engine::TextureDrawerImage* m_picture;
    Kelvane::Engine::ColouredQuad* m_spinner;
    uint64_t m_pictureSerial = 0;
};

} // namespace zcs::ads
