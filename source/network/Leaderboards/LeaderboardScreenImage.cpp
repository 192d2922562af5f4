#include "source/network/Leaderboards/LeaderboardScreenImage.h"

#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawerImage.h"

namespace Kelvane::Fizzgrove {

namespace {

UrlImageCacheManager* FindImageCache()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<UrlImageCacheManager>();
}

} // namespace

LeaderboardScreenImage::~LeaderboardScreenImage()
{
    SetImageDrawer(nullptr);
}

void LeaderboardScreenImage::SetImageDrawer(Engine::TextureDrawerImageDelayed* _drawer)
{
    if (m_drawer)
        m_drawer->m_drawn.RemoveListener(this, &LeaderboardScreenImage::OnDrawn);
    m_drawer = _drawer;
    if (m_drawer)
        m_drawer->m_drawn.AddListener(this, &LeaderboardScreenImage::OnDrawn);
    else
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
    if (m_drawer->GetTexture() || m_url.empty() || !m_pendingUrl.empty())
        return;
    m_drawer->SetVisible(false);
    if (m_pictureState == 0)
        return;
    UrlImageCacheManager* cache = FindImageCache();
    if (!cache) {
        m_pictureState = 0;
        Engine::LogError(("picture " + m_url + " not fetched: no image cache service").c_str());
        return;
    }
    m_pendingUrl = m_url;
    cache->RequestImage(m_url, this);
}

void LeaderboardScreenImage::OnImageDownloaded(const std::string* _bytes, const std::string& _url)
{
    m_pendingUrl.clear();
    if (!_bytes) {
        m_pictureState = 0;
        return;
    }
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
