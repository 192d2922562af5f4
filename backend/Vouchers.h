#pragma once
#include "backend/Store.h"

#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>

namespace backend {

// The wallet's vouchers: what each player owns and has not used yet, per payment
// provider (a voucher without provider, from a code or a gift, shows for every
// provider). Added by validated purchases, redeemed codes and gifts; removed when
// consumed.
class Vouchers {
public:
    struct Voucher {
        int64_t player = 0;
        std::optional<std::string> provider;
        std::string productId;
        bool consumable = true;
        std::string sourceType; // "purchase", "reward", "donation", "codes"
        std::string sourceId;
        Json::Value clientData; // an object, or null for none
    };

    explicit Vouchers(Store& _store);

    // Creates the table where it is missing.
    static void ensureSchema(Store& _store);

    // The new voucher's id ("voucher-<n>", or the id given).
    std::string add(const Voucher& _voucher, const std::optional<std::string>& _id = std::nullopt);
    // {"vouchers": [{"id", "productId", "consumable", "sourceType", "sourceId", "clientData"}]}
    // of the player for the provider.
    Json::Value listFor(int64_t _player, const std::string& _provider);
    enum class Consumed { Done, NotOwned, NotConsumable };
    // Removes the player's voucher of the id for the provider when it is consumable,
    // in one transaction: of two consumes of one voucher only one is Done.
    Consumed consume(int64_t _player, const std::string& _provider, const std::string& _id);

private:
    Store& m_store;
};

} // namespace backend
