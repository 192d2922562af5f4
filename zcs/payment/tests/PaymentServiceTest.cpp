/*
 * Runs the payment service from initialisation through catalog, purchase, restore and wallet
 * against a local backend and the simulated store. A call returns a code at once, where SUCCESS
 * only means that the work has started, and the result comes through callbacks while pump() runs,
 * so the tests check both. Scripted alert answers play the buyer and scripted receipt statuses
 * play the broker. Tests that need exact store events use Payment::Impl directly and feed it
 * updates themselves. The registry outlives a single service, so saved state is erased where a
 * test depends on its absence.
 */
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/util/JSON.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/payment/PaymentImpl.h"
#include "zcs/payment/tests/PaymentFixture.h"
#include "zcs/payment/tests/TestProviders.h"

namespace {

using Kelvane::Platform::AlertView;
using zcs::Payment;
using namespace zcs::payment;

// A purchase's callbacks, in the order they ran.
struct Bought {
    // One text for each callback, such as "status PURCHASE_WAITING", so a single comparison checks
    // which callbacks ran, with what status and in what order.
    std::vector<std::string> calls;
    std::vector<Payment::Info> infos;
    // Stays empty unless the error callback ran, which tells a success from an error of any code.
    std::optional<Payment::ErrorCode> error;

    // The callbacks hold a pointer to this object, so it must stay in place and outlive the
    // purchase that was given them.
    Payment::InfoCallback onSuccess() { return [this](const Payment::Info& _info) { note("success", _info); }; }
    Payment::InfoCallback onStatus() { return [this](const Payment::Info& _info) { note("status", _info); }; }
    Payment::PurchaseErrorCallback onError()
    {
        return [this](Payment::ErrorCode _code, const Payment::Info& _info) {
            error = _code;
            note("error", _info);
        };
    }
    void note(const std::string& _call, const Payment::Info& _info)
    {
        calls.push_back(_call + " " + purchaseStatusToString(_info.getStatus()));
        infos.push_back(_info);
    }
    // True once the last call is a success or an error. "status PURCHASE_WAITING" has "status" at
    // position 0 and so has not ended, while for "error PURCHASE_FAILED" rfind() finds nothing.
    // This relies on the status callback running before the final one.
    bool ended() const { return !calls.empty() && calls.back().rfind("status", 0) != 0; }
};

class PaymentServiceTest : public PaymentFixture {
protected:
    void SetUp() override
    {
        PaymentFixture::SetUp();
        {
            // What an earlier case's wallet saved is not this case's to recover.
            util::RegistryAccessor accessor;
            util::RegistryAccessor::getRegistry().erase("com.zumel.wallet");
        }
        // Writes into the same list as the test's own callback, so the order of the two can be
        // compared.
        m_eventLink = lang::event::EventProcessor::getDefault().doListen(paymentInitializedEvent, [this] {
            order.push_back("payment-initialised");
        });
    }
    void TearDown() override
    {
        // The default event processor is not owned by the fixture and the listener captures this,
        // so the link is cut before the fixture goes away.
        m_eventLink->disconnect();
        // The implementation was built on the fixture's session, so it is released before the base
        // class tears down.
        m_impl.reset();
        PaymentFixture::TearDown();
    }

    // Puts a voucher into the player's wallet at the backend, without a purchase, and returns its
    // id. The request is joined from plain strings, so a product id must not contain characters
    // that JSON would need escaped.
    std::string seedVoucher(const std::string& _productId, bool _consumable = true)
    {
        const std::optional<std::string> answer = backend().controlPost(
            "/_control/vouchers", R"({"player":")" + session()->getPlayerId() + R"(","productId":")" + _productId +
                                      R"(","provider":"Simulator","consumable":)" + (_consumable ? "true" : "false") +
                                      "}");
        EXPECT_TRUE(answer);
        return util::JSON::parse(answer.value_or("{}")).getString("id");
    }

    // Returns a copy, so the value can be used after the accessor is gone. An unknown key gives a
    // default JSON value.
    static util::JSON registryMember(const char* _key)
    {
        util::RegistryAccessor accessor;
        const util::JSON* member = util::RegistryAccessor::getRegistry().find(_key);
        return member != nullptr ? *member : util::JSON();
    }
    // Lists the voucher ids the wallet has saved as being consumed but not settled. A wallet
    // without a recovery member gives an empty list.
    static std::vector<std::string> unconsumed()
    {
        std::vector<std::string> ids;
        const util::JSON wallet = registryMember("com.zumel.wallet");
        if (const util::JSON* recovery = wallet.find("recovery")) {
            for (const util::JSON& id : (*recovery)["consume"].asArray())
                ids.push_back(id.asString());
        }
        return ids;
    }

    Outcome fetchWallet(Payment& _payment)
    {
        Outcome outcome;
        // EXPECT is used because GoogleTest's ASSERT macros return without a value and so do not
        // compile in a function that returns one. After a failure the caller still gets the
        // outcome, as far as it was filled.
        EXPECT_EQ(_payment.fetchWallet(outcome.onValue(), outcome.onError()), Payment::SUCCESS);
        EXPECT_TRUE(pump([&] { return outcome.done(); }));
        return outcome;
    }

    // The implementation itself, for the provider's completions a store would send.
    Payment::Impl& impl()
    {
        // Kept in the fixture so that the returned reference stays valid until TearDown(). A
        // second call in the same test would replace the object behind the first reference.
        m_impl = std::make_shared<Payment::Impl>(session(), Payment::SERVER_CATALOG, kBundle, "Simulator", false);
        Outcome outcome;
        EXPECT_EQ(m_impl->initialize(outcome.onValue(), outcome.onError(), recordUpdates(), nullptr), Payment::SUCCESS);
        EXPECT_TRUE(pump([&] { return outcome.done(); }));
        EXPECT_EQ(outcome.value, "Simulator");
        return *m_impl;
    }

    // Filled by the fixture's event listener and, where a test compares the two, by its
    // initialisation callback.
    std::vector<std::string> order;

private:
    lang::Ptr<lang::event::Link> m_eventLink;
    std::shared_ptr<Payment::Impl> m_impl;
};

// Follows one purchase all the way: the voucher id reported with the success must turn up in the
// wallet, be consumable once and then be gone, both locally and at the backend.
TEST_F(PaymentServiceTest, InitialisesBuysListsAndConsumesAgainstTheBackend)
{
    Payment& service = payment();
    EXPECT_FALSE(service.isInitialized());
    EXPECT_TRUE(service.getCatalog().empty());
    Outcome initialised;
    ASSERT_EQ(service.initialize(
                  [&](const std::string& _provider) {
                      initialised.value = _provider;
                      order.push_back("initialised");
                  },
                  initialised.onError(), recordUpdates()),
              Payment::SUCCESS);
    // Waits for both entries, because the payment-initialised event comes after the callback and
    // would be missed if the wait ended with the callback.
    ASSERT_TRUE(pump([&] { return order.size() == 2; })) << initialised.message;
    EXPECT_EQ(initialised.value, "Simulator");
    EXPECT_EQ(order, (std::vector<std::string>{"initialised", "payment-initialised"}));
    EXPECT_TRUE(service.isInitialized());
    // Compares the whole value, so an additional flag would fail the test just as a missing one
    // would.
    EXPECT_EQ(service.getFlags(), Payment::FLAG_CLOUD_VALIDATION | Payment::FLAG_SERVER_CATALOG |
                                      Payment::FLAG_RESTORE_SUPPORTED | Payment::FLAG_RESTORE_ON_REQUEST);
    ASSERT_FALSE(service.getCatalog().empty());
    // Initialisation also saves the catalog, under a key made of the bundle and the provider's
    // name, and the saved list must be as long as the one in memory.
    const util::JSON stored = registryMember("com.zumel.payment");
    ASSERT_TRUE(stored.find("kelvane.bundle:Simulator"));
    EXPECT_EQ(stored["kelvane.bundle:Simulator"]["products"].asArray().size(), service.getCatalog().size());

    // The broker's voucher, while the worker also answers a reward check.
    AlertView::SetScriptedAnswers("0");
    Bought bought;
    std::string transaction;
    Outcome reward;
    // Started before the purchase and not waited for, so both requests are open together and each
    // must reach its own callback.
    ASSERT_EQ(service.verifyReward("reward.rainbowbubble",
                                   [&](const std::string& _id, int32_t) { reward.value = _id; }, reward.onError()),
              Payment::SUCCESS);
    ASSERT_EQ(service.purchaseProduct(product(service, "gold_pack_1"), bought.onSuccess(), bought.onError(),
                                      transaction),
              Payment::SUCCESS);
    ASSERT_TRUE(pump([&] { return bought.ended() && reward.done(); }));
    ASSERT_EQ(bought.calls, std::vector<std::string>{"success PURCHASE_SUCCEEDED"});
    const Payment::Info& info = bought.infos.back();
    EXPECT_EQ(info.getTransactionId(), transaction);
    EXPECT_EQ(info.getProductId(), "gold_pack_1");
    ASSERT_FALSE(info.getVoucherId().empty());
    ASSERT_EQ(updates.size(), 1u) << "the purchase-update callback stands in for a missing status callback";
    EXPECT_EQ(updates[0].getStatus(), PURCHASE_SUCCEEDED);
    EXPECT_EQ(reward.value, "reward.rainbowbubble");

    EXPECT_EQ(fetchWallet(service).value, "Simulator");
    ASSERT_EQ(service.getVouchers().size(), 1u);
    // A copy, since the voucher is used again after consuming has emptied the service's list.
    const Payment::Voucher voucher = service.getVouchers()[0];
    EXPECT_EQ(voucher.getId(), info.getVoucherId());
    EXPECT_EQ(voucher.getProductId(), "gold_pack_1");
    EXPECT_EQ(voucher.getSourceType(), Payment::Voucher::PURCHASE);
    EXPECT_EQ(voucher.getClientDataMap().at("gold"), "100");

    Outcome consumed;
    ASSERT_EQ(service.consumeVoucher(voucher, consumed.onValue(), consumed.onError()), Payment::SUCCESS);
    // The id is saved before the backend has answered, so a consume that is cut short can still be
    // found at the next initialisation.
    EXPECT_EQ(unconsumed(), std::vector<std::string>{voucher.getId()}) << "saved while under way";
    // Refused because the first consume of this voucher is still under way. Null callbacks are
    // accepted here, unlike in initialize().
    EXPECT_EQ(service.consumeVoucher(voucher, nullptr, nullptr), Payment::FAILED) << "consumed once";
    ASSERT_TRUE(pump([&] { return consumed.done(); }));
    EXPECT_EQ(consumed.value, voucher.getId()) << consumed.message;
    EXPECT_TRUE(unconsumed().empty());
    // The voucher is settled and no longer in the wallet, so this call is refused for a different
    // reason than the one above.
    EXPECT_EQ(service.consumeVoucher(voucher, nullptr, nullptr), Payment::FAILED);
    EXPECT_TRUE(unconsumed().empty()) << "a refused consume saves nothing";
    EXPECT_TRUE(service.getVouchers().empty());
    // Fetched again because an empty local list alone would not show that the backend has consumed
    // the voucher too.
    EXPECT_EQ(fetchWallet(service).value, "Simulator");
    EXPECT_TRUE(service.getVouchers().empty()) << "gone at the backend";
}

TEST_F(PaymentServiceTest, InitialisationRefusesWhatItCannotStart)
{
    Payment& service = payment();
    Outcome first;
    ASSERT_EQ(service.initialize(first.onValue(), first.onError(), recordUpdates()), Payment::SUCCESS);
    Outcome second;
    // The first call has not finished, so this one is turned away and neither of its callbacks may
    // run, which is checked once the first is done.
    EXPECT_EQ(service.initialize(second.onValue(), second.onError(), recordUpdates()), Payment::IN_PROGRESS);
    ASSERT_TRUE(pump([&] { return first.done(); }));
    EXPECT_EQ(first.value, "Simulator");
    EXPECT_FALSE(second.done());
    // The update callback and the success callback are both required, and leaving out either is
    // reported by the return value, not through the error callback.
    EXPECT_EQ(service.initialize(first.onValue(), first.onError(), nullptr), Payment::INVALID_ARGUMENT);
    EXPECT_EQ(service.initialize(nullptr, first.onError(), recordUpdates()), Payment::INVALID_ARGUMENT);

    // A provider name that nothing answers to is not refused by the call itself. It starts and
    // then fails through the error callback.
    Payment& unknown = payment(true, "Unknown");
    Outcome outcome = initialise(unknown);
    EXPECT_EQ(outcome.code, Payment::FAILED);
    EXPECT_EQ(outcome.message, "Payment provider is not available.");
    EXPECT_FALSE(unknown.isInitialized());
    Outcome again;
    EXPECT_EQ(unknown.initialize(again.onValue(), again.onError(), recordUpdates()), Payment::SUCCESS)
        << "no longer busy";
    // Waits for the end although the result is not checked, so that no callback can reach the
    // local outcome after the test has returned.
    ASSERT_TRUE(pump([&] { return again.done(); }));

    EXPECT_THROW(Payment(nullptr, Payment::SERVER_CATALOG, kBundle, "Simulator", true), zcs::Exception);
    try {
        // The value 2 is cast in because it names no catalog backend. The exception is caught by
        // hand, as EXPECT_THROW would check its type but not its text.
        Payment(session(), static_cast<Payment::CatalogBackend>(2), kBundle, "Simulator", true);
        ADD_FAILURE() << "no exception";
    } catch (const zcs::Exception& error) {
        EXPECT_STREQ(error.what(), "Invalid CatalogBackend value used in zcs::Payment initialization!");
    }
}

// With nothing to validate in the cloud there is no wallet either: the service initialises, but
// wallet calls return NOT_AVAILABLE and the payment-initialised event is not raised.
TEST_F(PaymentServiceTest, WithoutCloudValidationTheProviderIsReadyAtOnceWithoutWallet)
{
    Payment& service = payment(false);
    const Outcome outcome = initialise(service);
    EXPECT_EQ(outcome.value, "Simulator");
    EXPECT_TRUE(service.isInitialized());
    EXPECT_EQ(service.getFlags() & Payment::FLAG_CLOUD_VALIDATION, 0u);
    // The event would arrive later than the callback, so time is allowed for it before its absence
    // is checked.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(order.empty()) << "no payment-initialised event";
    EXPECT_TRUE(service.getVouchers().empty());
    EXPECT_EQ(service.fetchWallet(nullptr, nullptr), Payment::NOT_AVAILABLE);
    // Built by hand, as there is no wallet to take a voucher from.
    const Payment::Voucher voucher("v", "gold_pack_1", true, false, "", 0, "", 0);
    EXPECT_EQ(service.consumeVoucher(voucher, nullptr, nullptr), Payment::NOT_AVAILABLE);
}

TEST_F(PaymentServiceTest, ALocalCatalogSellsWithoutBackend)
{
    Payment local(R"({"products":[{"productId":"gold","productToken":"t","consumable":true}]})", "Simulator");
    // The exact value shows that a local catalog comes without cloud validation and without
    // restore support.
    EXPECT_EQ(local.getFlags(), static_cast<uint32_t>(Payment::FLAG_LOCAL_CATALOG));
    const Outcome outcome = initialise(local);
    EXPECT_EQ(outcome.value, "Simulator");
    ASSERT_EQ(local.getCatalog().size(), 1u);
    // A local catalog has no bundle, so "local" takes its place in the key.
    EXPECT_TRUE(registryMember("com.zumel.payment").find("local:Simulator"));
    Outcome reload;
    // The catalog came with the constructor, so there is nowhere to load it from again.
    EXPECT_EQ(local.fetchCatalog(reload.onValue(), reload.onError()), Payment::NOT_AVAILABLE);
}

TEST_F(PaymentServiceTest, ARewardCatalogFailureReportsAnErrorAfterInitialising)
{
    // The provider's catalog comes from the provider catalog; the reward catalog fails.
    Payment& service = payment(true, "Simulator", Payment::PROVIDER_CATALOG);
    // Set before initialisation, which is when the catalog is requested.
    ASSERT_TRUE(backend().addFault("/catalog/3.0/products", answer(500, "")));
    const Outcome outcome = initialise(service);
    EXPECT_EQ(outcome.code, Payment::FAILED);
    EXPECT_EQ(outcome.message, "Failed to fetch catalog: HTTP status 500");
    // The error callback and an initialised service go together here: the provider was ready
    // before the other catalog failed. Callers cannot take an error to mean that the service is
    // unusable, but the event is held back.
    EXPECT_TRUE(service.isInitialized());
    EXPECT_TRUE(order.empty());
}

TEST_F(PaymentServiceTest, ACatalogReloadReportsWithoutSelectingAgain)
{
    Payment& service = payment();
    Outcome early;
    // Refused by the return value, since a reload needs a provider that initialisation has already
    // selected.
    EXPECT_EQ(service.fetchCatalog(early.onValue(), early.onError()), Payment::NOT_INITIALIZED);
    ASSERT_EQ(initialise(service).value, "Simulator");
    {
        // Removes what initialisation saved, so that finding the entry later proves the reload
        // wrote it.
        util::RegistryAccessor accessor;
        util::RegistryAccessor::getRegistry().erase("com.zumel.payment");
    }
    Outcome reloaded;
    ASSERT_EQ(service.fetchCatalog(reloaded.onValue(), reloaded.onError()), Payment::SUCCESS);
    ASSERT_TRUE(pump([&] { return reloaded.done(); }));
    EXPECT_EQ(reloaded.value, "Simulator");
    EXPECT_TRUE(registryMember("com.zumel.payment").find("kelvane.bundle:Simulator")) << "written again";

    ASSERT_TRUE(backend().addFault("/catalog/3.0/products", answer(500, "")));
    Outcome failed;
    ASSERT_EQ(service.fetchCatalog(failed.onValue(), failed.onError()), Payment::SUCCESS);
    ASSERT_TRUE(pump([&] { return failed.done(); }));
    EXPECT_EQ(failed.code, Payment::FAILED);
    // A failed reload gives this general text, whereas a catalog failure during initialisation
    // passes on the HTTP status.
    EXPECT_EQ(failed.message, "Failed to reload catalog");
    EXPECT_TRUE(service.isInitialized());
    EXPECT_EQ(order.size(), 1u) << "only the initialisation raised the event";
}

TEST_F(PaymentServiceTest, PurchaseOutcomesReachTheirCallbacks)
{
    Payment& service = payment();
    // A marker that shows whether the call writes to its output argument. A refused purchase must
    // leave it alone.
    std::string transaction = "untouched";
    Bought early;
    EXPECT_EQ(service.purchaseProduct(testProduct("gold_pack_1"), early.onSuccess(), early.onError(), transaction),
              Payment::NOT_INITIALIZED);
    ASSERT_EQ(initialise(service).value, "Simulator");
    EXPECT_EQ(service.purchaseProduct(product(service, "gold_pack_1"), nullptr, early.onError(), transaction),
              Payment::INVALID_ARGUMENT);

    // Unknown to the catalog: refused, and still reported.
    EXPECT_EQ(service.purchaseProduct(testProduct("nope"), early.onSuccess(), early.onError(), transaction),
              Payment::FAILED);
    EXPECT_EQ(transaction, "untouched");
    // The refusal is reported twice, by the return value and as a PURCHASE_FAILED update without a
    // transaction id. The purchase's own callbacks stay silent, as no transaction was started.
    ASSERT_TRUE(pump([&] { return updates.size() == 1; }));
    EXPECT_EQ(updates[0].getStatus(), PURCHASE_FAILED);
    EXPECT_EQ(updates[0].getProductId(), "nope");
    EXPECT_TRUE(updates[0].getTransactionId().empty());
    EXPECT_TRUE(early.calls.empty());

    struct Case {
        const char* alertAnswer;
        std::vector<std::string> receiptStatuses;
        std::optional<Payment::ErrorCode> error;
        std::vector<std::string> calls;
    };
    // The first row is turned down at the store's alert, the second is accepted there but failed
    // by the broker, and the third passes both. In each, the status callback runs first and then
    // one final callback with the same status.
    const Case cases[] = {
        {"1", {}, Payment::CANCELLED, {"status PURCHASE_CANCELED", "error PURCHASE_CANCELED"}},
        {"0", {"Failed"}, Payment::FAILED, {"status PURCHASE_FAILED", "error PURCHASE_FAILED"}},
        {"0", {}, std::nullopt, {"status PURCHASE_SUCCEEDED", "success PURCHASE_SUCCEEDED"}},
    };
    for (const Case& c : cases) {
        AlertView::SetScriptedAnswers(c.alertAnswer);
        ASSERT_TRUE(scriptReceiptStatuses(c.receiptStatuses));
        Bought bought;
        ASSERT_EQ(service.purchaseProduct(product(service, "gold_pack_2"), bought.onSuccess(), bought.onError(),
                                          transaction, bought.onStatus()),
                  Payment::SUCCESS);
        ASSERT_TRUE(pump([&] { return bought.ended(); }));
        EXPECT_EQ(bought.calls, c.calls);
        EXPECT_EQ(bought.error, c.error);
        EXPECT_EQ(bought.infos.back().getTransactionId(), transaction);
    }
    // The one update is still that of the unknown product, so none of the three purchases added to
    // it.
    EXPECT_EQ(updates.size(), 1u) << "each purchase had its own status callback";
}

TEST_F(PaymentServiceTest, AWaitingPurchaseKeepsItsCallbacksUntilItSucceeds)
{
    Payment& service = payment();
    ASSERT_EQ(initialise(service).value, "Simulator");
    AlertView::SetScriptedAnswers("0");
    // One scripted "Pending" covers the first validation only. The next one is answered as a
    // completed purchase.
    ASSERT_TRUE(scriptReceiptStatuses({"Pending"}));
    Bought bought;
    std::string transaction;
    ASSERT_EQ(service.purchaseProduct(product(service, "gold_pack_3"), bought.onSuccess(), bought.onError(),
                                      transaction, bought.onStatus()),
              Payment::SUCCESS);
    // Waits for any call, not for the end, as a waiting purchase has not ended.
    ASSERT_TRUE(pump([&] { return !bought.calls.empty(); }));
    EXPECT_EQ(bought.calls, std::vector<std::string>{"status PURCHASE_WAITING"});

    advance(30.0f); // the broker is asked again
    ASSERT_TRUE(pump([&] { return bought.ended(); }));
    // The final call comes through the callbacks given before the wait, so waiting must not
    // release them.
    EXPECT_EQ(bought.calls,
              (std::vector<std::string>{"status PURCHASE_WAITING", "status PURCHASE_SUCCEEDED",
                                        "success PURCHASE_SUCCEEDED"}));
    EXPECT_FALSE(bought.infos.back().getVoucherId().empty());
}

TEST_F(PaymentServiceTest, PendingAndWaitingUpdatesKeepThePurchasesCallbacks)
{
    Payment::Impl& service = impl();
    // The store's alert stays up: the updates come from the test.
    Bought bought;
    std::string transaction;
    ASSERT_EQ(service.purchaseProduct(product(service, "gold_pack_1"), bought.onSuccess(), bought.onError(),
                                      transaction, bought.onStatus()),
              Payment::SUCCESS);
    // Six updates become four calls and two general updates. Pending and waiting give a status
    // call each, and the first success gives a status and a success call. The second success and
    // the restore come after the purchase has settled and go to the general callback, and the
    // expiry is dropped.
    for (PurchaseStatus status : {PURCHASE_PENDING, PURCHASE_WAITING, PURCHASE_SUCCEEDED, PURCHASE_SUCCEEDED,
                                  PURCHASE_EXPIRED, PURCHASE_RESTORED})
        service.onPaymentTransactionUpdated(Purchase(status, transaction, "gold_pack_1", "", "", ""));
    ASSERT_TRUE(pump([&] { return bought.calls.size() == 4 && updates.size() == 2; }));
    EXPECT_EQ(bought.calls, (std::vector<std::string>{"status PURCHASE_PENDING", "status PURCHASE_WAITING",
                                                      "status PURCHASE_SUCCEEDED", "success PURCHASE_SUCCEEDED"}));
    // Once settled, the purchase's updates go to the purchase-update callback; expired ones nowhere.
    EXPECT_EQ(updates[0].getStatus(), PURCHASE_SUCCEEDED);
    EXPECT_EQ(updates[1].getStatus(), PURCHASE_RESTORED);
}

// A restore needs two things in whichever order they come: the store's list of purchase ids and a
// settled update for each id on it. Until then the service is busy and refuses another restore.
TEST_F(PaymentServiceTest, ARestoreEndsOnlyWhenEveryListedPurchaseSettled)
{
    Payment::Impl& service = impl();
    Outcome restored;
    std::vector<PurchaseStatus> restoreUpdates;
    const auto onUpdate = [&](const Payment::Info& _info) { restoreUpdates.push_back(_info.getStatus()); };
    // The store's restore alert stays up: its list comes from the test.
    ASSERT_EQ(service.restorePurchases(restored.onValue(), restored.onError(), onUpdate), Payment::SUCCESS);
    EXPECT_EQ(service.restorePurchases(restored.onValue(), restored.onError(), onUpdate), Payment::IN_PROGRESS);
    // The transaction id is left empty, so an update can be tied to the restore by its purchase id
    // alone.
    const auto update = [&](PurchaseStatus _status, const std::string& _purchaseId) {
        service.onPaymentTransactionUpdated(Purchase(_status, "", "gold_pack_1", "", _purchaseId, ""));
    };
    update(PURCHASE_RESTORED, "early"); // before the store's list
    // "early" has already settled, which leaves "p1" and "p2" to wait for.
    service.onProviderRestoreDone({"early", "p1", "p2"});
    update(PURCHASE_RESTORED, "p1");
    // Neither this pending update nor the cancelled one after it settles "p2", so the restore goes
    // on after both.
    update(PURCHASE_PENDING, "p2");
    update(PURCHASE_CANCELED, "p2");
    // Passed on to the restore's callback, but since its id is not on the list it does not bring
    // the end nearer.
    update(PURCHASE_RESTORED, "unlisted");
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(restored.done());
    EXPECT_TRUE(service.isBusy());
    EXPECT_EQ(service.restorePurchases(restored.onValue(), restored.onError(), onUpdate), Payment::IN_PROGRESS);

    // "p2" is the last id still awaited, so this update ends the restore.
    update(PURCHASE_RESTORED, "p2");
    ASSERT_TRUE(pump([&] { return restored.done(); }));
    EXPECT_EQ(restored.value, "Simulator");
    EXPECT_FALSE(service.isBusy());
    // The early one, "p1", three for "p2" and the unlisted one make six: updates are passed on
    // whether or not they settle anything.
    EXPECT_EQ(restoreUpdates.size(), 6u);
    EXPECT_TRUE(updates.empty()) << "a restore's updates go to its own callback";

    // A list whose purchases all settled before it came ends the restore at once.
    Outcome second;
    ASSERT_EQ(service.restorePurchases(second.onValue(), second.onError(), onUpdate), Payment::SUCCESS);
    update(PURCHASE_SUCCEEDED, "a");
    service.onProviderRestoreDone({"a"});
    // No longer busy as soon as the list has been handled, before the success callback is waited
    // for. PURCHASE_SUCCEEDED settles an id just as PURCHASE_RESTORED does.
    EXPECT_FALSE(service.isBusy());
    ASSERT_TRUE(pump([&] { return second.done(); }));
    EXPECT_EQ(second.value, "Simulator");
}

// The saved id hides the voucher after a failed consume, because the service cannot tell whether
// the backend took it. A new initialisation clears the id and the voucher can be seen again.
TEST_F(PaymentServiceTest, AFailedConsumeKeepsItsIdUntilTheNextInitialisation)
{
    Payment& service = payment();
    // Both vouchers are seeded before initialisation, so they are in the wallet without a separate
    // fetch. The tests below count on their order: the consumable one first.
    const std::string id = seedVoucher("gold_pack_4");
    const std::string fixed = seedVoucher("gold_pack_5", false);
    ASSERT_EQ(initialise(service).value, "Simulator");
    ASSERT_EQ(service.getVouchers().size(), 2u);
    EXPECT_EQ(service.consumeVoucher(service.getVouchers()[1], nullptr, nullptr), Payment::FAILED)
        << "not consumable";

    // The body of the refusal, "not now", is what the error callback receives as its message.
    ASSERT_TRUE(backend().addFault("/wallet/3.0/consume", answer(406, "not now")));
    Outcome consumed;
    ASSERT_EQ(service.consumeVoucher(service.getVouchers()[0], consumed.onValue(), consumed.onError()),
              Payment::SUCCESS);
    ASSERT_TRUE(pump([&] { return consumed.done(); }));
    EXPECT_EQ(consumed.code, Payment::FAILED);
    EXPECT_EQ(consumed.message, "not now");
    EXPECT_EQ(unconsumed(), std::vector<std::string>{id});
    fetchWallet(service);
    ASSERT_EQ(service.getVouchers().size(), 1u) << "left out while its consume is unsettled";

    // The next initialisation finds no consumable voucher of that id and drops it.
    ASSERT_EQ(initialise(service).value, "Simulator");
    EXPECT_TRUE(unconsumed().empty());
    // The wallet is fetched again after the id was dropped. Both vouchers return, as the backend
    // never consumed the first.
    fetchWallet(service);
    EXPECT_EQ(service.getVouchers().size(), 2u);
}

} // namespace
