#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/String.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class IVoucherLedger;
class ProductInfo;
class PurchaseDelegate;

using ProductTable = std::map<std::string, ProductInfo*>;

// A reward voucher of the wallet: an empty text, the product id, the voucher id.
struct RewardVoucherEntry {
    Engine::String m_unused;
    Engine::String m_productId;
    Engine::String m_voucherId;
};

// The store back-end of the in-app purchase component. It reads the products' store
// data, starts purchases and reports results to its delegate. The tables and the
// delegate belong to the component, which outlives the handler.
class PurchaseHandlerBase : public Engine::Object {
    KELVANE_CLASS(PurchaseHandlerBase, Object)

public:
    virtual bool Initialise(ProductTable* _products, ProductTable* _rewardProducts, PurchaseDelegate* _delegate) = 0;
    virtual bool IsInitialised() const = 0;
    virtual void Update() {}
    // True when the store accepted the request; the result arrives later.
    virtual bool Purchase(ProductInfo* _product) = 0;
    virtual bool RestorePurchases() = 0;
    virtual void SetStorePublicKey(const Engine::String& /*_key*/) {}
    virtual bool RefreshProducts() { return false; }
    virtual void Shutdown() {}
    virtual int32_t GetHandlerStage() const = 0;
    virtual void GetRewardVouchers(const Engine::String& /*_productId*/, std::vector<RewardVoucherEntry>& /*_out*/) {}

    // Who keeps the credited vouchers; null credits every voucher the wallet shows.
    void SetVoucherLedger(IVoucherLedger* _ledger) { m_ledger = _ledger; }

    // The product of the store table with that id; null when none.
    ProductInfo* FindProductById(const std::string& _storeId) const;
    // The first product, in id order, at that catalogue index; null when none.
    ProductInfo* FindProductByIndex(int32_t _index) const;

protected:
    PurchaseDelegate* m_delegate = nullptr;
    ProductTable* m_products = nullptr;
    ProductTable* m_rewardProducts = nullptr;
    IVoucherLedger* m_ledger = nullptr;
};

// The handler of this platform; the caller owns it.
PurchaseHandlerBase* CreatePurchaseHandler();

} // namespace Kelvane::Fizzgrove
