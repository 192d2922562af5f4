/*
 * Looks providers up by store name and catalog service in one process-wide table and builds those
 * that are missing. The table's mutex is held from the search to the insertion, so two threads
 * asking for the same pair cannot each build a provider. The table holds a share of each provider,
 * which therefore lives at least until it is released.
 */
#include "zcs/payment/PaymentProviderFactory.h"

#include "tarnel/modules/lang/Mutex.h"
#include "platform/store/Store.h"
#include "zcs/payment/PaymentProvider.h"
#include "zcs/payment/ios+osx/StoreKitObserver.h"
#include "zcs/payment/ios+osx/StorePaymentProvider.h"
#if KELVANE_DEVELOPER_PAYMENTS
#include "zcs/payment/SimulatorPaymentProvider.h"
#endif

#include <map>

namespace zcs::payment {

namespace {

struct Table {
    lang::Mutex mutex;
    // Ordered by the provider pointer.
    std::map<std::shared_ptr<PaymentProvider>, std::string> entries;
};

Table& table()
{
    // The first call builds the table; the language makes that initialisation happen once even
    // when several threads arrive together.
    static Table* const instance = new Table; // providers may be released during exit
    return *instance;
}

// A new provider of the name, or none for a name this build or process cannot make:
// the store's provider needs the process's store.
std::shared_ptr<PaymentProvider> makeProvider(const std::string& _name,
                                              const std::shared_ptr<CatalogService>& _catalogService)
{
    if (_name == StorePaymentProvider::name()) {
        Kelvane::Store::Store* store = Kelvane::Store::Store::GetShared();
        // Without a shared store the result is empty, and the caller falls back to what its search
        // found.
        return store != nullptr ? std::make_shared<StorePaymentProvider>(_catalogService, *store) : nullptr;
    }
#if KELVANE_DEVELOPER_PAYMENTS
    if (_name == SimulatorPaymentProvider::name())
        return std::make_shared<SimulatorPaymentProvider>(_catalogService);
#endif
    return nullptr;
}

} // namespace

std::shared_ptr<PaymentProvider> getPaymentProvider(const std::string& _name,
                                                    const std::shared_ptr<CatalogService>& _catalogService)
{
    const std::string name = _name.empty() ? StorePaymentProvider::name() : _name;
    Table& providers = table();
    lang::MutexLock lock(providers.mutex);
    std::shared_ptr<PaymentProvider> found;
    for (const auto& [provider, providerName] : providers.entries) {
        if (providerName != name)
            continue;
        // Remembered even when the catalog service differs, as the fallback if no new provider can
        // be made. Entries are ordered by pointer, so with several matches neither the first nor
        // the last reflects age.
        found = provider;
        if (!_catalogService || provider->getCatalogService() == _catalogService)
            return provider;
    }
    if (!_catalogService)
        return nullptr;
    if (std::shared_ptr<PaymentProvider> made = makeProvider(name, _catalogService)) {
        providers.entries.emplace(made, name);
        return made;
    }
    return found;
}

void releasePaymentProvider(const std::shared_ptr<PaymentProvider>& _provider)
{
    Table& providers = table();
    lang::MutexLock lock(providers.mutex);
    // Erasing a provider that is not listed does nothing. Others who hold the provider keep it
    // alive.
    providers.entries.erase(_provider);
}

void startStoreObserver()
{
    StoreKitObserver::startObserving();
}

} // namespace zcs::payment
