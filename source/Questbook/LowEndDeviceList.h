#pragma once
#include "engine/Collections/Map.h"
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The machine identifiers of devices too slow for the full frame rate, in lower
// case. Made on first use; the application destroys it when it shuts down.
class LowEndDeviceList {
public:
    static LowEndDeviceList& GetInstance();
    // Deletes the list when there is one.
    static void Destroy();

    // Whether the identifier, lower-cased (ASCII letters only), is listed; an
    // empty identifier never is.
    bool Contains(const Engine::String& _machine) const;

private:
    LowEndDeviceList();

    Engine::Map<Engine::String, int32_t> m_devices;
};

} // namespace Kelvane::Fizzgrove
