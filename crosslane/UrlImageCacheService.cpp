/*
 * Fetches small files by URL, shares each download among its waiters and keeps the result on disk.
 * Request joins an existing download or queues one, update sends queued ones, and
 * OnRequestFinished saves the body before calling the waiters. LoadCached reads the disk only and
 * never starts a download, so the caller combines it with Request. SaveToCache and LoadCached must
 * agree on the header layout.
 */
#include "crosslane/UrlImageCacheService.h"

#include "crosslane/IHttpRequest.h"
#include "crosslane/Util/UrlCacheKey.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PlatformFile.h"

#include <algorithm>
#include <utility>

namespace Kelvane::Crosslane_Legacy {

namespace {

// Two 4-byte integers: the saved time at offset 0, the data length at offset 4.
constexpr int32_t kHeaderSize = 8;

void PutUInt32(uint8_t* _out, uint32_t _value)
{
    // Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        _out[i] = uint8_t(_value >> (8 * i));
}

uint32_t GetUInt32(const uint8_t* _in)
{
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(_in[0]) | uint32_t(_in[1]) << 8 | uint32_t(_in[2]) << 16 | uint32_t(_in[3]) << 24;
}

// Closes an engine file handle on every way out.
struct OpenFile {
    void* handle;
    OpenFile(const std::string& _path, bool _forWriting)
        : handle(Engine::Platform::File::Open(Engine::String(_path.c_str()), _forWriting))
    {
    }
    ~OpenFile()
    {
        if (handle)
            Engine::Platform::File::Close(handle);
    }
    // A copy would close the same handle a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

} // namespace

UrlImageCacheService::UrlImageCacheService(HttpRequestService* _http, const std::string& _cacheFolder)
    : m_http(_http)
    , m_cacheFolder(_cacheFolder)
{
    KELVANE_ASSERT(_http != nullptr, "Crosslane/UrlImageCacheService");
}

void UrlImageCacheService::SetMaxRunning(int _maxRunning)
{
    m_maxRunning = _maxRunning;
}

std::string UrlImageCacheService::GetCacheFileName(const std::string& _url) const
{
    // Joined without a separator, so the folder string must bring its own slash.
    return m_cacheFolder + GetUrlCacheKey(_url);
}

bool UrlImageCacheService::LoadCached(const std::string& _url, std::string& _bytes, const std::string& _prefix,
                                      uint32_t& _savedTime) const
{
    OpenFile file(_prefix + GetCacheFileName(_url), false);
    if (!file.handle)
        return false;
    const int32_t size = Engine::Platform::File::GetSize(file.handle);
    uint8_t header[kHeaderSize];
    if (size < kHeaderSize || Engine::Platform::File::Read(header, kHeaderSize, file.handle) != kHeaderSize)
        return false;
    // A 108-byte file has to state 100 here. A file of exactly 8 bytes stating 0 is a valid, empty
    // entry.
    const uint32_t length = GetUInt32(header + 4);
    // Exactly the rest of the file: a torn write, or a copy stored without the
    // header, is a miss rather than a read past the data.
    if (length != uint32_t(size - kHeaderSize))
        return false;
    // Read into a local first, so a miss leaves both of the caller's outputs unchanged.
    std::string bytes(length, '\0');
    if (length > 0 && Engine::Platform::File::Read(bytes.data(), int32_t(length), file.handle) != int32_t(length))
        return false;
    _bytes = std::move(bytes);
    _savedTime = GetUInt32(header);
    return true;
}

void UrlImageCacheService::Request(const std::string& _url, const Waiter& _waiter, const std::string& _prefix)
{
    if (!HttpRequestService::IsHttpUrl(_url)) {
        // The URL is not logged: it came from outside and may carry a token.
        Engine::LogError("UrlImageCacheService: not an http or https URL; nothing is fetched");
        return;
    }
    // Waiters are not compared on joining: one that is added twice is called twice.
    auto join = [&](Download& _download) {
        if (!_waiter.IsEmpty())
            _download.waiters.push_back(_waiter);
    };
    // Running downloads are searched as well, so a late caller shares the transfer in progress.
    // The prefix must match too, because it decides where the file is saved.
    for (auto& [handle, download] : m_running)
        if (download.url == _url && download.prefix == _prefix) {
            join(download);
            return;
        }
    for (Download& download : m_queue)
        if (download.url == _url && download.prefix == _prefix) {
            join(download);
            return;
        }
    Download download;
    download.url = _url;
    download.prefix = _prefix;
    join(download);
    m_queue.push_back(std::move(download));
}

bool UrlImageCacheService::Cancel(const std::string& _url, const std::string& _prefix, const Waiter& _waiter)
{
    auto hasWaiter = [](const Waiter& _entry) { return !_entry.IsEmpty(); };
    for (auto download = m_queue.begin(); download != m_queue.end(); ++download) {
        if (download->url != _url || download->prefix != _prefix)
            continue;
        // Only the first equal entry is emptied; a waiter that joined twice needs two cancels.
        auto found = std::find(download->waiters.begin(), download->waiters.end(), _waiter);
        if (found == download->waiters.end())
            continue;
        *found = Waiter();
        if (std::none_of(download->waiters.begin(), download->waiters.end(), hasWaiter))
            m_queue.erase(download);
        // Returning at once matters, since the erase above has invalidated the loop's iterator.
        return true;
    }
    // Here the prefix is not compared, and the download stays in the map even with no waiter left,
    // so its body is still saved to the cache.
    for (auto& [handle, download] : m_running) {
        if (download.url != _url)
            continue;
        auto found = std::find(download.waiters.begin(), download.waiters.end(), _waiter);
        if (found != download.waiters.end()) {
            *found = Waiter();
            return true;
        }
    }
    return false;
}

void UrlImageCacheService::update(float)
{
    while (!m_queue.empty() && int32_t(m_running.size()) < m_maxRunning) {
        HttpRequestService::Request request;
        request.url = m_queue.front().url;
        request.contentType = "image/*";
        request.maxBodySize = m_maxBytes;
        const auto handle = m_http->Send(request, {this, &UrlImageCacheService::OnRequestFinished});
        // The entry is moved only after the request has taken its URL from it, and is filed under
        // the handle Send returned; a finish reported from inside Send would be ignored.
        m_running.emplace(handle, std::move(m_queue.front()));
        m_queue.pop_front();
    }
}

void UrlImageCacheService::OnRequestFinished(HttpRequestService::RequestHandle _handle,
                                             const HttpRequestService::Response& _response)
{
    auto found = m_running.find(_handle);
    if (found == m_running.end())
        return;
    // Out of the map before any waiter runs: a waiter may request or cancel.
    Download download = std::move(found->second);
    m_running.erase(found);
    if (_response.state == IHttpRequest::eCompleted && _response.body) {
        // Saved first, so the waiters can already use the path. A file that cannot be opened is
        // skipped silently, and they still receive the body.
        SaveToCache(download.url, *_response.body, download.prefix);
        const std::string path = download.prefix + GetCacheFileName(download.url);
        // This download is now in neither container, so a Cancel made by one waiter does not reach
        // the others here, and a new Request for the same URL queues a fresh download.
        for (const Waiter& waiter : download.waiters)
            if (!waiter.IsEmpty())
                waiter(download.url, _response.body, path);
        return;
    }
    // With a maximum of 1, the first failure raises the count to 1 and the entry is dropped with
    // its waiters uncalled.
    if (++download.attempts < m_maxAttempts)
        m_queue.push_back(std::move(download));
}

void UrlImageCacheService::SaveToCache(const std::string& _url, const std::string& _body,
                                       const std::string& _prefix) const
{
    // With an empty prefix the argument would be just "/", so the step is left out.
    if (!_prefix.empty())
        Engine::FileUtils::CreateDirectories(_prefix + "/");
    OpenFile file(_prefix + GetCacheFileName(_url), true);
    if (!file.handle)
        return;
    uint8_t header[kHeaderSize];
    PutUInt32(header, uint32_t(Engine::Time::Now()));
    // The full length goes in before the data, which is how LoadCached recognises a file whose
    // data was cut short.
    PutUInt32(header + 4, uint32_t(_body.size()));
    Engine::Platform::File::WriteBytes(header, kHeaderSize, file.handle);
    if (!_body.empty())
        Engine::Platform::File::WriteBytes(_body.data(), int32_t(_body.size()), file.handle);
}

} // namespace Kelvane::Crosslane_Legacy
