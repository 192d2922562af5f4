/*
 * Serves a provider's product list from the built-in catalog and collects the reports a store
 * posts back about those products. Two GET routes answer with the same list; only the app and
 * provider route adds the flag that a control PUT sets, held in memory and shared by both handlers
 * under a mutex. Posted reports go through a shape check and size limits into a table trimmed to
 * the newest ones, which the control routes list and empty.
 */
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"
#include "backend/ProductCatalog.h"
#include "backend/Tokens.h"

#include <memory>
#include <mutex>

namespace backend {

namespace {

// Capture 1 is the application and capture 2 the provider, for the GET and the POST alike; the GET
// uses only the provider.
const char* const kProviderProductsPath = "/apcatalog/1/apps/([^/]+)/providers/([^/]+)/products";

// What the provider catalog's answers carry as "sendUpdate"; nothing by default.
struct SendUpdateScript {
    std::mutex mutex;
    std::optional<bool> sendUpdate;
};

// A report is {"products": [...], "notFoundStoreProductIds": [...]} with optional texts.
bool isReport(const Json::Value& _body)
{
    // A missing member reads as null, which is no array, so both lists must be present, though
    // either may be empty.
    if (!_body["products"].isArray() || !_body["notFoundStoreProductIds"].isArray())
        return false;
    // Optional means absent: a member that is there as null fails the text check too.
    for (const char* name : {"bundleId", "currencyCode", "countryCode"}) {
        if (_body.isMember(name) && !_body[name].isString())
            return false;
    }
    for (const Json::Value& product : _body["products"]) {
        // The object check comes first because jsoncpp does not allow a lookup by name in a number
        // or a text.
        if (!product.isObject() || !product["storeProductId"].isString() || !product["consumable"].isBool())
            return false;
    }
    for (const Json::Value& id : _body["notFoundStoreProductIds"]) {
        if (!id.isString())
            return false;
    }
    return true;
}

} // namespace

void addCatalogEndpoints(Endpoints& _endpoints)
{
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS catalog_reports (id INTEGER PRIMARY KEY, app TEXT NOT NULL,"
        " provider TEXT NOT NULL, body TEXT NOT NULL, received INTEGER NOT NULL);");
    ProductCatalog::instance(); // a broken built-in catalog stops the start
    // Shared ownership keeps the script alive in the handlers after this function has returned.
    auto script = std::make_shared<SendUpdateScript>();

    // The provider's products: {"products": [...]}.
    _endpoints.get("/catalog/3.0/products", [](Exchange& _exchange) {
        if (!_exchange.request.has_param("provider")) {
            _exchange.replyError(400, "no provider");
            return;
        }
        Json::Value answer(Json::objectValue);
        answer["products"] = ProductCatalog::instance().productsFor(_exchange.request.get_param_value("provider"));
        _exchange.reply(200, answer);
    });
    // The same from the provider catalog, with "sendUpdate" when a test scripted it.
    _endpoints.get(kProviderProductsPath, [script](Exchange& _exchange) {
        Json::Value answer(Json::objectValue);
        answer["products"] = ProductCatalog::instance().productsFor(_exchange.request.matches[2].str());
        std::lock_guard lock(script->mutex);
        // Unscripted, the member is left out entirely, which a client can tell from an explicit
        // false.
        if (script->sendUpdate)
            answer["sendUpdate"] = *script->sendUpdate;
        _exchange.reply(200, answer);
    });
    // The store's data about the products, kept for tests to read; 204.
    _endpoints.post(kProviderProductsPath, [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        if (!isReport(*body)) {
            _exchange.replyError(400, "a report has \"products\" (each with \"storeProductId\" and \"consumable\")"
                                      " and \"notFoundStoreProductIds\"");
            return;
        }
        const std::string app = _exchange.request.matches[1].str();
        const std::string provider = _exchange.request.matches[2].str();
        // The raw body is measured because it is what gets stored. A malformed report gets its 400
        // before its size counts.
        if (_exchange.request.body.size() > limits::kCatalogReportBytes || app.size() > limits::kApplicationNameBytes
            || provider.size() > limits::kProviderBytes) {
            _exchange.replyError(413, "a report has at most " + std::to_string(limits::kCatalogReportBytes)
                                          + " bytes, under names of an application and a provider of a size");
            return;
        }
        Store& store = _exchange.backend.store();
        store.execute("INSERT INTO catalog_reports (app, provider, body, received) VALUES (?, ?, ?, ?)",
                      {app, provider, _exchange.request.body, std::to_string(nowMillis())});
        // Keeps the newest rows only. With a limit of 3 and ids 1 to 4, OFFSET 3 picks id 1, so 1
        // goes and 2 to 4 stay. Up to the limit the subquery yields NULL, the comparison matches
        // nothing and no row is deleted.
        store.execute("DELETE FROM catalog_reports WHERE id <= (SELECT id FROM catalog_reports ORDER BY id DESC"
                      " LIMIT 1 OFFSET ?)",
                      {std::to_string(limits::kCatalogReports)});
        _exchange.response.status = 204;
    });

    _endpoints.controlPut("/_control/apcatalog", [script](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        // An object without the member reads as null here, so it clears the script just as an
        // explicit null does.
        const Json::Value& sendUpdate = (*body)["sendUpdate"];
        if (!sendUpdate.isNull() && !sendUpdate.isBool()) {
            _exchange.replyError(400, "\"sendUpdate\" is a flag, or null for none");
            return;
        }
        std::lock_guard lock(script->mutex);
        script->sendUpdate = sendUpdate.isBool() ? std::optional<bool>(sendUpdate.asBool()) : std::nullopt;
        _exchange.response.status = 204;
    });
    _endpoints.controlGet("/_control/apcatalog/reports", [](Exchange& _exchange) {
        Json::Value answer(Json::objectValue);
        // Set before the loop so that no reports answer as an empty list.
        answer["reports"] = Json::Value(Json::arrayValue);
        for (const Store::Row& row :
             _exchange.backend.store().query("SELECT app, provider, body FROM catalog_reports ORDER BY id")) {
            Json::Value report(Json::objectValue);
            // The table declares these columns NOT NULL, so the cells are read without a check.
            report["app"] = *row[0];
            report["provider"] = *row[1];
            report["body"] = parseJson(*row[2]).value_or(Json::Value());
            answer["reports"].append(report);
        }
        _exchange.reply(200, answer);
    });
    _endpoints.controlDel("/_control/apcatalog/reports", [](Exchange& _exchange) {
        _exchange.backend.store().execute("DELETE FROM catalog_reports");
        _exchange.response.status = 204;
    });
}

} // namespace backend
