#pragma once
#include "zcs/payment/Payment.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace zcs {

// Something the player owns at the backend and has not used yet (a validated
// purchase, a reward, a donation, a redeemed code), as the wallet read it. A value:
// copies own their data alone.
class Payment::Voucher {
public:
    enum SourceType : int32_t { PURCHASE = 0, REWARD = 1, DONATION = 2, CODES = 3, OTHER = 4 };

    // _clientDataJSON, when not empty, also fills the client data map: the members of
    // a JSON object (strings as they stand, other values as their compact JSON text,
    // empty names skipped); any other JSON value gives an empty map. Text that is not
    // JSON throws util::JSON::ParseError.
    Voucher(const std::string& _id, const std::string& _productId, bool _consumable, bool _subscription,
            const std::string& _clientDataJSON, int32_t _sourceType, const std::string& _sourceId, int64_t _expires);
    Voucher(const Voucher& _other);
    Voucher& operator=(const Voucher& _other);
    ~Voucher();

    const std::string& getId() const;
    const std::string& getProductId() const;
    bool isConsumable() const;
    bool isSubscription() const;
    // The compact JSON text of the client data; empty when the wallet gave none.
    const std::string& getClientData() const;
    const std::map<std::string, std::string>& getClientDataMap() const;
    int32_t getSourceType() const;
    const std::string& getSourceId() const;
    int64_t getExpires() const;

    // "purchase", "reward", "donation", "codes"; "other" for every other value.
    static std::string sourceTypeToString(int32_t _type);
    // The table's names in any case ("Reward" gives REWARD); OTHER for any other text.
    static SourceType sourceTypeFromString(const std::string& _text);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
