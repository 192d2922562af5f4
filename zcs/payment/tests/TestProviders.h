/*
 * Gives payment tests a catalog and a store whose behaviour is scripted through public fields. A
 * test sets the fields, lets the payment code call in, then reads the recorded vectors to see what
 * reached each object. The catalog answers through the service it was given, so that service must
 * outlive it, while the store hands back a scripted purchase id and leaves the outcome to the
 * test.
 */
#pragma once
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/payment/CatalogService.h"
#include "zcs/payment/PaymentProvider.h"
#include "zcs/payment/PaymentTransaction.h"

#include <string>
#include <vector>

// A catalog of fixed products that answers through its service and records what
// providers report to it.
class FixedCatalog : public zcs::CatalogService {
public:
    FixedCatalog(zcs::core::AsyncServiceBase& _service, ProductList _products)
        : m_service(_service), m_products(std::move(_products))
    {
    }

    void fetch(const std::string&, SuccessCallback _onSuccess, ErrorCallback _onError) override
    {
        // The message is copied when the fetch is made, so changing it later does not alter a
        // pending answer. The products are read through this when the callback runs, so the
        // catalog must still exist then.
        if (failure.empty())
            m_service.postCallback([this, _onSuccess] { _onSuccess(m_products); });
        else
            m_service.postCallback([message = failure, _onError] { _onError(message); });
    }
    const ProductList& getProducts() override { return m_products; }
    void updateCatalog(const std::string& _provider, const ProductList& _products,
                       const std::vector<std::string>& _notFound) override
    {
        updates.push_back({_provider, _products.size(), _notFound});
    }
    bool shouldSendUpdate() override { return false; }

    struct Update {
        std::string provider;
        std::size_t products;
        std::vector<std::string> notFound;
    };
    std::vector<Update> updates;
    std::string failure; // fetches fail with it when set

private:
    zcs::core::AsyncServiceBase& m_service;
    ProductList m_products;
};

// A store of our own for the queue: purchases start with the next scripted id and
// outcomes are reported when the test says.
class TestProvider : public zcs::payment::PaymentProvider {
public:
    using PaymentProvider::PaymentProvider;

    std::string getName() const override { return name; }
    std::string startPurchase(zcs::payment::PaymentTransaction& _transaction) override
    {
        started.push_back(_transaction.getId());
        // The id is not used up: a second purchase gets the same one unless the test changes it in
        // between.
        return nextId;
    }
    void finishPurchase(zcs::payment::PaymentTransaction& _transaction) override
    {
        finished.push_back(_transaction.getId());
    }
    bool isRestoreSupported() override { return false; }
    bool reportsTransactionId() override { return reportsIds; }
    void initializeProvider() override
    {
        for (const std::string& id : rejected)
            addRejectedProduct(id);
        initializationDone(PROVIDER_READY, "");
    }

    std::string name = "Test";
    std::string nextId;
    bool reportsIds = false;
    std::vector<std::string> rejected; // reported by each initialisation
    std::vector<std::string> started;
    std::vector<std::string> finished;
};

// The id goes into the JSON unescaped, so it must hold no quotes or backslashes; gold gives
// store.gold and pt-gold.
inline zcs::Payment::Product testProduct(const std::string& _id)
{
    return zcs::Payment::Product(R"({"productId":")" + _id + R"(","providerProductId":"store.)" + _id +
                                 R"(","productToken":"pt-)" + _id + R"(","consumable":true})");
}
