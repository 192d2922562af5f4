#pragma once
#include <json/json.h>

#include <string>

namespace backend {

// The text of backend/catalog.json, built into the backend: {"products": [...],
// "rewards": [...]}. "products" is what every store provider sells, "rewards" the
// products of the provider "Reward". The client's local catalog reads the same text.
const std::string& catalogText();

// The catalog text read once, for the catalog services and the payment broker.
class ProductCatalog {
public:
    // Throws std::runtime_error when the built-in text is no catalog.
    static const ProductCatalog& instance();

    // The product array the catalog services answer for a provider.
    const Json::Value& productsFor(const std::string& _provider) const;
    // The product with the token, of either list; null when none has it.
    const Json::Value* findByToken(const std::string& _token) const;

private:
    ProductCatalog();

    Json::Value m_products;
    Json::Value m_rewards;
};

} // namespace backend
