#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"
#include "backend/ProductCatalog.h"
#include "backend/Signing.h"
#include "backend/Vouchers.h"
#include "platform/store/ReceiptSignature.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace backend {

namespace {

const char* const kPurchased = "Purchased";
const char* const kStoreProvider = "iOSStore";
const char* const kSimulatorProvider = "Simulator";
// A store receipt is a small file; a larger one is refused unread.
constexpr size_t kMaxReceiptText = 1 << 20;
// Each store transaction is credited once, to the player who first presented it, whatever
// provider named it.
const char* const kTransactionsTable =
    "CREATE TABLE IF NOT EXISTS broker_transactions (transaction_id TEXT PRIMARY KEY, provider TEXT NOT NULL,"
    " player INTEGER NOT NULL, receipt TEXT NOT NULL, voucher TEXT NOT NULL)";

// The receipt states the next purchases get, in order; "Purchased" once it runs dry.
struct ReceiptScript {
    std::mutex mutex;
    // Held while a purchase is credited, so two presentations of one transaction credit it once.
    std::mutex crediting;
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
// receipt is {"purchases": [{"transactionId", "productId", "signature"}]}. The transactions, in
// receipt order, of the purchases of that product signed with the store's key; none when the
// product is not the catalog product's or the receipt cannot be read.
std::vector<std::string> signedTransactions(const Json::Value& _providerReceipt, const Json::Value& _product,
                                            const std::string& _storeKey)
{
    const std::string encoded = _providerReceipt["receipt-data"].asString();
    const std::string productId = _providerReceipt["product_id"].asString();
    if (_storeKey.empty() || encoded.empty() || encoded.size() > kMaxReceiptText
        || productId != _product["providerProductId"].asString())
        return {};
    const std::optional<std::string> text = base64Decode(encoded);
    const std::optional<Json::Value> receipt = text ? parseJson(*text) : std::nullopt;
    if (!receipt || !receipt->isObject() || !(*receipt)["purchases"].isArray())
        return {};
    std::vector<std::string> transactions;
    for (const Json::Value& purchase : (*receipt)["purchases"]) {
        if (!purchase.isObject() || !purchase["transactionId"].isString() || !purchase["productId"].isString()
            || !purchase["signature"].isString() || purchase["productId"].asString() != productId)
            continue;
        const std::string transaction = purchase["transactionId"].asString();
        if (equalInConstantTime(purchase["signature"].asString(),
                                Kelvane::Store::SignPurchase(_storeKey, transaction, productId)))
            transactions.push_back(transaction);
    }
    return transactions;
}

// The simulated store sends {"productId", "transactionId", "signature"} of its one purchase.
std::vector<std::string> simulatedTransaction(const Json::Value& _providerReceipt, const Json::Value& _product,
                                              const std::string& _storeKey)
{
    const std::string productId = _providerReceipt["productId"].asString();
    const std::string transaction = _providerReceipt["transactionId"].asString();
    if (_storeKey.empty() || transaction.empty() || productId != _product["providerProductId"].asString()
        || !equalInConstantTime(_providerReceipt["signature"].asString(),
                                Kelvane::Store::SignPurchase(_storeKey, transaction, productId)))
        return {};
    return {transaction};
}

// The transactions of the purchase its provider proves; none for a provider the broker cannot check.
std::vector<std::string> provenTransactions(const Json::Value& _body, const Json::Value& _product,
                                            const std::string& _storeKey)
{
    const std::string provider = _body["provider"].asString();
    if (provider == kStoreProvider)
        return signedTransactions(_body["providerReceipt"], _product, _storeKey);
    if (provider == kSimulatorProvider)
        return simulatedTransaction(_body["providerReceipt"], _product, _storeKey);
    return {};
}

// What a receipt's transactions come to: the first not yet credited, or else the receipt and
// voucher of the player's latest credit among them (a retry after a lost answer); neither when
// another player was credited with each of them.
struct Claim {
    std::optional<std::string> fresh;
    std::optional<std::pair<std::string, std::string>> credited; // receipt id, voucher id
};

Claim claimOf(Store& _store, const std::vector<std::string>& _transactions, int64_t _player)
{
    Claim claim;
    for (const std::string& transaction : _transactions) {
        // Whichever provider named it: both stores sign the one transaction with the one key.
        const auto rows = _store.query("SELECT player, receipt, voucher FROM broker_transactions WHERE transaction_id = ?",
                                       {transaction});
        if (rows.empty()) {
            claim.fresh = transaction;
            return claim;
        }
        if (rows[0][0] == std::to_string(_player))
            claim.credited = std::make_pair(rows[0][1].value_or(""), rows[0][2].value_or(""));
    }
    return claim;
}

// An older database credited a transaction once per provider: its credits move to the table of
// one credit a transaction, the first of each kept.
void creditTransactionsOnce(Store& _store)
{
    const auto columns = _store.query("PRAGMA table_info(broker_transactions)");
    const bool byProvider = std::any_of(columns.begin(), columns.end(), [](const Store::Row& _column) {
        return _column[1] == "provider" && _column[5] != "0";
    });
    if (!byProvider)
        return;
    _store.transaction([&] {
        _store.execute("ALTER TABLE broker_transactions RENAME TO broker_transactions_by_provider");
        _store.execute(kTransactionsTable);
        _store.execute("INSERT OR IGNORE INTO broker_transactions (transaction_id, provider, player, receipt, voucher)"
                       " SELECT transaction_id, provider, player, receipt, voucher FROM broker_transactions_by_provider"
                       " ORDER BY rowid");
        _store.execute("DROP TABLE broker_transactions_by_provider");
    });
}

} // namespace

void addPaymentBrokerEndpoints(Endpoints& _endpoints)
{
    Store& schema = _endpoints.backend().store();
    creditTransactionsOnce(schema);
    schema.ensureSchema(
        "CREATE TABLE IF NOT EXISTS broker_receipts (id INTEGER PRIMARY KEY, player INTEGER NOT NULL,"
        " provider TEXT NOT NULL, product_token TEXT NOT NULL, product_id TEXT, status TEXT NOT NULL,"
        " voucher TEXT);"
        "CREATE INDEX IF NOT EXISTS broker_receipts_player ON broker_receipts (player, status);");
    schema.ensureSchema(kTransactionsTable);
    Vouchers::ensureSchema(_endpoints.backend().store());
    auto script = std::make_shared<ReceiptScript>();

    // Validates a store purchase of the player: {"receipt": {"status", "receiptId"}} and, when
    // the purchase counts, the voucher it credits, {"voucher": {"id"}}. Only the purchases of the
    // store and the simulated store signed with the store's key count, each transaction once: presented again by the player it was
    // credited to, it answers that receipt and voucher again; by another player, it fails.
    _endpoints.post("/wallet/3.0/paymentBroker/purchase", forPlayer([script](Exchange& _exchange, int64_t _player) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        if (!isPurchase(*body)) {
            _exchange.replyError(400, "a purchase has texts productToken and provider and a providerReceipt"
                                      " object of texts");
            return;
        }
        if ((*body)["productToken"].asString().size() > limits::kProductTokenBytes
            || (*body)["provider"].asString().size() > limits::kProviderBytes) {
            _exchange.replyError(400, "a productToken has at most " + std::to_string(limits::kProductTokenBytes)
                                          + " bytes and a provider at most " + std::to_string(limits::kProviderBytes));
            return;
        }
        const Json::Value* product = ProductCatalog::instance().findByToken((*body)["productToken"].asString());
        const std::string provider = (*body)["provider"].asString();
        const std::vector<std::string> transactions =
            product != nullptr ? provenTransactions(*body, *product, _exchange.backend.settings().storeKey)
                               : std::vector<std::string>();
        Store& store = _exchange.backend.store();
        std::lock_guard lock(script->crediting);
        const Claim claim = claimOf(store, transactions, _player);
        Json::Value answer(Json::objectValue);
        if (!claim.fresh && claim.credited) {
            answer["receipt"]["status"] = kPurchased;
            answer["receipt"]["receiptId"] = claim.credited->first;
            answer["voucher"]["id"] = claim.credited->second;
            _exchange.reply(200, answer);
            return;
        }
        const std::string status = claim.fresh ? script->next() : "Failed";
        const int64_t id = store.execute(
            "INSERT INTO broker_receipts (player, provider, product_token, product_id, status) VALUES (?, ?, ?, ?, ?)",
            {std::to_string(_player), (*body)["provider"].asString(), (*body)["productToken"].asString(),
             product != nullptr ? Store::Value((*product)["clientProductId"].asString()) : std::nullopt, status});
        answer["receipt"]["status"] = status;
        answer["receipt"]["receiptId"] = "receipt-" + std::to_string(id);
        // A refused purchase credits nothing: only the newest few stay, so retries cannot fill the store.
        store.execute("DELETE FROM broker_receipts WHERE player = ? AND status != ? AND id <= (SELECT id FROM"
                      " broker_receipts WHERE player = ? AND status != ? ORDER BY id DESC LIMIT 1 OFFSET ?)",
                      {std::to_string(_player), kPurchased, std::to_string(_player), kPurchased,
                       std::to_string(limits::kRefusedReceiptsPerPlayer)});
        if (status == kPurchased) {
            const std::string voucher = "voucher-" + std::to_string(id);
            store.execute("UPDATE broker_receipts SET voucher = ? WHERE id = ?", {voucher, std::to_string(id)});
            store.execute("INSERT INTO broker_transactions (provider, transaction_id, player, receipt, voucher)"
                          " VALUES (?, ?, ?, ?, ?)",
                          {provider, *claim.fresh, std::to_string(_player), answer["receipt"]["receiptId"].asString(),
                           voucher});
            // The wallet lists it for the provider until it is consumed.
            Vouchers::Voucher credited;
            credited.player = _player;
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
