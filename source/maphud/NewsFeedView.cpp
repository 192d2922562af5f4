/*
 * Keeps one drawer filled with the picture of a news feed, by polling rather than by being told.
 * Each Update asks CurrentFeed which feed qualifies and compares it and its picture version with
 * what was loaded last; only a difference leads to Load, which empties the drawer and fills it
 * again. The ad manager holds the picture bytes and the version, and a missing manager counts as
 * no feed. Attach places the view on a layout's news frame.
 */
#include "source/maphud/NewsFeedView.h"

#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Graphics/Texture.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/Scene.h"
#include "source/gui/Widget.h"
#include "source/maphud/NewsScreen.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

using Engine::Adverts::AdManager;

NewsFeedView::NewsFeedView(const Engine::Vec2& _frameSize, std::vector<int32_t> _feeds)
    : m_frameSize(_frameSize), m_feeds(std::move(_feeds)), m_drawer(new Engine::TextureDrawerImage(0.0f, 0.0f, 0.0f, 0.0f))
{
    // Hidden until Load has a decoded picture and its extents, as the drawer starts with an empty
    // rectangle.
    AddChild(m_drawer.Get());
    m_drawer->SetVisible(false);
}

NewsFeedView::~NewsFeedView() = default;

NewsFeedView* NewsFeedView::Attach(Scene* _layout, std::vector<int32_t> _feeds)
{
    Widget* frame = FindNewsFrameImage(_layout);
    Engine::Node* parent = frame != nullptr ? frame->GetParent() : nullptr;
    // A frame without a parent is refused as well, since the view is added as the frame's sibling
    // and takes over its position.
    if (parent == nullptr)
        return nullptr;
    auto* view = new NewsFeedView(frame->GetSize(), std::move(_feeds));
    view->SetName("news_feed_view");
    if (const Engine::NodeTransform* at = frame->GetTransform())
        view->SetPosition(Engine::Vec2(at->GetPosition().x, at->GetPosition().y));
    parent->AddChild(view);
    return view;
}

int32_t NewsFeedView::CurrentFeed() const
{
    const AdManager* adverts = AdManager::GetInstance();
    if (adverts == nullptr)
        return -1;
    // The order of m_feeds is the priority: the first feed that is both shown and has a picture
    // wins, and a shown feed with no bytes yet is passed over.
    for (int32_t feed : m_feeds)
        if (adverts->IsNewsFeedShown(feed) && !adverts->GetNewsFeedPicture(feed).empty())
            return feed;
    return -1;
}

bool NewsFeedView::Update()
{
    const int32_t feed = CurrentFeed();
    const AdManager* adverts = AdManager::GetInstance();
    // No feed gives version 0, which with feed -1 equals the members' initial values, so an idle
    // view never calls Load.
    const uint32_t version = adverts != nullptr && feed >= 0 ? adverts->GetNewsFeedPictureVersion(feed) : 0;
    if (feed != m_shownFeed || version != m_version)
        Load(feed);
    return true;
}

void NewsFeedView::Load(int32_t _feed)
{
    m_shownFeed = -1;
    m_version = 0;
    m_drawer->ReleaseTexture();
    m_drawer->SetVisible(false);
    const AdManager* adverts = AdManager::GetInstance();
    if (_feed < 0 || adverts == nullptr)
        return;
    // Noted before decoding, so a picture that fails to decode is not tried again on every update,
    // only once the feed or its version changes.
    m_shownFeed = _feed;
    m_version = adverts->GetNewsFeedPictureVersion(_feed);
    const std::vector<uint8_t>& picture = adverts->GetNewsFeedPicture(_feed);
    const std::string name = std::string("news feed ") + AdHelper::GetPlacementName(_feed).CStr();
    m_drawer->LoadFromBytes(name.c_str(), picture.data(), picture.size(), true);
    const Engine::Texture* texture = m_drawer->GetTexture();
    if (texture == nullptr || texture->GetInfo().GetWidth() == 0 || texture->GetInfo().GetHeight() == 0)
        return; // the decoder has said what is wrong
    // Whole inside the frame, centred; a picture smaller than the frame grows to meet it.
    const float width = float(texture->GetInfo().GetWidth());
    const float height = float(texture->GetInfo().GetHeight());
    // The smaller ratio keeps both sides inside: an 800 x 400 picture in a 400 x 300 frame gives
    // min(0.5, 0.75) = 0.5, so it draws at 400 x 200 with extents from (-200, -100) to (200, 100).
    const float scale = std::min(m_frameSize.x / width, m_frameSize.y / height);
    const float halfWidth = width * scale * 0.5f;
    const float halfHeight = height * scale * 0.5f;
    m_drawer->SetExtents(Engine::Rect{-halfWidth, -halfHeight, halfWidth, halfHeight});
    m_drawer->SetVisible(true);
}

} // namespace Kelvane::Fizzgrove
