#pragma once
#include "engine/Signals/SignalListener.h"
#include "source/sales/ISalesHost.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The game's side of the sales: the backend's clock (0 until the time service has
// synchronised), the current profile, the
// first map's level reached and the sale art packs of the game helper.
class SalesHost final : public ISalesHost, public Crosslane_Legacy::SignalListener {
public:
    // Recomputes the sales whenever the time service synchronises: until the first
    // time no sale can start or end.
    void FollowServerTime();

    uint32_t GetNow() override;
    SalesSaveData* GetSalesSaveData() override;
    uint32_t GetLevelReached() override;
    void SavePlayer() override;
    bool IsSalePackLoaded(int32_t _kind) override;
    void EnableSalePack(int32_t _kind) override;
    bool IsSalePackAvailable(int32_t _kind) override;
    void LoadSalePack(int32_t _kind) override;
    void UnloadSalePack(int32_t _kind) override;

private:
    void OnTimeSynced(uint32_t _serverTime);
};

} // namespace Kelvane::Fizzgrove
