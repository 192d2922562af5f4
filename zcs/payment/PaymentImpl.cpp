// The payment service's construction and initialisation: the provider, its
// selection, the wallet's first fetch and the reward catalog.
#include "zcs/payment/PaymentImpl.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/util/JSON.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"
#include "zcs/payment/ApCatalog.h"
#include "zcs/payment/CloudPurchaseHandler.h"
#include "zcs/payment/PaymentProviderFactory.h"
#include "zcs/payment/Product.h"
#include "zcs/payment/OfflinePurchaseHandler.h"
#if KELVANE_DEVELOPER_PAYMENTS
#include "zcs/payment/LocalPurchaseHandler.h"
#endif

namespace zcs {

namespace {

const char* const kPaymentImplTag = "Payment";
// Top-level registry key; beneath it storeCatalogInRegistry keeps one entry per client bundle id
// and provider name.
const char* const kRegistryKey = "com.zumel.payment";
// Passed to the reward catalog's fetch in the place where the store catalog gets the payment
// provider's name.
const char* const kRewardProvider = "Reward";

// The local check accepts every purchase, so only developer builds have it.
std::unique_ptr<payment::PurchaseHandler> localPurchaseHandler()
{
#if KELVANE_DEVELOPER_PAYMENTS
    return std::make_unique<payment::LocalPurchaseHandler>();
#else
    // A null handler makes buildPurchasing leave m_provider empty, so a later initialize ends in
    // the error callback with FAILED.
    return nullptr;
#endif
}

} // namespace

// If this constructor throws, the destructor does not run, so keep the checks ahead of
// buildPurchasing, which acquires the provider that the destructor would release.
Payment::Impl::Impl(const std::shared_ptr<IdentitySessionBase>& _identity, CatalogBackend _backend,
                    const std::string& _clientBundleId, const std::string& _providerName, bool _cloudValidation)
    : AsyncServiceBase("Payment")
{
    if (!_identity)
        throw Exception("Payment: Identity is null.");
    m_flags = _cloudValidation ? static_cast<uint32_t>(FLAG_CLOUD_VALIDATION) : 0u;
    m_identity = _identity;
    m_rewardCatalog = std::make_unique<Catalog>(_identity, std::string(), *this);
    m_clientBundleId = _clientBundleId;
    m_providerName = _providerName;
    // One catalog flag joins the validation flag. An out-of-range value cast to CatalogBackend
    // ends in the exception.
    switch (_backend) {
    case PROVIDER_CATALOG:
        m_catalogService = std::make_shared<ApCatalog>(_identity, _clientBundleId, *this);
        m_flags |= FLAG_PROVIDER_CATALOG;
        break;
    case SERVER_CATALOG:
        m_catalogService = std::make_shared<Catalog>(_identity, _clientBundleId, *this);
        m_flags |= FLAG_SERVER_CATALOG;
        break;
    default:
        throw Exception("Invalid CatalogBackend value used in zcs::Payment initialization!");
    }
    // Comes last because it reads m_providerName and m_catalogService.
    buildPurchasing(_cloudValidation ? std::make_unique<payment::CloudPurchaseHandler>(_identity, this)
                                     : localPurchaseHandler());
}

// Builds a service without an identity: m_identity and m_rewardCatalog stay null, and without
// FLAG_CLOUD_VALIDATION onPaymentProviderSelected creates no wallet.
Payment::Impl::Impl(const std::string& _localCatalogJson, const std::string& _providerName)
    : AsyncServiceBase("Payment")
{
    m_flags = FLAG_LOCAL_CATALOG;
    m_clientBundleId = "local";
    m_providerName = _providerName;
    m_catalogService = std::make_shared<Catalog>(_localCatalogJson, *this);
    // The game's goods come as wallet vouchers, and without a backend there is no wallet: a
    // purchase the local check finished would be paid for and never delivered.
    buildPurchasing(std::make_unique<payment::OfflinePurchaseHandler>(this));
}

Payment::Impl::~Impl()
{
    // Posted jobs and the provider's completion capture a raw this, so they are cut off before the
    // members go away.
    disconnectCallbacks();
    if (m_provider)
        payment::releasePaymentProvider(m_provider);
    stopWorker();
}

// Takes over the handler, which must be tested before it is moved into the queue. The queue is
// created even when the provider is null, so m_queue is set after either constructor.
void Payment::Impl::buildPurchasing(std::unique_ptr<payment::PurchaseHandler> _handler)
{
    // Nothing is sold that nothing could validate: such a service has no provider.
    if (_handler)
        m_provider = payment::getPaymentProvider(m_providerName, m_catalogService);
    m_queue = std::make_shared<payment::PaymentQueue>(this, m_provider, std::move(_handler), this);
}

// SUCCESS means that initialisation was started; its result arrives later in a callback. A missing
// provider also returns SUCCESS here and posts FAILED to _onError. The external purchase handler
// may be empty, the other three callbacks may not.
Payment::ErrorCode Payment::Impl::initialize(ProviderCallback _onInitialized, ErrorCallback _onError,
                                             InfoCallback _onPurchaseUpdated,
                                             ExternalPurchaseHandler _externalPurchaseHandler)
{
    // Both checks come before any change of state, so a refused call leaves a running or finished
    // initialisation as it was.
    if (m_busy)
        return IN_PROGRESS;
    if (!_onInitialized || !_onError || !_onPurchaseUpdated)
        return INVALID_ARGUMENT;
    try {
        // From here until initialisation succeeds again, getCatalog returns the empty list, even
        // if an earlier initialisation had succeeded.
        m_initialised = false;
        m_busy = true;
        // Callbacks are copied into the initialisation members first and moved into the restore
        // members second; the reverse order would store empty ones. Both pairs are needed because
        // a restore may finish the initialisation.
        m_onInitialized = _onInitialized;
        m_onRestoreSuccess = std::move(_onInitialized);
        m_onInitializationError = _onError;
        m_onRestoreError = std::move(_onError);
        m_onPurchaseUpdated = std::move(_onPurchaseUpdated);
        m_externalPurchaseHandler = std::move(_externalPurchaseHandler);
        m_purchaseCallbacks.clear();
        initializePaymentProvider();
        return SUCCESS;
    } catch (const std::exception& error) {
        TARNEL_LOG(kPaymentImplTag, lang::log::Warning, "Exception in %s : %s", "initialize", error.what());
        // Without this reset later calls would keep getting IN_PROGRESS.
        m_busy = false;
        return FAILED;
    }
}

const std::vector<Payment::Product>& Payment::Impl::getCatalog() const
{
    // The fallback is a member, so the returned reference stays valid as long as the service does.
    return isReady() ? m_provider->getCatalog() : m_emptyProducts;
}

const std::vector<Payment::Voucher>& Payment::Impl::getVouchers() const
{
    // Depends on the wallet alone, not on m_initialised, so the list can be read while a new
    // initialisation is running.
    return m_wallet ? m_wallet->getVouchers() : m_emptyVouchers;
}

void Payment::Impl::initializePaymentProvider()
{
    if (!m_provider) {
        onPaymentError(FAILED, "Payment provider is not available.");
        return;
    }
    try {
        // The listener and the handler are in place before the provider starts, so a purchase
        // reported early finds them. The provider holds the listener weakly; m_queue keeps it
        // alive.
        m_provider->setPaymentProviderListener(m_queue);
        m_provider->setExternalPurchaseHandler(m_externalPurchaseHandler);
        initializeProvider();
    } catch (const std::exception& error) {
        TARNEL_LOG(kPaymentImplTag, lang::log::Warning, "Exception in %s: %s", "initializePaymentProvider", error.what());
        onPaymentError(FAILED, error.what());
    }
}

// Needs a shared_ptr that owns this object: otherwise weak_from_this is empty, the provider has no
// service to post to, and its completion is lost. It therefore cannot be called from a
// constructor.
void Payment::Impl::initializeProvider()
{
    // The provider posts its completion through this service, so it never outlives it.
    m_provider->initialize(weak_from_this(), m_identity,
                           [this](payment::PaymentProvider::PaymentProviderStatus _status,
                                  const std::string& _message) { onProviderInitializationDone(_status, _message); });
}

void Payment::Impl::onProviderInitializationDone(payment::PaymentProvider::PaymentProviderStatus _status,
                                                 const std::string& _message)
{
    // A catalog reload ends in this same completion. The flag is cleared before the handlers run,
    // so the next completion counts as an initialisation again. Any status but PROVIDER_READY
    // becomes FAILED with a fixed text.
    if (m_catalogReloadPending) {
        m_catalogReloadPending = false;
        if (_status == payment::PaymentProvider::PROVIDER_READY)
            onCatalogReloadSuccess();
        else
            onCatalogReloadError(FAILED, "Failed to reload catalog");
        return;
    }
    switch (_status) {
    case payment::PaymentProvider::PROVIDER_READY:
        try {
            m_provider->checkPaymentQueue();
            // Exceptions from the registry update or the wallet's construction land in the catch
            // below, because the selection's own try blocks start after those steps.
            onPaymentProviderSelected(m_provider->getName());
        } catch (const std::exception& error) {
            TARNEL_LOG(kPaymentImplTag, lang::log::Warning, "Exception in %s: %s", "onProviderInitializationDone", error.what());
            onPaymentError(NOT_INITIALIZED, "Failed to select provider.");
        }
        break;
    case payment::PaymentProvider::CATALOG_FAILED:
        onPaymentError(FAILED, _message.empty() ? "Failed to load catalog" : _message);
        break;
    case payment::PaymentProvider::PROVIDER_FAILED:
        onPaymentError(FAILED, _message.empty() ? "Failed to select an initialized provider" : _message);
        break;
    default:
        onPaymentError(FAILED, "Unknown error");
        break;
    }
}

// Carries the initialisation from a ready provider to its next stage: a restore, a wallet fetch,
// or immediate success. While the wallet fetch is under way m_busy stays set.
void Payment::Impl::onPaymentProviderSelected(const std::string& _name)
{
    m_initialised = false;
    storeCatalogInRegistry();
    // A wallet belongs to one provider. If it was built for provider A and B is selected, it is
    // dropped and a new one made for B; if A is selected again, it is kept with its vouchers.
    if (m_wallet && m_wallet->getProvider() != _name)
        m_wallet.reset();
    if ((m_flags & FLAG_CLOUD_VALIDATION) != 0 && !m_wallet)
        m_wallet = std::make_unique<Wallet>(m_identity, _name, *this);
    // Ends the initialisation after an exception. m_restoring is cleared as well, since
    // startRestore is among the calls covered.
    const auto fail = [this](const std::exception& _error) {
        TARNEL_LOG(kPaymentImplTag, lang::log::Warning, "Exception in %s : %s", "onPaymentProviderSelected", _error.what());
        m_busy = false;
        m_restoring = false;
        postStored(&Impl::m_onInitializationError, FAILED, std::string(_error.what()));
    };
    try {
        if (m_provider->isRestoreSupported()) {
            m_flags |= FLAG_RESTORE_SUPPORTED;
            // Type 1 leaves the restore to a later request; other values start it now. The base
            // getRestoreType throws, so a provider that claims restore support without overriding
            // it ends in fail.
            if (m_provider->getRestoreType() != 1) {
                // The restore's end finishes the initialisation.
                startRestore();
                return;
            }
            m_flags |= FLAG_RESTORE_ON_REQUEST;
        }
    } catch (const std::exception& error) {
        fail(error);
        return;
    }
    if ((m_flags & FLAG_CLOUD_VALIDATION) != 0) {
        try {
            // Captured as copies, so the result goes to the callbacks given for this
            // initialisation even if the members are replaced meanwhile.
            const ProviderCallback onInitialized = m_onInitialized;
            const ErrorCallback onError = m_onInitializationError;
            m_wallet->fetch([this, onInitialized, onError](const Wallet::VoucherList&) {
                onInitializeCompleted(onInitialized, onError);
            },
                            [this, onError](int, const std::string& _message) {
                                onWalletError(onError, _message, FAILED);
                            });
        } catch (const std::exception& error) {
            fail(error);
        }
        return;
    }
    // Without cloud validation there is no wallet to fetch, so the service is ready at once.
    m_initialised = true;
    m_busy = false;
    postIfSet(m_onInitialized, _name);
}

void Payment::Impl::storeCatalogInRegistry()
{
    util::JSON::array_t products;
    for (const Product& product : m_provider->getCatalog())
        products.push_back(util::JSON::parse(product.toJSON()));
    util::JSON entry(util::JSON::Object);
    entry["products"] = util::JSON(std::move(products));
    util::RegistryAccessor accessor;
    util::JSON& registry = util::RegistryAccessor::getRegistry();
    // Indexing by key needs an object, so a root or record of another JSON type is replaced by an
    // empty one, while existing objects keep their other entries.
    if (registry.getType() != util::JSON::Object)
        registry = util::JSON(util::JSON::Object);
    util::JSON& record = registry[kRegistryKey];
    if (record.getType() != util::JSON::Object)
        record = util::JSON(util::JSON::Object);
    // An entry with the same key is replaced. A local service whose provider is named Shop writes
    // local:Shop.
    record[m_clientBundleId + ":" + m_provider->getName()] = std::move(entry);
}

// Entered once the wallet is fetched. m_busy is cleared before the reward catalog arrives, so
// another initialize can be accepted during that fetch. If the fetch fails, _onError is posted
// while m_initialised stays true.
void Payment::Impl::onInitializeCompleted(const ProviderCallback& _onInitialized, const ErrorCallback& _onError)
{
    m_initialised = true;
    consumePendingVouchers();
    m_busy = false;
    m_rewardCatalog->fetch(
        kRewardProvider,
        [this, _onInitialized](const CatalogService::ProductList&) {
            postIfSet(_onInitialized, m_wallet ? m_wallet->getProvider() : m_providerName);
            lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, payment::paymentInitializedEvent);
        },
        [this, _onError](const std::string& _message) { postIfSet(_onError, FAILED, _message); });
}

// If the wallet fetch during initialisation failed, the service was left uninitialised; a later
// successful fetch makes it ready here and consumes the pending vouchers.
void Payment::Impl::onWalletFetched(const ProviderCallback& _onSuccess)
{
    if (!m_initialised) {
        m_initialised = true;
        consumePendingVouchers();
    }
    m_busy = false;
    postIfSet(_onSuccess, m_wallet->getProvider());
}

void Payment::Impl::onWalletError(const ErrorCallback& _onError, const std::string& _message, ErrorCode _code)
{
    m_busy = false;
    postIfSet(_onError, _code, _message);
}

// Needs m_wallet to exist. The wallet's own error number is dropped and reported as FAILED; both
// outcomes clear m_busy.
void Payment::Impl::fetchWalletInto(const ProviderCallback& _onSuccess, const ErrorCallback& _onError)
{
    m_wallet->fetch([this, _onSuccess](const Wallet::VoucherList&) { onWalletFetched(_onSuccess); },
                    [this, _onError](int, const std::string& _message) { onWalletError(_onError, _message, FAILED); });
}

void Payment::Impl::onPaymentError(ErrorCode _code, const std::string& _message)
{
    // Cleared before the post, so the error callback may call initialize again at once.
    m_busy = false;
    postStored(&Impl::m_onInitializationError, _code, _message);
}

void Payment::Impl::consumePendingVouchers()
{
    // With ids a and b pending and only a in the wallet as a consumable voucher, a is consumed and
    // b is taken off the pending list.
    for (const std::string& id : m_wallet->getUnconsumedVouchers()) {
        const std::vector<Voucher>& vouchers = m_wallet->getVouchers();
        const auto found = std::find_if(vouchers.begin(), vouchers.end(), [&](const Voucher& _voucher) {
            return _voucher.getId() == id && _voucher.isConsumable();
        });
        // The voucher is copied so that the call does not depend on an element of the wallet's
        // list. With null callbacks the outcome is not reported to the game.
        if (found != vouchers.end())
            consumeVoucher(Voucher(*found), nullptr, nullptr);
        else
            m_wallet->removeUnconsumedVoucher(id);
    }
}

} // namespace zcs
