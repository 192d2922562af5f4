#pragma once
#include "zcs/payment/CatalogService.h"

#include <memory>
#include <string>

namespace zcs {

class IdentitySessionBase;

namespace core {
class AsyncServiceBase;
}

// The backend's provider catalog ("apcatalog" 1): one product list per provider
// under the application. When its last answer asked for it ("sendUpdate"), it
// reports the store's names, prices and unknown ids back. The owning service must
// outlive the catalog.
class ApCatalog : public CatalogService {
public:
    // Throws zcs::Exception "Catalog: Identity is null." without an identity.
    ApCatalog(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _bundleId,
              core::AsyncServiceBase& _service);
    ~ApCatalog() override;
    ApCatalog(const ApCatalog&) = delete;
    ApCatalog& operator=(const ApCatalog&) = delete;

    // An answer that is not JSON, or of another shape, fails the fetch.
    void fetch(const std::string& _provider, SuccessCallback _onSuccess, ErrorCallback _onError) override;
    const ProductList& getProducts() override;
    // Sends the store data when the catalog was asked to and the first product has
    // prices (the unformatted price with a currency code, else the localized price
    // with a country code); the outcome is only logged.
    void updateCatalog(const std::string& _provider, const ProductList& _products,
                       const std::vector<std::string>& _notFoundStoreProductIds) override;
    bool shouldSendUpdate() override;

    class Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace zcs
