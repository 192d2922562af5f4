#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/EventChannel.h"

#include <cstdint>

namespace Kelvane::Engine::Adverts {

// The application component that keeps adverts ready and shows them. For now it
// only knows which placements are loaded (none until the advert backend marks
// one) and owns the channel fired when an advert has closed.
class AdManager : public AppComponent {
    KELVANE_CLASS(AdManager, AppComponent)

public:
    AdManager();
    ~AdManager() override;

    // The manager created last; null when none lives.
    static AdManager* GetInstance();
    // Fired with the closing advert's provider (null for none) when an advert
    // has closed; null when no manager lives.
    static EventChannel1P<Object*>* GetAdFinishedChannel();

    // Whether the placement of that advert type has an advert loaded.
    bool IsPlacementReady(int32_t _adType) const;
    // The advert backend's report that a placement was loaded or used up.
    void SetPlacementReady(int32_t _adType, bool _ready);

private:
    static constexpr int32_t kPlacementCount = 12;

    bool m_ready[kPlacementCount] = {};
};

} // namespace Kelvane::Engine::Adverts
