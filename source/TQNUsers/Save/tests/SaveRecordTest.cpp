/*
 * Covers the small building blocks of the save records: the typed JSON readers, the currency count
 * with its shown copy, and the transaction log. The common rule is that bad input never stops a
 * load; a value is clamped, replaced by a default or dropped. The component tests go through
 * Serialise, Deserialise and Merge, the calls by which a profile record is written, read and
 * combined with another copy.
 */
#include "source/TQNUsers/Save/CurrencyComponent.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/TQNUsers/Save/TransactionComponent.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;
using Testing::Text;

TEST(SaveJsonReading, NumbersAreClampedToTheFieldAndOtherTypesFallBack)
{
    const Json::Value object = Parse(R"({"big": 1e30, "small": -5000000000, "neg": -3, "real": 2.9,
        "flag": true, "text": "12", "null": null, "list": [1], "max": 18446744073709551615})");
    EXPECT_EQ(SaveJson::Read<int32_t>(object, "big", 7), 2147483647);
    // The lowest int32_t is written as a subtraction because 2147483648 without its sign does not
    // fit an int.
    EXPECT_EQ(SaveJson::Read<int32_t>(object, "small", 7), -2147483647 - 1);
    EXPECT_EQ(SaveJson::Read<uint32_t>(object, "neg", 7), 0u);
    // The fraction is cut off and not rounded: 2.9 gives 2.
    EXPECT_EQ(SaveJson::Read<int32_t>(object, "real", 7), 2);
    EXPECT_EQ(SaveJson::Read<uint32_t>(object, "flag", 7), 1u);
    // The largest 64-bit value must not pass through a double, which cannot hold it exactly.
    EXPECT_EQ(SaveJson::Read<uint64_t>(object, "max", 7), 18446744073709551615u);
    for (const char* key : {"text", "null", "list", "missing"})
        EXPECT_EQ(SaveJson::Read<int32_t>(object, key, 7), 7) << key;
    EXPECT_EQ(SaveJson::Read<int32_t>(Json::Value(3), "big", 7), 7) << "not an object";
    EXPECT_TRUE(SaveJson::ReadBool(object, "flag", false));
    EXPECT_TRUE(SaveJson::ReadBool(object, "real", true)) << "only a JSON boolean is a bool";
    EXPECT_EQ(SaveJson::ReadText(object, "text", "x"), "12");
    EXPECT_EQ(SaveJson::ReadText(object, "big", "x"), "x");
    EXPECT_EQ(SaveJson::ReadArray(object, "list").size(), 1u);
    EXPECT_TRUE(SaveJson::ReadArray(object, "text").empty());
}

TEST(CurrencyComponents, BothCopiesChangeTogetherAndNeverGoNegative)
{
    CurrencyComponent gold;
    gold.Set(120);
    EXPECT_EQ(gold.Get(), 120);
    EXPECT_EQ(gold.GetDisplayed(), 120);
    // 120 - 200 would be -80; both copies stop at 0.
    gold.Add(-200);
    EXPECT_EQ(gold.Get(), 0);
    EXPECT_EQ(gold.GetDisplayed(), 0);
    gold.Set(2147483000);
    // The sum 2147488000 is beyond int32_t, so the count stays at its maximum instead of wrapping
    // to a negative number.
    gold.Add(5000);
    EXPECT_EQ(gold.Get(), 2147483647);

    // A counting animation moves the shown copy alone until it is snapped back.
    gold.Set(50);
    gold.SetDisplayed(10);
    EXPECT_EQ(gold.Get(), 50);
    gold.SyncDisplayed();
    EXPECT_EQ(gold.GetDisplayed(), 50);
}

TEST(CurrencyComponents, JsonReadsDefensivelyAndMergesByTheLargerCount)
{
    CurrencyComponent lives;
    const std::pair<const char*, int32_t> cases[] = {
        {R"({"value": 7})", 7}, {R"({"value": -4})", 0}, {R"({"value": "9"})", 0}, {R"({})", 0}, {"[]", 0}};
    for (const auto& [text, count] : cases) {
        // The 99 makes leftovers visible: a missing or unusable value has to read as 0, not keep
        // the earlier count.
        lives.Set(99);
        lives.Deserialise(Parse(text));
        EXPECT_EQ(lives.Get(), count) << text;
        EXPECT_EQ(lives.GetDisplayed(), count) << text;
    }
    lives.Set(5);
    Json::Value written;
    lives.Serialise(written);
    EXPECT_EQ(Text(written), R"({"value":5})");
    lives.Merge(Parse(R"({"value": 3})"));
    EXPECT_EQ(lives.Get(), 5);
    lives.Merge(Parse(R"({"value": 8})"));
    // Merging 8 a second time leaves 8, since the larger count wins and nothing is added up.
    lives.Merge(Parse(R"({"value": 8})"));
    EXPECT_EQ(lives.Get(), 8);
}

TEST(Transactions, EqualityCoversEveryField)
{
    const Transaction base(10, Transaction::kGain, "grant");
    Transaction other = base;
    EXPECT_EQ(other, base);
    // Each comparison from here on differs from base in a single field, so a field left out of the
    // operator would show.
    other.isProcessed = true;
    EXPECT_FALSE(other == base);
    EXPECT_FALSE(Transaction(10, Transaction::kSpend, "grant") == base);
    EXPECT_FALSE(Transaction(11, Transaction::kGain, "grant") == base);
    EXPECT_FALSE(Transaction(10, Transaction::kGain, "grants") == base);
}

TEST(TransactionLogs, ProcessAndDropAndReadBackWithoutUnknownTypes)
{
    TransactionComponent log;
    log.AddTransaction(Transaction(5, Transaction::kGain));
    log.AddTransaction(Transaction(2, Transaction::kSpend));
    // Amounts are stored without a sign and the type gives the direction: 5 gained less 2 spent is
    // 3.
    EXPECT_EQ(log.GetUnprocessedChange(), 3);
    log.MarkAllProcessed();
    EXPECT_EQ(log.GetUnprocessedChange(), 0);
    // Added after the marking, this entry is still unprocessed, so RemoveProcessed drops the first
    // two and keeps it. A change made while a cloud copy is being stored survives in the same way.
    log.AddTransaction(Transaction(4, Transaction::kGain, "late"));
    log.RemoveProcessed();
    ASSERT_EQ(log.GetTransactions().size(), 1u);
    EXPECT_EQ(log.GetTransactions()[0].id, "late");

    Json::Value json;
    log.Serialise(json);
    EXPECT_EQ(Text(json), R"({"transactions":[{"amount":4,"id":"late","isProcessed":false,"transactionType":1}]})");
    log.Deserialise(Parse(R"({"transactions": [{"amount": 3, "transactionType": 2}, {"amount": 1,
        "transactionType": 7}, 12, {"amount": -9, "transactionType": 1}]})"));
    // Of the four entries, type 7 and the bare number 12 are dropped, and the spend of 3 and the
    // gain with a negative amount remain. The earlier "late" entry is gone as well, because
    // reading replaces the log.
    ASSERT_EQ(log.GetTransactions().size(), 2u);
    EXPECT_EQ(log.GetTransactions()[0], Transaction(3, Transaction::kSpend));
    EXPECT_EQ(log.GetTransactions()[1].amount, 0) << "a negative amount reads as 0";
    log.Merge(Parse(R"({"transactions": [{"amount": 100, "transactionType": 1}]})"));
    EXPECT_EQ(log.GetTransactions().size(), 2u) << "a cloud copy's log stays the other device's";
}

} // namespace
} // namespace Kelvane::Fizzgrove
