#pragma once
#include "platform/ui/AlertView.h"
#include "zcs/core/Exception.h"
#include "zcs/payment/Payment.h"
#include "zcs/payment/Product.h"
#include "zcs/payment/Purchase.h"
#include "zcs/payment/Voucher.h"
#include "zcs/payment/tests/CommerceFixture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the payment service's tests share: a service of the test's player selling
// through the simulated store (whose alerts answer as scripted, and stay up
// without a script), and the outcomes of its callbacks.
class PaymentFixture : public CommerceFixture {
protected:
    static constexpr const char* kBundle = "kelvane.bundle";

    struct Outcome {
        std::optional<std::string> value;
        std::optional<zcs::Payment::ErrorCode> code;
        std::string message;
        bool done() const { return value.has_value() || code.has_value(); }

        zcs::Payment::ProviderCallback onValue()
        {
            return [this](const std::string& _value) { value = _value; };
        }
        zcs::Payment::ErrorCallback onError()
        {
            return [this](zcs::Payment::ErrorCode _code, const std::string& _message) {
                code = _code;
                message = _message;
            };
        }
    };

    void SetUp() override
    {
        CommerceFixture::SetUp();
        Kelvane::Platform::AlertView::SetScriptedAnswers("");
    }
    void TearDown() override
    {
        m_payment.reset(); // before the session goes
        Kelvane::Platform::AlertView::SetScriptedAnswers("");
        CommerceFixture::TearDown();
    }

    zcs::Payment& payment(bool _cloudValidation = true, const std::string& _provider = "Simulator",
                          zcs::Payment::CatalogBackend _backend = zcs::Payment::SERVER_CATALOG)
    {
        m_payment = std::make_unique<zcs::Payment>(session(), _backend, kBundle, _provider, _cloudValidation);
        return *m_payment;
    }

    // Initialises the service and waits for its outcome; purchase updates outside a
    // purchase's own callbacks are kept.
    Outcome initialise(zcs::Payment& _payment)
    {
        Outcome outcome;
        EXPECT_EQ(_payment.initialize(outcome.onValue(), outcome.onError(), recordUpdates()), zcs::Payment::SUCCESS);
        EXPECT_TRUE(pump([&] { return outcome.done(); }));
        return outcome;
    }

    zcs::Payment::InfoCallback recordUpdates()
    {
        return [this](const zcs::Payment::Info& _info) { updates.push_back(_info); };
    }

    // The service's catalog product of the id (the facade or its implementation).
    template <class Service>
    static const zcs::Payment::Product& product(Service& _payment, const std::string& _id)
    {
        for (const zcs::Payment::Product& product : _payment.getCatalog()) {
            if (product.getProductId() == _id)
                return product;
        }
        throw zcs::Exception("no product " + _id);
    }

    std::vector<zcs::Payment::Info> updates;

private:
    std::unique_ptr<zcs::Payment> m_payment;
};
