/*
 * Checks how payment providers are made, initialised and cut off from their callbacks, using fixed
 * catalogs. The factory tests look providers up by name and catalog service and release them
 * again, as the factory's table outlives a test. The other tests drive a TestProvider:
 * initialising loads the catalog, the outcome is reported to that catalog first, and the result is
 * then posted to the payment service, so it arrives only while the test pumps.
 */
#include "platform/store/Store.h"
#include "tarnel/modules/io/tests/TempFolder.h"
#include "zcs/core/Exception.h"
#include "zcs/payment/PaymentProviderFactory.h"
#include "zcs/payment/tests/CommerceFixture.h"
#include "zcs/payment/tests/TestProviders.h"

namespace {

using zcs::payment::PaymentProvider;

class PaymentProviderTest : public CommerceFixture {
protected:
    // Gives a new catalog object per call, even for the same ids; the factory test relies on that,
    // as it tells providers apart by their catalog object.
    std::shared_ptr<FixedCatalog> catalog(const std::vector<std::string>& _ids = {"a", "b"})
    {
        FixedCatalog::ProductList products;
        for (const std::string& id : _ids)
            products.push_back(testProduct(id));
        return std::make_shared<FixedCatalog>(service(), products);
    }

    struct Initialised {
        std::optional<PaymentProvider::PaymentProviderStatus> status;
        std::string message;
    };

    // Returns only after the outcome is in, because the callback writes to this function's local.
    // No purchase listener is passed.
    Initialised initialise(PaymentProvider& _provider)
    {
        Initialised outcome;
        _provider.initialize(sharedService(), nullptr,
                             [&](PaymentProvider::PaymentProviderStatus _status, const std::string& _message) {
                                 outcome.status = _status;
                                 outcome.message = _message;
                             });
        EXPECT_TRUE(pump([&] { return outcome.status.has_value(); }));
        return outcome;
    }
};

#if KELVANE_DEVELOPER_PAYMENTS
// One provider is kept per pair of name and catalog service: the same pair returns the same
// object, another catalog a new one.
TEST_F(PaymentProviderTest, TheFactoryMakesOneSimulatorPerCatalogService)
{
    const auto first = catalog();
    const auto second = catalog();
    const std::shared_ptr<PaymentProvider> simulator = zcs::payment::getPaymentProvider("Simulator", first);
    ASSERT_TRUE(simulator);
    EXPECT_EQ(simulator->getName(), "Simulator");
    EXPECT_EQ(zcs::payment::getPaymentProvider("Simulator", first), simulator);
    const std::shared_ptr<PaymentProvider> other = zcs::payment::getPaymentProvider("Simulator", second);
    ASSERT_TRUE(other);
    EXPECT_NE(other, simulator);
    EXPECT_EQ(other->getCatalogService(), second);
    // Without a catalog service, the first of the name in the table.
    const std::shared_ptr<PaymentProvider> any = zcs::payment::getPaymentProvider("Simulator", nullptr);
    EXPECT_TRUE(any == simulator || any == other);

    zcs::payment::releasePaymentProvider(simulator);
    zcs::payment::releasePaymentProvider(other);
    // The locals still own both simulators, so an empty lookup shows that releasing takes them out
    // of the table without waiting for the last owner.
    EXPECT_FALSE(zcs::payment::getPaymentProvider("Simulator", nullptr));
}
#endif

TEST_F(PaymentProviderTest, NamesTheFactoryCannotMakeCreateNothing)
{
    const auto catalogService = catalog();
    // Names are case-sensitive, so "simulator" fails. "iOSStore" and the empty name fail while no
    // shared store is set; the next test makes both work.
    for (const char* name : {"Unknown", "simulator", "iOSStore", ""})
        EXPECT_FALSE(zcs::payment::getPaymentProvider(name, catalogService)) << name << " without a store";
    EXPECT_FALSE(zcs::payment::getPaymentProvider("Unknown", nullptr));
}

TEST_F(PaymentProviderTest, WithTheProcesssStoreTheDefaultNameMakesTheStoreProvider)
{
    TempFolder folder;
    Kelvane::Store::Settings settings;
    settings.dataFolder = folder.path();
    Kelvane::Store::Store store(settings);
    // The shared pointer refers to a local store, so it is cleared at the end, after the provider
    // has left the factory's table.
    Kelvane::Store::Store::SetShared(&store);
    const auto catalogService = catalog();
    const std::shared_ptr<PaymentProvider> provider = zcs::payment::getPaymentProvider("", catalogService);
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->getName(), "iOSStore");
    // The empty name and "iOSStore" lead to the same entry, so asking for either gives one
    // provider.
    EXPECT_EQ(zcs::payment::getPaymentProvider("iOSStore", catalogService), provider);
    EXPECT_EQ(provider->getRestoreType(), 1);
    zcs::payment::releasePaymentProvider(provider);
    Kelvane::Store::Store::SetShared(nullptr);
}

TEST_F(PaymentProviderTest, InitialisingLoadsTheCatalogAndReportsTheStoresOutcome)
{
    const auto catalogService = catalog();
    auto provider = std::make_shared<TestProvider>(catalogService);
    provider->rejected = {"store.x"};
    Initialised outcome = initialise(*provider);
    EXPECT_EQ(outcome.status, PaymentProvider::PROVIDER_READY);
    EXPECT_EQ(provider->getCatalog().size(), 2u);
    // A reload adds its rejections to the earlier ones.
    outcome = initialise(*provider);
    ASSERT_EQ(catalogService->updates.size(), 2u);
    EXPECT_EQ(catalogService->updates[1].provider, "Test");
    EXPECT_EQ(catalogService->updates[1].products, 2u);
    // Rejections are kept with duplicates: one from each of the two loads gives two entries.
    EXPECT_EQ(catalogService->updates[1].notFound, (std::vector<std::string>{"store.x", "store.x"}));

    // A failed load ends initialisation with CATALOG_FAILED, and the catalog's text reaches the
    // callback unchanged.
    catalogService->failure = "Failed to fetch catalog: HTTP status 500";
    outcome = initialise(*provider);
    EXPECT_EQ(outcome.status, PaymentProvider::CATALOG_FAILED);
    EXPECT_EQ(outcome.message, "Failed to fetch catalog: HTTP status 500");
    EXPECT_EQ(catalogService->updates.size(), 3u) << "a failure reports the catalog too";
}

TEST_F(PaymentProviderTest, OutcomesWithoutCallbackListenerOrServiceAreLoggedOrDropped)
{
    const auto catalogService = catalog();
    auto provider = std::make_shared<TestProvider>(catalogService);
    // Called without initialize(), so there is no callback yet; the catalog is still updated, and
    // the missing callback is only logged.
    provider->initializationDone(PaymentProvider::PROVIDER_READY, "");
    EXPECT_EQ(catalogService->updates.size(), 1u) << "the catalog hears of it first";
    EXPECT_EQ(logged("Test callback not set").size(), 1u);
    provider->restoreDone({});
    provider->restoreFailed();
    EXPECT_EQ(logged("Test callback not set").size(), 3u);
    provider->purchaseFailed(testProduct("a"), zcs::payment::PURCHASE_FAILED);
    EXPECT_EQ(logged("Test purchase listener not set").size(), 1u);

    // The payment service is gone before the store finishes: nothing is posted.
    bool called = false;
    auto gone = std::make_shared<zcs::core::AsyncServiceBase>("Gone");
    provider->initialize(gone, nullptr, [&](PaymentProvider::PaymentProviderStatus, const std::string&) { called = true; });
    // From here the provider has no service to post to, although it was given a callback.
    gone.reset();
    provider->initializationDone(PaymentProvider::PROVIDER_READY, "");
    // An absent call can't be waited for by condition, so a fixed time is pumped. The load
    // finishes within it and adds the third update: one from the first direct call, one from the
    // second, one from loading.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(called);
    EXPECT_EQ(catalogService->updates.size(), 3u) << "the direct call and the one after loading";
}

TEST_F(PaymentProviderTest, ProvidersWithoutRestoreThrowAfterKeepingTheCallbacks)
{
    auto provider = std::make_shared<TestProvider>(catalog());
    provider->initialize(sharedService(), nullptr, nullptr);
    std::vector<std::string> restored = {"not called"};
    try {
        // The callbacks are stored before the exception is thrown, so restoreDone below still
        // reaches this one through the service given to initialize().
        provider->restore([&](const std::vector<std::string>& _ids) { restored = _ids; }, [] {});
        ADD_FAILURE() << "no exception";
    } catch (const zcs::Exception& error) {
        EXPECT_STREQ(error.what(), "Restore not supported for Test");
    }
    for (const auto& call : {std::function<void()>([&] { provider->getRestoreType(); }),
                             std::function<void()>([&] { provider->completeExternalPurchase("uuid", true); })}) {
        EXPECT_THROW(call(), zcs::Exception);
    }
    provider->restoreDone({"p1"});
    ASSERT_TRUE(pump([&] { return restored != std::vector<std::string>{"not called"}; }));
    EXPECT_EQ(restored, std::vector<std::string>{"p1"});
}

} // namespace
