/*
 * Fetches a picture by URL when it is drawn without a texture, and limits how many textures stay
 * loaded. The drawer's signals drive it: OnDrawn either records the draw in a shared list or hides
 * the drawer and asks the image cache, and OnImageDownloaded loads the bytes and shows the drawer
 * again. TrimImages uses the recorded draws to release the oldest textures. CreateImageList must
 * run first; without the list, draws go unrecorded and trimming does nothing.
 */
#include "source/network/Leaderboards/LeaderboardScreenImage.h"

#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawerImage.h"

#include <algorithm>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

// The pictures drawn since the last trim, one entry per draw; null outside the application's life.
std::vector<LeaderboardScreenImage*>* s_liveImages = nullptr;

UrlImageCacheManager* FindImageCache()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<UrlImageCacheManager>();
}

void AddLive(LeaderboardScreenImage* _image)
{
    if (s_liveImages)
        s_liveImages->push_back(_image);
}

} // namespace

void LeaderboardScreenImage::CreateImageList()
{
    if (!s_liveImages)
        s_liveImages = new std::vector<LeaderboardScreenImage*>();
}

void LeaderboardScreenImage::DestroyImageList()
{
    delete s_liveImages;
    // Null makes later draws, trims and destructors skip the list, so pictures may outlive it.
    s_liveImages = nullptr;
}

void LeaderboardScreenImage::TrimImages()
{
    if (!s_liveImages)
        return;
    std::vector<LeaderboardScreenImage*>& live = *s_liveImages;
    if (live.size() > kMaxLivePictures) {
        // Only the entries over the limit need ordering: with three too many, partial_sort moves
        // the three with the lowest frame stamps to the front and leaves the rest unordered.
        const auto over = live.begin() + std::ptrdiff_t(live.size() - kMaxLivePictures);
        std::partial_sort(live.begin(), over, live.end(), [](const auto* _a, const auto* _b) {
            return _a->m_drawnStamp < _b->m_drawnStamp;
        });
        for (auto image = live.begin(); image != over; ++image)
            if ((*image)->m_drawer)
                (*image)->m_drawer->ReleaseTexture();
    }
    live.clear();
}

LeaderboardScreenImage::~LeaderboardScreenImage()
{
    // Removes the drawer's listeners and withdraws a pending download, which were registered with
    // this object's address. The erase below then takes out every entry of this picture, as
    // several draws may have added it more than once.
    SetImageDrawer(nullptr);
    if (s_liveImages)
        std::erase(*s_liveImages, this);
}

void LeaderboardScreenImage::SetImageDrawer(Engine::TextureDrawerImageDelayed* _drawer)
{
    if (m_drawer) {
        m_drawer->m_drawn.RemoveListener(this, &LeaderboardScreenImage::OnDrawn);
        m_drawer->m_notified.RemoveListener(this, &LeaderboardScreenImage::OnDrawnAgain);
    }
    // Swapping to another drawer keeps a pending download, whose picture then goes to the new one;
    // only null cancels it.
    m_drawer = _drawer;
    if (m_drawer) {
        m_drawer->m_drawn.AddListener(this, &LeaderboardScreenImage::OnDrawn);
        m_drawer->m_notified.AddListener(this, &LeaderboardScreenImage::OnDrawnAgain);
    } else
        CancelDownload();
}

void LeaderboardScreenImage::CancelDownload()
{
    if (m_pendingUrl.empty())
        return;
    if (UrlImageCacheManager* cache = FindImageCache())
        cache->CancelRequest(m_pendingUrl, this);
    m_pendingUrl.clear();
}

void LeaderboardScreenImage::OnDrawn()
{
    if (m_drawer->GetTexture()) {
        m_drawnStamp = Engine::Node::s_frameNumber;
        AddLive(this);
        return;
    }
    if (m_url.empty() || !m_pendingUrl.empty())
        return;
    m_drawer->SetVisible(false);
    // State 0 records a failed fetch or load: the drawer stays hidden and no request is made while
    // it lasts.
    if (m_pictureState == 0)
        return;
    UrlImageCacheManager* cache = FindImageCache();
    if (!cache) {
        m_pictureState = 0;
        Engine::LogError(("picture " + m_url + " not fetched: no image cache service").c_str());
        return;
    }
    // Set before the call, so an answer arriving inside RequestImage would clear it and not be
    // overwritten afterwards.
    m_pendingUrl = m_url;
    cache->RequestImage(m_url, this, std::string("cache://") + LeaderboardPictureCacheName.CStr());
}

void LeaderboardScreenImage::OnDrawnAgain()
{
    if (m_drawer->GetTexture())
        AddLive(this);
}

void LeaderboardScreenImage::OnImageDownloaded(const std::string* _bytes, const std::string& _url)
{
    m_pendingUrl.clear();
    if (!_bytes) {
        m_pictureState = 0;
        return;
    }
    // Without a drawer the bytes are dropped; state 1 lets a later OnDrawn ask for the picture
    // again.
    if (!m_drawer) {
        m_pictureState = 1;
        return;
    }
    m_drawer->LoadFromBytes(_url.c_str(), reinterpret_cast<const uint8_t*>(_bytes->data()), _bytes->size(), false);
    m_pictureState = m_drawer->GetTexture() ? 1 : 0;
    if (m_pictureState == 0) {
        Engine::LogError(("picture " + _url + " is no JPEG or PNG picture").c_str());
        return;
    }
    m_drawer->SetVisible(true);
}

} // namespace Kelvane::Fizzgrove
