/*
 * Reads one body with two catalog parsers, gathers the products of both and checks that each
 * product's JSON is stable when read back.
 */
#include "tools/fuzz/FuzzTargets.h"
#include "zcs/payment/Catalog.h"
#include "zcs/payment/PaymentAnswers.h"
#include "zcs/payment/Product.h"

#include <exception>
#include <string>

namespace Kelvane::Tools {

int FuzzCatalog(const uint8_t* _data, size_t _size)
{
    const std::string body(reinterpret_cast<const char*>(_data), _size);
    std::vector<zcs::Payment::Product> products;
    try {
        products = zcs::Catalog::parseCatalog(body);
    } catch (const std::exception&) {
    }
    // A try of its own, so a body the first parser refuses still reaches the second. Products
    // already gathered are kept.
    try {
        for (zcs::Payment::Product& product : zcs::payment::readProviderCatalog(body).products)
            products.push_back(std::move(product));
    } catch (const std::exception&) {
    }
    // Each product's text reads back into the same product.
    for (const zcs::Payment::Product& product : products) {
        // Texts are compared, not products. This stands outside the try blocks, so an exception
        // from reading a product's own text is not swallowed.
        const std::string text = product.toJSON();
        if (zcs::Payment::Product(text).toJSON() != text)
            FuzzFinding();
    }
    return 0;
}

// Three products with different members, since one product could not show every type.
std::vector<std::vector<uint8_t>> CatalogSeeds()
{
    const std::string catalog = R"({"sendUpdate":true,"products":[
        {"productId":"gold","consumable":true,"referencePrice":1.5,"referenceName":"Gold","name":"n"},
        {"clientProductId":"c","productId":"p","providerProductId":"pp","productType":"AUTORENEWABLE",
         "subscriptionType":"monthly","localizedPrice":"1 €","providerInfo":{"price":"x"},"token":"t"},
        {"productId":"noads","productType":"NONCONSUMABLE","clientData":{"k":[1,2]}}]})";
    return {std::vector<uint8_t>(catalog.begin(), catalog.end())};
}

} // namespace Kelvane::Tools
