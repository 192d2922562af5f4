#include "source/network/Leaderboards/UrlImageCacheManager.h"

#include "crosslane/IHttpRequest.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Util/UrlCacheKey.h"
#include "engine/Core/Log.h"
#include "engine/Graphics/Texture.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PlatformFile.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kPictureTimeoutSeconds = 30;
constexpr int32_t kHttpOk = 200;

bool IsWebAddress(const std::string& _url)
{
    std::string scheme = _url.substr(0, std::min<std::size_t>(_url.find("://"), 8));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char _c) { return char(std::tolower(_c)); });
    return _url.find("://") != std::string::npos && (scheme == "http" || scheme == "https");
}

bool IsPicture(const std::string& _bytes)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(_bytes.data());
    return Engine::Texture::IsJPEG(bytes, _bytes.size()) || Engine::Texture::IsPNG(bytes, _bytes.size());
}

std::filesystem::path RealPath(const std::string& _path)
{
    const Engine::String path(_path.c_str());
    return Engine::Platform::File::ResolvePath(path, Engine::Platform::File::GetScheme(path)).CStr();
}

// The stored picture and its age in seconds; false when there is none usable. A copy
// that is empty, over the cap or not a picture is removed.
bool ReadStored(const std::string& _path, std::string& _bytes, int64_t& _ageSeconds)
{
    std::error_code error;
    const std::filesystem::path real = RealPath(_path);
    const auto size = std::filesystem::file_size(real, error);
    if (error)
        return false;
    const auto written = std::filesystem::last_write_time(real, error);
    char* buffer = nullptr;
    size_t length = 0;
    if (!error && size > 0 && size <= UrlImageCacheManager::kMaxPictureBytes
        && Engine::FileUtils::ReadFile(_path, buffer, length)) {
        _bytes.assign(buffer, length);
        delete[] buffer;
        if (IsPicture(_bytes)) {
            _ageSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                              std::filesystem::file_time_type::clock::now() - written)
                              .count();
            return true;
        }
    }
    Engine::LogError(("stored picture " + real.string() + " is unusable and removed").c_str());
    std::filesystem::remove(real, error);
    return false;
}

} // namespace

std::string UrlImageCacheManager::GetCachePath(const std::string& _folder, const std::string& _url)
{
    return _folder + "/" + Crosslane_Legacy::GetUrlCacheKey(_url);
}

void UrlImageCacheManager::RequestImage(const std::string& _url, IUrlImageHandler* _handler, const std::string& _folder)
{
    auto* http = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::HttpRequestService>();
    if (!IsWebAddress(_url) || !http) {
        Engine::LogError(("picture " + _url + " not fetched: " + (http ? "not an http or https address" : "no HTTP service"))
                             .c_str());
        _handler->OnImageDownloaded(nullptr, _url);
        return;
    }
    const std::string cachePath = _folder.empty() ? std::string() : GetCachePath(_folder, _url);
    std::string stored;
    int64_t age = 0;
    if (!cachePath.empty() && ReadStored(cachePath, stored, age)) {
        _handler->OnImageDownloaded(&stored, _url);
        if (age >= kRefreshSeconds)
            Download(_url, nullptr, cachePath);
        return;
    }
    Download(_url, _handler, cachePath);
}

void UrlImageCacheManager::Download(const std::string& _url, IUrlImageHandler* _handler, const std::string& _cachePath)
{
    auto* http = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::HttpRequestService>();
    Crosslane_Legacy::HttpRequestService::Request request;
    request.url = _url;
    request.timeout = kPictureTimeoutSeconds;
    request.contentType = "image/*";
    request.maxBodySize = kMaxPictureBytes;
    const auto handle = http->Send(request, {this, &UrlImageCacheManager::OnResponse});
    m_pending[handle] = Pending{_url, _handler, _cachePath};
}

void UrlImageCacheManager::CancelRequest(const std::string& _url, IUrlImageHandler* _handler)
{
    for (auto& [handle, pending] : m_pending)
        if (pending.url == _url && pending.handler == _handler)
            pending.handler = nullptr;
}

void UrlImageCacheManager::OnResponse(Crosslane_Legacy::HttpRequestService::RequestHandle _request,
                                      const Crosslane_Legacy::HttpRequestService::Response& _response)
{
    const auto found = m_pending.find(_request);
    if (found == m_pending.end())
        return;
    const Pending pending = found->second;
    m_pending.erase(found);
    const bool ok = _response.state == Crosslane_Legacy::IHttpRequest::eCompleted && _response.statusCode == kHttpOk
        && _response.body && !_response.body->empty();
    if (!ok)
        Engine::LogError(("picture " + pending.url + " not fetched: HTTP status "
                          + std::to_string(_response.statusCode) + ", transfer state " + std::to_string(_response.state))
                             .c_str());
    // Stored whole or not at all, so a crash never leaves half a picture to serve.
    if (ok && !pending.cachePath.empty() && IsPicture(*_response.body)
        && (!Engine::FileUtils::CreateDirectories(pending.cachePath)
            || !Engine::FileUtils::ReplaceFile(pending.cachePath, _response.body->data(), _response.body->size(), false)))
        Engine::LogError(("picture " + pending.url + " could not be stored").c_str());
    if (pending.handler)
        pending.handler->OnImageDownloaded(ok ? _response.body : nullptr, pending.url);
}

} // namespace Kelvane::Fizzgrove
