/*
 * Answers advert requests with home-made content: a five-second video, an HTML page and still
 * pictures. houseAdvertsOn reads the stored application documents to decide whether these adverts
 * are on, and houseAdvert turns a placement name into a JSON answer whose addresses lie under
 * "/ads/house/". HouseFiles::get later hands out the bytes for those names, so a file name written
 * into an answer must be known there too. The one thing kept between requests is the finished
 * clip, guarded by a mutex.
 */
#include "backend/HouseAdverts.h"

#include "backend/Endpoints.h"
#include "backend/DrawnPictures.h"
#include "backend/Store.h"
#include "platform/video/ClipWriter.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace backend {

namespace {

const char* const kInterstitialPlacement = "LevelStartInterstitial.Default";
// Every rewarded placement (lives, a continue, a voucher...) plays the house video.
const char* const kRewardedPrefix = "RewardVideo.";
const char* const kNewsFeedPrefix = "NewsFeed.";
const char* const kPageNewsFeed = "NewsFeed.pause";
// The pause page comes and goes while the player stays paused: on screen for a while, then a
// rest. The videos outrank it, so one asked for while the page shows takes the screen.
const char* const kPageDisplaySeconds = "30";
const char* const kPageIntervalSeconds = "60";
const char* const kPagePriority = "1";
const char* const kVideoPriority = "5";
// Long enough to be seen, short enough not to keep a player waiting.
constexpr double kClipSeconds = 5.0;
// The video's picture, drawn at the game's portrait shape so it fills the screen.
const char* const kClipPicture = "advert";
// The hub's tabs each show a picture of their own; the other feeds show the news.
const char* const kFeedPictures[][2] = {{"NewsFeed.cpl", "fanshop"}, {"NewsFeed.xp", "games"}};
const char* const kNewsPicture = "news";

// The picture's relative address resolves next to the page itself, so "/ads/house/page.html" loads
// "/ads/house/news.png", a name HouseFiles::get knows.
const char* const kPage = R"(<html><head><meta name="viewport" content="initial-scale=1, user-scalable=no" /></head>
<body style="margin:0;height:100vh;background:#124 url(news.png) center/cover no-repeat;color:#fff;
font:bold 22px sans-serif;text-align:center;text-shadow:0 2px 3px #000">
<p style="margin:0;padding:8% 16px 0">New levels every week. Come back and play!</p>
</body></html>
)";

bool switchesAdvertsOn(const std::string& _document)
{
    const std::optional<Json::Value> document = parseJson(_document);
    if (!document || !document->isObject())
        return false;
    // Each level is tested to be an object before its member is read, because JsonCpp refuses a
    // member lookup on a text, number or array. A missing member reads as null and ends as false.
    const Json::Value& ads = (*document)["ads"];
    const Json::Value& hivelet = ads.isObject() ? ads["hivelet"] : Json::Value::nullSingleton();
    const Json::Value& enabled = hivelet.isObject() ? hivelet["enabled"] : Json::Value::nullSingleton();
    // Only a JSON true counts; the text "true" or the number 1 leaves adverts off.
    return enabled.isBool() && enabled.asBool();
}

std::string vast(const std::string& _placement, const std::string& _base)
{
    // Impression, start and complete differ only in the last path part, and "ctx" tells which
    // placement reported. The duration written below has to agree with kClipSeconds.
    const std::string pixel = _base + "/ads/pixel/house/";
    return R"(<?xml version="1.0" encoding="UTF-8"?><VAST version="3.0"><Ad id="house"><InLine><AdSystem>house</AdSystem>)"
           R"(<Impression>)"
        + pixel + "impression?ctx=" + _placement
        + R"(</Impression><Creatives><Creative><Linear>)"
          R"(<Duration>00:00:05</Duration><TrackingEvents><Tracking event="start">)"
        + pixel + "start?ctx=" + _placement + R"(</Tracking><Tracking event="complete">)" + pixel
        + "complete?ctx=" + _placement
        + R"(</Tracking></TrackingEvents><MediaFiles><MediaFile delivery="progressive" type="video/mp4")"
          R"( width="384" height="624">)"
        + _base
        + R"(/ads/house/clip.mp4</MediaFile></MediaFiles></Linear>)"
          R"(</Creative></Creatives></InLine></Ad></VAST>)";
}

// The clip, written by FFmpeg into a file of our own and read back; null when that fails.
std::shared_ptr<const std::string> makeClip()
{
    // The process id keeps two processes that share the temporary directory from writing the same
    // file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("house-advert-" + std::to_string(getpid()) + ".mp4");
    std::string error;
    if (!Kelvane::Platform::WritePictureClip(file.string(), kClipSeconds, drawnPicture(kClipPicture), error)) {
        std::fprintf(stderr, "local-backend: the house video could not be made: %s\n", error.c_str());
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    auto bytes = std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    // With an error code the removal does not throw. The bytes are already in memory, so a failure
    // costs no more than a leftover file.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return bytes;
}

} // namespace

bool houseAdvertsOn(Store& _store, const std::string& _givenDocument)
{
    const auto rows = _store.query("SELECT document FROM app_configurations");
    if (rows.empty())
        return switchesAdvertsOn(_givenDocument);
    // One application switched on is enough. With one document saying false and a second row
    // without a document, the given document decides for the second and can still turn the result
    // true.
    for (const auto& row : rows)
        if (switchesAdvertsOn(row[0] ? *row[0] : _givenDocument))
            return true;
    return false;
}

std::optional<Json::Value> houseAdvert(const std::string& _placement, const std::string& _base)
{
    Json::Value answer(Json::objectValue);
    answer["type"] = "ad";
    answer["adId"] = "house-" + _placement;
    answer["track"] = "true";
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test.
    const bool rewarded = _placement.rfind(kRewardedPrefix, 0) == 0;
    if (_placement == kInterstitialPlacement || rewarded) {
        answer["adType"] = "interstitial";
        answer["contentType"] = "vast";
        answer["content"] = vast(_placement, _base);
        answer["priority"] = kVideoPriority;
        if (rewarded)
            answer["rewardable"] = "true";
        return answer;
    }
    if (_placement.rfind(kNewsFeedPrefix, 0) != 0)
        return std::nullopt;
    answer["adType"] = "banner";
    const bool page = _placement == kPageNewsFeed;
    answer["contentType"] = page ? "rich-media" : "image";
    if (page) {
        answer["adDisplaySeconds"] = kPageDisplaySeconds;
        answer["adDisplayIntervalSeconds"] = kPageIntervalSeconds;
        answer["priority"] = kPagePriority;
    }
    // The news picture stands unless the table names the placement: "NewsFeed.xp" ends in
    // "games.png", while an unlisted feed keeps "news.png".
    std::string picture = kNewsPicture;
    for (const auto& [placement, name] : kFeedPictures)
        if (_placement == placement)
            picture = name;
    answer["content"] = _base + "/ads/house/" + (page ? std::string("page.html") : picture + ".png");
    return answer;
}

HouseFile HouseFiles::get(const std::string& _name)
{
    if (_name == "page.html")
        return {std::make_shared<const std::string>(kPage), "text/html"};
    // The table's rows are written out by index, so a row added to kFeedPictures must be added
    // here too, or its address yields null bytes.
    for (const char* picture : {kNewsPicture, kFeedPictures[0][1], kFeedPictures[1][1]})
        if (_name == std::string(picture) + ".png")
            return {std::make_shared<const std::string>(drawnPicture(picture)), "image/png"};
    std::lock_guard lock(m_mutex);
    if (_name != "clip.mp4")
        return {};
    // The lock is held while the clip is made, so requests arriving together wait and share one
    // result. A failure leaves m_clip null, and the next request tries again.
    if (m_clip == nullptr)
        m_clip = makeClip();
    return {m_clip, "video/mp4"};
}

} // namespace backend
