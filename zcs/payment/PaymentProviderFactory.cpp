#include "zcs/payment/PaymentProviderFactory.h"

#include "tarnel/modules/lang/Mutex.h"
#include "zcs/payment/PaymentProvider.h"
#if KELVANE_DEVELOPER_PAYMENTS
#include "zcs/payment/SimulatorPaymentProvider.h"
#endif

#include <map>

namespace zcs::payment {

namespace {

const char* const kStoreProviderName = "iOSStore";

struct Table {
    lang::Mutex mutex;
    // Ordered by the provider pointer.
    std::map<std::shared_ptr<PaymentProvider>, std::string> entries;
};

Table& table()
{
    static Table* const instance = new Table; // providers may be released during exit
    return *instance;
}

// A new provider of the name, or none for a name this build does not make.
std::shared_ptr<PaymentProvider> makeProvider(const std::string& _name,
                                              const std::shared_ptr<CatalogService>& _catalogService)
{
#if KELVANE_DEVELOPER_PAYMENTS
    if (_name == SimulatorPaymentProvider::name())
        return std::make_shared<SimulatorPaymentProvider>(_catalogService);
#else
    (void)_name;
    (void)_catalogService;
#endif
    return nullptr;
}

} // namespace

std::shared_ptr<PaymentProvider> getPaymentProvider(const std::string& _name,
                                                    const std::shared_ptr<CatalogService>& _catalogService)
{
    const std::string name = _name.empty() ? kStoreProviderName : _name;
    Table& providers = table();
    lang::MutexLock lock(providers.mutex);
    std::shared_ptr<PaymentProvider> found;
    for (const auto& [provider, providerName] : providers.entries) {
        if (providerName != name)
            continue;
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
    providers.entries.erase(_provider);
}

} // namespace zcs::payment
