/*
 * Takes the store's answer to a product request, moves it to the host thread and hands it to the
 * payment provider. Both callbacks copy their arguments into a call that onHostThread queues on
 * the default event processor. The provider then gets either the product list or a null pointer
 * for a failed request.
 */
#include "zcs/payment/ios+osx/StoreKitDelegate.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "zcs/core/Log.h"
#include "zcs/payment/ios+osx/StorePaymentProvider.h"

namespace zcs::payment {

namespace {

const char* const kStoreKitDelegateTag = "Payment/StoreKitDelegate";

} // namespace

// The provider is not owned and is used when queued calls run, so it must stay valid while the
// delegate lives.
StoreKitDelegate::StoreKitDelegate(StorePaymentProvider* _provider) : m_provider(_provider) {}

void StoreKitDelegate::DidReceiveResponse(const std::vector<Kelvane::Store::Product>& _products,
                                          const std::vector<std::string>& _invalidIdentifiers)
{
    onHostThread([_products, _invalidIdentifiers](StoreKitDelegate& _delegate) {
        _delegate.productsRequestDidReceiveResponse(_products, _invalidIdentifiers);
    });
}

void StoreKitDelegate::DidFail(const std::string& _error)
{
    onHostThread([_error](StoreKitDelegate& _delegate) { _delegate.requestDidFail(_error); });
}

// The delegate must be owned by a shared_ptr, or weak_from_this is empty and the call is dropped,
// as it is when the delegate dies before its turn.
void StoreKitDelegate::onHostThread(std::function<void(StoreKitDelegate&)> _call)
{
    lang::event::EventProcessor::getDefault().enqueue(
        0, 0.0f, lang::event::runEvent(), lang::Functor([weak = weak_from_this(), call = std::move(_call)] {
            if (const std::shared_ptr<StoreKitDelegate> delegate = weak.lock())
                call(*delegate);
        }));
}

void StoreKitDelegate::productsRequestDidReceiveResponse(const std::vector<Kelvane::Store::Product>& _products,
                                                         const std::vector<std::string>& _invalidIdentifiers)
{
    // The pointer is to the queued call's own copy, valid only during this call. Rejected
    // identifiers do not make the request a failure.
    m_provider->storeCatalogLoaded(&_products);
    ZCS_LOG(kStoreKitDelegateTag, "Product identifiers accepted by Apple :");
    for (const Kelvane::Store::Product& product : _products)
        ZCS_LOG(kStoreKitDelegateTag, "%s", product.identifier.c_str());
    if (_invalidIdentifiers.empty())
        return;
    std::string description = "(";
    // The opening bracket alone has size 1, so the first identifier gets no separator: a and b
    // give "(a, b)".
    for (const std::string& identifier : _invalidIdentifiers)
        description += (description.size() > 1 ? ", " : "") + identifier;
    description += ")";
    TARNEL_LOG(kStoreKitDelegateTag, lang::log::Warning, "Product identifiers rejected by Apple : %s", description.c_str());
}

void StoreKitDelegate::requestDidFail(const std::string& _error)
{
    TARNEL_LOG(kStoreKitDelegateTag, lang::log::Warning, "In-App Store unavailable : %s", _error.c_str());
    // Null tells a failure from an empty list, which arrives as a valid pointer.
    m_provider->storeCatalogLoaded(nullptr);
}

} // namespace zcs::payment
