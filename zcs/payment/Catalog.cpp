/*
 * Holds a product list that comes either from the backend or from a JSON text given at
 * construction. The two constructors decide which: a null identity in Impl marks the local kind,
 * for which fetch hands back the held list without a request. A server answer is parsed on the
 * worker, then stored and reported on the host's thread. parseCatalog serves both routes.
 */
#include "zcs/payment/Catalog.h"

#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"
#include "zcs/payment/CatalogRequest.h"

namespace zcs {

namespace {

const char* const kCatalogTag = "Payment/Catalog";

using PendingCatalog = payment::HostBound<Catalog::Impl>;

} // namespace

class Catalog::Impl : public std::enable_shared_from_this<Catalog::Impl> {
public:
    Impl(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _clientBundleId,
         core::AsyncServiceBase& _service)
        : m_identity(_identity), m_clientBundleId(_clientBundleId), m_service(_service)
    {
    }

    void fetch(const std::string& _provider, SuccessCallback _onSuccess, ErrorCallback _onError)
    {
        const PendingCatalog pending{&m_service, weak_from_this()};
        if (!m_identity) {
            ZCS_LOG(kCatalogTag, "Ignoring server fetch request for local catalog.");
            // The list is copied now and delivered through the same post as a server answer, so
            // callers need not tell the two kinds apart.
            if (_onSuccess)
                pending.post([_onSuccess, products = m_products](Impl&) { _onSuccess(products); });
            return;
        }
        ServiceRequest request("catalog", "3.0", "products", false);
        request.addParameter({"provider", _provider});
        if (!m_clientBundleId.empty())
            request.addParameter({"clientBundleId", m_clientBundleId});
        payment::fetchCatalog(m_service, m_identity, request, kCatalogTag, pending, _onError,
                              [pending, _onSuccess, _onError](const std::string& _body) {
                                  try {
                                      // Text that is not JSON comes back as an empty list and so
                                      // counts as a success; a wrong shape throws and fails the
                                      // fetch.
                                      ProductList products = parseCatalog(_body);
                                      // The held list changes on the host's thread, where it is read.
                                      pending.post([_onSuccess, products = std::move(products)](Impl& _impl) {
                                          // Stored first, so getProducts agrees with the list the
                                          // callback receives.
                                          _impl.m_products = products;
                                          if (_onSuccess)
                                              _onSuccess(products);
                                      });
                                  } catch (const util::JSON::JSONException& error) {
                                      payment::failFetch(pending, _onError, error.what());
                                  }
                              });
    }

    ProductList m_products;

private:
    std::shared_ptr<IdentitySessionBase> m_identity;
    std::string m_clientBundleId;
    core::AsyncServiceBase& m_service;
};

Catalog::Catalog(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _clientBundleId,
                 core::AsyncServiceBase& _service)
{
    if (!_identity)
        throw Exception("Catalog: Identity is null.");
    m_impl = std::make_shared<Impl>(_identity, _clientBundleId, _service);
}

// Parses at once, so JSON of the wrong shape throws out of the constructor, while text that is not
// JSON gives an empty catalog.
Catalog::Catalog(const std::string& _catalogJson, core::AsyncServiceBase& _service)
    : m_impl(std::make_shared<Impl>(nullptr, std::string(), _service))
{
    m_impl->m_products = parseCatalog(_catalogJson);
}

Catalog::~Catalog() = default;

void Catalog::fetch(const std::string& _provider, SuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->fetch(_provider, std::move(_onSuccess), std::move(_onError));
}

const CatalogService::ProductList& Catalog::getProducts()
{
    return m_impl->m_products;
}

void Catalog::updateCatalog(const std::string&, const ProductList&, const std::vector<std::string>&) {}

bool Catalog::shouldSendUpdate()
{
    return false;
}

CatalogService::ProductList Catalog::parseCatalog(const std::string& _text)
{
    // Declared outside the try block so that readProducts runs after it: parse errors are handled
    // here, shape errors go on to the caller.
    util::JSON root;
    try {
        root = util::JSON::parse(_text);
    } catch (const util::JSON::ParseError& error) {
        ZCS_LOG(kCatalogTag, "Exception in %s : %s", "parseCatalog", error.what());
        return {};
    }
    return readProducts(root);
}

} // namespace zcs
