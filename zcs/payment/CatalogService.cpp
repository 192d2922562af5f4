/*
 * Turns a parsed catalog answer into the provider's product list, building one product from each
 * array element and keeping the answer's order, so an empty array gives an empty list.
 */
#include "zcs/payment/CatalogService.h"

#include "tarnel/modules/util/JSON.h"

namespace zcs {

CatalogService::ProductList CatalogService::readProducts(const util::JSON& _root)
{
    const util::JSON* products = _root.find("products");
    const util::JSON::array_t& elements =
        products != nullptr && products->getType() == util::JSON::Array ? products->asArray() : _root.asArray();
    ProductList list;
    list.reserve(elements.size());
    for (const util::JSON& element : elements)
        list.emplace_back(element);
    return list;
}

} // namespace zcs
