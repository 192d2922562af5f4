/*
 * Holds the balance changes that await the cloud copy: they are marked as processed, then removed
 * in a separate step, and saved as a JSON array.
 */
#include "source/TQNUsers/Save/TransactionComponent.h"

#include "engine/Core/Log.h"
#include "source/TQNUsers/Save/SaveJson.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {
constexpr const char* kTransactionsKey = "transactions";
}

void TransactionComponent::MarkAllProcessed()
{
    for (Transaction& transaction : m_transactions)
        transaction.isProcessed = true;
}

void TransactionComponent::RemoveProcessed()
{
    // A transaction added after MarkAllProcessed is still unmarked, so it survives this removal.
    std::erase_if(m_transactions, [](const Transaction& _transaction) { return _transaction.isProcessed; });
}

int64_t TransactionComponent::GetUnprocessedChange() const
{
    // Summed in 64 bits, as two gains of 2147483647 would overflow 32. An unprocessed gain of 50
    // and spend of 20 give 30.
    int64_t change = 0;
    for (const Transaction& transaction : m_transactions)
        change += transaction.isProcessed ? 0 : transaction.GetChange();
    return change;
}

void TransactionComponent::WriteJson(Json::Value& _json) const
{
    // Assigned first, so an empty list is still written as an array.
    Json::Value& list = _json[kTransactionsKey] = Json::Value(Json::arrayValue);
    for (const Transaction& transaction : m_transactions)
        transaction.WriteJson(list.append(Json::Value(Json::objectValue)));
}

void TransactionComponent::ReadJson(const Json::Value& _json)
{
    // Entries are appended to those already held; a refused one is logged and skipped without
    // losing the rest.
    for (const Json::Value& entry : SaveJson::ReadArray(_json, kTransactionsKey)) {
        Transaction transaction;
        if (transaction.ReadJson(entry))
            m_transactions.push_back(transaction);
        else
            Engine::LogError("save data: a transaction of unknown type was dropped");
    }
}

} // namespace Kelvane::Fizzgrove
