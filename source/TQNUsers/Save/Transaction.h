#pragma once
#include "engine/Core/String.h"

#include <json/value.h>

#include <cstdint>

namespace Kelvane::Fizzgrove {

// One change of a counted balance, kept until the cloud copy has it: a gain or a
// spend of an amount, with an optional text (a power-up grant's transaction text).
struct Transaction {
    enum eType : int32_t { kGain = 1, kSpend = 2 };

    int32_t amount = 0;
    int32_t transactionType = kGain;
    bool isProcessed = false;
    Engine::String id;

    Transaction() = default;
    Transaction(int32_t _amount, int32_t _type, const Engine::String& _id = Engine::String())
        : amount(_amount), transactionType(_type), id(_id)
    {
    }

    bool operator==(const Transaction& _other) const
    {
        return transactionType == _other.transactionType && amount == _other.amount && id == _other.id
            && isProcessed == _other.isProcessed;
    }
    // The signed change: +amount for a gain, -amount for a spend.
    int64_t GetChange() const { return transactionType == kSpend ? -int64_t(amount) : int64_t(amount); }

    // {"amount", "transactionType", "isProcessed", "id"}.
    void WriteJson(Json::Value& _json) const;
    // False for a record that is not an object or whose type is neither gain nor spend.
    bool ReadJson(const Json::Value& _json);
};

} // namespace Kelvane::Fizzgrove
