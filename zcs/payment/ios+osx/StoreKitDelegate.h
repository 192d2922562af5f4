#pragma once
#include "platform/store/Store.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zcs::payment {

class StorePaymentProvider;

// The delegate of one products request: hands the store's answer to the provider
// that made it. The store may answer on a thread of its own; the answer is taken to
// the host's thread and dropped there when the provider has released this delegate
// meanwhile (a newer request, or the provider is gone). Owned by the provider
// through a shared pointer.
class StoreKitDelegate : public Kelvane::Store::ProductsRequestDelegate,
                         public std::enable_shared_from_this<StoreKitDelegate> {
public:
    explicit StoreKitDelegate(StorePaymentProvider* _provider);

    void DidReceiveResponse(const std::vector<Kelvane::Store::Product>& _products,
                            const std::vector<std::string>& _invalidIdentifiers) override;
    void DidFail(const std::string& _error) override;

private:
    // Host thread.
    void productsRequestDidReceiveResponse(const std::vector<Kelvane::Store::Product>& _products,
                                           const std::vector<std::string>& _invalidIdentifiers);
    void requestDidFail(const std::string& _error);
    // Runs the call on the host's thread while the provider still holds this delegate.
    void onHostThread(std::function<void(StoreKitDelegate&)> _call);

    StorePaymentProvider* m_provider;
};

} // namespace zcs::payment
