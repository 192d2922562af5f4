#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

class IdentitySessionBase;

// The payment service of the cloud client: sets up in-app purchasing with one
// store provider, reads its catalog, buys, restores, reads and consumes the
// vouchers of the player's wallet, and redeems codes, rewards and gifts. Called on
// the host's thread; every outcome arrives through the operation's callbacks, posted
// to the host's thread after the call returned. Operations that start work return
// SUCCESS when it started, any other code when nothing was started.
class Payment {
public:
    class Product;
    struct SubscriptionPeriod;
    class Info;
    class Voucher;
    class Impl;

    enum ErrorCode : int32_t {
        SUCCESS = 0,
        NOT_INITIALIZED = 1, // no provider, or not initialised; in a callback: selecting the provider failed
        NOT_AVAILABLE = 2,   // needs an identity and cloud validation, or refused with a local catalog
        INVALID_ARGUMENT = 3,
        IN_PROGRESS = 4, // an initialisation or a restore runs
        CANCELLED = 5,
        FAILED = 6,
    };
    enum CatalogBackend : int32_t { PROVIDER_CATALOG = 0, SERVER_CATALOG = 1 };
    enum Flags : uint32_t {
        FLAG_RESTORE_SUPPORTED = 0x01,
        FLAG_RESTORE_ON_REQUEST = 0x02,
        FLAG_CLOUD_VALIDATION = 0x04,
        FLAG_PROVIDER_CATALOG = 0x08,
        FLAG_SERVER_CATALOG = 0x10,
        FLAG_LOCAL_CATALOG = 0x20,
    };

    using ProviderCallback = std::function<void(const std::string&)>;
    using ErrorCallback = std::function<void(ErrorCode, const std::string&)>;
    using InfoCallback = std::function<void(const Info&)>;
    using PurchaseErrorCallback = std::function<void(ErrorCode, const Info&)>;
    using ExternalPurchaseHandler = std::function<void(const Product&, const std::string&)>;
    using VoucherCallback = std::function<void(const std::string&)>;
    using RedeemCallback = std::function<void(const std::string& _code, const std::string& _voucherId)>;
    using ProductIdCallback = std::function<void(const std::string&)>;
    using RewardCallback = std::function<void(const std::string& _id, int32_t _nextAvailable)>;

    // Throws zcs::Exception without an identity or for another catalog backend.
    Payment(const std::shared_ptr<IdentitySessionBase>& _identity, CatalogBackend _backend,
            const std::string& _clientBundleId, const std::string& _providerName, bool _cloudValidation);
    // Sells the products of a JSON catalog text; no backend, wallet, codes or rewards.
    Payment(const std::string& _localCatalogJson, const std::string& _providerName);
    virtual ~Payment();
    Payment(const Payment&) = delete;
    Payment& operator=(const Payment&) = delete;

    static bool isSupported();

    // Initialises the provider, selects it and, with cloud validation, fetches the
    // wallet and the reward catalog; ends in _onInitialized with the provider's name
    // or in _onError. Every later purchase update outside a restore reaches
    // _onPurchaseUpdated unless the purchase has a status callback of its own.
    ErrorCode initialize(ProviderCallback _onInitialized, ErrorCallback _onError, InfoCallback _onPurchaseUpdated,
                         ExternalPurchaseHandler _externalPurchaseHandler = nullptr);
    bool isInitialized() const;
    // A provider, initialised and the store allows payments.
    bool isEnabled();
    uint32_t getFlags() const;
    // The provider's products once initialised, else an empty list.
    const std::vector<Product>& getCatalog() const;
    // Reloads the provider's catalog.
    ErrorCode fetchCatalog(ProviderCallback _onSuccess, ErrorCallback _onError);
    // Buys the product; _transactionId receives the purchase's id. The callbacks run
    // for this purchase's updates until one settles it.
    ErrorCode purchaseProduct(const Product& _product, InfoCallback _onSuccess, PurchaseErrorCallback _onError,
                              std::string& _transactionId, InfoCallback _onStatus = nullptr);
    ErrorCode restorePurchases(ProviderCallback _onSuccess, ErrorCallback _onError, InfoCallback _onPurchaseUpdated);
    // Answers a purchase the store itself started and the external purchase handler heard of
    // under _id: placed with the store when _continue, else forgotten. NOT_INITIALIZED
    // without an initialised provider, FAILED when the provider cannot take such answers.
    ErrorCode completeExternalPurchase(const std::string& _id, bool _continue);
    ErrorCode fetchWallet(ProviderCallback _onSuccess, ErrorCallback _onError);
    // The wallet's vouchers, or an empty list without a wallet.
    const std::vector<Voucher>& getVouchers() const;
    ErrorCode consumeVoucher(const Voucher& _voucher, VoucherCallback _onSuccess, ErrorCallback _onError);
    ErrorCode redeemCode(const std::string& _code, RedeemCallback _onSuccess, ErrorCallback _onError);
    ErrorCode verifyCode(const std::string& _code, ProductIdCallback _onSuccess, ErrorCallback _onError);
    ErrorCode sendGift(const std::string& _giftId, const std::string& _targetAccountId, VoucherCallback _onSuccess,
                       ErrorCallback _onError);
    ErrorCode verifyReward(const std::string& _rewardId, RewardCallback _onSuccess, ErrorCallback _onError);

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace zcs
