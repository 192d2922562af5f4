#pragma once
#include "crosslane/HttpRequestService.h"
#include "crosslane/Service.h"
#include "engine/Signals/Delegate.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace Kelvane::Crosslane_Legacy {

// Downloads of whole files to paths inside one folder: each download is written,
// read back and compared, then handed to its owner's validation (for example
// against the ETag) before it is reported stored. Downloads start from update, at
// most the maximum at once, in queueing order. Main thread only.
class UrlCacheService : public Service {
    KELVANE_SERVICE(UrlCacheService, Service)

public:
    enum eResult : int32_t
    {
        eStored = 0,
        eFailed = 1,   // the transfer failed, or the file could not be written whole
        eRejected = 2, // the validation refused the file, which is deleted
    };
    // (result, target path, URL).
    using CompletionDelegate = Delegate3<int32_t, const std::string&, const std::string&>;
    // (target path, the response's ETag) → whether the file is good.
    using ValidationDelegate = Delegate2<const std::string&, const std::string&, bool>;

    // A longer answer fails the download.
    static constexpr std::size_t kDefaultMaxBytes = std::size_t(64) << 20;

    // The HTTP service outlives this one. At most 5 running, no retry.
    UrlCacheService(HttpRequestService* _http, const std::string& _folder);

    void SetMaxRunning(int _maxRunning);
    void SetMaxBytes(std::size_t _maxBytes) { m_maxBytes = _maxBytes; }
    const std::string& GetFolder() const { return m_folder; }
    // Queues the download of the URL to the target path; both delegates may be
    // empty. False, with nothing queued, when the URL is not http or https or the
    // target is not a file inside the folder.
    bool Download(const std::string& _url, const std::string& _targetPath, const CompletionDelegate& _completion,
                  const ValidationDelegate& _validation);
    // Starts queued downloads.
    void update(float _frameTimeMs) override;

private:
    struct FileDownload {
        std::string targetPath;
        std::string url;
        CompletionDelegate completion;
        ValidationDelegate validation;
        int32_t attempts = 0;
    };

    void OnRequestFinished(HttpRequestService::RequestHandle _handle, const HttpRequestService::Response& _response);
    // Writes the body to the path, reads it back and compares; false on any failure.
    bool WriteAndVerify(const std::string& _path, const std::string& _body) const;

    HttpRequestService* m_http;
    int32_t m_maxRunning = 5;
    int32_t m_maxAttempts = 1;
    std::size_t m_maxBytes = kDefaultMaxBytes;
    std::string m_folder;
    std::deque<FileDownload> m_queue;
    std::map<HttpRequestService::RequestHandle, FileDownload> m_running;
};

} // namespace Kelvane::Crosslane_Legacy
