/*
 * Checks how the record of sales is written, read back and merged with a second copy. The first
 * test follows one record through Serialise and Deserialise and compares the written text; the
 * second reads a record with bad entries and merges a cloud copy into it. Together they fix the
 * rule that merging loses nothing already known and can be repeated without changing the result.
 */
#include "source/sales/SalesSaveData.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;
using Testing::Text;

TEST(SalesSaveDataRecords, AFreshRecordWritesNullListsAndPurchasesRoundTrip)
{
    SalesSaveData sales;
    Json::Value json;
    sales.Serialise(json);
    EXPECT_EQ(Text(json), R"({"ActiveTargetedSale":0,"ActiveTargetedSaleStartTimeStamp":0,)"
                          R"("SalePurchasesMade":null,"TargetedSalesSeen":null})");

    // The two hashes keep purchases and the shown promo screen apart: a purchase under 77 does not
    // mark its screen as shown. Both kinds of entry must survive the round trip.
    sales.RecordSalePurchase(77, "gold_pack");
    sales.SetPromoScreenShown(78);
    EXPECT_EQ(sales.GetSalePurchaseCount(77), 1u);
    EXPECT_FALSE(sales.WasPromoScreenShown(77));
    EXPECT_TRUE(sales.WasPromoScreenShown(78));
    sales.Serialise(json);
    SalesSaveData loaded;
    loaded.Deserialise(json);
    Json::Value again;
    loaded.Serialise(again);
    EXPECT_EQ(Text(again), Text(json));
    EXPECT_EQ(loaded.GetSalePurchaseCount(77), 1u);
}

TEST(SalesSaveDataRecords, MergeTakesTheLaterSaleTheLaterStampsAndTheUnionOfPurchases)
{
    SalesSaveData sales;
    sales.Deserialise(Parse(R"({"ActiveTargetedSale": 5, "ActiveTargetedSaleStartTimeStamp": 100,
        "TargetedSalesSeen": [{"TargetedSalesSeen_Hash": 5, "TargetedSalesSeen_Stamp": 300}],
        "SalePurchasesMade": [{"SalePurchasesMade_Hash": 5, "SalePurchasesMade_Array":
            [{"SalePurchasesMade_Array_Pack": "p", "SalePurchasesMade_Array_Value": [10, 10, 0, "x"]},
             {"SalePurchasesMade_Array_Pack": "", "SalePurchasesMade_Array_Value": [4]}]}]})"));
    EXPECT_EQ(sales.GetSalePurchaseCount(5), 1u) << "repeated, zero and non-numeric times and empty ids dropped";

    // The trailing 3 is not an object and has to be skipped without harm to the entry before it.
    const Json::Value cloud = Parse(R"({"ActiveTargetedSale": 6, "ActiveTargetedSaleStartTimeStamp": 200,
        "TargetedSalesSeen": [{"TargetedSalesSeen_Hash": 5, "TargetedSalesSeen_Stamp": 250},
                              {"TargetedSalesSeen_Hash": 6, "TargetedSalesSeen_Stamp": 400}],
        "SalePurchasesMade": [{"SalePurchasesMade_Hash": 5, "SalePurchasesMade_PromoScreen": true,
            "SalePurchasesMade_Array": [{"SalePurchasesMade_Array_Pack": "p",
                                         "SalePurchasesMade_Array_Value": [10, 20]}]}, 3]})");
    // Merging the same copy twice must count nothing double: the times 10 and 10, 20 unite to two
    // purchases, and hash 5 keeps the later stamp, 300 over 250.
    sales.Merge(cloud);
    sales.Merge(cloud);
    EXPECT_EQ(sales.GetActiveTargetedSale(), 6);
    EXPECT_EQ(sales.GetTargetedSalesSeen().at(5), 300u);
    EXPECT_EQ(sales.GetTargetedSalesSeen().at(6), 400u);
    EXPECT_EQ(sales.GetSalePurchaseCount(5), 2u);
    EXPECT_TRUE(sales.WasPromoScreenShown(5));
    // Its start of 150 lies before the 200 of sale 6, so the higher hash does not matter.
    sales.Merge(Parse(R"({"ActiveTargetedSale": 9, "ActiveTargetedSaleStartTimeStamp": 150})"));
    EXPECT_EQ(sales.GetActiveTargetedSale(), 6) << "an earlier sale is ignored";
}

} // namespace
} // namespace Kelvane::Fizzgrove
