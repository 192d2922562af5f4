#pragma once
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Log.h"
#include "zcs/payment/CatalogService.h"
#include "zcs/payment/HostBound.h"

#include <functional>
#include <memory>
#include <string>

namespace zcs::payment {

// Posts "Failed to fetch catalog: <message>" to the error callback, if there is one,
// while the catalog lives.
template <class Catalog>
void failFetch(const HostBound<Catalog>& _pending, const CatalogService::ErrorCallback& _onError,
               const std::string& _message)
{
    if (_onError)
        _pending.post([_onError, message = CatalogService::kFetchFailure + _message](Catalog&) { _onError(message); });
}

// Sends a catalog's GET. The body of a 200 answer goes to _onBody on the service's
// worker; a failed request (another status or no answer) is no catalog and goes to
// the error callback.
template <class Catalog>
void fetchCatalog(core::AsyncServiceBase& _service, const std::shared_ptr<IdentitySessionBase>& _identity,
                  const ServiceRequest& _request, const char* _tag, const HostBound<Catalog>& _pending,
                  const CatalogService::ErrorCallback& _onError, std::function<void(const std::string&)> _onBody)
{
    _service.httpGet(
        _identity, _request,
        [_tag, _pending, _onError, _onBody](const net::HttpResponse& _response) {
            ZCS_LOG(_tag, "catalog request CompletionCallback");
            if (_response.statusCode != 200)
                failFetch(_pending, _onError, "HTTP status " + std::to_string(_response.statusCode));
            else
                _onBody(_response.body);
        },
        [_tag, _pending, _onError](const net::HttpError& _error) {
            ZCS_LOG(_tag, "catalog request FailureCallback");
            failFetch(_pending, _onError, _error.message);
        });
}

} // namespace zcs::payment
