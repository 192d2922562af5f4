/*
 * Stores vouchers in the wallet_vouchers table and answers for one player and payment provider at
 * a time. Listing and consuming share one SQL condition, so both apply the same rule of who owns a
 * voucher. Adding derives the voucher's id from its row number unless the caller gives one, and
 * consuming looks up and deletes within one transaction. ensureSchema must have run on the store
 * before the other methods use the table.
 */
#include "backend/Vouchers.h"

#include "backend/Endpoints.h"

namespace backend {

namespace {

// A NULL provider does not equal a bound value in SQL, so vouchers meant for every provider need
// the IS NULL branch. The two placeholders take the player first and then the provider.
const char* const kForProvider = "player = ? AND (provider IS NULL OR provider = ?)";

} // namespace

Vouchers::Vouchers(Store& _store) : m_store(_store) {}

void Vouchers::ensureSchema(Store& _store)
{
    _store.ensureSchema(
        "CREATE TABLE IF NOT EXISTS wallet_vouchers (row INTEGER PRIMARY KEY, id TEXT UNIQUE, player INTEGER NOT NULL,"
        " provider TEXT, product_id TEXT NOT NULL, consumable INTEGER NOT NULL, source_type TEXT NOT NULL,"
        " source_id TEXT NOT NULL, client_data TEXT);");
}

std::string Vouchers::add(const Voucher& _voucher, const std::optional<std::string>& _id)
{
    const int64_t row = m_store.execute(
        "INSERT INTO wallet_vouchers (id, player, provider, product_id, consumable, source_type, source_id,"
        " client_data) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {_id, std::to_string(_voucher.player), _voucher.provider, _voucher.productId,
         std::string(_voucher.consumable ? "1" : "0"), _voucher.sourceType, _voucher.sourceId,
         _voucher.clientData.isObject() ? Store::Value(compactJson(_voucher.clientData)) : std::nullopt});
    if (_id)
        return *_id;
    // The row number is known only after the insert, so the row first goes in with a NULL id,
    // which UNIQUE allows more than once in SQLite. Row 7 then becomes "voucher-w7".
    const std::string id = "voucher-w" + std::to_string(row);
    m_store.execute("UPDATE wallet_vouchers SET id = ? WHERE row = ?", {id, std::to_string(row)});
    return id;
}

Json::Value Vouchers::listFor(int64_t _player, const std::string& _provider)
{
    Json::Value list(Json::arrayValue);
    for (const Store::Row& row :
         m_store.query(std::string("SELECT id, product_id, consumable, source_type, source_id, client_data FROM"
                                   " wallet_vouchers WHERE ") +
                           kForProvider + " ORDER BY row LIMIT ?",
                       {std::to_string(_player), _provider, std::to_string(limits::kWalletPage)})) {
        Json::Value voucher(Json::objectValue);
        voucher["id"] = row[0].value_or("");
        voucher["productId"] = row[1].value_or("");
        voucher["consumable"] = row[2].value_or("0") == "1";
        voucher["sourceType"] = row[3].value_or("");
        voucher["sourceId"] = row[4].value_or("");
        if (row[5]) {
            if (std::optional<Json::Value> data = parseJson(*row[5]))
                voucher["clientData"] = *data;
        }
        list.append(voucher);
    }
    Json::Value answer(Json::objectValue);
    answer["vouchers"] = list;
    return answer;
}

Vouchers::Consumed Vouchers::consume(int64_t _player, const std::string& _provider, const std::string& _id)
{
    Consumed consumed = Consumed::NotOwned;
    m_store.transaction([&] {
        const std::vector<Store::Row> rows = m_store.query(
            std::string("SELECT consumable FROM wallet_vouchers WHERE id = ? AND ") + kForProvider,
            {_id, std::to_string(_player), _provider});
        // No row covers an unknown id, another player's voucher, another provider's and one
        // already consumed; all of them leave the result at NotOwned.
        if (rows.empty())
            return;
        if (rows[0][0].value_or("0") != "1") {
            consumed = Consumed::NotConsumable;
            return;
        }
        m_store.execute("DELETE FROM wallet_vouchers WHERE id = ?", {_id});
        consumed = Consumed::Done;
    });
    return consumed;
}

} // namespace backend
