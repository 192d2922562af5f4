#pragma once
#include "source/sales/BoostBundle.h"

#include <array>
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The game settings that sales read: the table of 21 boost bundles by index,
// with the built-in prices and contents. Made on first use; main thread only.
class Settings {
public:
    static constexpr int32_t kBundleCount = 21;

    static Settings& GetInstance();

    // The bundle at _index; an "anonymous" empty one outside the table.
    const BoostBundle& GetBoostBundle(int32_t _index) const;

private:
    Settings();

    std::array<BoostBundle, kBundleCount> m_bundles;
};

} // namespace Kelvane::Fizzgrove
