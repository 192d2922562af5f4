// The catalogue, its bonuses and the shop layout over the remote settings, without a store.
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/network/InAppPurchase/Bonus/PurchaseBonus.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/network/InAppPurchase/ShopLayout.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseData.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseHelper.h"
#include "source/network/InAppPurchase/Shop/RewardBundle.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// A text that doesn't parse fails the test and prints itself, but without stopping it: the caller
// still gets whatever value the reader left.
Json::Value Parse(const std::string& _text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(_text.data(), _text.data() + _text.size(), &value, &errors)) << _text;
    return value;
}

// The shipped settings, in the bundle.
const char* const kSettingsFile = "remoteSettings.default";

// Returns no window, so the components can run inside an application without a display.
struct CatalogueApplication : Engine::Application {
    CatalogueApplication() : Application("shop test") {}
    Engine::Window* CreateWindow() override { return nullptr; }
};

// A profile in fresh folders and remote settings read from a file the test writes.
class ShopCatalogueTest : public testing::Test {
protected:
    // The file is written before the service that is given its name, so an empty settings object
    // is already there for it. The player is reset first, so nothing granted by an earlier test
    // shows in the counts.
    void SetUp() override
    {
        ProgressLogic::GetInstance().ResetPlayer();
        m_settingsFile = (m_folders.Bundle() / kSettingsFile).string();
        Engine::Testing::TempFolders::Put(m_settingsFile, "{}");
        m_settings = new Crosslane_Legacy::RemoteSettingsService(kSettingsFile, "remotesettings.dat");
        Crosslane_Legacy::ServiceManager::GetInstance()->AddService(m_settings);
    }
    // The reverse of the set-up: the application goes first, taking its components along while the
    // settings service still exists. DestroyInstance then ends the registry that owns the service,
    // so m_settings must not be used afterwards.
    void TearDown() override
    {
        m_app.reset();
        Crosslane_Legacy::ServiceManager::DestroyInstance();
        ProgressLogic::GetInstance().ResetPlayer();
    }

    // New remote settings with this "shop", announced as the service does.
    void PutShop(const std::string& _shop)
    {
        // _shop is pasted in as raw JSON, not as a quoted string, so it must be a complete JSON
        // value. Each call replaces the whole file, and with it the previous shop.
        Engine::Testing::TempFolders::Put(m_settingsFile, R"({"updatedAt": 2, "shop": )" + _shop + "}");
        m_settings->Load();
        m_settings->onSettingsChanged.Emit();
    }

    // The shop is written before the components exist, so they start from it instead of hearing
    // the signal. Later PutShop calls in the same test reach the running components through
    // onSettingsChanged, which is how the rebuild test changes its catalogue. The purchases go in
    // before the helper.
    void StartShop(const std::string& _shop)
    {
        PutShop(_shop);
        m_app = std::make_unique<CatalogueApplication>();
        m_purchases = new InAppPurchase();
        m_app->AddComponent(m_purchases);
        m_helper = new InAppPurchaseHelper();
        m_app->AddComponent(m_helper);
    }

    TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }

    Engine::Testing::TempFolders m_folders;
    std::string m_settingsFile;
    Crosslane_Legacy::RemoteSettingsService* m_settings = nullptr; // owned by the registry
    std::unique_ptr<CatalogueApplication> m_app;
    InAppPurchase* m_purchases = nullptr;       // owned by the application
    InAppPurchaseHelper* m_helper = nullptr;    // owned by the application
};

// Each row starts from a new bonus but shares one player. Grant has to answer the same as IsValid,
// so a refused bonus reports failure and adds nothing.
TEST_F(ShopCatalogueTest, PowerupBonusesReadTheirNameExactlyAndGrantTheirNumber)
{
    // Any JSON number counts, a boolean as 0 or 1; a count beyond the field is held at its top.
    const struct {
        const char* json;
        bool valid;
        // The name alone decides this, so a known name keeps its kind when the number is refused:
        // "fireball" with 0 still expects 6. An unknown, wrongly cased or missing name expects 0.
        uint32_t kind;
        // Growth of kind 6 only. The colourCrush and eagleEye rows expect 0 here although their
        // grants succeed, because those go to other kinds.
        uint32_t fireballs;
    } cases[] = {
        {R"({"id": "fireball", "number": 3})", true, 6, 3},
        {R"({"id": "colourCrush", "number": 1})", true, 5, 0},
        {R"({"id": "eagleEye", "number": 2.9})", true, 8, 0},
        {R"({"id": "fireball", "number": true})", true, 6, 1},
        {R"({"id": "fireball", "number": false})", false, 6, 0},
        {R"({"id": "eagleEye", "number": 1e12})", true, 8, 0},
        {R"({"id": "fireball", "number": 0})", false, 6, 0},
        {R"({"id": "fireball", "number": -2})", false, 6, 0},
        {R"({"id": "FireBall", "number": 3})", false, 0, 0},
        {R"({"id": "fireball", "number": "3"})", false, 6, 0},
        {R"({"number": 3})", false, 0, 0},
    };
    for (const auto& c : cases) {
        PurchaseBonusPowerup bonus;
        bonus.Deserialise(Parse(c.json));
        EXPECT_EQ(bonus.IsValid(), c.valid) << c.json;
        EXPECT_EQ(bonus.GetPowerupKind(), c.kind) << c.json;
        // Powerups pile up over the rows, so the count is compared with the one just before the
        // grant. The first row takes it from 0 to 3 if the player starts with none, the fourth
        // from 3 to 4, which is a growth of 1.
        const uint32_t before = Player().GetPowerups().GetPowerupCount(6);
        EXPECT_EQ(bonus.Grant("in_app_purchase"), c.valid) << c.json;
        EXPECT_EQ(Player().GetPowerups().GetPowerupCount(6) - before, c.fireballs) << c.json;
    }
}

// Refusal is tried first, on a player without a running period, then extension on one who has 600
// seconds left.
TEST_F(ShopCatalogueTest, UnlimitedLivesBonusesNeedWholeSecondsAndExtendARunningPeriod)
{
    // A fraction, a text, a negative number and a missing duration: none is rounded, converted or
    // replaced by a default.
    for (const char* refused : {R"({"id": "unlimitedLives", "duration": 3600.5})",
                                R"({"id": "unlimitedLives", "duration": "3600"})",
                                R"({"id": "unlimitedLives", "duration": -60})", R"({"id": "unlimitedLives"})"}) {
        PurchaseBonusUnlimitedLives bonus;
        bonus.Deserialise(Parse(refused));
        EXPECT_FALSE(bonus.IsValid()) << refused;
        EXPECT_FALSE(bonus.Grant("in_app_purchase")) << refused;
    }
    // Checked after all the refusals, so it also catches a Grant that returns false but starts a
    // period anyway.
    EXPECT_FALSE(Player().GetLivesInventory().IsUnlimitedLivesActive());

    Player().GetLivesInventory().AddUnlimitedLivesTime("test", 600);
    PurchaseBonusUnlimitedLives bonus;
    bonus.Deserialise(Parse(R"({"id": "unlimitedLives", "duration": 3600})"));
    ASSERT_TRUE(bonus.IsValid());
    EXPECT_TRUE(bonus.Grant("in_app_purchase"));
    const uint32_t left = Player().GetLivesInventory().GetUnlimitedLivesSecondsLeft();
    // 600 running seconds plus 3600 granted make 4200, and the lower bound allows for one second
    // passing in between. A grant that replaced the period would leave 3600 at most and fail here.
    EXPECT_GE(left, 4199u);
    EXPECT_LE(left, 4200u);
}

// The first half reads layouts on their own; the second needs a running shop, since the slots are
// checked against its products.
TEST_F(ShopCatalogueTest, ShopLayoutReadsTextsOnlyAndChecksItsSlotsAgainstTheStore)
{
    const struct {
        const char* json;
        // What Read returns, which is separate from what it keeps: {"slot_top_left": "a"} returns
        // false for want of "slot_standard", yet the slot holds "a". With "slot_standard" present
        // as null the same slot returns true.
        bool result;
        const char* topLeft;
        std::vector<std::string> standard;
    } cases[] = {
        {R"({"slot_standard": []})", true, "", {}},
        {R"({"slot_top_left": 5, "slot_standard": ["a", 7, "b"]})", true, "", {"a", "b"}},
        {R"({"slot_top_left": "a"})", false, "a", {}},
        {R"({"slot_top_left": "a", "slot_standard": null})", true, "a", {}},
        {R"({"slot_standard": "a"})", false, "", {}},
        {R"([1])", false, "", {}},
        {R"(null)", true, "", {}},
    };
    for (const auto& c : cases) {
        ShopLayout layout;
        EXPECT_EQ(layout.Read(Parse(c.json)), c.result) << c.json;
        EXPECT_EQ(layout.m_topLeft, c.topLeft) << c.json;
        EXPECT_EQ(layout.m_standard, c.standard) << c.json;
    }

    StartShop(R"({"iaps": [{"id": "gold_pack_1", "gold": 100}, {"id": "gold_pack_2", "gold": 550}]})");
    ShopLayout layout;
    EXPECT_TRUE(layout.AreProductsAvailable(*m_purchases, true)) << "an empty layout";
    // The special offer is the one slot naming no product, so the two calls below differ only in
    // whether it is looked at: true without it, false with it.
    layout.Read(Parse(R"({"slot_special_offer": "unknown", "slot_top_right": "gold_pack_2",
                          "slot_standard": ["gold_pack_1"]})"));
    EXPECT_TRUE(layout.AreProductsAvailable(*m_purchases, false));
    EXPECT_FALSE(layout.AreProductsAvailable(*m_purchases, true));
    // An empty single slot counts as unused, but an empty id in the list is looked up like the
    // others and finds no product.
    layout.m_standard.push_back("");
    EXPECT_FALSE(layout.AreProductsAvailable(*m_purchases, false)) << "an empty id in the list";
}

// Three of the five entries are bad as a whole, and one good entry carries three bad bonuses. A
// bad bonus costs only itself, a bad entry is dropped.
TEST_F(ShopCatalogueTest, BadEntriesAndBonusesAreRefusedWithTheirNameAndTheRestLoads)
{
    // Capturing has to begin before StartShop, because the refusals are logged while the catalogue
    // is built.
    testing::internal::CaptureStderr();
    StartShop(R"({"iaps": [
        {"gold": 10},
        {"id": "gold_pack_1", "gold": 99.5},
        {"id": "gold_pack_2", "gold": "lots"},
        {"id": "gold_pack_3", "gold": 1200, "bonus": [{"id": "FireBall", "number": 3}, {"id": "fireball", "number": 0},
                                                   {"id": "unlimitedLives", "duration": 1.5},
                                                   {"id": "eagleEye", "number": 2}]},
        {"id": "gold_pack_4"}],
      "layout": {"slot_standard": ["gold_pack_3", "gold_pack_4"]}})");
    const std::string log = testing::internal::GetCapturedStderr();
    // The entry without an id can only be named by its position. The quotes and the exact case
    // keep "FireBall" and "fireball" apart, so each refusal must have left its own message.
    for (const char* named : {"entry 0", "\"gold_pack_1\"", "\"gold_pack_2\"", "\"FireBall\"", "\"fireball\"",
                              "\"unlimitedLives\""})
        EXPECT_NE(log.find(named), std::string::npos) << named << "\n" << log;

    // Left are gold_pack_3 and gold_pack_4. A missing "gold" is accepted, while 99.5 and "lots"
    // are not.
    ASSERT_EQ(m_helper->GetCount(), 2u);
    EXPECT_EQ(m_helper->FindData("gold_pack_1"), nullptr);
    const InAppPurchaseData* pack = m_helper->FindData("gold_pack_3");
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->GetBonuses().size(), 1u);
    EXPECT_EQ(pack->GetBonuses()[0]->GetId(), "eagleEye");
    EXPECT_EQ(m_helper->FindData("gold_pack_4")->GetGold(), 0) << "no gold reads as 0";
    ASSERT_NE(m_purchases->FindProduct("gold_pack_4"), nullptr);
    // The index counts accepted entries, not places in the JSON: gold_pack_4 is the fifth entry
    // but the second one loaded, hence 1.
    EXPECT_EQ(m_purchases->FindProduct("gold_pack_4")->m_index, 1);
    EXPECT_TRUE(m_helper->IsShopReady());
}

// One shop goes through three lists: empty, three entries with a repeated id, then a single entry.
// Products found under an earlier list are checked again under the later one.
TEST_F(ShopCatalogueTest, RebuildsKeepEarlierProductsAndTheRewardProductFollowsTheList)
{
    StartShop(R"({"iaps": []})");
    EXPECT_EQ(m_helper->GetCount(), 0u);
    EXPECT_TRUE(m_helper->IsShopReady());
    // Looks the product up anew on each call, since its index changes with the list; -1 stands for
    // not found.
    const auto rewardIndex = [&] {
        const auto found = m_purchases->GetRewardProducts().find("reward.rainbowbubble");
        return found != m_purchases->GetRewardProducts().end() ? found->second->m_index : -1;
    };
    EXPECT_EQ(rewardIndex(), 0);

    // The repeated gold_pack_1 has no bonus, so HasBonuses can be true only if the first entry is
    // the one found. The repeat still takes a place: gold_pack_2 gets index 2 and the reward
    // product comes after all three at 3.
    PutShop(R"({"iaps": [{"id": "gold_pack_1", "gold": 100, "bonus": [{"id": "fireball", "number": 1}]},
                         {"id": "gold_pack_1", "gold": 5}, {"id": "gold_pack_2", "gold": 550}]})");
    EXPECT_TRUE(m_helper->HasBonuses("gold_pack_1")) << "the first entry answers";
    EXPECT_FALSE(m_helper->HasBonuses("gold_pack_9"));
    EXPECT_EQ(rewardIndex(), 3);
    ProductInfo* removed = m_purchases->FindProduct("gold_pack_2");
    ASSERT_NE(removed, nullptr);
    // A mark set by hand: it is still there after the next rebuild only if the product object was
    // kept and not made again.
    removed->m_priceText = "$4.99";

    // gold_pack_2 is gone from this list, yet the pointer taken above must stay valid and be the
    // one FindProduct returns. gold_pack_1 is still listed and takes its new amount, 120 instead
    // of 100.
    PutShop(R"({"iaps": [{"id": "gold_pack_1", "gold": 120}]})");
    EXPECT_EQ(m_purchases->FindProduct("gold_pack_2"), removed) << "kept with its old index";
    EXPECT_EQ(removed->m_index, 2);
    EXPECT_EQ(removed->m_priceText, "$4.99");
    EXPECT_EQ(m_purchases->FindProduct("gold_pack_1")->m_amount, 120);

    // A product no longer listed still pays its gold, without bonuses.
    const int32_t gold = Player().GetGold();
    m_helper->OnProductPurchased(removed);
    EXPECT_EQ(Player().GetGold(), gold + 550);
}

// Text before the first digit is passed over and spaces between digits are ignored, so "US$ 1
// 000.50" gives 1000.5. A comma ends the number, which makes "4,99 €" read as 4. Without digits
// the result is 0.
TEST_F(ShopCatalogueTest, PricesReadOnlyTheirLeadingDecimalNumber)
{
    const struct {
        const char* text;
        float value;
    } cases[] = {{"$4.99", 4.99f}, {"4,99 €", 4.0f}, {"US$ 1 000.50", 1000.5f}, {"free", 0.0f}, {"", 0.0f}};
    for (const auto& c : cases) {
        ProductInfo product;
        product.m_priceText = c.text;
        EXPECT_FLOAT_EQ(product.GetPriceNumber(), c.value) << c.text;
    }
}

// Two lists are paired by position, "coins" with 100 and "gem" with 5, and an index past the end
// gives null. A plain id with a plain number makes a bundle of one, with 3 as its amount.
TEST_F(ShopCatalogueTest, ARewardBundleReadsParallelListsOrOneWholeReward)
{
    const RewardBundle two(Parse(R"({"rewardID": ["coins", "gem"], "rewardAmount": [100, 5]})"));
    ASSERT_EQ(two.GetCount(), 2u);
    EXPECT_EQ(two.GetItem(0)->GetRewardId(), "coins");
    EXPECT_EQ(two.GetItem(0)->GetAmount(), 100u);
    EXPECT_EQ(two.GetItem(1)->GetRewardId(), "gem");
    EXPECT_EQ(two.GetItem(1)->GetAmount(), 5u);
    EXPECT_EQ(two.GetItem(2), nullptr);

    const RewardBundle one(Parse(R"({"rewardID": "fireball", "rewardAmount": 3})"));
    ASSERT_EQ(one.GetCount(), 1u);
    EXPECT_EQ(one.GetItem(0)->GetAmount(), 3u);
}

} // namespace
