#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

class SalesSaveData;

// What the sales need of the game above them: the server's clock, the player's
// profile and the sale art packs. The application sets one at start-up; without
// one the clock reads 0, the player has no sales record and no pack ever loads.
class ISalesHost {
public:
    // Server time in Unix seconds; 0 while it is not known (sale windows are server
    // times, and the device clock may be set anywhere).
    virtual uint32_t GetNow() = 0;
    // The current player's sales record; null without a profile.
    virtual SalesSaveData* GetSalesSaveData() = 0;
    // The level reached on the first map, which the targeted sales' conditions test.
    virtual uint32_t GetLevelReached() = 0;
    virtual void SavePlayer() = 0;
    // The resource pack of a sale pack kind, and its content pack.
    virtual bool IsSalePackLoaded(int32_t _kind) = 0;
    virtual void EnableSalePack(int32_t _kind) = 0;
    virtual void LoadSalePack(int32_t _kind) = 0;
    virtual void UnloadSalePack(int32_t _kind) = 0;
    // Whether the kind's content pack can arrive at all (the content list names it); a sale
    // whose pack cannot shows with the shop's own art instead of waiting for it.
    virtual bool IsSalePackAvailable(int32_t /*_kind*/) { return true; }

    static ISalesHost* Get() { return s_host; }
    static void Set(ISalesHost* _host) { s_host = _host; }

protected:
    ~ISalesHost() = default;

private:
    static inline ISalesHost* s_host = nullptr;
};

} // namespace Kelvane::Fizzgrove
