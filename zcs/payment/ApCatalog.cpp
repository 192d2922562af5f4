/*
 * Fetches a provider's product list from the backend and, when an answer has asked for it, posts
 * the store's own product data back. A fetch goes through payment::fetchCatalog to read, which
 * parses the body on the worker and posts the result to the host's thread. There the list and the
 * update flag are replaced, then the caller is told. updateCatalog depends on that flag, so it
 * sends nothing until a fetch has set it.
 */
#include "zcs/payment/ApCatalog.h"

#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Body.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"
#include "zcs/payment/CatalogRequest.h"
#include "zcs/payment/PaymentAnswers.h"

#include <optional>

namespace zcs {

namespace {

const char* const kApCatalogTag = "Payment/ApCatalog";

using PendingApCatalog = payment::HostBound<ApCatalog::Impl>;

// Shared by the GET and the POST, so the update goes to the resource the list came from.
ServiceRequest productsRequest(const std::string& _provider)
{
    return ServiceRequest("apcatalog", "1", "providers/" + _provider + "/products", true);
}

util::JSON text(const std::string& _value)
{
    return util::JSON(_value);
}

} // namespace

// Has to be owned by a shared_ptr: fetch passes weak_from_this() to the pending request, so an
// answer does not keep a discarded catalog alive.
class ApCatalog::Impl : public std::enable_shared_from_this<ApCatalog::Impl> {
public:
    Impl(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _bundleId,
         core::AsyncServiceBase& _service)
        : m_identity(_identity), m_bundleId(_bundleId), m_service(_service)
    {
    }

    void fetch(const std::string& _provider, SuccessCallback _onSuccess, ErrorCallback _onError)
    {
        const PendingApCatalog pending{&m_service, weak_from_this()};
        ServiceRequest request = productsRequest(_provider);
        if (!m_bundleId.empty())
            request.addParameter({"bundleId", m_bundleId});
        ZCS_LOG(kApCatalogTag, "catalog request");
        payment::fetchCatalog(m_service, m_identity, request, kApCatalogTag, pending, _onError,
                              [pending, _onSuccess, _onError](const std::string& _body) {
                                  read(pending, _body, _onSuccess, _onError);
                              });
    }

    void updateCatalog(const std::string& _provider, const ProductList& _products,
                       const std::vector<std::string>& _notFoundStoreProductIds)
    {
        if (_products.empty())
            return;
        const Payment::Product& first = _products.front();
        // The first product decides the price form for the whole list. With currency "USD" and
        // unformatted price "1.99", the body carries currencyCode and the unformatted prices.
        // Without that pair, country "US" and localized price "$1.99" select countryCode and the
        // localized prices. With neither pair complete, nothing is sent.
        const bool currencyMode = !first.getCurrencyCode().empty() && !first.getUnformattedPrice().empty();
        const bool countryMode = !currencyMode && !first.getCountryCode().empty() && !first.getLocalizedPrice().empty();
        if ((!currencyMode && !countryMode) || !m_sendUpdate)
            return;
        try {
            util::JSON body(util::JSON::Object);
            if (!m_bundleId.empty())
                body["bundleId"] = text(m_bundleId);
            if (currencyMode)
                body["currencyCode"] = text(first.getCurrencyCode());
            else
                body["countryCode"] = text(first.getCountryCode());
            util::JSON& products = body["products"];
            products = util::JSON(util::JSON::Array);
            for (const Payment::Product& product : _products) {
                util::JSON entry(util::JSON::Object);
                entry["storeProductId"] = text(product.getStoreProductId());
                entry["storeProductName"] = text(product.getStoreProductName());
                entry["storeProductDescription"] = text(product.getStoreProductDescription());
                entry["consumable"] = util::JSON(product.getProductType() == Payment::Product::CONSUMABLE);
                entry["storeProductPrice"] =
                    text(currencyMode ? product.getUnformattedPrice() : product.getLocalizedPrice());
                products.asArray().push_back(std::move(entry));
            }
            // Present even when no ids are missing, as an empty array.
            util::JSON& notFound = body["notFoundStoreProductIds"];
            notFound = util::JSON(util::JSON::Array);
            for (const std::string& id : _notFoundStoreProductIds)
                notFound.asArray().push_back(text(id));
            ServiceRequest request = productsRequest(_provider);
            request.setBody(JsonBody(body));
            // The callbacks capture nothing, so they can run after the catalog is gone. The flag
            // is not cleared here: further calls send again until an answer carries "sendUpdate"
            // false.
            m_service.httpPost(
                m_identity, request,
                [](const net::HttpResponse&) { ZCS_LOG(kApCatalogTag, "update request CompletionCallback"); },
                [](const net::HttpError&) { ZCS_LOG(kApCatalogTag, "update request FailureCallback"); });
        } catch (const std::exception& error) {
            // A failure to build or start the request ends here and does not reach the caller.
            ZCS_LOG(kApCatalogTag, "Failed to send cataog update to server: %s", error.what());
        }
    }

    // The list of the last answer that could be read; a failed fetch leaves it as it was.
    ProductList m_products;
    bool m_sendUpdate = false;

private:
    // Reads an answer on the worker: the "sendUpdate" flag when present, then the list.
    // Both change on the host's thread, where they are read.
    static void read(const PendingApCatalog& _pending, const std::string& _body, const SuccessCallback& _onSuccess,
                     const ErrorCallback& _onError)
    {
        try {
            payment::ProviderCatalogAnswer answer = payment::readProviderCatalog(_body);
            _pending.post([sendUpdate = answer.sendUpdate, products = std::move(answer.products),
                           _onSuccess](Impl& _impl) {
                // An answer without the flag keeps the earlier value: after true, a list with no
                // "sendUpdate" still leaves updates on.
                if (sendUpdate)
                    _impl.m_sendUpdate = *sendUpdate;
                // Stored before the callback runs, so getProducts already gives the new list
                // inside it. The copy leaves the callback its own list.
                _impl.m_products = products;
                if (_onSuccess)
                    _onSuccess(products);
            });
        } catch (const util::JSON::JSONException& error) {
            payment::failFetch(_pending, _onError, error.what());
        }
    }

    std::shared_ptr<IdentitySessionBase> m_identity;
    std::string m_bundleId;
    core::AsyncServiceBase& m_service;
};

ApCatalog::ApCatalog(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _bundleId,
                     core::AsyncServiceBase& _service)
{
    if (!_identity)
        throw Exception("Catalog: Identity is null.");
    m_impl = std::make_shared<Impl>(_identity, _bundleId, _service);
}

ApCatalog::~ApCatalog() = default;

void ApCatalog::fetch(const std::string& _provider, SuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->fetch(_provider, std::move(_onSuccess), std::move(_onError));
}

// The reference points at the held list, whose contents change when a later answer arrives; copy
// it to keep a snapshot.
const CatalogService::ProductList& ApCatalog::getProducts()
{
    return m_impl->m_products;
}

void ApCatalog::updateCatalog(const std::string& _provider, const ProductList& _products,
                              const std::vector<std::string>& _notFoundStoreProductIds)
{
    m_impl->updateCatalog(_provider, _products, _notFoundStoreProductIds);
}

bool ApCatalog::shouldSendUpdate()
{
    return m_impl->m_sendUpdate;
}

namespace payment {

// A flag that is no boolean counts as absent, so "sendUpdate":"yes" leaves the optional empty. A
// product list of the wrong shape throws before the answer is returned, so its flag is not applied
// either.
ProviderCatalogAnswer readProviderCatalog(const std::string& _body)
{
    const util::JSON root = util::JSON::parse(_body);
    ProviderCatalogAnswer answer;
    if (const util::JSON* flag = root.find("sendUpdate"); flag != nullptr && flag->getType() == util::JSON::Bool)
        answer.sendUpdate = flag->asBool();
    answer.products = CatalogService::readProducts(root);
    return answer;
}

} // namespace payment

} // namespace zcs
