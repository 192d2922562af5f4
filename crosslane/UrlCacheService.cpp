/*
 * Fetches files over HTTP into one folder and reports how each ended. Download checks the URL and
 * the target and only queues; update moves entries from the queue to the running map, keyed by
 * request handle. OnRequestFinished takes the entry out again, stores and validates the body, then
 * calls the completion. Nothing starts unless update keeps being called.
 */
#include "crosslane/UrlCacheService.h"

#include "crosslane/IHttpRequest.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PlatformFile.h"

#include <algorithm>
#include <utility>

namespace Kelvane::Crosslane_Legacy {

namespace {

// A file below the folder, reached without leaving it: no "." or ".." part, no
// empty part, no backslash and no NUL.
bool IsInside(const std::string& _folder, const std::string& _path)
{
    // The folder has to end with a slash. With "dl/" and "dl/a/b.bin" the parts checked are "a"
    // and "b.bin"; with "dl" the rest would begin with a slash, and its empty first part is
    // refused.
    if (_path.size() <= _folder.size() || _path.compare(0, _folder.size(), _folder) != 0)
        return false;
    const std::string rest = _path.substr(_folder.size());
    // The explicit length 2 keeps the NUL in the search set; built from the literal alone, the
    // string would stop before it.
    if (rest.find_first_of(std::string("\\\0", 2)) != std::string::npos)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = rest.find('/', start);
        const std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

} // namespace

UrlCacheService::UrlCacheService(HttpRequestService* _http, const std::string& _folder)
    : m_http(_http)
    , m_folder(_folder)
{
    KELVANE_ASSERT(_http != nullptr, "Crosslane/UrlCacheService");
}

void UrlCacheService::SetMaxRunning(int _maxRunning)
{
    // Running transfers are not touched: a lower limit only holds back new starts, and zero or
    // less stops them.
    m_maxRunning = _maxRunning;
}

bool UrlCacheService::Download(const std::string& _url, const std::string& _targetPath,
                               const CompletionDelegate& _completion, const ValidationDelegate& _validation)
{
    if (!HttpRequestService::IsHttpUrl(_url)) {
        Engine::LogError("UrlCacheService: not an http or https URL; nothing is fetched");
        return false;
    }
    if (!IsInside(m_folder, _targetPath)) {
        Engine::LogError(("UrlCacheService: refused a target outside \"" + m_folder + "\": " + _targetPath).c_str());
        return false;
    }
    m_queue.push_back(FileDownload{_targetPath, _url, _completion, _validation, 0});
    return true;
}

void UrlCacheService::update(float)
{
    while (!m_queue.empty() && int32_t(m_running.size()) < m_maxRunning) {
        HttpRequestService::Request request;
        request.url = m_queue.front().url;
        request.contentType = "application/octet-stream";
        request.maxBodySize = m_maxBytes;
        const auto handle = m_http->Send(request, {this, &UrlCacheService::OnRequestFinished});
        // The entry is filed only after Send has returned its handle, so a finish reported from
        // inside Send would not find it.
        m_running.emplace(handle, std::move(m_queue.front()));
        m_queue.pop_front();
    }
}

void UrlCacheService::OnRequestFinished(HttpRequestService::RequestHandle _handle,
                                        const HttpRequestService::Response& _response)
{
    auto found = m_running.find(_handle);
    if (found == m_running.end()) {
        Engine::LogError("Request Not Found?!?!");
        return;
    }
    // Moved out and erased before the delegates run, so the slot is already free and they work on
    // a local entry.
    FileDownload download = std::move(found->second);
    m_running.erase(found);
    int32_t result = eFailed;
    if (_response.state == IHttpRequest::eCompleted && _response.body) {
        if (WriteAndVerify(download.targetPath, *_response.body)) {
            result = eStored;
            // An empty validation accepts the file. Otherwise it sees only a file that has already
            // compared equal to the body.
            if (!download.validation.IsEmpty() && !download.validation(download.targetPath, _response.eTag)) {
                Engine::FileUtils::DeleteFile(download.targetPath);
                result = eRejected;
            }
        }
    } else if (++download.attempts < m_maxAttempts) {
        // Only a failed transfer gets here, not a failed write. With a maximum of 1 the first
        // failure counts to 1 and is reported; with 2 it would rejoin once, at the back of the
        // queue.
        m_queue.push_back(std::move(download));
        return;
    }
    if (!download.completion.IsEmpty())
        download.completion(result, download.targetPath, download.url);
}

bool UrlCacheService::WriteAndVerify(const std::string& _path, const std::string& _body) const
{
    Engine::FileUtils::CreateDirectories(_path);
    if (!Engine::FileUtils::WriteFile(_path, _body.data(), _body.size())) {
        Engine::LogError(("UrlCacheService. File NOT Open!:" + _path).c_str());
        return false;
    }
    char* written = nullptr;
    std::size_t size = 0;
    if (!Engine::FileUtils::ReadFile(_path, written, size))
        return false;
    // The sizes are compared first, so the byte comparison cannot run past the buffer that was
    // read.
    const bool same = size == _body.size() && std::equal(_body.begin(), _body.end(), written);
    delete[] written;
    return same;
}

} // namespace Kelvane::Crosslane_Legacy
