#pragma once
#include "zcs/assets/AssetLoader.h"

#include <functional>
#include <memory>
#include <vector>

namespace zcs::core {
class AsyncServiceBase;
}

namespace zcs::assets {

namespace conditions {

using Condition = std::function<bool(const Assets::Info& _info)>;

// "assets_service/<name>.part" is there.
Condition partialFileExists();
// The partial file belongs to the version the server offers now.
Condition assetHashUnchanged();

} // namespace conditions

// Chooses how an asset is loaded: resumed when the server takes byte ranges and
// every condition holds, otherwise from its first byte.
class AssetLoaderFactory {
public:
    explicit AssetLoaderFactory(bool _rangeSupported);

    // The loader's requests run on the service's queue.
    std::shared_ptr<AssetLoader> newInstance(const Assets::Info& _info, core::AsyncServiceBase* _service) const;

private:
    bool m_rangeSupported;
    std::vector<conditions::Condition> m_conditions;
};

} // namespace zcs::assets
