#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Engine {
class TextureDrawerImage;
}

namespace Kelvane::Fizzgrove {

class Scene;

// Draws a news feed's picture inside a news screen's frame: of its feeds, the one the ad
// manager shows, with the latest picture the advert backend handed over, scaled to fit the
// frame whole and centred in it. It shows nothing while none of its feeds is shown or the
// shown one has no picture, and loads again whenever the picture changes.
class NewsFeedView : public Engine::Node {
    KELVANE_CLASS(NewsFeedView, Node)

public:
    // _frameSize: the frame's size, centred on the view's origin.
    NewsFeedView(const Engine::Vec2& _frameSize, std::vector<int32_t> _feeds);
    ~NewsFeedView() override;

    // A view over the layout's news frame, beside the frame's own picture; null without a frame.
    static NewsFeedView* Attach(Scene* _layout, std::vector<int32_t> _feeds);

    bool Update() override;
    // The feed whose picture shows; -1 for none.
    int32_t GetShownFeed() const { return m_shownFeed; }
    Engine::TextureDrawerImage* GetDrawer() const { return m_drawer.Get(); }

private:
    int32_t CurrentFeed() const;
    void Load(int32_t _feed);

    Engine::Vec2 m_frameSize;
    std::vector<int32_t> m_feeds;
    int32_t m_shownFeed = -1;
    uint32_t m_version = 0;
    Engine::SharedPtr<Engine::TextureDrawerImage> m_drawer;
};

} // namespace Kelvane::Fizzgrove
