/*
 * Drives the simulated payment provider through a payment queue, from starting a purchase or
 * restore to what the listener hears. The simulator asks through an alert, and scripted answers
 * press its buttons: 0 confirms and 1 cancels. A confirmed purchase goes on to the queue's
 * handler, either the local check or the broker, and only then is it reported. Each test calls
 * start() first, which builds the catalog, the simulator and the queue and waits until the
 * provider is ready.
 */
#include "platform/ui/AlertView.h"
#include "zcs/payment/CloudPurchaseHandler.h"
#include "zcs/payment/LocalPurchaseHandler.h"
#include "zcs/payment/PaymentProviderFactory.h"
#include "zcs/payment/SimulatorPaymentProvider.h"
#include "zcs/payment/tests/CommerceFixture.h"
#include "zcs/payment/tests/TestProviders.h"

namespace {

using namespace zcs::payment;
using Kelvane::Platform::AlertView;
using Product = zcs::Payment::Product;

class SimulatorTest : public CommerceFixture {
protected:
    void SetUp() override
    {
        CommerceFixture::SetUp();
        // The scripted answers are static and so shared by the whole process. Clearing them before
        // and after each test keeps unused ones from answering another test's alert.
        AlertView::SetScriptedAnswers("");
    }
    void TearDown() override
    {
        // The queue goes first because it holds the simulator and works through it. The base class
        // comes last, as the service that both use belongs to it.
        m_queue.reset();
        // Null when start() never got this far, or when the test has already let the provider go
        // itself.
        if (m_simulator)
            releasePaymentProvider(m_simulator);
        m_simulator.reset();
        AlertView::SetScriptedAnswers("");
        CommerceFixture::TearDown();
    }

    // A simulator over the products, initialised, and a queue over it.
    void start(FixedCatalog::ProductList _products, std::unique_ptr<PurchaseHandler> _handler)
    {
        m_catalog = std::make_shared<FixedCatalog>(service(), std::move(_products));
        m_simulator = getPaymentProvider("Simulator", m_catalog);
        ASSERT_TRUE(m_simulator);
        m_queue = std::make_shared<PaymentQueue>(&m_listener, m_simulator, std::move(_handler), &service());
        // Purchase outcomes come back through this listener, so the queue has to be set before
        // anything can be bought.
        m_simulator->setPaymentProviderListener(m_queue);
        bool ready = false;
        m_simulator->initialize(sharedService(), nullptr,
                                [&](PaymentProvider::PaymentProviderStatus _status, const std::string&) {
                                    // Any status other than ready leaves the flag false, and the
                                    // pump below then runs out and fails the test.
                                    ready = _status == PaymentProvider::PROVIDER_READY;
                                });
        ASSERT_TRUE(pump([&] { return ready; }));
    }

    RecordingQueueListener m_listener;
    std::shared_ptr<FixedCatalog> m_catalog;
    std::shared_ptr<PaymentProvider> m_simulator;
    std::shared_ptr<PaymentQueue> m_queue;
};

TEST_F(SimulatorTest, TheCatalogGetsNamesAndPricesFromItsOwnData)
{
    start({Product(R"({"productId":"a","referenceName":"Gold","referencePrice":1.5,"consumable":true})"),
           Product(R"({"productId":"b","referenceName":"Gems","referencePrice":2,"consumable":true,)"
                   R"("providerData":{"price":"1,99 €","name":"Shiny Gems"}})"),
           Product(R"({"productId":"c","referencePrice":1234567,"consumable":true})")},
          std::make_unique<LocalPurchaseHandler>());
    const auto& catalog = m_simulator->getCatalog();
    ASSERT_EQ(catalog.size(), 3u);
    // The price comes from referencePrice when providerData has none, written with six significant
    // digits: 1.5 stays "1.5", while 1234567 becomes "1.23457e+06". Product "b" has its own price
    // and name in providerData and those win, but its description still falls back to the
    // reference name "Gems".
    EXPECT_EQ(catalog[0].getLocalizedPrice(), "1.5");
    EXPECT_EQ(catalog[0].getStoreProductName(), "Gold");
    EXPECT_EQ(catalog[0].getStoreProductDescription(), "Gold");
    EXPECT_EQ(catalog[1].getLocalizedPrice(), "1,99 €");
    EXPECT_EQ(catalog[1].getStoreProductName(), "Shiny Gems");
    EXPECT_EQ(catalog[1].getStoreProductDescription(), "Gems");
    EXPECT_EQ(catalog[2].getLocalizedPrice(), "1.23457e+06");
    EXPECT_EQ(catalog[2].getUnformattedPrice(), "");
    ASSERT_EQ(m_catalog->updates.size(), 1u);
    EXPECT_TRUE(m_catalog->updates[0].notFound.empty());
}

TEST_F(SimulatorTest, AnUnknownProductFailsAtOnceWithoutAnAlert)
{
    start({testProduct("a")}, std::make_unique<LocalPurchaseHandler>());
    // This answer would confirm a purchase. The failure expected below therefore shows that the
    // alert was not consulted.
    AlertView::SetScriptedAnswers("0");
    const std::string id = m_queue->startPurchase(testProduct("unknown"));
    EXPECT_EQ(logged("ProductId: unknown not found").size(), 1u);
    EXPECT_TRUE(m_queue->getTransactions().empty());
    pumpFor(std::chrono::milliseconds(30));
    // Comparing the whole list after some more pumping also catches a second report of the same
    // purchase.
    ASSERT_EQ(m_listener.statuses(), std::vector<PurchaseStatus>{PURCHASE_FAILED});
    EXPECT_EQ(m_listener.reports[0].transactionId, id);
}

TEST_F(SimulatorTest, TheAlertsAnswerDecidesThePurchase)
{
    start({testProduct("a")}, std::make_unique<LocalPurchaseHandler>());
    // Answers are used up in order: the first purchase gets 1 and is cancelled, the second gets 0
    // and goes through.
    AlertView::SetScriptedAnswers("1,0");
    const std::string cancelled = m_queue->startPurchase(testProduct("a"));
    // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(cancelled.size(), 36u) << "the simulator's UUID";
    ASSERT_TRUE(pump([&] { return m_listener.reports.size() == 1; }));
    EXPECT_EQ(m_listener.reports[0].status, PURCHASE_CANCELED);
    EXPECT_EQ(m_listener.reports[0].transactionId, cancelled);

    const std::string bought = m_queue->startPurchase(testProduct("a"));
    ASSERT_TRUE(pump([&] { return m_listener.reports.size() == 2; }));
    EXPECT_EQ(m_listener.reports[1].status, PURCHASE_SUCCEEDED);
    EXPECT_EQ(m_listener.reports[1].transactionId, bought);
    EXPECT_TRUE(m_queue->getTransactions().empty());
}

TEST_F(SimulatorTest, TestModeCompletesOnTheNextUpdateWithoutAnAlert)
{
    start({testProduct("a")}, std::make_unique<LocalPurchaseHandler>());
    AlertView::SetScriptedAnswers("1"); // a shown alert would cancel
    m_simulator->setTestMode(true);
    m_queue->startPurchase(testProduct("a"));
    ASSERT_EQ(m_queue->getTransactions().size(), 1u);
    // PURCHASE_FAILED is the status a transaction has until an outcome arrives, so here it means
    // "not decided yet".
    EXPECT_EQ(m_queue->getTransactions()[0]->getStatus(), PURCHASE_FAILED) << "nothing before the update";
    lang::event::EventProcessor::updateDefault(0.0f);
    // One update completes the purchase, but the transaction is still in the queue: its validation
    // is pending, and the listener hears of it only after that.
    EXPECT_EQ(m_queue->getTransactions()[0]->getStatus(), PURCHASE_SUCCEEDED);
    EXPECT_EQ(m_queue->getTransactions()[0]->getReceiptData().at("productId"), "store.a");
    ASSERT_TRUE(pump([&] { return !m_listener.reports.empty(); }));
    EXPECT_EQ(m_listener.statuses(), std::vector<PurchaseStatus>{PURCHASE_SUCCEEDED});

    // Filled with a dummy entry so that an empty list proves that the callback ran and had nothing
    // to restore.
    std::vector<std::string> restored = {"not called"};
    m_simulator->restore([&](const std::vector<std::string>& _ids) { restored = _ids; }, [] {});
    ASSERT_TRUE(pump([&] { return restored.empty(); }));
}

TEST_F(SimulatorTest, RestoresAreConfirmedThroughTheirAlert)
{
    start({testProduct("a")}, std::make_unique<LocalPurchaseHandler>());
    EXPECT_EQ(m_simulator->getRestoreType(), 1);
    AlertView::SetScriptedAnswers("0,1");
    std::vector<std::string> outcomes;
    const auto restore = [&] {
        m_simulator->restore(
            [&](const std::vector<std::string>& _ids) { outcomes.push_back("restored " + std::to_string(_ids.size())); },
            [&] { outcomes.push_back("failed"); });
    };
    restore();
    ASSERT_TRUE(pump([&] { return outcomes.size() == 1; }));
    restore();
    ASSERT_TRUE(pump([&] { return outcomes.size() == 2; }));
    // A confirmed restore succeeds with an empty list of ids, so "restored 0" is the good outcome.
    // The second alert is answered with 1 and takes the failure path.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"restored 0", "failed"}));
}

TEST_F(SimulatorTest, AnAlertAnsweredAfterItsProviderWentAwayReportsNothing)
{
    start({testProduct("a")}, std::make_unique<LocalPurchaseHandler>());
    AlertView::SetScriptedAnswers("0");
    // The press is on its way through the run loop when the provider goes.
    m_simulator->restore([](const std::vector<std::string>&) { ADD_FAILURE() << "restored"; },
                         [] { ADD_FAILURE() << "failed"; });
    // The queue shares ownership of the simulator. It must go before the release and the reset, or
    // the provider would still be alive when the press arrives.
    m_queue.reset();
    releasePaymentProvider(m_simulator);
    m_simulator.reset();
    // Delivers the press that was already under way; either callback would now fail the test.
    Kelvane::Platform::RunLoop::Main().Drain();
    pumpFor(std::chrono::milliseconds(30));
}

TEST_F(SimulatorTest, ABoughtProductIsValidatedByTheBroker)
{
    start({Product(R"({"productId":"gold_pack_2","providerProductId":"kelvane.gold_pack_2",)"
                   R"("productToken":"pt-gold-pack-2","consumable":true})")},
          std::make_unique<CloudPurchaseHandler>(session(), &service()));
    AlertView::SetScriptedAnswers("0");
    // Buys the catalog's own entry, since its token and store id are what the broker checks
    // against its records.
    m_queue->startPurchase(m_simulator->getCatalog().front());
    ASSERT_TRUE(pump([&] { return !m_listener.reports.empty(); }));
    const Purchase& bought = m_listener.reports[0];
    EXPECT_EQ(bought.status, PURCHASE_SUCCEEDED);
    EXPECT_EQ(bought.productId, "gold_pack_2");
    EXPECT_EQ(bought.voucherId.rfind("voucher-", 0), 0u);
    EXPECT_EQ(events().back().parameters.at("provider_name"), "Simulator");
}

} // namespace
