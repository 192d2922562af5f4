// Sale items, sale events and the sales manager over settings handed in, a clock
// and a profile record of the test's own, and a pack store that counts loads.
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "source/network/InAppPurchase/Bonus/PurchaseBonus.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/sales/ISalesHost.h"
#include "source/sales/SalesManager.h"
#include "source/sales/SalesSaveData.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;

// CreateWindow gives back null because these tests need the application only as the holder of its
// components.
struct TestApplication : Engine::Application {
    TestApplication() : Application("sales test") {}
    Engine::Window* CreateWindow() override { return nullptr; }
};

// The game's side: a clock set by the test, one record, and resource packs that
// load at once unless the kind's download is held back.
struct TestHost : ISalesHost {
    uint32_t GetNow() override { return now; }
    SalesSaveData* GetSalesSaveData() override { return record; }
    uint32_t GetLevelReached() override { return level; }
    void SavePlayer() override { ++saves; }
    bool IsSalePackLoaded(int32_t _kind) override { return loaded.contains(_kind); }
    void EnableSalePack(int32_t _kind) override { enabled.insert(_kind); }
    // A kind held back is left out of loaded without any error, so IsSalePackLoaded stays false
    // for it. Taking the kind out of notDownloaded later loads nothing by itself; the manager has
    // to ask again.
    void LoadSalePack(int32_t _kind) override
    {
        if (!notDownloaded.contains(_kind))
            loaded.insert(_kind);
    }
    void UnloadSalePack(int32_t _kind) override { loaded.erase(_kind); }
    bool IsSalePackAvailable(int32_t _kind) override { return !unlisted.contains(_kind); }

    // The times in the tests are written around this start: a run of 600 s begun at once ends at
    // 1'000'600.
    uint32_t now = 1'000'000;
    // Points at the fixture's record without owning it, so it has to be set again whenever that
    // record is replaced.
    SalesSaveData* record = nullptr;
    // High enough for the "Past Level" 5 condition that Targeted() writes.
    uint32_t level = 10;
    int32_t saves = 0;
    std::set<int32_t> loaded;
    std::set<int32_t> enabled;
    std::set<int32_t> notDownloaded;
    std::set<int32_t> unlisted;
};

// The sale names each signal announced, in order.
struct SaleLog : Crosslane_Legacy::SignalListener {
    // The name is copied into a string at once, so the log stays readable when the event object is
    // gone.
    void Started(SaleEvent* _sale) { events.push_back(std::string("start ") + _sale->GetSaleName().CStr()); }
    void Ended(SaleEvent* _sale) { events.push_back(std::string("end ") + _sale->GetSaleName().CStr()); }
    std::vector<std::string> events;
};

// A running application with the sales manager, and a profile record made after it.
struct Sales : ::testing::Test {
    // The host and the bonus reader are in place before the manager is made, and the log is
    // connected before a test calls Initialise, so the starts of the first recomputation are
    // logged as well.
    Sales()
    {
        ISalesHost::Set(&host);
        SaleItem::SetBonusReader(&PurchaseBonus::ReadSaleBonus);
        manager = new SalesManager();
        application.AddComponent(manager);
        record = std::make_unique<SalesSaveData>();
        host.record = record.get();
        manager->GetSaleStartedSignal().Connect({&log, &SaleLog::Started});
        manager->GetSaleEndedSignal().Connect({&log, &SaleLog::Ended});
    }
    // The static host pointer is cleared here because the host member is destroyed after this body
    // has run. The service manager is one shared instance too, and removing it lets the next test
    // begin without these settings.
    ~Sales() override
    {
        ISalesHost::Set(nullptr);
        Crosslane_Legacy::ServiceManager::DestroyInstance();
    }

    // A new settings service holding only these "SalesData"; the manager follows its changes.
    void UseSales(const std::string& _salesData)
    {
        // The old instance goes first, so that settings of an earlier call do not stay beside the
        // new ones.
        Crosslane_Legacy::ServiceManager::DestroyInstance();
        settings = new Crosslane_Legacy::RemoteSettingsService("none.default", "none.dat");
        Crosslane_Legacy::ServiceManager::GetInstance()->AddService(settings);
        Apply(_salesData);
    }
    // Needs an earlier UseSales, as settings is null until then. The text has to be one complete
    // JSON value, since it is pasted in as it stands. An initialised manager takes the change over
    // during this call, so tests read its current sales right afterwards.
    void Apply(const std::string& _salesData)
    {
        settings->ApplyABSettings(Parse(R"({"settingsList": [{"SalesData": )" + _salesData + "}]}"));
    }

    // A profile loaded from the saved record, as after a restart.
    void Restart()
    {
        // Going through the saved form drops whatever is not written. Assigning the new record
        // frees the old one, so nothing may use the host until host.record is set again. The
        // manager is kept and reads the new record when it next recomputes.
        Json::Value saved;
        record->Serialise(saved);
        record = std::make_unique<SalesSaveData>();
        record->Deserialise(saved);
        host.record = record.get();
    }

    TestApplication application;
    TestHost host;
    SaleLog log;
    SalesManager* manager = nullptr;
    std::unique_ptr<SalesSaveData> record;
    Crosslane_Legacy::RemoteSettingsService* settings = nullptr;
};

// Builds the JSON text of one sale whose single condition is a level past 5. _extra is pasted in
// before the closing brace and has to bring its own leading comma.
std::string Targeted(const char* _name, int32_t _hash, int32_t _seconds, const char* _extra = "")
{
    return std::string(R"({"SaleName": ")") + _name + R"(", "SaleHash": )" + std::to_string(_hash) +
           R"(, "TotalSeconds": )" + std::to_string(_seconds) +
           R"(, "Conditions": [{"Condition": "Past Level", "ConditionValue": 5}])" + _extra + "}";
}

// A value of the wrong JSON type leaves the default: the text "2" gives type 0, and the number 0
// does not hide an item, while false does. The boolean true does count as type 1. Bonuses must
// come as an array, and only two of the five entries in the last row become bonuses.
TEST(SaleItems, ReadServerTextByTheReadingRules)
{
    struct Case {
        const char* json;
        int32_t type;
        bool shown;
        size_t bonuses;
    } cases[] = {
        {R"({"Type": 1})", 1, true, 0},
        {R"({"Type": true, "ShowOnGoldPurchaseScreen": 0})", 1, true, 0},
        {R"({"Type": "2", "ShowOnGoldPurchaseScreen": false})", 0, false, 0},
        {R"({"BonusItems": {"Type": 0, "duration": 60}})", 0, true, 0},
        {R"({"BonusItems": [{"Type": 0, "duration": 60}, {"Type": 9}, {"Type": "1"},
            {"Type": 2, "id": "fireball", "number": 3}, {"Type": 3, "id": "nothing", "number": 3}]})", 0, true, 2},
    };
    // The reader is static and this test has no fixture to set it, so it is set here before an
    // item with bonuses is read.
    SaleItem::SetBonusReader(&PurchaseBonus::ReadSaleBonus);
    for (const Case& c : cases) {
        SaleItem item;
        item.Deserialise(Parse(c.json));
        EXPECT_EQ(item.GetType(), c.type) << c.json;
        EXPECT_EQ(item.ShowOnGoldPurchaseScreen(), c.shown) << c.json;
        EXPECT_EQ(item.GetBonusItems().size(), c.bonuses) << c.json;
    }
    // The result is the change against the second argument: 800 is 200 under 1000, so -20, and
    // 1333 is 33.3 % over, which gives 33.
    EXPECT_EQ(SaleItem::PercentOver(800, 1000), -20);
    EXPECT_EQ(SaleItem::PercentOver(1333, 1000), 33);
    EXPECT_EQ(SaleItem::PercentOver(1250, 0), 0) << "an unknown base gives no percent";
}

// A type 2 item is found by its Sale_IAP_ID alone, a type 3 item by either id. The empty id must
// find nothing, although pack_a's item has an empty Sale_IAP_ID that would equal it.
TEST(SaleItems, MatchProductsByTheirType)
{
    const SaleEventStoreWide sale(Parse(R"({"SaleItems": [
        {"Type": 2, "IAP_ID": "pack_a", "Sale_IAP_ID": ""},
        {"Type": 2, "IAP_ID": "pack_b", "Sale_IAP_ID": "promo_b"},
        {"Type": 3, "IAP_ID": "pack_c", "Sale_IAP_ID": "promo_c"},
        {"Type": 0, "IAP_ID": "pack_d", "IncreasedCoins": 800}]})"));
    SaleItem item;
    for (const char* none : {"", "pack_a", "pack_b"})
        EXPECT_FALSE(sale.FindItemForProduct(none, item)) << none;
    for (const char* both : {"pack_c", "promo_c"}) {
        ASSERT_TRUE(sale.FindItemForProduct(both, item)) << both;
        EXPECT_EQ(item.GetType(), 3);
    }
    // The item handed out still points back to its sale, so a caller can get from a product to the
    // sale behind it.
    ASSERT_TRUE(sale.FindItemForProduct("promo_b", item));
    EXPECT_EQ(item.GetSale(), &sale);
    // The first item is the promoted one here, even with an empty Sale_IAP_ID.
    EXPECT_EQ(sale.FindPromotedItem(), sale.GetSaleItems()[0].Get());
}

// Pack names are compared with their case: "christmas" gives kind 0, the same as no pack, while
// "Christmas" gives 3. A kind without a pack name, such as 24, gives an empty name.
TEST(SaleEvents, PackKindsAndDefaultsOfBadKeys)
{
    EXPECT_EQ(SaleSegmentedOffer(Parse(R"({"DLCPack": "christmas"})")).GetSalePack(), 0);
    EXPECT_EQ(SaleSegmentedOffer(Parse(R"({"DLCPack": "Christmas"})")).GetSalePack(), 3);
    const SaleSegmentedOffer segment(Parse(R"({"DLCPack": "Segment04"})"));
    EXPECT_EQ(segment.GetSalePack(), 18);
    EXPECT_EQ(SaleEvent::GetSalePackName(segment.GetSalePack()), "dlc_shop_segments");
    EXPECT_EQ(SaleEvent::GetSalePackName(24), "");

    // Each key here has a value of the wrong type, and the sale is still built, with defaults in
    // their place. ShowPromoPopup shows it best: its default is true, and the number 0 does not
    // switch it off.
    const SaleEventTargeted bad(Parse(R"({"DLCPack": 3, "SaleHash": "7", "ShowPromoPopup": 0,
        "SalePurchaseLimitActive": 1, "SaleName": 5, "SaleItems": 4, "Conditions": "Past Level"})"));
    EXPECT_EQ(bad.GetSalePack(), 0);
    EXPECT_EQ(bad.GetSaleHash(), 0);
    EXPECT_TRUE(bad.ShowsPromoPopup());
    EXPECT_TRUE(bad.GetSaleName().IsEmpty());
    EXPECT_TRUE(bad.GetSaleItems().empty());
    EXPECT_FALSE(bad.IsAvailable()) << "no conditions";
}

// The start second belongs to the window and the end second does not: at 1'003'599 one second is
// left, at 1'003'600 the sale is over. Before the start the time left is 0 as well, not the time
// until the end. The sale reads the clock through the static host, so no manager is involved.
TEST_F(Sales, StoreWideWindowEdges)
{
    const SaleEventStoreWide sale(Parse(R"({"StartUnixTimeStamp": 1000000, "EndUnixTimeStamp": 1003600})"));
    struct Case {
        uint32_t now;
        bool available;
        uint32_t left;
    } cases[] = {{999'999, false, 0}, {1'000'000, true, 3600}, {1'003'599, true, 1}, {1'003'600, false, 0},
                 {1'003'601, false, 0}};
    for (const Case& c : cases) {
        host.now = c.now;
        EXPECT_EQ(sale.IsAvailable(), c.available) << c.now;
        EXPECT_EQ(sale.GetSecondsLeft(), c.left) << c.now;
    }
    EXPECT_EQ(sale.GetEndTime(), 1'003'600u);
    EXPECT_FALSE(SaleEventStoreWide(Parse("{}")).IsAvailable());
}

// Both store-wide windows contain 1'000'000, but just one such sale is current at a time, and
// "second" has to wait. The segmented offer has no window and runs beside them; its promoted item
// goes before the store-wide one.
TEST_F(Sales, OverlappingStoreWideSalesTakeTurnsAndTheSegmentWinsThePromotedItem)
{
    UseSales(R"({"Sales_StoreWide": [
        {"SaleName": "first", "SaleHash": 1, "StartUnixTimeStamp": 999000, "EndUnixTimeStamp": 1000100,
         "SaleItems": [{"Type": 2, "Sale_IAP_ID": "promo_first"}]},
        {"SaleName": "second", "SaleHash": 2, "StartUnixTimeStamp": 999500, "EndUnixTimeStamp": 1005000}],
      "Sales_SegmentedOffer": [{"SaleName": "segment", "SaleHash": 3, "DLCPack": "Segment04",
         "SaleItems": [{"Type": 2, "Sale_IAP_ID": "promo_segment"}]}]})");
    manager->Initialise();
    ASSERT_NE(manager->GetStoreWideSale(), nullptr);
    EXPECT_EQ(manager->GetStoreWideSale()->GetSaleName(), "first");
    EXPECT_EQ(manager->GetPromotedSaleItem()->GetSaleIapId(), "promo_segment");
    EXPECT_EQ(host.saves, 0) << "the first recomputation runs before the initialised flag";

    // This is the end second of "first", which is already outside its window, so one recomputation
    // ends it and starts "second". The segment keeps running and is not announced again.
    host.now = 1'000'100;
    manager->UpdateCurrentSales();
    EXPECT_EQ(manager->GetStoreWideSale()->GetSaleName(), "second");
    EXPECT_EQ(log.events, (std::vector<std::string>{"start first", "start segment", "end first", "start second"}));
    EXPECT_TRUE(host.loaded.contains(18));
    EXPECT_TRUE(manager->AreSaleAssetsLoaded());

    // Empty lists end the current sales although their windows are still open, and this happens
    // without a call to UpdateCurrentSales.
    Apply(R"({"Sales_StoreWide": [], "Sales_SegmentedOffer": []})");
    EXPECT_EQ(manager->GetStoreWideSale(), nullptr);
    EXPECT_EQ(manager->GetSegmentedOffer(), nullptr);
    EXPECT_EQ(manager->GetPromotedSaleItem(), nullptr);
    EXPECT_TRUE(host.loaded.empty()) << "the dropped sales gave their packs back";
}

// Settings can arrive again unchanged while sales run. The manager then has to keep the event
// object it has, or pointers held by callers would go stale and the start signals would fire
// again.
TEST_F(Sales, ReloadingTheSameSalesStartsNoneTwice)
{
    const std::string sales = R"({"Sales_StoreWide": [{"SaleName": "week", "SaleHash": 1,
        "StartUnixTimeStamp": 999000, "EndUnixTimeStamp": 1005000}],
      "Sales_Targeted": [)" + Targeted("welcome", 40, 600) + R"(],
      "Sales_SegmentedOffer": [{"SaleName": "segment", "SaleHash": 3}]})";
    UseSales(sales);
    manager->Initialise();
    SaleEvent* storeWide = manager->GetStoreWideSale();
    Apply(sales);
    Apply(sales);
    EXPECT_EQ(log.events, (std::vector<std::string>{"start week", "start welcome", "start segment"}));
    EXPECT_EQ(manager->GetStoreWideSale(), storeWide);
    // None of the three sales names a pack, so they share kind 0. Acquiring again on each reload
    // without a release would have given 9.
    EXPECT_EQ(manager->GetSalePackReferences(0), 3) << "one reference per current sale";
}

// The start and the planned end are written to the record when the run begins: 1'000'000 + 600 =
// 1'000'600. The time left is worked out from that saved start, which is what lets a run continue
// after a restart.
TEST_F(Sales, ATargetedSaleRunsOnceIsRecordedAndSurvivesARestart)
{
    UseSales(R"({"Sales_Targeted": [)" + Targeted("welcome", 40, 600) + "]}");
    manager->Initialise();
    ASSERT_NE(manager->GetTargetedSale(), nullptr);
    EXPECT_EQ(record->GetActiveTargetedSale(), 40);
    EXPECT_EQ(record->GetActiveTargetedSaleStartTimeStamp(), 1'000'000);
    EXPECT_EQ(record->GetTargetedSalesSeen().at(40), 1'000'600u);
    EXPECT_EQ(manager->GetTargetedSale()->GetSecondsLeft(), 600u);

    // With 100 s gone, 500 of the 600 are left. A run begun anew would show 600 and move the stamp
    // to 1'000'700.
    host.now += 100;
    Restart();
    manager->ReloadSales();
    ASSERT_NE(manager->GetTargetedSale(), nullptr);
    EXPECT_EQ(manager->GetTargetedSale()->GetSecondsLeft(), 500u) << "the run goes on from its saved start";
    EXPECT_EQ(record->GetTargetedSalesSeen().at(40), 1'000'600u);
    EXPECT_EQ(log.events, (std::vector<std::string>{"start welcome"}));

    // A clock of 0 means that the time is not known, so the recomputation leaves the running sale
    // alone instead of comparing with 0.
    host.now = 0;
    manager->UpdateCurrentSales();
    EXPECT_NE(manager->GetTargetedSale(), nullptr) << "an unknown time ends no sale";
    // The exact end second ends the run and clears the active sale, while the stamp in the seen
    // list remains and keeps the sale from starting again.
    host.now = 1'000'600;
    manager->UpdateCurrentSales();
    EXPECT_EQ(manager->GetTargetedSale(), nullptr);
    EXPECT_EQ(record->GetActiveTargetedSale(), 0);
    EXPECT_GT(host.saves, 0);
    host.now += 1'000'000;
    manager->UpdateCurrentSales();
    EXPECT_EQ(manager->GetTargetedSale(), nullptr) << "not repeatable";
}

// The current sale and the record can get out of step when the record is replaced, so each
// recomputation has to check the running sale against the record now in place.
TEST_F(Sales, ARecordPutInPlaceWhileTheSaleRunsStartsItsOwnRun)
{
    UseSales(R"({"Sales_Targeted": [)" + Targeted("welcome", 40, 600) + "]}");
    manager->Initialise();
    ASSERT_NE(manager->GetTargetedSale(), nullptr);

    // A sign-in puts the backend player's profile in place; the sale stays current.
    host.now += 100;
    // The new record is empty. The run is entered in it from 1'000'100, so it ends at 1'000'700
    // and not at the first player's 1'000'600.
    record = std::make_unique<SalesSaveData>();
    host.record = record.get();
    manager->UpdateCurrentSales();
    ASSERT_NE(manager->GetTargetedSale(), nullptr);
    EXPECT_EQ(manager->GetTargetedSale()->GetSecondsLeft(), 600u) << "the new player's run starts now";
    EXPECT_EQ(record->GetTargetedSalesSeen().at(40), 1'000'700u);
    EXPECT_EQ(log.events, (std::vector<std::string>{"start welcome"})) << "not announced again";
    EXPECT_GT(host.saves, 0);

    // A record that already saw the sale end shows it no more.
    record = std::make_unique<SalesSaveData>();
    // The stamp 900000 lies before the present time and no sale is active in this record, so the
    // run counts as over for this player.
    record->Deserialise(Parse(R"({"TargetedSalesSeen": [{"TargetedSalesSeen_Hash": 40,
                                  "TargetedSalesSeen_Stamp": 900000}]})"));
    host.record = record.get();
    manager->UpdateCurrentSales();
    EXPECT_EQ(manager->GetTargetedSale(), nullptr);
}

// Covers a run without length, the return of a repeatable sale and the level condition. The clock
// does not move between the first two parts, so the second sale also starts at 1'000'000.
TEST_F(Sales, TargetedRunsEndAndReturnByTheirRules)
{
    // A run of 0 s is current for one recomputation.
    UseSales(R"({"Sales_Targeted": [)" + Targeted("flash", 41, 0) + "]}");
    manager->Initialise();
    ASSERT_NE(manager->GetTargetedSale(), nullptr);
    EXPECT_EQ(manager->GetTargetedSale()->GetSecondsLeft(), 0u);
    manager->UpdateCurrentSales();
    EXPECT_EQ(manager->GetTargetedSale(), nullptr);

    // A repeatable sale comes back once its first run's end + the cool-down has passed.
    Apply(R"({"Sales_Targeted": [)" +
          Targeted("again", 42, 60, R"(, "UnlimitedTargetedSale": true, "UnlimitedTotalSeconds": 1000)") + "]}");
    ASSERT_NE(manager->GetTargetedSale(), nullptr);
    // The run of 60 s ends at 1'000'060, and with the cool-down of 1000 s the limit is 1'001'060.
    // That second itself is still too early; the sale returns at 1'001'061.
    host.now += 60;
    manager->UpdateCurrentSales();
    EXPECT_EQ(manager->GetTargetedSale(), nullptr);
    host.now += 1000;
    manager->UpdateCurrentSales();
    EXPECT_EQ(manager->GetTargetedSale(), nullptr) << "at end + cool-down";
    host.now += 1;
    manager->UpdateCurrentSales();
    ASSERT_NE(manager->GetTargetedSale(), nullptr);
    EXPECT_EQ(record->GetTargetedSalesSeen().at(42), 1'000'060u) << "the first run's stamp stays";

    // A conditions test: the level reached must be past 5.
    host.level = 5;
    // The comparison is strict: level 5 is not past 5, while the fixture's level 10 is.
    EXPECT_FALSE(SaleEventTargeted(Parse(Targeted("later", 43, 60))).IsAvailable());
}

// The limit is checked when the sales are recomputed, not during the purchase itself, so the sale
// stays current until UpdateCurrentSales is called.
TEST_F(Sales, APurchaseLimitEndsASaleForGood)
{
    const char* limited = R"(, "SalePurchaseLimitActive": true, "SalePurchaseLimit": 1)";
    UseSales(R"({"Sales_Targeted": [)" + Targeted("once", 44, 600, limited) + "]}");
    manager->Initialise();
    ASSERT_NE(manager->GetTargetedSale(), nullptr);
    // A purchase is matched to a current sale by the sale's name, and the count is kept under that
    // sale's hash, here 44.
    manager->OnSaleProductPurchased("other sale", "gold_pack");
    EXPECT_EQ(record->GetSalePurchaseCount(44), 0u) << "no current sale of that name";
    manager->OnSaleProductPurchased("once", "gold_pack");
    EXPECT_EQ(record->GetSalePurchaseCount(44), 1u);
    manager->UpdateCurrentSales();
    EXPECT_EQ(manager->GetTargetedSale(), nullptr);
    manager->OnSaleProductPurchased("once", "gold_pack");
    EXPECT_EQ(record->GetSalePurchaseCount(44), 1u) << "the sale ended during the purchase";

    // One purchase is below the new limit of 5, so the limit no longer stands in the way; what
    // keeps the sale out is that its run has already ended.
    Apply(R"({"Sales_Targeted": [)" +
          Targeted("once", 44, 600, R"(, "SalePurchaseLimitActive": true, "SalePurchaseLimit": 5)") + "]}");
    EXPECT_EQ(manager->GetTargetedSale(), nullptr) << "a raised limit does not bring it back";
}

// Packs are counted per kind: the first reference enables and loads the pack, and the last release
// unloads it. The calls go straight to the manager, so no settings or current sales are needed.
TEST_F(Sales, PackReferencesNeverGoBelowZero)
{
    const SaleSegmentedOffer sale(Parse(R"({"DLCPack": "Christmas"})"));
    manager->AcquireSalePack(sale);
    manager->AcquireSalePack(sale);
    EXPECT_TRUE(host.enabled.contains(3));
    manager->ReleaseSalePack(sale);
    EXPECT_TRUE(host.loaded.contains(3)) << "one reference left";
    manager->ReleaseSalePack(sale);
    EXPECT_FALSE(host.loaded.contains(3));
    // One release too many has to leave the count at 0. At -1 the next acquire would only bring it
    // back to 0, and a pack in use would count as unused.
    manager->ReleaseSalePack(sale);
    EXPECT_EQ(manager->GetSalePackReferences(3), 0);
    manager->AcquireSalePack(sale);
    EXPECT_EQ(manager->GetSalePackReferences(3), 1);
}

// Kind 5 is the "New Year" pack. While its load brings nothing, the sale is current but its assets
// are not ready, and the ready signal has to stay silent.
TEST_F(Sales, ArtThatIsNotDownloadedIsAskedForAgain)
{
    host.notDownloaded.insert(5);
    std::vector<SaleEvent*> ready;
    struct Ready : Crosslane_Legacy::SignalListener {
        void On(SaleEvent* _sale) { sales.push_back(_sale); }
        std::vector<SaleEvent*> sales;
    } listener;
    manager->GetSaleAssetsReadySignal().Connect({&listener, &Ready::On});
    UseSales(R"({"Sales_SegmentedOffer": [{"SaleName": "new year", "DLCPack": "New Year"}]})");
    manager->Initialise();
    EXPECT_FALSE(manager->AreSaleAssetsLoaded());
    EXPECT_TRUE(listener.sales.empty());
    // The download is now there, but the manager learns of it only by asking again. The retry
    // loads the pack and announces the sale once.
    host.notDownloaded.clear();
    manager->RetrySaleAssets();
    EXPECT_TRUE(manager->AreSaleAssetsLoaded());
    ASSERT_EQ(listener.sales.size(), 1u);
    EXPECT_EQ(manager->GetSaleAssets(*listener.sales[0]).hudBadge, 0x4CF417D7u);
}

// A pack the content list does not name never arrives: the sale is not left waiting for it
// (the map's content spinner would turn for good) and it is not asked for again.
TEST_F(Sales, ArtThatTheContentListLacksIsNeitherAwaitedNorAskedForAgain)
{
    // Kind 14 is the "Summer" pack. It never gets into loaded, so AreSaleAssetsLoaded has to leave
    // it out of what it waits for.
    host.unlisted.insert(14);
    UseSales(R"({"Sales_SegmentedOffer": [{"SaleName": "summer", "DLCPack": "Summer"}]})");
    manager->Initialise();
    EXPECT_TRUE(manager->AreSaleAssetsLoaded()) << "nothing is awaited";
    manager->RetrySaleAssets();
    EXPECT_FALSE(host.enabled.contains(14));
    EXPECT_FALSE(host.loaded.contains(14));
}

// ApplySales puts the current sales on the product table, so the sales have to be computed first,
// by Initialise or UpdateCurrentSales. An item whose product is not in the table, like "missing",
// is passed over.
TEST_F(Sales, SalesChangeTheStoreProductsByItemType)
{
    auto* purchases = new InAppPurchase();
    application.AddComponent(purchases);
    // Every product starts with an amount of 1000, the base for the coin percentage below.
    for (const char* id : {"coins", "old", "new", "promo", "either", "plain"})
        purchases->AddProduct(id, 0, 0, 1000);
    UseSales(R"({"Sales_StoreWide": [{"SaleName": "big", "StartUnixTimeStamp": 1, "EndUnixTimeStamp": 2000000,
        "SaleItems": [{"Type": 0, "IAP_ID": "coins", "IncreasedCoins": 1250},
                      {"Type": 1, "IAP_ID": "old", "Sale_IAP_ID": "new", "TextPercent": 30},
                      {"Type": 2, "IAP_ID": "plain", "Sale_IAP_ID": "promo", "TextPercent": 40},
                      {"Type": 3, "Sale_IAP_ID": "either", "TextPercent": 50},
                      {"Type": 1, "IAP_ID": "missing"}]}]})");
    manager->Initialise();
    purchases->ApplySales();
    const ProductTable& products = purchases->GetProducts();
    // Type 0 raises the amount, and 1250 over 1000 gives the 25 %. The other types take their
    // percentage from TextPercent: type 1 marks the old product, type 2 the promoted one, type 3
    // the product under either id. "new" carries the sale's name but no percentage, and "plain"
    // stays untouched.
    struct Case {
        const char* id;
        int32_t amount;
        int32_t percent;
        const char* saleName;
    } cases[] = {{"coins", 1250, 25, "big"}, {"old", 1000, 30, "big"}, {"new", 1000, 0, "big"},
                 {"promo", 1000, 40, "big"}, {"either", 1000, 50, "big"}, {"plain", 1000, 0, ""}};
    for (const Case& c : cases) {
        const ProductInfo& product = *products.at(c.id);
        EXPECT_EQ(product.m_amount, c.amount) << c.id;
        EXPECT_EQ(product.m_salePercent, c.percent) << c.id;
        EXPECT_EQ(product.m_saleName, c.saleName) << c.id;
    }
    // A type 1 item links the old product to the one sold in its place; a type 2 item makes no
    // such link.
    EXPECT_EQ(products.at("old")->m_saleProduct, products.at("new"));
    EXPECT_EQ(products.at("promo")->m_saleProduct, nullptr);

    // Once the sale has ended, the next rebuild shows the products as they are.
    host.now = 2'000'000;
    manager->UpdateCurrentSales();
    purchases->ApplySales();
    for (const Case& c : cases) {
        const ProductInfo& product = *products.at(c.id);
        EXPECT_EQ(product.m_amount, 1000) << c.id;
        EXPECT_EQ(product.m_salePercent, 0) << c.id;
        EXPECT_TRUE(product.m_saleName.IsEmpty()) << c.id;
        EXPECT_EQ(product.m_saleProduct, nullptr) << c.id;
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
