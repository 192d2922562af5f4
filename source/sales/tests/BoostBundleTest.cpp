// The boost bundle table read over the remote "prices"."bundles", and a pack's JSON.
#include "source/sales/Settings.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;

// The catalogue's names the fixtures use, as the game settings resolve them.
int32_t IdByName(const Engine::String& _name)
{
    const std::string name(_name.CStr());
    // An unknown name gives 0, an id ReadSettings refuses; that is how the "Rainbow" case fails.
    return name == "Fireball" ? 6 : name == "RainbowBubble" ? 7 : name == "EagleEye" ? 8 : 0;
}

class BoostBundleTable : public testing::Test {
protected:
    // The table is a singleton shared by the whole test process, so remote bundles left in it
    // would reach later tests.
    void TearDown() override { Settings::GetInstance().SetDefaultBoostBundles(); }

    // Starts from the defaults, so that no earlier fixture shows through. The returned reference
    // points into the shared table, and the next call changes what it shows.
    static const BoostBundle& Read(int32_t _index, const char* _bundles)
    {
        Settings& settings = Settings::GetInstance();
        settings.SetDefaultBoostBundles();
        settings.ReadBoostBundles(Parse(_bundles), &IdByName);
        return settings.GetBoostBundle(_index);
    }
};

// Slot 4 is rainbowBundle2, by default 2 of power-up 7 for 16, and has to stay so. The last
// fixture is passed over before ReadSettings runs, as its value is an array and not an object.
TEST_F(BoostBundleTable, InvalidRemoteBundlesKeepTheirDefault)
{
    struct Case {
        const char* what;
        const char* bundles;
    };
    const Case cases[] = {
        {"another kind in a single-kind bundle",
         R"({"rainbowBundle2": {"cost": 20, "powerups": [{"powerupid": "Fireball", "number": 2}]}})"},
        {"two kinds in a single-kind bundle",
         R"({"rainbowBundle2": {"cost": 20, "powerups": [{"powerupid": "RainbowBubble", "number": 2},
             {"powerupid": "Fireball", "number": 1}]}})"},
        {"no pack in a single-kind bundle", R"({"rainbowBundle2": {"cost": 20, "powerups": []}})"},
        {"a real cost", R"({"rainbowBundle2": {"cost": 25.0, "powerups": [{"powerupid": "RainbowBubble", "number": 2}]}})"},
        {"a cost of 0", R"({"rainbowBundle2": {"cost": 0, "powerups": [{"powerupid": "RainbowBubble", "number": 2}]}})"},
        {"no cost", R"({"rainbowBundle2": {"powerups": [{"powerupid": "RainbowBubble", "number": 2}]}})"},
        {"an unknown power-up", R"({"rainbowBundle2": {"cost": 20, "powerups": [{"powerupid": "Rainbow", "number": 2}]}})"},
        {"a number of 0", R"({"rainbowBundle2": {"cost": 20, "powerups": [{"powerupid": "RainbowBubble", "number": 0}]}})"},
        {"not an object", R"({"rainbowBundle2": [20]})"},
    };
    for (const Case& c : cases) {
        const BoostBundle& bundle = Read(4, c.bundles);
        // The cost is what tells the default from the fixture: none of them asks 16, while several
        // give the same 2 of RainbowBubble.
        EXPECT_EQ(bundle.m_cost, 16) << c.what;
        ASSERT_EQ(bundle.m_powerups.size(), 1u) << c.what;
        EXPECT_EQ(bundle.FirstPack().GetPowerUpId(), 7) << c.what;
        EXPECT_EQ(bundle.FirstPack().GetAmount(), 2u) << c.what;
        EXPECT_STREQ(bundle.m_name.CStr(), "rainbowBundle2") << c.what;
    }
}

TEST_F(BoostBundleTable, ValidRemoteBundlesReplaceTheirSlotAndAddUpOneKind)
{
    // storebundle1 is not tied to one kind, so it may mix two; its RainbowBubble entries of 3 and
    // 4 add up to 7 under id 7, and Fireball stays at 2.
    const char* bundles = R"({
        "storebundle1": {"cost": 300, "powerups": [{"powerupid": "RainbowBubble", "number": 3},
            {"powerupid": "Fireball", "number": 2}, {"powerupid": "RainbowBubble", "number": 4}]},
        "eagleEyeBundle3": {"cost": 40, "powerups": [{"powerupid": "EagleEye", "number": 5}]}})";
    const BoostBundle& store = Read(0, bundles);
    EXPECT_EQ(store.m_cost, 300);
    ASSERT_EQ(store.m_powerups.size(), 2u);
    EXPECT_EQ(store.m_powerups.at(7).GetAmount(), 7u);
    EXPECT_EQ(store.m_powerups.at(6).GetAmount(), 2u);
    // Reads the table directly, because Read would reset and parse it again. Slot 14 is
    // eagleEyeBundle3, filled by the same fixture.
    const BoostBundle& eye = Settings::GetInstance().GetBoostBundle(14);
    EXPECT_EQ(eye.m_cost, 40);
    EXPECT_EQ(eye.FirstPack().GetAmount(), 5u);
    // Untouched slots keep the table's defaults.
    EXPECT_EQ(Settings::GetInstance().GetBoostBundle(6).m_cost, 12);

    // From here the reference store shows the default too, as slots are assigned in place.
    Settings::GetInstance().SetDefaultBoostBundles();
    EXPECT_EQ(Settings::GetInstance().GetBoostBundle(0).m_cost, 250);
    EXPECT_EQ(Settings::GetInstance().GetBoostBundle(0).FirstPack().GetAmount(), 4u);
}

TEST(SingleBoostPackJson, AmountIsANonNegativeIntegerAndResetClearsBoth)
{
    struct Case {
        const char* json;
        uint32_t amount;
    };
    // A negative, real or text amount is expected as 0 while the id is still taken. Even 2.0
    // counts as 0, unlike a bundle's number, which ReadSettings takes through isInt.
    const Case cases[] = {
        {R"({"boostId": 6, "amount": 3})", 3},
        {R"({"boostId": 6, "amount": -3})", 0},
        {R"({"boostId": 6, "amount": 2.5})", 0},
        {R"({"boostId": 6, "amount": 2.0})", 0},
        {R"({"boostId": 6, "amount": "3"})", 0},
    };
    for (const Case& c : cases) {
        // Starts as 8 and 9, which no fixture contains, so a value left over from before would
        // show.
        SingleBoostPack pack(8, 9);
        pack.Deserialise(Parse(c.json));
        EXPECT_EQ(pack.GetPowerUpId(), 6) << c.json;
        EXPECT_EQ(pack.GetAmount(), c.amount) << c.json;
    }
    SingleBoostPack pack(7, 4);
    Json::Value json;
    pack.Serialise(json);
    EXPECT_EQ(json["boostId"].asInt(), 7);
    EXPECT_EQ(json["amount"].asInt(), 4);
    pack.Reset();
    EXPECT_EQ(pack.GetPowerUpId(), 0);
    EXPECT_EQ(pack.GetAmount(), 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
