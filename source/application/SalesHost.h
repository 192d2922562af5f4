#pragma once
#include "source/sales/ISalesHost.h"

namespace Kelvane::Fizzgrove {

// The game's side of the sales: the backend's clock (0 until the time service has
// synchronised), the current profile, the
// first map's level reached and the sale art packs of the game helper.
class SalesHost final : public ISalesHost {
public:
    uint32_t GetNow() override;
    SalesSaveData* GetSalesSaveData() override;
    uint32_t GetLevelReached() override;
    void SavePlayer() override;
    bool IsSalePackLoaded(int32_t _kind) override;
    void EnableSalePack(int32_t _kind) override;
    void LoadSalePack(int32_t _kind) override;
    void UnloadSalePack(int32_t _kind) override;
};

} // namespace Kelvane::Fizzgrove
