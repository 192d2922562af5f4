/*
 * Answers picture requests from stored files or the network and passes on only bytes that look
 * like a JPEG or PNG of allowed size. RequestImage answers at once from the cache or lets Fetch
 * add an entry to m_waiting, which leaves it through OnCached, CancelRequest or update. Entries of
 * the same address and folder share one request to the cache service. update has to run regularly,
 * because it ends the waits that got no answer.
 */
#include "source/network/Leaderboards/UrlImageCacheManager.h"

#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Graphics/Texture.h"
#include "engine/IO/FileUtils.h"

#include <algorithm>
#include <cctype>

namespace Kelvane::Fizzgrove {

namespace {

using Crosslane_Legacy::UrlImageCacheService;

bool IsWebAddress(const std::string& _url)
{
    // Without "://" find gives npos and min limits the copy to 8 characters; the return line then
    // refuses the address. Lower-casing lets "HTTPS" pass as "https".
    std::string scheme = _url.substr(0, std::min<std::size_t>(_url.find("://"), 8));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char _c) { return char(std::tolower(_c)); });
    return _url.find("://") != std::string::npos && (scheme == "http" || scheme == "https");
}

bool IsUsablePicture(const std::string& _bytes)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(_bytes.data());
    return !_bytes.empty() && _bytes.size() <= UrlImageCacheManager::kMaxPictureBytes
        && (Engine::Texture::IsJPEG(bytes, _bytes.size()) || Engine::Texture::IsPNG(bytes, _bytes.size()));
}

UrlImageCacheService* FindCache()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<UrlImageCacheService>();
}

} // namespace

// The handler may be called before this returns, on refusal and on a cache hit, so the caller's
// own state must be ready beforehand.
void UrlImageCacheManager::RequestImage(const std::string& _url, IUrlImageHandler* _handler, const std::string& _folder)
{
    UrlImageCacheService* cache = FindCache();
    if (!IsWebAddress(_url) || !cache) {
        Engine::LogError(("picture " + _url + " not fetched: " + (cache ? "not an http or https address" : "no image cache"))
                             .c_str());
        _handler->OnImageDownloaded(nullptr, _url);
        return;
    }
    std::string stored;
    uint32_t savedTime = 0;
    if (cache->LoadCached(_url, stored, _folder, savedTime) && IsUsablePicture(stored)) {
        _handler->OnImageDownloaded(&stored, _url);
        // An old picture is still shown at once; the fetch without a handler only renews the
        // stored file. A saved time in the future gives a negative age and no refresh.
        if (int64_t(Engine::Time::Now()) - int64_t(savedTime) >= kRefreshSeconds)
            Fetch(*cache, _url, nullptr, _folder);
        return;
    }
    Fetch(*cache, _url, _handler, _folder);
}

void UrlImageCacheManager::Fetch(UrlImageCacheService& _cache, const std::string& _url, IUrlImageHandler* _handler,
                                 const std::string& _folder)
{
    // Asked before the push, since the new entry would count as awaited itself. The push in turn
    // precedes Request, so an answer given during that call finds its entry.
    const bool awaited = IsAwaited(_url, _folder);
    m_waiting.push_back(Waiting{_url, _folder, _handler, uint32_t(Engine::Time::Now()) + kAnswerWaitSeconds});
    if (!awaited)
        _cache.Request(_url, Waiter(), _folder);
}

bool UrlImageCacheManager::IsAwaited(const std::string& _url, const std::string& _folder) const
{
    return std::any_of(m_waiting.begin(), m_waiting.end(),
                       [&](const Waiting& _entry) { return _entry.url == _url && _entry.folder == _folder; });
}

void UrlImageCacheManager::CancelRequest(const std::string& _url, IUrlImageHandler* _handler)
{
    std::vector<std::string> folders;
    std::erase_if(m_waiting, [&](const Waiting& _entry) {
        // A null handler matches nothing, so background refreshes, which wait with a null handler,
        // cannot be cancelled here.
        const bool match = _entry.url == _url && _entry.handler == _handler && _handler != nullptr;
        if (match)
            folders.push_back(_entry.folder);
        return match;
    });
    UrlImageCacheService* cache = FindCache();
    // The service's request is shared, so it is cancelled only when no other entry waits for the
    // same address and folder.
    for (const std::string& folder : folders)
        if (cache && !IsAwaited(_url, folder))
            cache->Cancel(_url, folder, Waiter());
}

void UrlImageCacheManager::OnCached(const std::string& _url, const std::string* _bytes, const std::string& _path)
{
    UrlImageCacheService* cache = FindCache();
    const std::string fileName = cache ? cache->GetCacheFileName(_url) : std::string();
    // Handlers are gathered first and called after the erase, because a handler may request or
    // cancel pictures and so change m_waiting.
    std::vector<IUrlImageHandler*> handlers;
    std::erase_if(m_waiting, [&](const Waiting& _entry) {
        // The path must match too: the same address may be awaited in two folders, and this answer
        // belongs to one of them.
        const bool match = _entry.url == _url && _entry.folder + fileName == _path;
        if (match && _entry.handler)
            handlers.push_back(_entry.handler);
        return match;
    });
    const bool usable = _bytes && IsUsablePicture(*_bytes);
    if (!usable) {
        // The kit keeps every answer; an error page or an oversized file is not kept here.
        Engine::LogError(("picture " + _url + " not usable: no JPEG or PNG within "
                          + std::to_string(kMaxPictureBytes) + " bytes")
                             .c_str());
        Engine::FileUtils::DeleteFile(_path);
    }
    for (IUrlImageHandler* handler : handlers)
        handler->OnImageDownloaded(usable ? _bytes : nullptr, _url);
}

void UrlImageCacheManager::update(float)
{
    const uint32_t now = Engine::Time::Now();
    std::vector<Waiting> expired;
    std::erase_if(m_waiting, [&](const Waiting& _entry) {
        // The unsigned difference read as signed stays right when the 32-bit time wraps: at 105 a
        // deadline of 100 gives 5 and is late, one of 110 gives -5 and is not.
        const bool late = int32_t(now - _entry.deadline) >= 0;
        if (late)
            expired.push_back(_entry);
        return late;
    });
    UrlImageCacheService* cache = FindCache();
    for (const Waiting& entry : expired) {
        // A later request for the same picture has its own deadline and may still be waiting, so
        // the service's request then goes on.
        if (cache && !IsAwaited(entry.url, entry.folder))
            cache->Cancel(entry.url, entry.folder, Waiter());
        if (entry.handler) {
            Engine::LogError(("picture " + entry.url + " not fetched: no answer").c_str());
            entry.handler->OnImageDownloaded(nullptr, entry.url);
        }
    }
}

} // namespace Kelvane::Fizzgrove
