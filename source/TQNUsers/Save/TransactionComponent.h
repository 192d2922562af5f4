#pragma once
#include "source/TQNUsers/Save/ISaveComponent.h"
#include "source/TQNUsers/Save/Transaction.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// A log of the transactions of one balance since the cloud copy last took them:
// appended on every change, marked processed once a stored cloud copy holds them,
// and dropped before the next synchronisation. Its JSON is {"transactions": [...]}.
// The log is this device's own: a cloud copy's log does not merge into it.
class TransactionComponent : public ISaveComponent {
public:
    void AddTransaction(const Transaction& _transaction) { m_transactions.push_back(_transaction); }
    void MarkAllProcessed();
    void RemoveProcessed();
    const std::vector<Transaction>& GetTransactions() const { return m_transactions; }
    // The sum of the changes not yet processed.
    int64_t GetUnprocessedChange() const;

    void Reset() override { m_transactions.clear(); }
    void WriteJson(Json::Value& _json) const override;
    // Entries that are not transactions (no object, an unknown type) are dropped.
    void ReadJson(const Json::Value& _json) override;
    void MergeJson(const Json::Value&) override {}

private:
    std::vector<Transaction> m_transactions;
};

} // namespace Kelvane::Fizzgrove
