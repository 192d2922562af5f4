// The ad manager's news feeds: their frames, asked of the news screens, and whether each shows.
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/Texture.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"

#include <string>

namespace Kelvane::Engine::Adverts {

namespace {

// The methods below index the per-placement arrays by _adType only after this has answered true,
// so a negative or too large type is turned away and never used as an index.
bool IsNewsFeed(int32_t _adType)
{
    using Fizzgrove::AdHelper;
    return _adType == AdHelper::eNewsFeedPause || _adType == AdHelper::eNewsFeedXp || _adType == AdHelper::eNewsFeedCpl
        || _adType == AdHelper::eNewsFeedLiveOps;
}

std::string PlacementOf(int32_t _adType)
{
    return Fizzgrove::AdHelper::GetPlacementName(_adType).CStr();
}

} // namespace

void AdManager::SetNewsRectSource(int32_t _adType, NewsRectSource _source)
{
    if (IsNewsFeed(_adType))
        m_newsRectSources[_adType] = std::move(_source);
}

int32_t AdManager::SetUpNewsFeeds()
{
    // The window sets the feeds up before it hands the backend provider over.
    ProviderHivelet* backend = GetProvider<ProviderHivelet>();
    if (backend == nullptr)
        backend = ProviderHivelet::GetInstance();
    const float width = float(GetScreenWidth());
    const float height = float(GetScreenHeight());
    int32_t handed = 0;
    for (int32_t type = 0; type < kPlacementCount; ++type) {
        // Only SetNewsRectSource fills these, so a type that is no news feed stays empty. The test
        // also keeps an empty std::function from being called, which would throw.
        if (!m_newsRectSources[type])
            continue;
        float rect[4] = {};
        // The screen size is tested first, so without a screen no source is asked and nothing is
        // divided by zero. rect starts as zeros, so a source that answers true without filling it
        // fails the width test.
        if (width <= 0.0f || height <= 0.0f || !m_newsRectSources[type](rect) || rect[2] <= rect[0]
            || rect[3] <= rect[1]) {
            LogInfo(("adverts: no frame for the news feed \"" + PlacementOf(type) + "\"; it keeps its old one").c_str());
            continue;
        }
        // Corners become a position and a size: on a 1000 by 500 screen, {100, 50, 500, 350} goes
        // over as x 0.1, y 0.1, width 0.4, height 0.6.
        if (backend != nullptr)
            backend->SetPlacementFrame(PlacementOf(type), rect[0] / width, rect[1] / height,
                                       (rect[2] - rect[0]) / width, (rect[3] - rect[1]) / height);
        ++handed;
    }
    return handed;
}

void AdManager::ShowNewsFeed(int32_t _adType)
{
    if (!IsNewsFeed(_adType))
        return;
    m_newsShown[_adType] = true;
    // Unlike SetUpNewsFeeds, this finds only a provider already added to the manager; without one,
    // just the flag changes.
    if (ProviderHivelet* backend = GetProvider<ProviderHivelet>())
        backend->ShowPlacement(PlacementOf(_adType));
}

void AdManager::HideNewsFeed(int32_t _adType)
{
    if (!IsNewsFeed(_adType))
        return;
    m_newsShown[_adType] = false;
    if (ProviderHivelet* backend = GetProvider<ProviderHivelet>())
        backend->HidePlacement(PlacementOf(_adType));
}

bool AdManager::IsNewsFeedShown(int32_t _adType) const
{
    return IsNewsFeed(_adType) && m_newsShown[_adType];
}

bool AdManager::SetNewsFeedPicture(int32_t _adType, const uint8_t* _bytes, size_t _size)
{
    if (!IsNewsFeed(_adType))
        return false;
    std::vector<uint8_t>& picture = m_newsPictures[_adType];
    // Emptied and counted before the checks, so a refused picture does not leave the previous one
    // in the feed, and views still see a new version.
    picture.clear();
    ++m_newsPictureVersions[_adType];
    // The bytes are the server's: a sane size and a picture's own signature, or nothing.
    const char* problem = nullptr;
    // Null and zero size are settled before the signature tests read the bytes. A picture of
    // exactly 4194304 bytes still passes the size test.
    if (_bytes == nullptr || _size == 0)
        problem = "is empty";
    else if (_size > kMaxNewsPictureBytes)
        problem = "is over the size limit";
    else if (!Texture::IsJPEG(_bytes, _size) && !Texture::IsPNG(_bytes, _size))
        problem = "is no JPEG or PNG picture";
    if (problem != nullptr) {
        LogError(("adverts: the picture of the news feed \"" + PlacementOf(_adType) + "\" " + problem
                  + "; the feed stays empty")
                     .c_str());
        return false;
    }
    picture.assign(_bytes, _bytes + _size);
    return true;
}

const std::vector<uint8_t>& AdManager::GetNewsFeedPicture(int32_t _adType) const
{
    // Static, so the returned reference outlives the call. A reference to a feed's own bytes
    // follows whatever the next SetNewsFeedPicture leaves there.
    static const std::vector<uint8_t> kNone;
    return IsNewsFeed(_adType) ? m_newsPictures[_adType] : kNone;
}

uint32_t AdManager::GetNewsFeedPictureVersion(int32_t _adType) const
{
    return IsNewsFeed(_adType) ? m_newsPictureVersions[_adType] : 0;
}

} // namespace Kelvane::Engine::Adverts
