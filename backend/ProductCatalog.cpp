/*
 * Parses the built-in catalog text on the first call of instance() and keeps its two arrays for
 * lookups by provider or by token.
 */
#include "backend/ProductCatalog.h"

#include "backend/Endpoints.h"

#include <stdexcept>

namespace backend {

namespace {

const char* const kRewardProvider = "Reward";

} // namespace

const ProductCatalog& ProductCatalog::instance()
{
    static const ProductCatalog catalog;
    return catalog;
}

ProductCatalog::ProductCatalog()
{
    std::string errors;
    const std::optional<Json::Value> root = parseJson(catalogText(), &errors);
    // The object test comes before the members are read, as jsoncpp's [] on a value such as an
    // array fails.
    if (!root || !root->isObject() || !(*root)["products"].isArray() || !(*root)["rewards"].isArray())
        throw std::runtime_error("catalog.json is not {\"products\": [...], \"rewards\": [...]}: " + errors);
    m_products = (*root)["products"];
    m_rewards = (*root)["rewards"];
}

const Json::Value& ProductCatalog::productsFor(const std::string& _provider) const
{
    // An unknown or empty provider also gets the store products.
    return _provider == kRewardProvider ? m_rewards : m_products;
}

const Json::Value* ProductCatalog::findByToken(const std::string& _token) const
{
    // Products are searched first, so they win over a reward with the same token. The pointer
    // leads into the members and stays valid with the catalog.
    for (const Json::Value* list : {&m_products, &m_rewards}) {
        for (const Json::Value& product : *list) {
            if (product["productToken"].isString() && product["productToken"].asString() == _token)
                return &product;
        }
    }
    return nullptr;
}

} // namespace backend
