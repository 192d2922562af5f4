/*
 * Checks how a product is read from JSON text, written back to it, copied, swapped and moved, and
 * how product types and subscription periods convert to and from text. The tests build products
 * straight from literal JSON and compare their getters with expected values, often row by row from
 * a table. No server takes part: the shared cloud environment is used for its log. That log
 * outlives a single test, so the fixture notes where its own records begin and counts errors from
 * there.
 */
#include "zcs/core/tests/CloudServiceFixture.h"
#include "zcs/payment/Product.h"

#include <gtest/gtest.h>

namespace {

using Product = zcs::Payment::Product;
using Period = zcs::Payment::SubscriptionPeriod;

// Every field of the two products, as one text per field.
void expectSameProduct(const Product& _actual, const Product& _expected)
{
    // These are EXPECT checks, not ASSERT, so one run shows all the fields that differ instead of
    // stopping at the first.
    EXPECT_EQ(_actual.getProductId(), _expected.getProductId());
    EXPECT_EQ(_actual.getStoreProductId(), _expected.getStoreProductId());
    EXPECT_EQ(_actual.getProductType(), _expected.getProductType());
    EXPECT_EQ(_actual.getProductToken(), _expected.getProductToken());
    EXPECT_EQ(_actual.getClientDataJSON(), _expected.getClientDataJSON());
    EXPECT_EQ(_actual.getProviderDataJSON(), _expected.getProviderDataJSON());
    EXPECT_EQ(_actual.getStoreProductName(), _expected.getStoreProductName());
    EXPECT_EQ(_actual.getReferenceName(), _expected.getReferenceName());
    EXPECT_EQ(_actual.getReferencePrice(), _expected.getReferencePrice());
    EXPECT_EQ(_actual.getStoreProductDescription(), _expected.getStoreProductDescription());
    EXPECT_EQ(_actual.getLocalizedPrice(), _expected.getLocalizedPrice());
    EXPECT_EQ(_actual.getUnformattedPrice(), _expected.getUnformattedPrice());
    EXPECT_EQ(_actual.getCurrencyCode(), _expected.getCurrencyCode());
    EXPECT_EQ(_actual.getCountryCode(), _expected.getCountryCode());
    EXPECT_EQ(_actual.getProviderData(), _expected.getProviderData());
    EXPECT_EQ(_actual.getClientData(), _expected.getClientData());
    EXPECT_EQ(_actual.getSubscriptionPeriod().numberOfUnits, _expected.getSubscriptionPeriod().numberOfUnits);
    EXPECT_EQ(_actual.getSubscriptionPeriod().periodUnit, _expected.getSubscriptionPeriod().periodUnit);
}

class ProductTest : public testing::Test {
protected:
    // Records of earlier tests stay in the log. The number already there is the index of the first
    // record that this test can cause.
    void SetUp() override { m_firstRecord = CloudTestEnvironment::get().log().records().size(); }

    // Errors logged since the test began with the text.
    std::size_t errorsWith(const std::string& _text)
    {
        std::size_t count = 0;
        const auto records = CloudTestEnvironment::get().log().records();
        for (std::size_t i = m_firstRecord; i < records.size(); ++i) {
            // The condition adds 0 or 1: a record counts when it has Error level and holds the
            // text anywhere in its message.
            count += records[i].level == lang::log::Error && records[i].message.find(_text) != std::string::npos;
        }
        return count;
    }

    std::size_t m_firstRecord = 0;
};

TEST_F(ProductTest, MembersAreReadByPreferenceAndTypeAsTheTableSays)
{
    struct Case {
        const char* json;
        const char* productId;
        const char* storeProductId;
        Product::ProductType type;
        const char* referenceName;
        const char* localizedPrice;
        float referencePrice;
    };
    // Each row pits members against each other. clientProductId beats productId, storeProductId
    // beats providerProductId, and with neither store id the product id is used, so "a" gives "a"
    // twice. A subscriptionType makes the product AUTORENEWABLE even beside "consumable":false and
    // "productType":"CONSUMABLE". The price in providerInfo beats localizedPrice, so "1 €" and "x"
    // give "x".
    const Case cases[] = {
        {R"({"productId":"a","consumable":true,"referencePrice":1.5})", "a", "a", Product::CONSUMABLE, "", "", 1.5f},
        {R"({"clientProductId":"c","productId":"p","providerProductId":"pp","productType":"consumable"})", "c", "pp",
         Product::CONSUMABLE, "", "", 0.0f},
        {R"({"productId":"p","storeProductId":"s","providerProductId":"pp","productType":"AUTORENEWABLE"})", "p", "s",
         Product::AUTORENEWABLE, "", "", 0.0f},
        {R"({"productId":"p","productType":"NONCONSUMABLE","name":"n"})", "p", "p", Product::NONCONSUMABLE, "n", "",
         0.0f},
        {R"({"productId":"p","subscriptionType":"monthly","consumable":false,"productType":"CONSUMABLE"})", "p", "p",
         Product::AUTORENEWABLE, "", "", 0.0f},
        {R"({"productId":"p","consumable":false,"referenceName":"r","name":"n"})", "p", "p", Product::NONCONSUMABLE,
         "r", "", 0.0f},
        {R"({"productId":"p","consumable":true,"localizedPrice":"1 €","providerInfo":{"price":"x"}})", "p", "p",
         Product::CONSUMABLE, "", "x", 0.0f},
        // Members of another type count as absent.
        {R"({"clientProductId":5,"productId":"p","consumable":true,"referencePrice":"2","localizedPrice":3})", "p",
         "p", Product::CONSUMABLE, "", "", 0.0f},
    };
    for (const Case& c : cases) {
        const Product product(c.json);
        EXPECT_EQ(product.getProductId(), c.productId) << c.json;
        EXPECT_EQ(product.getStoreProductId(), c.storeProductId) << c.json;
        EXPECT_EQ(product.getProductType(), c.type) << c.json;
        EXPECT_EQ(product.getReferenceName(), c.referenceName) << c.json;
        EXPECT_EQ(product.getLocalizedPrice(), c.localizedPrice) << c.json;
        // Exact comparison of floats works here because the table holds just 1.5 and 0, which
        // binary floats represent exactly.
        EXPECT_EQ(product.getReferencePrice(), c.referencePrice) << c.json;
    }
    // The last row has a number as clientProductId and a text as referencePrice. Both are passed
    // over in silence, so even that row must log nothing.
    EXPECT_EQ(errorsWith("failed to parse"), 0u);
}

TEST_F(ProductTest, AProductThatCannotBeReadIsLoggedAndKeepsWhatWasReadBefore)
{
    // Unlike the ids above, a "consumable" flag of the wrong type is an error and ends the
    // reading. The id and the token have been read by then and stay, while price, currency and
    // provider data are still at their empty defaults.
    const Product wrongFlag(
        R"({"productId":"p","productToken":"t","consumable":"true","localizedPrice":"1","currencyCode":"EUR","providerData":{"a":"b"}})");
    EXPECT_EQ(wrongFlag.getProductId(), "p");
    EXPECT_EQ(wrongFlag.getProductToken(), "t");
    EXPECT_EQ(wrongFlag.getLocalizedPrice(), "");
    EXPECT_EQ(wrongFlag.getCurrencyCode(), "");
    EXPECT_TRUE(wrongFlag.getProviderData().empty());
    EXPECT_EQ(wrongFlag.getProviderDataJSON(), "");

    // Without clientProductId or productId the text is refused as a whole: even the store id,
    // which is present, isn't taken over.
    const Product noId(R"({"storeProductId":"s","consumable":true})");
    EXPECT_EQ(noId.getStoreProductId(), "");
    const Product notAnObject("[1]");
    const Product notJson("{\"productId\":");
    EXPECT_EQ(notJson.getProductId(), "");
    // One error for each of the four texts: the flag of the wrong type, the object without an id,
    // the array and the cut-off text.
    EXPECT_EQ(errorsWith("failed to parse"), 4u);
    EXPECT_EQ(errorsWith("{\"productId\": failed to parse"), 1u) << "the text is named";
}

TEST_F(ProductTest, DataObjectsKeepTheirTextAndTextsOfTheirMembers)
{
    const Product product(
        R"({"productId":"p","consumable":true,"providerData":{"price":"0,99 €","tier":3,"extra":{"b":[1,2],"a":null}},)"
        R"("clientData":{"gold":120}})");
    EXPECT_EQ(product.getProviderDataJSON(), R"({"extra":{"a":null,"b":[1,2]},"price":"0,99 \u20AC","tier":3})");
    // In the map a text member appears without quotes and with its real euro sign. Other members
    // appear as compact JSON, so the number 3 becomes "3" and the object keeps its braces.
    const std::map<std::string, std::string> providerData = {
        {"extra", R"({"a":null,"b":[1,2]})"}, {"price", "0,99 €"}, {"tier", "3"}};
    EXPECT_EQ(product.getProviderData(), providerData);
    EXPECT_EQ(product.getClientData(), (std::map<std::string, std::string>{{"gold", "120"}}));
}

TEST_F(ProductTest, CopiesAndTheJsonTextKeepEveryField)
{
    // The values differ from the defaults for all the getters that expectSameProduct compares,
    // such as a type other than CONSUMABLE and a period in weeks. A field that copying or toJSON
    // forgets would otherwise compare equal by luck.
    Product full(
        R"({"clientProductId":"gold_1","storeProductId":"store.gold_1","productToken":"tok","referenceName":"Gold",)"
        R"("consumable":false,"unformattedPrice":"0.99","currencyCode":"EUR","countryCode":"DE","referencePrice":0.99,)"
        R"("providerData":{"tier":1},"clientData":{"gold":"120"},)"
        R"("providerInfo":{"name":"Store Gold","price":"0,99 €","description":"Shiny"},)"
        R"("subscriptionPeriod":{"numberOfUnits":3,"periodUnit":"WEEK"}})");
    // Guards the comparisons below: if the text failed to parse, empty products would be compared
    // with empty products and agree.
    ASSERT_EQ(full.getStoreProductName(), "Store Gold");
    const Product copy(full);
    expectSameProduct(copy, full);
    // The round trip holds only while toJSON writes members under names that the constructor
    // reads. It also needs 0.99 to come back as the very same float.
    expectSameProduct(Product(full.toJSON()), full);
    // An object without an id can't be read, yet the product it leaves behind must still be a
    // valid target for assignment.
    Product assigned("{}");
    assigned = full;
    expectSameProduct(assigned, full);

    Product other(R"({"productId":"other","consumable":true})");
    other.swap(assigned);
    EXPECT_EQ(assigned.getProductId(), "other");
    EXPECT_EQ(other.getProductId(), "gold_1");
    Product moved(std::move(other));
    // The comparison is with full, because other has been moved from and its contents can no
    // longer be relied on.
    expectSameProduct(moved, full);
}

TEST_F(ProductTest, TheJsonTextOfABareProductStillHasTokenAndPeriod)
{
    const Product bare(R"({"productId":"p","consumable":true})");
    // Empty members are left out, but the token and the period are written even when unset. The
    // "consumable" flag comes back as productType, and the store id, which fell back to "p", as
    // providerProductId.
    EXPECT_EQ(bare.toJSON(), R"({"productId":"p","productToken":"","productType":"CONSUMABLE",)"
                             R"("providerProductId":"p","subscriptionPeriod":{"numberOfUnits":0,"periodUnit":"DAY"}})");
    Product priced(R"({"productId":"p","consumable":true,"referencePrice":0.99})");
    priced.setStoreInfo("Name", "", "Text", "", "", "");
    // The empty price passed to setStoreInfo leaves no member in providerInfo. The float must be
    // written as 0.99: widened to double and printed in full it would read 0.9900000095367432.
    EXPECT_EQ(priced.toJSON(), R"({"productId":"p","productToken":"","productType":"CONSUMABLE",)"
                               R"("providerInfo":{"description":"Text","name":"Name"},"providerProductId":"p",)"
                               R"("referencePrice":0.99,"subscriptionPeriod":{"numberOfUnits":0,"periodUnit":"DAY"}})");
}

TEST_F(ProductTest, TypesAndPeriodsConvertByTheirTables)
{
    EXPECT_EQ(Product::productTypeToString(2), "AUTORENEWABLE");
    EXPECT_EQ(Product::productTypeToString(1), "NONCONSUMABLE");
    EXPECT_EQ(Product::productTypeToString(0), "CONSUMABLE");
    EXPECT_EQ(Product::productTypeToString(7), "CONSUMABLE");
    EXPECT_EQ(Product::productTypeFromString("NONCONSUMABLE"), Product::NONCONSUMABLE);
    // Names are matched with their case, so the lower-case name isn't found and gives CONSUMABLE,
    // the same default as the unknown number 7 above.
    EXPECT_EQ(Product::productTypeFromString("autorenewable"), Product::CONSUMABLE);

    struct Case {
        const char* json;
        uint32_t units;
        Period::PeriodUnit unit;
    };
    // Each member is read on its own and falls back to 0 or DAY when it is absent, unknown or of
    // another type. A text "2" isn't turned into a number, so that row has 0 units.
    const Case cases[] = {
        {R"({"numberOfUnits":3,"periodUnit":"MONTH"})", 3, Period::MONTH},
        {R"({"numberOfUnits":1,"periodUnit":"YEAR"})", 1, Period::YEAR},
        {R"({"periodUnit":"FORTNIGHT"})", 0, Period::DAY},
        {R"({"numberOfUnits":"2","periodUnit":1})", 0, Period::DAY},
        {"[2]", 0, Period::DAY},
        {"not json", 0, Period::DAY},
    };
    for (const Case& c : cases) {
        const Period period = Product::subscriptionPeriodFromJSON(c.json);
        EXPECT_EQ(period.numberOfUnits, c.units) << c.json;
        EXPECT_EQ(period.periodUnit, c.unit) << c.json;
    }
    EXPECT_EQ(errorsWith("not json failed to parse"), 1u);
    EXPECT_EQ(Product::subscriptionPeriodToJSON({2, Period::WEEK}), R"({"numberOfUnits":2,"periodUnit":"WEEK"})");
    // A unit outside the table is written as "DAY", the same default that reading uses, while the
    // number of units is kept.
    EXPECT_EQ(Product::subscriptionPeriodToJSON({1, static_cast<Period::PeriodUnit>(9)}),
              R"({"numberOfUnits":1,"periodUnit":"DAY"})");
}

} // namespace
