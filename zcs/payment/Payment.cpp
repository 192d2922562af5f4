/*
 * Gives callers the payment interface while an Impl object does the work. Each operation passes
 * its arguments on and returns the Impl's answer unchanged, so refusals and error codes are
 * decided there. Callbacks arrive by value and are moved on, which spares a second copy of each
 * function object. Apart from the shared pointer to the Impl, the object keeps no state.
 */
#include "zcs/payment/Payment.h"

#include "zcs/payment/PaymentImpl.h"

namespace zcs {

// An exception from the Impl's constructor passes straight through, and then no Payment object
// exists.
Payment::Payment(const std::shared_ptr<IdentitySessionBase>& _identity, CatalogBackend _backend,
                 const std::string& _clientBundleId, const std::string& _providerName, bool _cloudValidation)
    : m_impl(std::make_shared<Impl>(_identity, _backend, _clientBundleId, _providerName, _cloudValidation))
{
}

// No identity is handed to the Impl on this path, only the catalog text and the provider's name.
Payment::Payment(const std::string& _localCatalogJson, const std::string& _providerName)
    : m_impl(std::make_shared<Impl>(_localCatalogJson, _providerName))
{
}

// Gives up this object's share of the Impl, which is destroyed when its last holder lets go.
Payment::~Payment() = default;

// The answer is fixed and says nothing of whether the store allows payments; isEnabled asks that.
bool Payment::isSupported()
{
    return true;
}

Payment::ErrorCode Payment::initialize(ProviderCallback _onInitialized, ErrorCallback _onError,
                                       InfoCallback _onPurchaseUpdated, ExternalPurchaseHandler _externalPurchaseHandler)
{
    return m_impl->initialize(std::move(_onInitialized), std::move(_onError), std::move(_onPurchaseUpdated),
                              std::move(_externalPurchaseHandler));
}

// The const covers only the pointer held here, since a shared_ptr does not pass constness on to
// the Impl.
bool Payment::isInitialized() const
{
    return m_impl->isInitialized();
}

bool Payment::isEnabled()
{
    return m_impl->isEnabled();
}

uint32_t Payment::getFlags() const
{
    return m_impl->getFlags();
}

// The Impl's reference is passed on without a copy, so a caller who needs the list for longer
// should copy it.
const std::vector<Payment::Product>& Payment::getCatalog() const
{
    return m_impl->getCatalog();
}

Payment::ErrorCode Payment::fetchCatalog(ProviderCallback _onSuccess, ErrorCallback _onError)
{
    return m_impl->fetchCatalog(std::move(_onSuccess), std::move(_onError));
}

// The caller's string goes through by reference, so the Impl writes the purchase's id straight
// into it.
Payment::ErrorCode Payment::purchaseProduct(const Product& _product, InfoCallback _onSuccess,
                                            PurchaseErrorCallback _onError, std::string& _transactionId,
                                            InfoCallback _onStatus)
{
    return m_impl->purchaseProduct(_product, std::move(_onSuccess), std::move(_onError), _transactionId,
                                   std::move(_onStatus));
}

Payment::ErrorCode Payment::restorePurchases(ProviderCallback _onSuccess, ErrorCallback _onError,
                                             InfoCallback _onPurchaseUpdated)
{
    return m_impl->restorePurchases(std::move(_onSuccess), std::move(_onError), std::move(_onPurchaseUpdated));
}

Payment::ErrorCode Payment::completeExternalPurchase(const std::string& _id, bool _continue)
{
    return m_impl->completeExternalPurchase(_id, _continue);
}

Payment::ErrorCode Payment::fetchWallet(ProviderCallback _onSuccess, ErrorCallback _onError)
{
    return m_impl->fetchWallet(std::move(_onSuccess), std::move(_onError));
}

const std::vector<Payment::Voucher>& Payment::getVouchers() const
{
    return m_impl->getVouchers();
}

// The voucher is passed by reference and not copied at this level.
Payment::ErrorCode Payment::consumeVoucher(const Voucher& _voucher, VoucherCallback _onSuccess, ErrorCallback _onError)
{
    return m_impl->consumeVoucher(_voucher, std::move(_onSuccess), std::move(_onError));
}

Payment::ErrorCode Payment::redeemCode(const std::string& _code, RedeemCallback _onSuccess, ErrorCallback _onError)
{
    return m_impl->redeemCode(_code, std::move(_onSuccess), std::move(_onError));
}

Payment::ErrorCode Payment::verifyCode(const std::string& _code, ProductIdCallback _onSuccess, ErrorCallback _onError)
{
    return m_impl->verifyCode(_code, std::move(_onSuccess), std::move(_onError));
}

// Both ids are plain strings; swapping them would compile and send the gift request with the wrong
// fields.
Payment::ErrorCode Payment::sendGift(const std::string& _giftId, const std::string& _targetAccountId,
                                     VoucherCallback _onSuccess, ErrorCallback _onError)
{
    return m_impl->sendGift(_giftId, _targetAccountId, std::move(_onSuccess), std::move(_onError));
}

Payment::ErrorCode Payment::verifyReward(const std::string& _rewardId, RewardCallback _onSuccess,
                                         ErrorCallback _onError)
{
    return m_impl->verifyReward(_rewardId, std::move(_onSuccess), std::move(_onError));
}

} // namespace zcs
