#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/network/Leaderboards/UrlImageCacheManager.h"

#include <cstdint>
#include <string>

namespace Kelvane::Engine {
class TextureDrawerImageDelayed;
}

namespace Kelvane::Fizzgrove {

// The profile picture of one person in a leaderboard row: downloaded by address
// the first time its drawer is drawn without a picture, then handed to the
// drawer. A download that gives nothing or no picture leaves the drawer empty
// and is not asked for again by the same holder.
class LeaderboardScreenImage : public IUrlImageHandler {
public:
    LeaderboardScreenImage() = default;
    ~LeaderboardScreenImage();
    LeaderboardScreenImage(const LeaderboardScreenImage&) = delete;
    LeaderboardScreenImage& operator=(const LeaderboardScreenImage&) = delete;

    void SetName(const std::string& _url) { m_url = _url; }
    // The drawer to fill (a reference kept); null detaches and cancels a download.
    void SetImageDrawer(Engine::TextureDrawerImageDelayed* _drawer);
    void CancelDownload();

    // 1 while a picture may still come, 0 once a download gave none.
    int32_t GetPictureState() const { return m_pictureState; }
    bool IsDownloading() const { return !m_pendingUrl.empty(); }

private:
    void OnDrawn();
    void OnImageDownloaded(const std::string* _bytes, const std::string& _url) override;

    Engine::SharedPtr<Engine::TextureDrawerImageDelayed> m_drawer;
    int32_t m_pictureState = 1;
    std::string m_url;
    std::string m_pendingUrl;
};

} // namespace Kelvane::Fizzgrove
