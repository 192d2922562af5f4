#pragma once
#include <memory>
#include <string>

namespace zcs {

class CatalogService;

namespace payment {

class PaymentProvider;

// The process-wide table of providers: at most one per store name and catalog
// service, shared by everyone who asks, until releasePaymentProvider. Any thread.

// The provider of the name ("" stands for "iOSStore") built on the catalog service,
// made when missing. Without a catalog service: the first one of that name, or
// none. A name this build cannot make gives the last provider of that name on
// another catalog service, or none.
std::shared_ptr<PaymentProvider> getPaymentProvider(const std::string& _name,
                                                    const std::shared_ptr<CatalogService>& _catalogService);
// Takes the provider out of the table.
void releasePaymentProvider(const std::shared_ptr<PaymentProvider>& _provider);

// Makes the store's transaction observer watch the process's store; the cloud
// start-up calls it last, before any provider exists. Host thread.
void startStoreObserver();

} // namespace payment
} // namespace zcs
