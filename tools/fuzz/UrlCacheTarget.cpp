#include "crosslane/HttpRequestService.h"
#include "crosslane/UrlImageCacheService.h"
#include "tools/fuzz/FuzzTargets.h"
#include "tools/fuzz/Scratch.h"

#include <cstring>
#include <string>

namespace Kelvane::Tools {

namespace {

const char* const kUrl = "https://graph.example/42/picture";

Crosslane_Legacy::UrlImageCacheService& Cache()
{
    static Crosslane_Legacy::HttpRequestService s_http(1);
    static Crosslane_Legacy::UrlImageCacheService s_cache(&s_http, "/");
    return s_cache;
}

} // namespace

int FuzzUrlCache(const uint8_t* _data, size_t _size)
{
    Crosslane_Legacy::UrlImageCacheService& cache = Cache();
    const std::string path = PutScratchFile(("pics" + cache.GetCacheFileName(kUrl)).c_str(), _data, _size);
    const std::string prefix = path.substr(0, path.size() - cache.GetCacheFileName(kUrl).size());
    std::string bytes;
    uint32_t savedTime = 0;
    if (!cache.LoadCached(kUrl, bytes, prefix, savedTime))
        return 0;
    // What loads is the whole rest of the file, after its time and length.
    if (_size < 8 || bytes.size() != _size - 8 || std::memcmp(bytes.data(), _data + 8, bytes.size()) != 0)
        FuzzFinding();
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= uint32_t(_data[i]) << (8 * i);
    if (savedTime != stored)
        FuzzFinding();
    return 0;
}

std::vector<std::vector<uint8_t>> UrlCacheSeeds()
{
    // Saved at 1700000000 with five bytes, and one claiming more than it holds.
    return {{0x00, 0xF1, 0x53, 0x65, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'},
            {0x00, 0xF1, 0x53, 0x65, 9, 0, 0, 0, 'h', 'i'}};
}

} // namespace Kelvane::Tools
