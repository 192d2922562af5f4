#pragma once

#include <json/value.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace backend {

class Store;

// Our own adverts, which the ads service answers with when no fixture is left for a placement
// and a configuration document switches adverts on: the level-start interstitial is a short
// video, the free-lives placement the same video as a rewarded one, the pause news feed a page
// of ours and the other news feeds our picture. Their files are served under "/ads/house/".

// Whether the documents the applications get now ("ads"."hivelet"."enabled" true in an
// application's uploaded document, or in the given document for one without) switch adverts on;
// before any application asked, the given document decides.
bool houseAdvertsOn(Store& _store, const std::string& _givenDocument);

// The placement's house advert, its addresses on _base ("http://127.0.0.1:<port>"); nothing for
// a placement the set has none for.
std::optional<Json::Value> houseAdvert(const std::string& _placement, const std::string& _base);

struct HouseFile {
    std::shared_ptr<const std::string> bytes; // null: no such file
    std::string contentType;
};

// The house files ("clip.mp4", "page.html" and the feeds' pictures "news.png", "fanshop.png",
// "games.png"); the clip is made once, on its first request; the routes that serve them share
// one. Any thread.
class HouseFiles {
public:
    // Null bytes for another name, or for a video that could not be made.
    HouseFile get(const std::string& _name);

private:
    std::mutex m_mutex;
    std::shared_ptr<const std::string> m_clip;
};

} // namespace backend
