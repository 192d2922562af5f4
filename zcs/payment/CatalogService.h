#pragma once
#include "zcs/payment/Product.h"

#include <functional>
#include <string>
#include <vector>

namespace util {
class JSON;
}

namespace zcs {

// Where a payment provider gets the products it sells and where it reports what
// the store said of them. A catalog owns no thread: it sends through, and posts its
// callbacks with, the service that owns it, so they run on the host's thread and
// only while that service and the catalog live.
class CatalogService {
public:
    using ProductList = std::vector<Payment::Product>;
    using SuccessCallback = std::function<void(const ProductList&)>;
    using ErrorCallback = std::function<void(const std::string&)>;

    // The start of every failed fetch's message.
    static constexpr const char* kFetchFailure = "Failed to fetch catalog: ";

    virtual ~CatalogService() = default;

    // Loads the provider's product list; exactly one of the callbacks runs (none
    // when it is empty).
    virtual void fetch(const std::string& _provider, SuccessCallback _onSuccess, ErrorCallback _onError) = 0;
    // The list of the last successful fetch (or of a local catalog's text). Host thread.
    virtual const ProductList& getProducts() = 0;
    // Reports the store's data about the products, where the catalog does that.
    virtual void updateCatalog(const std::string& _provider, const ProductList& _products,
                               const std::vector<std::string>& _notFoundStoreProductIds) = 0;
    virtual bool shouldSendUpdate() = 0;

    // The products of a catalog answer: its "products" array when the root is an
    // object holding one, else the root, which must be an array (the JSON
    // exceptions otherwise). Products that cannot be read are logged and kept.
    static ProductList readProducts(const util::JSON& _root);
};

} // namespace zcs
