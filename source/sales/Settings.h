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

    // The defaults, then the valid bundles of the remote "prices"."bundles".
    void LoadBoostBundles(BoostBundle::BoostIdByName _idByName);
    void SetDefaultBoostBundles();
    // Each bundle whose remote object is valid replaces the one held; an invalid
    // one is logged and keeps what was there.
    void ReadBoostBundles(const Json::Value& _bundles, BoostBundle::BoostIdByName _idByName);

private:
    Settings();

    std::array<BoostBundle, kBundleCount> m_bundles;
};

} // namespace Kelvane::Fizzgrove
