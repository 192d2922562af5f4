#pragma once
#include "engine/Core/Class.h"

#include <cstdint>

namespace Kelvane::Engine::Adverts {

// One source of adverts as the ad manager sees it: asked for an advert, it loads
// it (state 1) and reports it loaded (2) or failed (3); then it can show it.
class Provider : public Object {
    KELVANE_CLASS(Provider, Object)

public:
    enum eState : int32_t { kIdle = 0, kLoading = 1, kLoaded = 2, kFailed = 3 };

    virtual bool SupportsAdType(int32_t _kind) = 0;
    virtual void RequestAd(int32_t _kind) = 0;
    virtual void ShowDefault() = 0;
    virtual void Show() = 0;
    virtual int32_t GetState() = 0;

    int32_t GetWeight() const { return m_weight; }
    int32_t GetPriority() const { return m_priority; }

protected:
    int32_t m_weight = 0;
    int32_t m_priority = 0;
    int32_t m_state = kIdle;
};

// A provider backed by another company's advert service.
class ThirdPartyProvider : public Provider {
    KELVANE_CLASS(ThirdPartyProvider, Provider)
};

// A third-party provider reached through the network kit's ads service.
class ThirdPartyExtensionProvider : public ThirdPartyProvider {
    KELVANE_CLASS(ThirdPartyExtensionProvider, ThirdPartyProvider)
};

// A third-party provider reached over its own web interface; the ad manager never
// follows one.
class ThirdPartyRestApiProvider : public ThirdPartyProvider {
    KELVANE_CLASS(ThirdPartyRestApiProvider, ThirdPartyProvider)
};

} // namespace Kelvane::Engine::Adverts
