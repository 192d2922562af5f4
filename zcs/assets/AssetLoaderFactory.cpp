/*
 * Decides whether an asset's download continues from its partial file or starts over, by asking a
 * list of conditions about the local files and checksum records. The decision is made afresh on
 * each call of newInstance, and either loader is handed a new CdnAssetLoader made for the given
 * service.
 */
#include "zcs/assets/AssetLoaderFactory.h"

#include "tarnel/modules/io/AppDataFileSystem.h"
#include "zcs/assets/AssetFiles.h"
#include "zcs/assets/CdnAssetLoader.h"
#include "zcs/assets/Checksum.h"
#include "zcs/assets/LoadAssetFromBeginning.h"
#include "zcs/assets/ResumeLoadAsset.h"
#include "zcs/core/Log.h"

#include <algorithm>

namespace zcs::assets {

namespace {

constexpr const char* kAssetLoaderFactoryTag = "Assets";

const char* yesNo(bool _value)
{
    return _value ? "true" : "false";
}

} // namespace

namespace conditions {

Condition partialFileExists()
{
    return [](const Assets::Info& _info) {
        // assetFile throws for an unsafe name, so this condition can throw instead of answering
        // false.
        const std::string file = assetFile(_info.name + kPartialSuffix);
        ZCS_LOG(kAssetLoaderFactoryTag, "FileName %s", file.c_str());
        const bool exists = io::AppDataFileSystem::isFile(file);
        ZCS_LOG(kAssetLoaderFactoryTag, "Partial file exists: %s", yesNo(exists));
        return exists;
    };
}

Condition assetHashUnchanged()
{
    return [](const Assets::Info& _info) {
        const std::string partial = _info.name + kPartialSuffix;
        ZCS_LOG(kAssetLoaderFactoryTag, "Partial filename: %s", partial.c_str());
        // This record is kept under "<name>.part", apart from the finished asset's own. Once the
        // server offers another hash, the old bytes cannot be continued.
        const bool unchanged = Checksum::get(partial) == _info.hash;
        ZCS_LOG(kAssetLoaderFactoryTag, "Hash unchanged : %s", yesNo(unchanged));
        return unchanged;
    };
}

} // namespace conditions

// Existence is tested first, so the checksum is looked up only for a partial file that is there.
AssetLoaderFactory::AssetLoaderFactory(bool _rangeSupported)
    : m_rangeSupported(_rangeSupported),
      m_conditions{conditions::partialFileExists(), conditions::assetHashUnchanged()}
{
}

// Without range support no condition runs, and the asset is loaded from its first byte even if a
// partial file exists.
std::shared_ptr<AssetLoader> AssetLoaderFactory::newInstance(const Assets::Info& _info,
                                                             core::AsyncServiceBase* _service) const
{
    auto cdn = std::make_shared<CdnAssetLoader>(_service);
    // all_of stops at the first condition that fails.
    if (m_rangeSupported && std::all_of(m_conditions.begin(), m_conditions.end(),
                                        [&](const conditions::Condition& _holds) { return _holds(_info); })) {
        ZCS_LOG(kAssetLoaderFactoryTag, "Resume load asset returned");
        return std::make_shared<ResumeLoadAsset>(cdn);
    }
    ZCS_LOG(kAssetLoaderFactoryTag, "Load asset from beginning returned");
    return std::make_shared<LoadAssetFromBeginning>(cdn);
}

} // namespace zcs::assets
