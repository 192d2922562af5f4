#pragma once
#include "zcs/assets/Assets.h"

#include <functional>

namespace zcs::assets {

// Moves one asset from the content server into its local file. Completions run
// on the asset service's worker; a loader lives as long as the completion that
// holds it.
class AssetLoader {
public:
    using Completion = std::function<void(bool _success)>;

    // Completes with true once the asset file holds the asset's checked bytes.
    virtual void load(const Assets::Info& _info, Completion _onComplete) = 0;
    virtual ~AssetLoader() = default;
};

} // namespace zcs::assets
