#pragma once
#include "crosslane/HttpRequestService.h"
#include "crosslane/Service.h"
#include "engine/Signals/Delegate.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy {

// Small downloads by URL (profile pictures) kept on disk, each under a name made
// from the URL's cache key, with the device time it was saved, so a caller can
// show a cached copy at once and decide itself when to fetch a fresher one.
// Callers waiting for one URL and prefix share one download. Downloads start
// from update, at most the maximum at once, in queueing order; a failed one is
// never reported to its waiters. Files are never deleted here.
//
// A cached file is the saved time and the data length (two unsigned 32-bit
// little-endian integers) followed by the data; the full path is the caller's
// prefix, the cache folder and the file name. Main thread only.
class UrlImageCacheService : public Service {
    KELVANE_SERVICE(UrlImageCacheService, Service)

public:
    // (URL, the downloaded body, the full path of the cached file); the body is
    // valid only during the call.
    using Waiter = Delegate3<const std::string&, const std::string*, const std::string&>;

    // A longer answer fails the download.
    static constexpr std::size_t kDefaultMaxBytes = std::size_t(2) << 20;

    // The HTTP service outlives this one. At most 5 running, no retry.
    UrlImageCacheService(HttpRequestService* _http, const std::string& _cacheFolder);

    void SetMaxRunning(int _maxRunning);
    void SetMaxBytes(std::size_t _maxBytes) { m_maxBytes = _maxBytes; }
    // The cache folder and the URL's cache key.
    std::string GetCacheFileName(const std::string& _url) const;
    // The cached data and its saved time; false when there is no file, or it is
    // shorter than its header or its length disagrees with its size (a damaged
    // file, or one of another form).
    bool LoadCached(const std::string& _url, std::string& _bytes, const std::string& _prefix,
                    uint32_t& _savedTime) const;
    // Joins the waiter to the running or queued download of the URL and prefix, or
    // queues a new one. An empty waiter still downloads. Only http and https URLs
    // are fetched; any other is logged and dropped.
    void Request(const std::string& _url, const Waiter& _waiter, const std::string& _prefix);
    // Empties the waiter in a queued download of the URL and prefix (dropping the
    // download when no waiter is left), else in a running download of the URL;
    // false when it is found in neither. A running download always completes.
    bool Cancel(const std::string& _url, const std::string& _prefix, const Waiter& _waiter);
    // Starts queued downloads.
    void update(float _frameTimeMs) override;

    int32_t GetQueuedCount() const { return int32_t(m_queue.size()); }
    int32_t GetRunningCount() const { return int32_t(m_running.size()); }

private:
    struct Download {
        int32_t attempts = 0;
        std::string url;
        std::string prefix;
        std::vector<Waiter> waiters;
    };

    void OnRequestFinished(HttpRequestService::RequestHandle _handle, const HttpRequestService::Response& _response);
    void SaveToCache(const std::string& _url, const std::string& _body, const std::string& _prefix) const;

    HttpRequestService* m_http;
    int32_t m_maxRunning = 5;
    int32_t m_maxAttempts = 1;
    std::size_t m_maxBytes = kDefaultMaxBytes;
    std::string m_cacheFolder;
    std::deque<Download> m_queue;
    std::map<HttpRequestService::RequestHandle, Download> m_running;
};

} // namespace Kelvane::Crosslane_Legacy
