#pragma once
#include "platform/services/RunLoop.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/tests/CloudServiceFixture.h"
#include "zcs/payment/PaymentQueue.h"

#include <json/json.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// What the commerce tests share: a payment service of their own (sending, and
// posting to this thread), the backend's commerce scripts reset, and pumps that
// also run the main run loop, where alert presses arrive.
class CommerceFixture : public CloudServiceFixture {
protected:
    static constexpr const char* kBrokerPath = "/wallet/3.0/paymentBroker/purchase";

    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        // The simulated store signs its purchases with the key the backend proves them with.
        setenv("KELVANE_STORE_KEY", testsupport::LocalBackendServer::kStoreKey, 1);
        ASSERT_TRUE(scriptReceiptStatuses({}));
        ASSERT_TRUE(control("PUT", "/_control/apcatalog", R"({"sendUpdate":null})"));
        ASSERT_TRUE(control("DELETE", "/_control/apcatalog/reports", ""));
        m_service = std::make_shared<zcs::core::AsyncServiceBase>("Payment");
    }
    void TearDown() override
    {
        m_service.reset();
        m_session.reset(); // after the worker ended, so it is not the one to drop the session
        CloudServiceFixture::TearDown();
    }

    // The test's restored session, held until the payment service is gone.
    const std::shared_ptr<zcs::Session>& session()
    {
        if (!m_session)
            m_session = restoredSession();
        return m_session;
    }

    zcs::core::AsyncServiceBase& service() { return *m_service; }
    const std::shared_ptr<zcs::core::AsyncServiceBase>& sharedService() { return m_service; }

    // The receipt states the broker gives the next purchases ("Purchased" after them).
    static bool scriptReceiptStatuses(const std::vector<std::string>& _statuses)
    {
        Json::Value body(Json::objectValue);
        body["receiptStatuses"] = Json::Value(Json::arrayValue);
        for (const std::string& status : _statuses)
            body["receiptStatuses"].append(status);
        return control("PUT", "/_control/broker", Json::writeString(Json::StreamWriterBuilder(), body));
    }

    // What clients reported to the provider catalog, oldest first.
    static Json::Value catalogReports()
    {
        const auto result = backend().client()->Get("/_control/apcatalog/reports");
        Json::Value answer;
        std::string errors;
        if (result && result->status == 200) {
            const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
            reader->parse(result->body.data(), result->body.data() + result->body.size(), &answer, &errors);
        }
        return answer["reports"];
    }

    static bool control(const std::string& _method, const std::string& _path, const std::string& _body)
    {
        const auto client = backend().client();
        const httplib::Result result = _method == "PUT" ? client->Put(_path, _body, "application/json")
                                                        : client->Delete(_path);
        return result && result->status == 204;
    }

    // Host updates and run-loop passes until the condition holds.
    template <class Condition>
    static bool pump(Condition _condition)
    {
        return pumpUntil([&] {
            Kelvane::Platform::RunLoop::Main().Drain();
            return _condition();
        });
    }

    // Moves the default event processor's clock, as that many seconds of host updates would.
    static void advance(float _seconds)
    {
        lang::event::EventProcessor::updateDefault(_seconds);
        lang::event::EventProcessor::updateDefault(0.0f);
    }

    static backend::Fault delayed(int _milliseconds)
    {
        backend::Fault fault;
        fault.delayMs = _milliseconds;
        return fault;
    }

private:
    std::shared_ptr<zcs::core::AsyncServiceBase> m_service;
    std::shared_ptr<zcs::Session> m_session;
};

// The reports a payment queue posts, in arrival order.
struct RecordingQueueListener : zcs::payment::PaymentQueueListener {
    void onPaymentTransactionUpdated(const zcs::payment::Purchase& _purchase) override { reports.push_back(_purchase); }

    std::vector<zcs::payment::PurchaseStatus> statuses() const
    {
        std::vector<zcs::payment::PurchaseStatus> found;
        for (const zcs::payment::Purchase& report : reports)
            found.push_back(report.status);
        return found;
    }

    std::vector<zcs::payment::Purchase> reports;
};
