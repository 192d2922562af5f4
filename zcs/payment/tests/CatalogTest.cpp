/*
 * Tests the local catalog, the server catalog and ApCatalog against the fixture's backend: what a
 * fetch delivers, how odd answers are read, what survives a failure and when the store's data is
 * reported back. A test first sets the backend's next answer with addFault or control, then calls
 * fetch, which pumps until one of the two callbacks has run and returns the outcome as a Fetched.
 * Reports sent to the backend are read back through catalogReports. That nothing happens can only
 * be shown by waiting a fixed time.
 */
#include "backend/ProductCatalog.h"
#include "zcs/core/Exception.h"
#include "zcs/payment/ApCatalog.h"
#include "zcs/payment/Catalog.h"
#include "zcs/payment/tests/CommerceFixture.h"

#include <optional>

namespace {

using zcs::ApCatalog;
using zcs::Catalog;
using zcs::CatalogService;
using Product = zcs::Payment::Product;

const char* const kCatalogPath = "/catalog/3.0/products";
const char* const kProviderPath = "/apcatalog/1/apps/app/providers/Simulator/products";

// Optionals keep an empty product list, which is a success, apart from no answer at all.
struct Fetched {
    std::optional<CatalogService::ProductList> products;
    std::optional<std::string> error;
};

class CatalogTest : public CommerceFixture {
protected:
    static Fetched fetch(CatalogService& _catalog, const std::string& _provider = "Simulator")
    {
        Fetched fetched;
        _catalog.fetch(
            _provider, [&](const CatalogService::ProductList& _products) { fetched.products = _products; },
            [&](const std::string& _message) { fetched.error = _message; });
        // When neither callback runs in time the failure is recorded here and the caller gets both
        // fields empty, so callers still check the one they need.
        EXPECT_TRUE(pump([&] { return fetched.products || fetched.error; }));
        return fetched;
    }

    // Name and description follow from the id: "a" gives "a name" and "a text". The id "sub" alone
    // makes a product that is not consumable. The parameters stand in another order than those of
    // setStoreInfo.
    static Product priced(const std::string& _id, const std::string& _unformatted, const std::string& _currency,
                          const std::string& _localized, const std::string& _country)
    {
        Product product(R"({"productId":")" + _id + R"(","consumable":)" + (_id == "sub" ? "false" : "true") + "}");
        product.setStoreInfo(_id + " name", _localized, _id + " text", _unformatted, _currency, _country);
        return product;
    }

    // Waits long enough for a report that is on its way to arrive.
    static Json::Value reportsAfterAWhile()
    {
        pumpFor(std::chrono::milliseconds(300));
        return catalogReports();
    }
};

TEST_F(CatalogTest, TheLocalCatalogReadsTheBackendsTextAndNeverAsks)
{
    Catalog local(backend::catalogText(), service());
    // The expected count comes from the backend's own catalog, so adding a product there does not
    // break the test.
    const std::size_t count = backend::ProductCatalog::instance().productsFor("Simulator").size();
    ASSERT_EQ(local.getProducts().size(), count);
    EXPECT_EQ(local.getProducts().front().getProductId(), "gold_pack_1");
    EXPECT_EQ(local.getProducts().front().getClientData().at("gold"), "100");
    const Fetched fetched = fetch(local);
    ASSERT_TRUE(fetched.products);
    EXPECT_EQ(fetched.products->size(), count);
    // Passes a rejected id as well, so there would be something to report if the local catalog
    // ever sent anything; the request count below covers the fetch too.
    local.updateCatalog("Simulator", local.getProducts(), {"x"});
    EXPECT_FALSE(local.shouldSendUpdate());
    EXPECT_EQ(backend().requestCount(kCatalogPath), 0);
    EXPECT_TRUE(logged("failed to parse").empty());
}

TEST_F(CatalogTest, TheServerCatalogAnswersTheProvidersProducts)
{
    Catalog catalog(session(), "bundle", service());
    Fetched fetched = fetch(catalog);
    ASSERT_TRUE(fetched.products) << fetched.error.value_or("");
    EXPECT_EQ(fetched.products->size(), backend::ProductCatalog::instance().productsFor("Simulator").size());
    EXPECT_EQ(catalog.getProducts().size(), fetched.products->size());
    // Relies on the order of the backend's products: index 2 is the third gold pack.
    EXPECT_EQ(catalog.getProducts()[2].getProductToken(), "pt-gold-pack-3");

    // The same catalog is asked for another provider and must answer with that provider's products
    // instead of the list it holds.
    fetched = fetch(catalog, "Reward");
    ASSERT_TRUE(fetched.products);
    ASSERT_EQ(fetched.products->size(), 1u);
    EXPECT_EQ(fetched.products->front().getProductId(), "reward.rainbowbubble");
    // Two fetches make two requests: the held list does not stand in for asking the backend.
    EXPECT_EQ(backend().requestCount(kCatalogPath), 2);
}

TEST_F(CatalogTest, AnswersOfEveryShapeEndInSuccessOrFailureAsEachCatalogReadsThem)
{
    struct Case {
        int status;
        const char* body;
        // Without a value a failure is expected, and the text beside it gives its start.
        std::optional<std::size_t> catalogProducts; // success, or the start of the failure
        const char* catalogFailure;
        std::optional<std::size_t> apCatalogProducts;
        const char* apCatalogFailure;
    };
    // The two catalogs differ on the text that is no JSON: Catalog reads it as an empty list,
    // ApCatalog as a failure. In the third case the element 7 is no object, yet it still counts,
    // so 2 products are expected.
    const Case cases[] = {
        {200, "[]", 0u, "", 0u, ""},
        {200, R"({"products":[]})", 0u, "", 0u, ""},
        {200, R"({"products":[{"productId":"a","consumable":true},7]})", 2u, "", 2u, ""},
        {200, "this is no JSON", 0u, "", std::nullopt, "Failed to fetch catalog: "},
        {200, R"({"items":[]})", std::nullopt, "Failed to fetch catalog: Expected type: Array, got: Object",
         std::nullopt, "Failed to fetch catalog: Expected type: Array, got: Object"},
        // A server error is no empty catalog.
        {500, "Internal error", std::nullopt, "Failed to fetch catalog: HTTP status 500", std::nullopt,
         "Failed to fetch catalog: HTTP status 500"},
    };
    const std::shared_ptr<zcs::Session> session = this->session();
    Catalog catalog(session, "", service());
    ApCatalog apCatalog(session, "", service());
    for (const Case& c : cases) {
        // Both paths get the case's answer before either catalog asks, so the two readings can be
        // compared.
        ASSERT_TRUE(backend().addFault(kCatalogPath, answer(c.status, c.body)));
        ASSERT_TRUE(backend().addFault(kProviderPath, answer(c.status, c.body)));
        const Fetched fromCatalog = fetch(catalog);
        const Fetched fromApCatalog = fetch(apCatalog);
        if (c.catalogProducts) {
            ASSERT_TRUE(fromCatalog.products) << c.body << ": " << fromCatalog.error.value_or("");
            EXPECT_EQ(fromCatalog.products->size(), *c.catalogProducts) << c.body;
        } else {
            // rfind with position 0 matches at the start only, so 0 means the message begins with
            // the expected text. An unexpected success leaves the error empty, finds no match and
            // fails.
            EXPECT_EQ(fromCatalog.error.value_or("").rfind(c.catalogFailure, 0), 0u)
                << c.body << ": " << fromCatalog.error.value_or("(success)");
        }
        if (c.apCatalogProducts) {
            ASSERT_TRUE(fromApCatalog.products) << c.body << ": " << fromApCatalog.error.value_or("");
            EXPECT_EQ(fromApCatalog.products->size(), *c.apCatalogProducts) << c.body;
        } else {
            EXPECT_EQ(fromApCatalog.error.value_or("").rfind(c.apCatalogFailure, 0), 0u)
                << c.body << ": " << fromApCatalog.error.value_or("(success)");
        }
    }
    EXPECT_EQ(logged("Expected type: Object, got: Number").size(), 2u) << "the element 7 fails in both";
}

TEST_F(CatalogTest, AFailedFetchKeepsTheHeldList)
{
    const std::shared_ptr<zcs::Session> session = this->session();
    Catalog catalog(session, "", service());
    ApCatalog apCatalog(session, "", service());
    // Both lists are filled by ordinary fetches first, otherwise there would be nothing to keep.
    ASSERT_TRUE(fetch(catalog).products);
    ASSERT_TRUE(fetch(apCatalog).products);
    backend::Fault dropped;
    dropped.drop = true;
    ASSERT_TRUE(backend().addFault(kCatalogPath, dropped));
    // The two catalogs fail in different ways: one loses its connection, the other gets a readable
    // answer without a product list.
    ASSERT_TRUE(backend().addFault(kProviderPath, answer(200, "{}")));
    EXPECT_EQ(fetch(catalog).error.value_or("").rfind("Failed to fetch catalog: ", 0), 0u);
    EXPECT_TRUE(fetch(apCatalog).error);
    EXPECT_FALSE(catalog.getProducts().empty());
    EXPECT_FALSE(apCatalog.getProducts().empty());
}

TEST_F(CatalogTest, ACatalogGoneBeforeItsAnswerHearsNothing)
{
    ASSERT_TRUE(backend().addFault(kCatalogPath, delayed(300)));
    bool called = false;
    {
        // The inner block destroys the catalog while the delayed answer is still outstanding.
        Catalog catalog(session(), "", service());
        catalog.fetch("Simulator", [&](const CatalogService::ProductList&) { called = true; },
                      [&](const std::string&) { called = true; });
    }
    // Waits well beyond the delay set above, so a callback that wrongly survived the catalog would
    // have run by now.
    pumpFor(std::chrono::milliseconds(800));
    EXPECT_FALSE(called);
}

TEST_F(CatalogTest, CatalogsNeedAnIdentity)
{
    for (const auto& make : {std::function<void()>([&] { Catalog(nullptr, "b", service()); }),
                             std::function<void()>([&] { ApCatalog(nullptr, "b", service()); })}) {
        try {
            make();
            ADD_FAILURE() << "no exception";
        } catch (const zcs::Exception& error) {
            // Both constructors must throw the same text, so ApCatalog's message also begins with
            // "Catalog".
            EXPECT_STREQ(error.what(), "Catalog: Identity is null.");
        }
    }
}

TEST_F(CatalogTest, SendUpdateFollowsTheLastAnswerThatCarriesIt)
{
    ApCatalog apCatalog(session(), "", service());
    // The steps build on each other through one ApCatalog. A null leaves the flag as it was: false
    // at the first step, because nothing has set it yet, but true at the third, because the second
    // set it. Reordering them changes the expected values.
    const std::pair<const char*, bool> steps[] = {
        {R"({"sendUpdate":null})", false},
        {R"({"sendUpdate":true})", true},
        {R"({"sendUpdate":null})", true},
        {R"({"sendUpdate":false})", false},
    };
    for (const auto& [script, expected] : steps) {
        ASSERT_TRUE(control("PUT", "/_control/apcatalog", script));
        ASSERT_TRUE(fetch(apCatalog).products);
        EXPECT_EQ(apCatalog.shouldSendUpdate(), expected) << script;
    }
}

TEST_F(CatalogTest, TheStoresDataGoesBackInTheModeOfTheFirstProduct)
{
    ApCatalog apCatalog(session(), "bundle.id", service());
    // The first product has an unformatted price and a currency, which selects currency mode. The
    // second has just a localized price, so its price is reported as empty.
    const CatalogService::ProductList currency = {priced("a", "0.99", "EUR", "0,99 €", "DE"),
                                                   priced("sub", "", "", "2,99 €", "DE")};
    // The first product has just a localized price and a country, which selects country mode. The
    // second's unformatted "1.99" does not count there and is reported as empty.
    const CatalogService::ProductList country = {priced("a", "", "", "0,99 €", "DE"), priced("b", "1.99", "", "", "")};
    // The first product has a currency and a country but neither form of price, so no mode fits
    // and nothing is sent, although the second one has an unformatted price.
    const CatalogService::ProductList noPrices = {priced("a", "", "EUR", "", "DE"), priced("b", "1.99", "EUR", "", "")};

    // No fetch has run yet, so no answer has asked for an update and the call must send nothing.
    apCatalog.updateCatalog("Simulator", currency, {"gone"});
    EXPECT_EQ(reportsAfterAWhile().size(), 0u) << "not asked to";

    ASSERT_TRUE(control("PUT", "/_control/apcatalog", R"({"sendUpdate":true})"));
    // The wish for an update travels with the catalog answer, so it takes a fetch to reach
    // apCatalog.
    ASSERT_TRUE(fetch(apCatalog).products);
    // A rejected id alone is not enough for a report when the product list is empty.
    apCatalog.updateCatalog("Simulator", {}, {"gone"});
    apCatalog.updateCatalog("Simulator", noPrices, {});
    EXPECT_EQ(reportsAfterAWhile().size(), 0u) << "nothing to report";

    apCatalog.updateCatalog("Simulator", currency, {"gone", "lost"});
    // Waiting for the first report before sending the second fixes their order, on which the
    // indexes 0 and 1 below rely.
    ASSERT_TRUE(pump([] { return catalogReports().size() == 1; }));
    apCatalog.updateCatalog("Simulator", country, {});
    ASSERT_TRUE(pump([] { return catalogReports().size() == 2; }));

    const Json::Value reports = catalogReports();
    const Json::Value& first = reports[0]["body"];
    EXPECT_EQ(reports[0]["provider"].asString(), "Simulator");
    EXPECT_EQ(first["bundleId"].asString(), "bundle.id");
    EXPECT_EQ(first["currencyCode"].asString(), "EUR");
    // The first product also has the country "DE", but a report carries the code of its own mode
    // and not the other.
    EXPECT_FALSE(first.isMember("countryCode"));
    ASSERT_EQ(first["products"].size(), 2u);
    EXPECT_EQ(first["products"][0]["storeProductId"].asString(), "a");
    EXPECT_EQ(first["products"][0]["storeProductName"].asString(), "a name");
    EXPECT_EQ(first["products"][0]["storeProductDescription"].asString(), "a text");
    EXPECT_EQ(first["products"][0]["storeProductPrice"].asString(), "0.99");
    EXPECT_TRUE(first["products"][0]["consumable"].asBool());
    EXPECT_EQ(first["products"][1]["storeProductPrice"].asString(), "") << "a later product without the price";
    EXPECT_FALSE(first["products"][1]["consumable"].asBool());
    ASSERT_EQ(first["notFoundStoreProductIds"].size(), 2u);
    EXPECT_EQ(first["notFoundStoreProductIds"][0].asString(), "gone");
    EXPECT_EQ(first["notFoundStoreProductIds"][1].asString(), "lost");

    const Json::Value& second = reports[1]["body"];
    EXPECT_EQ(second["countryCode"].asString(), "DE");
    EXPECT_FALSE(second.isMember("currencyCode"));
    // In country mode the price goes out as the localized text, with its comma and currency sign,
    // not as a plain number.
    EXPECT_EQ(second["products"][0]["storeProductPrice"].asString(), "0,99 €");
    EXPECT_EQ(second["products"][1]["storeProductPrice"].asString(), "");
    EXPECT_EQ(second["notFoundStoreProductIds"].size(), 0u);
}

} // namespace
