#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"
#include "backend/ProductCatalog.h"
#include "backend/Signing.h"
#include "backend/Vouchers.h"

#include <deque>
#include <memory>
#include <mutex>

namespace backend {

namespace {

const char* const kPurchased = "Purchased";
const char* const kStoreProvider = "iOSStore";
// A store receipt is a small file; a larger one is refused unread.
constexpr size_t kMaxReceiptText = 1 << 20;

// The receipt states the next purchases get, in order; "Purchased" once it runs dry.
struct ReceiptScript {
    std::mutex mutex;
    std::deque<std::string> statuses;

    std::string next()
    {
        std::lock_guard lock(mutex);
        if (statuses.empty())
            return kPurchased;
        std::string status = std::move(statuses.front());
        statuses.pop_front();
        return status;
    }
};

// {"productToken": text, "provider": text, "providerReceipt": {texts}}.
bool isPurchase(const Json::Value& _body)
{
    if (!_body["productToken"].isString() || !_body["provider"].isString() || !_body["providerReceipt"].isObject())
        return false;
    for (const Json::Value& value : _body["providerReceipt"]) {
        if (!value.isString())
            return false;
    }
    return true;
}

// The store provider sends {"receipt-data": base64 of the store's receipt file, "product_id"}; the
// receipt, {"purchases": [{"transactionId", "productId"}]}, must hold a purchase of that product,
// and that product must be the catalog product's.
bool storeReceiptHolds(const Json::Value& _providerReceipt, const Json::Value& _product)
{
    const std::string encoded = _providerReceipt["receipt-data"].asString();
    const std::string productId = _providerReceipt["product_id"].asString();
    if (encoded.empty() || encoded.size() > kMaxReceiptText || productId != _product["providerProductId"].asString())
        return false;
    const std::optional<std::string> text = base64Decode(encoded);
    if (!text)
        return false;
    const std::optional<Json::Value> receipt = parseJson(*text);
    if (!receipt || !receipt->isObject() || !(*receipt)["purchases"].isArray())
        return false;
    for (const Json::Value& purchase : (*receipt)["purchases"]) {
        if (purchase.isObject() && purchase["productId"].isString() && purchase["productId"].asString() == productId)
            return true;
    }
    return false;
}

} // namespace

void addPaymentBrokerEndpoints(Endpoints& _endpoints)
{
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS broker_receipts (id INTEGER PRIMARY KEY, player INTEGER NOT NULL,"
        " provider TEXT NOT NULL, product_token TEXT NOT NULL, product_id TEXT, status TEXT NOT NULL,"
        " voucher TEXT);");
    Vouchers::ensureSchema(_endpoints.backend().store());
    auto script = std::make_shared<ReceiptScript>();

    // Validates a store purchase of the player: {"receipt": {"status", "receiptId"}} and, when
    // the purchase counts, the voucher it credits, {"voucher": {"id"}}. An unknown product
    // token is a failed receipt.
    _endpoints.post("/wallet/3.0/paymentBroker/purchase", forPlayer([script](Exchange& _exchange, int64_t _player) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        if (!isPurchase(*body)) {
            _exchange.replyError(400, "a purchase has texts productToken and provider and a providerReceipt"
                                      " object of texts");
            return;
        }
        const Json::Value* product = ProductCatalog::instance().findByToken((*body)["productToken"].asString());
        const bool receiptHolds = (*body)["provider"].asString() != kStoreProvider
            || (product != nullptr && storeReceiptHolds((*body)["providerReceipt"], *product));
        const std::string status = product != nullptr && receiptHolds ? script->next() : "Failed";
        Store& store = _exchange.backend.store();
        const int64_t id = store.execute(
            "INSERT INTO broker_receipts (player, provider, product_token, product_id, status) VALUES (?, ?, ?, ?, ?)",
            {std::to_string(_player), (*body)["provider"].asString(), (*body)["productToken"].asString(),
             product != nullptr ? Store::Value((*product)["clientProductId"].asString()) : std::nullopt, status});
        Json::Value answer(Json::objectValue);
        answer["receipt"]["status"] = status;
        answer["receipt"]["receiptId"] = "receipt-" + std::to_string(id);
        if (status == kPurchased) {
            const std::string voucher = "voucher-" + std::to_string(id);
            store.execute("UPDATE broker_receipts SET voucher = ? WHERE id = ?", {voucher, std::to_string(id)});
            // The wallet lists it for the provider until it is consumed.
            Vouchers::Voucher credited;
            credited.player = *_exchange.player;
            credited.provider = (*body)["provider"].asString();
            credited.productId = (*product)["clientProductId"].asString();
            credited.consumable = (*product).get("consumable", true).asBool();
            credited.sourceType = "purchase";
            credited.sourceId = answer["receipt"]["receiptId"].asString();
            credited.clientData = (*product)["clientData"];
            Vouchers(store).add(credited, voucher);
            answer["voucher"]["id"] = voucher;
        }
        _exchange.reply(200, answer);
    }));

    // The receipt states of the next purchases: {"receiptStatuses": [texts]} replaces the list.
    _endpoints.controlPut("/_control/broker", [script](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const Json::Value& statuses = (*body)["receiptStatuses"];
        bool valid = statuses.isArray();
        for (const Json::Value& status : statuses)
            valid = valid && status.isString();
        if (!valid) {
            _exchange.replyError(400, "\"receiptStatuses\" is an array of texts");
            return;
        }
        std::lock_guard lock(script->mutex);
        script->statuses.clear();
        for (const Json::Value& status : statuses)
            script->statuses.push_back(status.asString());
        _exchange.response.status = 204;
    });
}

} // namespace backend
