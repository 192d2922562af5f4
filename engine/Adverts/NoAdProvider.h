#pragma once
#include "engine/Adverts/Provider.h"

namespace Kelvane::Engine::Adverts {

// Stands in when adverts are off: always loaded, and asking for, showing or
// cancelling an advert does nothing. It reports its parent's class as its own.
class NoAdProvider : public ThirdPartyExtensionProvider {
public:
    bool SupportsAdType(int32_t _kind) override { return _kind == 1; }
    void RequestAd(int32_t /*_kind*/) override {}
    void ShowDefault() override {}
    void Show() override {}
    int32_t GetState() override { return kLoaded; }
    void CancelAd();
};

} // namespace Kelvane::Engine::Adverts
