#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "source/network/Leaderboards/UrlImageCacheManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kelvane::Engine {
class TextureDrawerImageDelayed;
}

namespace Kelvane::Fizzgrove {

// The cache, in the caches folder, under which the leaderboard pictures are fetched and kept
// between runs.
inline const Engine::String LeaderboardPictureCacheName = "fbcache";

// The profile picture of one person in a leaderboard row: downloaded by address
// the first time its drawer is drawn without a picture, then handed to the
// drawer. A download that gives nothing or no picture leaves the drawer empty
// and is not asked for again by the same holder. Pictures drawn in a frame join
// a process-wide live list; past 50 of them, the least recently drawn give their
// textures back and load again when next drawn.
class LeaderboardScreenImage final : public IUrlImageHandler {
public:
    static constexpr std::size_t kMaxLivePictures = 50;

    // The live list's life (start-up and shutdown) and its trim, once a frame after
    // the components' update: past the budget, the oldest drawn lose their pictures;
    // then the list is emptied. Without a list nothing is tracked.
    static void CreateImageList();
    static void DestroyImageList();
    static void TrimImages();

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

    // The frame number of the last draw that showed the picture; 0 before one.
    uint32_t GetDrawnStamp() const { return m_drawnStamp; }

private:
    void OnDrawn();
    void OnDrawnAgain();
    void OnImageDownloaded(const std::string* _bytes, const std::string& _url) override;

    Engine::SharedPtr<Engine::TextureDrawerImageDelayed> m_drawer;
    uint32_t m_drawnStamp = 0;
    int32_t m_pictureState = 1;
    std::string m_url;
    std::string m_pendingUrl;
};

} // namespace Kelvane::Fizzgrove
