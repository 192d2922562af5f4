/*
 * Stores one balance change as JSON and reads it back, forcing the amount to zero or more and
 * reporting whether the type is usable.
 */
#include "source/TQNUsers/Save/Transaction.h"

#include "source/TQNUsers/Save/SaveJson.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

void Transaction::WriteJson(Json::Value& _json) const
{
    _json["amount"] = SaveJson::Number(amount);
    _json["transactionType"] = SaveJson::Number(transactionType);
    _json["isProcessed"] = isProcessed;
    _json["id"] = SaveJson::Text(id);
}

bool Transaction::ReadJson(const Json::Value& _json)
{
    if (!_json.isObject())
        return false;
    // Amounts are never negative: the type carries the direction.
    amount = std::max(SaveJson::Read<int32_t>(_json, "amount", 0), 0);
    // A missing type reads as 0, which the final test refuses. The fields are already overwritten
    // by then, so a caller must discard the object on false.
    transactionType = SaveJson::Read<int32_t>(_json, "transactionType", 0);
    isProcessed = SaveJson::ReadBool(_json, "isProcessed", false);
    id = SaveJson::ReadText(_json, "id", Engine::String());
    return transactionType == kGain || transactionType == kSpend;
}

} // namespace Kelvane::Fizzgrove
