// Prices, the lives pack, continue counts and advert switches over remote settings handed in.
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "source/Questbook/GameSettings.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Fizzgrove::GameSettings {
namespace {

// Each call starts a new settings service holding only _settings; the last one is
// gone after the test, and the prices are back at their start values.
struct GameSettingsTest : ::testing::Test {
    // The order matters: with the services gone, the price update finds no remote values and falls
    // back to the start values, and with the hook cleared first it calls nothing belonging to the
    // finished test. Prices are global, so without this they would leak into later tests.
    ~GameSettingsTest() override
    {
        Crosslane_Legacy::ServiceManager::DestroyInstance();
        SetPriceDependentsRefresh(nullptr);
        UpdatePricesFromRemoteSettings();
    }

    // This changes only the settings. Prices keep their old values until
    // UpdatePricesFromRemoteSettings() runs, while continue counts and advert switches are read
    // from the settings when asked for.
    static void Use(const std::string& _settings)
    {
        // Dropping the old service first keeps keys from an earlier call from mixing with the new
        // ones.
        Crosslane_Legacy::ServiceManager::DestroyInstance();
        auto* service = new Crosslane_Legacy::RemoteSettingsService("none.default", "none.dat");
        Crosslane_Legacy::ServiceManager::GetInstance()->AddService(service);
        service->ApplyABSettings(Testing::Parse(R"({"settingsList": [)" + _settings + "]}"));
    }
};

TEST(GameSettingsNames, ABoostNameGivesItsLowestIndex)
{
    // The whole name has to match: "Rainbow" is only the start of "RainbowBubble" and gives 0, as
    // does an empty name. "Fireball" belongs to indexes 6 and 12, and the lower one is returned.
    const std::pair<const char*, int32_t> cases[] = {{"RainbowBubble", 7}, {"Fireball", 6}, {"EagleEye", 8},
                                                     {"ColourCrush", 5}, {"BirdBoost", 11}, {"Rainbow", 0},
                                                     {"", 0}};
    for (const auto& [name, id] : cases)
        EXPECT_EQ(GetBoostIdByName(name), id) << name;
}

TEST_F(GameSettingsTest, OnlyPositiveIntegerPricesReplaceTheStartValues)
{
    // 4294967296 is 2^32 and does not fit the 32-bit price; the string "15" is refused although it
    // holds a number. Each refusal leaves the start value of 9.
    for (const char* refused : {"0", "-4", "12.5", "\"15\"", "true", "4294967296", "{}"}) {
        Use(std::string(R"({"prices": {"gold": {"Fireball": )") + refused + "}}}");
        UpdatePricesFromRemoteSettings();
        EXPECT_EQ(GetBoostDefinition(6).goldPrice, 9) << refused;
        EXPECT_EQ(GetBoostDefinition(12).goldPrice, 9) << refused;
    }
    Use(R"({"prices": {"gold": {"Fireball": 15, "EagleEye": 3, "Line Extension": 900}}})");
    UpdatePricesFromRemoteSettings();
    EXPECT_EQ(GetBoostDefinition(6).goldPrice, 15);
    EXPECT_EQ(GetBoostDefinition(12).goldPrice, 15) << "indexes sharing a name share a key";
    EXPECT_EQ(GetBoostDefinition(8).goldPrice, 3);
    EXPECT_EQ(GetBoostDefinition(1).goldPrice, 900);
    EXPECT_EQ(GetBoostDefinition(7).goldPrice, 6);

    // The new settings no longer name "Fireball". Its price stays 15 until the update, which goes
    // back to the start values before applying what the settings hold.
    Use(R"({"prices": {"gold": {"EagleEye": 3}}})");
    EXPECT_EQ(GetBoostDefinition(6).goldPrice, 15) << "prices change only through an update";
    UpdatePricesFromRemoteSettings();
    EXPECT_EQ(GetBoostDefinition(6).goldPrice, 9) << "a key that left the settings brings its start value back";
    EXPECT_EQ(GetBoostDefinition(8).goldPrice, 3);
}

TEST_F(GameSettingsTest, TheLivesPackNeedsBothNumbersAndTheHookSeesTheNewPrices)
{
    EXPECT_EQ(GetLivesPack(1), nullptr);
    EXPECT_EQ(GetLivesPackKey(1), "");
    EXPECT_EQ(GetLivesPackKey(0), "pack1");
    // The order is num, cost, baseCost, baseNum. The base values follow an accepted offer too, so
    // {8, 20} reads as 8, 20, 20, 8.
    const auto pack = [] {
        const LivesPack* read = GetLivesPack(0);
        return std::vector<int32_t>{read->num, read->cost, read->baseCost, read->baseNum};
    };
    // One bad number rejects the whole offer, so a pack never mixes a remote count with a default
    // cost. 8.0 is refused because it is written as a fraction, although its value is whole.
    const std::pair<const char*, std::vector<int32_t>> cases[] = {
        {R"({"num": 8})", {5, 10, 10, 5}},
        {R"({"num": 8, "cost": 0})", {5, 10, 10, 5}},
        {R"({"num": 8.0, "cost": 20})", {5, 10, 10, 5}},
        {R"({"num": 8, "cost": 20})", {8, 20, 20, 8}},
    };
    for (const auto& [offer, expected] : cases) {
        Use(std::string(R"({"prices": {"lives": {"pack1": )") + offer + "}}}");
        UpdatePricesFromRemoteSettings();
        EXPECT_EQ(pack(), expected) << offer;
    }

    // Being static, the variable can be used by the hook without a capture.
    static int32_t s_seenPrice = 0;
    // The hook reads the price itself, so seeing 40 proves that it runs after the new prices are
    // written and not before.
    SetPriceDependentsRefresh([] { s_seenPrice = GetBoostDefinition(7).goldPrice; });
    Use(R"({"prices": {"gold": {"RainbowBubble": 40}}})");
    UpdatePricesFromRemoteSettings();
    EXPECT_EQ(s_seenPrice, 40);
    EXPECT_EQ(pack(), (std::vector<int32_t>{5, 10, 10, 5})) << "each update starts from the defaults";
}

TEST_F(GameSettingsTest, ContinueCountsTakeAnyNumberAndKeepTheLastRead)
{
    struct Case {
        const char* game;
        int32_t bubbles;
        int32_t seconds;
    };
    // Any JSON number or boolean is cut to an integer: true gives 1 and 3.9 gives 3. Strings,
    // values too large for 32 bits and seconds that are not positive give the defaults, 5 and 20.
    // The second case shows that it is the default and not the last value: 0 seconds gives 20,
    // although 12 was read just before.
    const Case cases[] = {
        {R"({"continueBubbleCount": 7, "continueTimeCount": 12})", 7, 12},
        {R"({"continueBubbleCount": true, "continueTimeCount": 0})", 1, 20},
        {R"({"continueBubbleCount": 3.9, "continueTimeCount": "15"})", 3, 20},
        {R"({"continueBubbleCount": 1e12, "continueTimeCount": -5})", 5, 20},
        {R"({})", 5, 20},
    };
    for (const Case& c : cases) {
        Use(std::string(R"({"game": )") + c.game + "}");
        EXPECT_EQ(GetContinueBubbleCount(0, 0), c.bubbles) << c.game;
        EXPECT_EQ(GetContinueTimeCount(), c.seconds) << c.game;
    }
    Use(R"({"game": {"continueBubbleCount": 8, "continueTimeCount": 30}})");
    EXPECT_EQ(GetContinueBubbleCount(0, 0), 8);
    EXPECT_EQ(GetContinueTimeCount(), 30);
    // A missing "game" object differs from an empty one: {} brings the defaults back, while its
    // absence keeps what was read last.
    Use(R"({"prices": {}})");
    EXPECT_EQ(GetContinueBubbleCount(0, 0), 8) << "without \"game\" the last values stay";
    EXPECT_EQ(GetContinueTimeCount(), 30);
    EXPECT_EQ(GetContinueBubbleCount(2, 4), 4) << "level kind 2 takes the caller's count";
    // A caller's count of 0 is not used for level kind 2; the answer is the default 5 and not the
    // 8 kept from the settings.
    EXPECT_EQ(GetContinueBubbleCount(2, 0), 5);
}

TEST_F(GameSettingsTest, IncentivisedAdvertsNeedAnIntegerLevelAndABooleanSwitch)
{
    struct Case {
        const char* adSettings;
        uint32_t level;
        bool available;
    };
    // Both keys must be present and of the exact type: 1 is not a boolean and 10.0 is not an
    // integer. The level is a lower bound that includes itself, and a negative one such as -3 lets
    // even level 0 through.
    const Case cases[] = {
        {R"({"incentivisedAdsOn": true, "incentivisedAdLevel": 10})", 10, true},
        {R"({"incentivisedAdsOn": true, "incentivisedAdLevel": 10})", 9, false},
        {R"({"incentivisedAdsOn": 1, "incentivisedAdLevel": 10})", 50, false},
        {R"({"incentivisedAdsOn": true, "incentivisedAdLevel": 10.0})", 50, false},
        {R"({"incentivisedAdsOn": true, "incentivisedAdLevel": -3})", 0, true},
        {R"({"incentivisedAdsOn": true})", 50, false},
        {R"({"incentivisedAdLevel": 1})", 50, false},
    };
    for (const Case& c : cases) {
        Use(std::string(R"({"adSettings": )") + c.adSettings + "}");
        EXPECT_EQ(IsIncentivisedAdAvailable(c.level), c.available) << c.adSettings << " at level " << c.level;
    }
    Use(R"({"adSettings": {"freeLivesAds_NumToGift": 3}})");
    EXPECT_EQ(GetFreeLivesToGift(), 3u);
    // A string falls back to the default of 5; the 3 read just before is not kept.
    Use(R"({"adSettings": {"freeLivesAds_NumToGift": "3"}})");
    EXPECT_EQ(GetFreeLivesToGift(), 5u);
}

} // namespace
} // namespace Kelvane::Fizzgrove::GameSettings
