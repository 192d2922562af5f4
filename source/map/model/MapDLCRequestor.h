#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"

#include <string>

namespace Kelvane::Fizzgrove {

// The network kit's service for the world map's content packs. Its download-
// finished signal names each pack as it lands on the device, so the map's
// tile streaming can retry the tiles that were waiting for it.
class MapDLCRequestor : public Crosslane_Legacy::Service {
    KELVANE_SERVICE(MapDLCRequestor, Crosslane_Legacy::Service)

public:
    // The pack's name, on the main thread.
    Crosslane_Legacy::Signal1<const std::string&> m_downloadFinished;
};

} // namespace Kelvane::Fizzgrove
