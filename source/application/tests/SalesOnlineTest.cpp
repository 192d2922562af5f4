// The sales of the backend's configuration (with a variant for the player's group)
// on the backend's clock: a store-wide
// window closed by the device clock is current, a targeted sale's run is stamped
// with the backend's time and goes on after a restart without starting again.
#include "source/application/tests/OnlineApplicationFixture.h"

#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Time.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/map/ProgressLogic.h"
#include "source/sales/SalesManager.h"
#include "testsupport/LocalBackendServer.h"

#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

const char* const kSalesDocumentPath = "/_control/configmaster/app";
// The backend's clock runs 10 days ahead of the device's.
constexpr int64_t kSalesClockSkew = 10 * 86400;

int64_t SalesBackendNow()
{
    return int64_t(uint32_t(Engine::Time::Now())) + kSalesClockSkew;
}

std::string SalesDocument()
{
    const int64_t now = SalesBackendNow();
    return R"({"updatedAt": 2, "toggles": {"GDPR": false}, "SalesData": {"Sales_StoreWide": [
        {"SaleName": "past", "SaleHash": 11, "StartUnixTimeStamp": )" + std::to_string(now - 7200) +
           R"(, "EndUnixTimeStamp": )" + std::to_string(now - 3600) + R"(},
        {"SaleName": "weekend", "SaleHash": 12, "StartUnixTimeStamp": )" + std::to_string(now - 3600) +
           R"(, "EndUnixTimeStamp": )" + std::to_string(now + 3600) + R"(}],
      "Sales_Targeted": [{"SaleName": "welcome", "SaleHash": 21, "TotalSeconds": 86400,
        "Conditions": [{"Condition": "Before Level", "ConditionValue": 1000}]}],
      "Sales_SegmentedOffer": [{"SaleName": "segment", "SaleHash": 31, "DLCPack": "Segment04",
        "SaleItems": [{"Type": 2, "Sale_IAP_ID": "segment_pack"}]}]},
      "__system": {"abJson": {"sampleGroup": 3, "settingsList": [{"SalesData": {"Sales_SegmentedOffer": [
        {"SaleName": "segment b", "SaleHash": 32, "DLCPack": "Segment04",
         "SaleItems": [{"Type": 2, "Sale_IAP_ID": "segment_b_pack"}]}]}}]}}})";
}

class SalesOnlineTest : public Testing::OnlineApplicationTest {
protected:
    void SetUp() override
    {
        Testing::OnlineApplicationTest::SetUp();
        ASSERT_TRUE(backend().client()->Put("/_control/settings",
                                            "{\"clockSkew\": " + std::to_string(kSalesClockSkew) + "}", "application/json"));
        ASSERT_TRUE(backend().client()->Put(kSalesDocumentPath, SalesDocument(), "application/json"));
    }
    void TearDown() override
    {
        backend().client()->Put("/_control/settings", "{\"clockSkew\": 0}", "application/json");
        backend().client()->Delete(kSalesDocumentPath);
        Testing::OnlineApplicationTest::TearDown();
    }

    static SalesManager& Sales() { return *SalesManager::Find(); }
    static SalesSaveData& Record() { return ProgressLogic::GetInstance().GetPlayer()->GetSalesSaveData(); }
    static bool TimeSynced()
    {
        auto* time = Crosslane_Legacy::ServiceManager::GetInstance()
                         ->GetService<Crosslane_Legacy::Hivelet::HiveletTimeService>();
        return time != nullptr && time->IsSynced();
    }
    // The backend's settings and clock have arrived, and the game recomputed the sales with them.
    bool SalesArrived()
    {
        return Frames([] { return TimeSynced() && SalesManager::Find() != nullptr && Sales().GetStoreWideSale(); });
    }
};

TEST_F(SalesOnlineTest, SalesRunOnTheBackendsClockAndTheTargetedRunSurvivesARestart)
{
    Start();
    ASSERT_TRUE(SalesArrived());
    EXPECT_EQ(Sales().GetStoreWideSale()->GetSaleName(), "weekend");
    const uint32_t left = Sales().GetStoreWideSale()->GetSecondsLeft();
    EXPECT_GT(left, 3000u) << "counted on the backend's clock";
    EXPECT_LE(left, 3600u);
    // This player's group gets the variant's offer in place of the document's.
    ASSERT_NE(Sales().GetSegmentedOffer(), nullptr);
    EXPECT_EQ(Sales().GetSegmentedOffer()->GetSaleName(), "segment b");
    EXPECT_EQ(Sales().GetPromotedSaleItem()->GetSaleIapId(), "segment_b_pack");

    ASSERT_NE(Sales().GetTargetedSale(), nullptr);
    EXPECT_EQ(Record().GetActiveTargetedSale(), 21);
    const int64_t start = Record().GetActiveTargetedSaleStartTimeStamp();
    EXPECT_NEAR(double(start), double(SalesBackendNow()), 120.0) << "stamped with the backend's time";
    EXPECT_EQ(Record().GetTargetedSalesSeen().at(21), uint32_t(start) + 86400u);

    // The segment's art pack: loaded while a reference is held, unloaded with the last.
    constexpr int32_t kSegment04 = 18;
    SaleEvent& segment = *Sales().GetSegmentedOffer();
    ASSERT_TRUE(Frames([] { return GameHelper::IsItemResourcePackLoaded(kSegment04); }));
    EXPECT_EQ(Sales().GetSalePackReferences(kSegment04), 1);
    Sales().AcquireSalePack(segment);
    Sales().ReleaseSalePack(segment);
    EXPECT_TRUE(GameHelper::IsItemResourcePackLoaded(kSegment04)) << "the current offer still holds it";
    Sales().ReleaseSalePack(segment);
    EXPECT_FALSE(GameHelper::IsItemResourcePackLoaded(kSegment04));
    Sales().ReleaseSalePack(segment);
    EXPECT_EQ(Sales().GetSalePackReferences(kSegment04), 0);
    Sales().AcquireSalePack(segment);
    EXPECT_TRUE(Frames([] { return GameHelper::IsItemResourcePackLoaded(kSegment04); }));

    // The next start finds the run in the saved profile and goes on with it.
    ProgressLogic::GetInstance().SavePlayer();
    m_app.reset();
    ProgressLogic::GetInstance().ResetPlayer();
    Start();
    ASSERT_TRUE(SalesArrived());
    ASSERT_NE(Sales().GetTargetedSale(), nullptr);
    EXPECT_EQ(Record().GetActiveTargetedSale(), 21);
    EXPECT_EQ(Record().GetActiveTargetedSaleStartTimeStamp(), start) << "not started again";
    EXPECT_GT(Sales().GetTargetedSale()->GetSecondsLeft(), 86400u - 600u);
}

} // namespace
