#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"

#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Crosslane_Legacy {

// Named files fetched from the publisher's asset service for the game, one
// request at a time; each request ends in one m_assetsLoaded.
class AssetsService : public Service {
    KELVANE_SERVICE(AssetsService, Service)

public:
    // (downloaded file's path, the asset's local path) per delivered asset.
    using Files = std::vector<std::pair<std::string, std::string>>;

    // Queues the request for the next update: the named assets of the folder,
    // installed at their local paths when _install is set. False, with nothing
    // changed, while another request waits or runs.
    virtual bool RequestAssets(const std::string& _folder, const std::vector<std::string>& _names, bool _install) = 0;

    // (success, folder, files): the end of a request; no files after a failure.
    Signal3<bool, const std::string&, const Files&> m_assetsLoaded;
};

} // namespace Kelvane::Crosslane_Legacy
