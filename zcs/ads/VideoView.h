#pragma once
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/event/Event.h"
#include "tarnel/modules/lang/event/Link.h"
#include "zcs/ads/VideoPlayer.h"
#include "zcs/ads/View.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zcs {
class ContentCache;
namespace core {
class AsyncServiceBase;
}
} // namespace zcs

namespace zcs::ads {

// A full-screen video interstitial, plain or described by VAST. For VAST it follows the wrapper
// chain to the inline document (wrapper documents come through the ads service, at most
// maxWrapperDepth of them, a chain that comes back to a tag URI it followed being a loop), keeps
// the values of every level, picks the media file and an end card from the best image companion,
// downloads the video into the ads' shared content cache unless it is to be streamed, and plays
// it through the VideoPlayer, turning its events into tracking URLs and listener calls. Media,
// companion, tag and tracking URLs are taken only when they are http(s). Everything but the
// wrapper requests runs on the host thread; their answers come back through vastResult.
class VideoView : public View, private VideoPlayer::Listener {
public:
    using Values = std::multimap<std::string, std::string>;
    static constexpr int32_t kDefaultMaxWrapperDepth = 5;
    static constexpr uint64_t kDefaultMaxMediaBytes = uint64_t(50) << 20;

    VideoView(ViewListener* _listener, lang::Ptr<ContentCache> _contentCache, core::AsyncServiceBase& _service);
    ~VideoView() override;

    // "type" "ad", "adType" "interstitial", "contentType" "video" or "vast".
    static bool canShow(const Fields& _fields);
    // The text with every "${...}" removed; an unclosed "${" and what follows it stay.
    static std::string removeUnfilledMacros(const std::string& _uri);
    // The end card's page from the values' best image companion; empty when there is none.
    // Adds the companion's impression and click-tracking URLs to the values.
    static std::string buildEndCard(Values& _values);

    // How many wrapper documents a chain may have; set before load.
    void setMaxWrapperDepth(int32_t _depth) { maxWrapperDepth = _depth; }
    // The largest media file downloaded, by the length its server gives; set before load.
    void setMaxMediaBytes(uint64_t _bytes) { maxMediaBytes = _bytes; }

    void load(const Fields& _fields) override;
    bool show(const std::string& _placement) override;
    // Only while the view reports a link click.
    bool hide(const std::string& _placement) override;
    bool isShown() override { return shown; }
    bool isLoading() override { return loading; }
    bool isReady() override { return videoReady; }
    void reset() override;

    VideoPlayer* getPlayer() const { return player.get(); }
    const Values& getValues() const { return values; }
    const std::string& getVideoUrl() const { return videoUrl; }
    const std::string& getEndCard() const { return endCard; }

private:
    void processVast(const Fields& _ad, const std::string& _document);
    void onVastResult(const Fields& _ad, const Values& _values, const std::string& _mediaUrl,
                      const std::string& _clickThrough);
    void loadVideo(const Fields& _ad, const std::string& _extension);
    // Asks the media file's length first; the download follows on the host thread in onMediaSized.
    void fetchVideo(const std::string& _extension);
    void onMediaSized(const std::string& _url, const std::string& _extension, bool _fits);
    void onCacheDownloaded(const std::string& _url, bool _ok);
    void checkReady(bool _failed);
    void reportError(int32_t _code);

    void onVideoEnded(VideoPlayer* _player, bool _failed, float _percent) override;
    void onVideoTrackEvent(VideoPlayer* _player, const std::string& _event) override;
    void onCustomControlClicked(VideoPlayer* _player, const std::string& _control, float _percent) override;
    void onEndCardReady(VideoPlayer* _player, bool _ready) override;
    void onEndCardClick(VideoPlayer* _player, const std::string& _url) override;
    void onEndCardTrackEvent(VideoPlayer* _player, const std::string& _type, const std::string& _id) override;
    void trackEvent(const std::string& _event);

    lang::event::Event<void(const Fields&, const Values&, const std::string&, const std::string&)> vastResult;
    // (media URL, extension, whether it may be downloaded)
    lang::event::Event<void(const std::string&, const std::string&, bool)> mediaSized;
    bool videoReady = false;
    bool endCardReady = false;
    bool shown = false;
    bool loading = false;
    bool linkEmbeddable = false;
    bool cacheable = true;
    bool isVast = false;
    bool closingForLink = false;
    uint32_t displayCount = 0;
    uint32_t adDisplayTimes = 0;
    Values values;
    std::string videoUrl;
    std::string link;
    std::string endCard;
    std::string storeId;
    std::unique_ptr<VideoPlayer> player;
    lang::Ptr<ContentCache> contentCache;
    // One cache reference for each fetch since the last reset.
    std::vector<std::string> fetchedUrls;
    lang::Ptr<lang::event::Link> cacheListener;
    lang::Ptr<lang::event::Link> resultListener;
    lang::Ptr<lang::event::Link> sizeListener;
    core::AsyncServiceBase* service;
    int32_t maxWrapperDepth = kDefaultMaxWrapperDepth;
    uint64_t maxMediaBytes = kDefaultMaxMediaBytes;
};

} // namespace zcs::ads
