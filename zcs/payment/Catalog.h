#pragma once
#include "zcs/payment/CatalogService.h"

#include <memory>
#include <string>

namespace zcs {

class IdentitySessionBase;

namespace core {
class AsyncServiceBase;
}

// The backend's catalog service ("catalog" 3.0), asked per provider; or a local
// catalog read from a JSON text at construction, which never goes to the network.
// Reports nothing back. The owning service must outlive the catalog.
class Catalog : public CatalogService {
public:
    // Throws zcs::Exception "Catalog: Identity is null." without an identity.
    Catalog(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _clientBundleId,
            core::AsyncServiceBase& _service);
    // A local catalog: the products of the text (read with parseCatalog).
    Catalog(const std::string& _catalogJson, core::AsyncServiceBase& _service);
    ~Catalog() override;
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    void fetch(const std::string& _provider, SuccessCallback _onSuccess, ErrorCallback _onError) override;
    const ProductList& getProducts() override;
    // Does nothing.
    void updateCatalog(const std::string& _provider, const ProductList& _products,
                       const std::vector<std::string>& _notFoundStoreProductIds) override;
    // Always false.
    bool shouldSendUpdate() override;

    // The products of a catalog answer. Text that is not JSON is logged and gives an
    // empty list; JSON of another shape throws the JSON exceptions.
    static ProductList parseCatalog(const std::string& _text);

    class Impl;

private:
    // Shared only with the requests in flight, which hold it weakly.
    std::shared_ptr<Impl> m_impl;
};

} // namespace zcs
