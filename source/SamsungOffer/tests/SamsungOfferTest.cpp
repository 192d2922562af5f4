// The landing offer's settings, availability, gift and device claim, over a
// profile and the claim files in temporary Documents.
#include "source/SamsungOffer/SamsungOffer.h"

#include "engine/Core/Platform.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/tests/ProfileTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;
using Testing::Parse;

// The test window is one day long: 1700086400 - 1700000000 = 86400 seconds.
constexpr uint32_t kStart = 1700000000;
constexpr uint32_t kEnd = 1700086400;

// The base fixture is built before these members, so the temporary folders are in place when the
// offer's constructor looks for its claim files.
struct LandingOffer : Testing::ProfileFixture {
    std::unique_ptr<TQNPlayer> player = NewPlayer();
    std::unique_ptr<SamsungOffer> offer = std::make_unique<SamsungOffer>();

    void Read(const char* _offer) { offer->ReadSettings(Parse(_offer)); }
    // By default this asks ten seconds into the window and without a profile, so the device's own
    // flag decides.
    bool Available(const char* _model, uint32_t _now = kStart + 10, const TQNPlayer* _profile = nullptr) const
    {
        return offer->IsOfferAvailableAt(_model, _profile, _now);
    }
    void PutFile(const char* _name, const std::string& _bytes) const { TempFolders::Put(folders.Documents() / _name, _bytes); }
    // A new offer, as the next start makes it, reads the claim files again.
    void Restart() { offer = std::make_unique<SamsungOffer>(); }
};

TEST_F(LandingOffer, StartsOffAndFollowsModeDevicesAndWindow)
{
    // Checks the state before any settings are read: mode off and the built-in end time.
    EXPECT_EQ(offer->GetEnabledMode(), 0);
    EXPECT_EQ(offer->GetEndTime(), SamsungOffer::kDefaultEndTime);
    EXPECT_FALSE(Available("iPad2,5"));

    // The rows run in order on one offer, and each builds on what the earlier ones left. The first
    // sets the window that the others are judged by, so moving or removing a row can change the
    // results after it. The row with "endTime": 1 still expects true because mode 2 and the list
    // with "iPad2,5" remain from the row before it.
    const struct {
        const char* settings;
        const char* model;
        uint32_t now;
        bool available;
    } cases[] = {
        {R"({"targetDevices": [], "enabledMode": 1, "startTime": 1700000000, "endTime": 1700086400})", "x86_64", kStart, true},
        {R"({"targetDevices": [], "enabledMode": 1})", "x86_64", kEnd, true},
        {R"({"targetDevices": [], "enabledMode": 1})", "x86_64", kEnd + 1, false},
        {R"({"targetDevices": [], "enabledMode": 1})", "x86_64", kStart - 1, false},
        {R"({"targetDevices": [], "enabledMode": 5})", "x86_64", kStart, false},
        {R"({"targetDevices": [], "enabledMode": -1})", "x86_64", kStart, false},
        {R"({"targetDevices": [], "enabledMode": "1"})", "x86_64", kStart, false},
        {R"({"targetDevices": ["iPad2,5", "iPhone9,1"], "enabledMode": 2})", "iPad2,5", kStart, true},
        {R"({"targetDevices": ["iPad2,5"], "enabledMode": 2})", "iPad2,50", kStart, false},
        {R"({"targetDevices": ["iPad2,5"], "enabledMode": 2})", "ipad2,5", kStart, false},
        {R"({"targetDevices": ["iPad2,5"], "enabledMode": 2})", "", kStart, false},
        // Without "targetDevices" neither mode nor window change.
        {R"({"enabledMode": 0, "endTime": 1})", "iPad2,5", kEnd, true},
        // A device list that is no array keeps the list; the mode still reads.
        {R"({"targetDevices": "x86_64", "enabledMode": 2})", "iPad2,5", kStart, true},
        {R"({"targetDevices": "x86_64", "enabledMode": 2})", "x86_64", kStart, false},
        {R"([1, 2])", "iPad2,5", kStart, true},
    };
    for (const auto& [settings, model, now, available] : cases) {
        Read(settings);
        EXPECT_EQ(Available(model, now), available) << settings << " on " << model << " at " << now;
    }
    // The window is still that of the first row, so the ignored "endTime": 1 left no trace.
    EXPECT_EQ(offer->GetStartTime(), kStart);
    EXPECT_EQ(offer->GetEndTime(), kEnd);
}

TEST_F(LandingOffer, ThisDevicesModelAndTheClockDecideNow)
{
    // The end, 4000000000, fits an unsigned 32-bit time but lies above the signed limit of
    // 2147483647, so this also shows that the value is read as unsigned.
    Read(R"({"targetDevices": ["iPad2,5"], "enabledMode": 2, "startTime": 0, "endTime": 4000000000})");
    // The variable is set before the model is asked for in each pass, so one offer is tried as a
    // listed and as an unlisted device.
    for (const auto& [model, available] : {std::pair{"iPad2,5", true}, std::pair{"iPad2,6", false}}) {
        ::setenv("KELVANE_DEVICE_MODEL", model, 1);
        EXPECT_EQ(offer->IsOfferAvailable(Engine::Platform::GetDeviceModel(), nullptr), available) << model;
    }
    ::unsetenv("KELVANE_DEVICE_MODEL");
    // The window closes one second into 1970, so any sensible present time lies after it.
    Read(R"({"targetDevices": [], "enabledMode": 1, "startTime": 0, "endTime": 1})");
    EXPECT_FALSE(offer->IsOfferAvailable(Engine::Platform::GetDeviceModel(), nullptr)) << "the window has passed";
}

TEST_F(LandingOffer, TheProfileOrElseTheDeviceSaysWhetherItWasTaken)
{
    Read(R"({"targetDevices": [], "enabledMode": 1, "startTime": 1700000000, "endTime": 1700086400})");
    // Marks the claim in memory only; no file is needed for this test.
    offer->SetClaimed(true, false);
    EXPECT_FALSE(Available("x86_64"));
    // The device is marked as claimed, yet the same offer is open to a profile that has not had
    // it.
    EXPECT_TRUE(Available("x86_64", kStart, player.get())) << "a profile decides by its own flag";
    player->HasSamsungOfferBeenClaimed = true;
    EXPECT_FALSE(Available("x86_64", kStart, player.get()));
    // Clearing the device's mark reopens the offer for a check without a profile, although the
    // player's flag is still set: neither flag changes the other.
    offer->SetClaimed(false, false);
    EXPECT_TRUE(Available("x86_64"));
}

TEST_F(LandingOffer, GoodsReadNumbersAndBooleansAndGrantNothingForOtherValues)
{
    struct Counts {
        int32_t gold, rainbow, fireballs, crushers;
    };
    // The second row reads true as 1 and the text "3" as 0, and the keys it leaves out drop to 0
    // from the 3 and 2 of the first row. In the third, -20 gives 0 and 2.9 gives 2. In the last,
    // 1e12 is held at the largest int32_t.
    const struct {
        const char* goods;
        Counts expected;
    } cases[] = {
        {R"({"numGold": 50, "numRainbow": 3, "numFireballs": 2, "numCrushers": 1})", {50, 3, 2, 1}},
        {R"({"numGold": true, "numCrushers": "3"})", {1, 0, 0, 0}},
        {R"({"numGold": -20, "numRainbow": 2.9, "numFireballs": null, "numCrushers": [4]})", {0, 2, 0, 0}},
        {R"({"numGold": 1e12})", {2147483647, 0, 0, 0}},
    };
    for (const auto& [goods, expected] : cases) {
        offer->ReadSettings(Parse(std::string(R"({"offerGoods": )") + goods + "}"));
        const SamsungOfferGoods& read = offer->GetGoods();
        EXPECT_EQ(read.m_numGold, expected.gold) << goods;
        EXPECT_EQ(read.m_numRainbow, expected.rainbow) << goods;
        EXPECT_EQ(read.m_numFireballs, expected.fireballs) << goods;
        EXPECT_EQ(read.m_numCrushers, expected.crushers) << goods;
    }
    // Goods that are no object keep the gift.
    Read(R"({"offerGoods": 7})");
    // The value comes from the last row above, which shows that the 7 was passed over and did not
    // reset the gift.
    EXPECT_EQ(offer->GetGoods().m_numGold, 2147483647);
    EXPECT_EQ(offer->GetEnabledMode(), 0) << "goods alone leave the offer off";
}

TEST_F(LandingOffer, ClaimGrantsOncePerProfileAndAlwaysMarksTheDevice)
{
    Read(R"({"offerGoods": {"numGold": 40, "numRainbow": 3, "numFireballs": 2, "numCrushers": "3"}})");
    // A new profile may hold gold already, so the test measures the difference.
    const int32_t gold = player->GetGold();
    offer->Claim(*player, true);
    EXPECT_EQ(player->GetGold(), gold + 40);
    // The expected counts tie each key to its power-up id: rainbow to 7, fireballs to 6 and
    // crushers to 5.
    EXPECT_EQ(player->GetPowerups().GetPowerupCount(7), 3u);
    EXPECT_EQ(player->GetPowerups().GetPowerupCount(6), 2u);
    EXPECT_EQ(player->GetPowerups().GetPowerupCount(5), 0u) << "a text grants no colour crush";
    EXPECT_TRUE(player->HasSamsungOfferBeenClaimed);
    ASSERT_NE(player->GetPowerups().GetLog(7), nullptr);
    // Three power-ups arrive as one transaction with an amount, not as three.
    EXPECT_EQ(player->GetPowerups().GetLog(7)->GetTransactions().size(), 1u);
    // The log for power-up 5 exists but is empty, because an amount of 0 never reaches AddPowerup.
    EXPECT_EQ(player->GetPowerups().GetLog(5)->GetTransactions().size(), 0u);
    EXPECT_TRUE(offer->GetSaveData().m_hasBeenClaimed);

    // The same profile again, and a profile flagged elsewhere: nothing more, but the
    // device's claim is written and read back at the next start.
    offer->Claim(*player, true);
    EXPECT_EQ(player->GetGold(), gold + 40);
    std::unique_ptr<TQNPlayer> flagged = NewPlayer();
    flagged->HasSamsungOfferBeenClaimed = true;
    // Writes "not claimed" to disk first, so that the true read back at the end can only come from
    // the claim on the flagged profile.
    offer->SetClaimed(false, true);
    Restart();
    EXPECT_FALSE(offer->GetSaveData().m_hasBeenClaimed);
    offer->Claim(*flagged, true);
    // Compares with an untouched new profile, so the check does not depend on how much gold one
    // starts with.
    EXPECT_EQ(flagged->GetGold(), NewPlayer()->GetGold());
    EXPECT_EQ(flagged->GetPowerups().GetPowerupCount(7), 0u);
    Restart();
    EXPECT_TRUE(offer->GetSaveData().m_hasBeenClaimed);
}

TEST_F(LandingOffer, TheOlderPlainFileWinsAndDamagedFilesReadAsNotTaken)
{
    // Produces a genuine claim file, whose bytes then serve as the model for the damaged ones.
    offer->SetClaimed(true, true);
    const std::string whole = TempFolders::Get(folders.Documents() / SamsungOfferSaveData::kFileName);
    ASSERT_FALSE(whole.empty());

    std::string flipped = whole;
    // Flips a single bit and keeps the length, so this row differs from the truncated one, which
    // loses its last three bytes.
    flipped[12] = char(flipped[12] ^ 0x20);
    // A null plain entry means no older file, while an empty text creates an empty one, which is
    // passed over in favour of the scrambled file. Since the scrambled file says claimed, the rows
    // that hold a plain text and expect false show that the plain file was used, even where it is
    // broken or holds the wrong type.
    const struct {
        const char* name;
        const char* plain;
        std::string scrambled;
        bool claimed;
    } cases[] = {
        {"the scrambled file", nullptr, whole, true},
        {"an empty plain file", "", whole, true},
        {"a plain file", R"({"hasBeenClaimed": false})", whole, false},
        {"a plain file that is not JSON", "{\"hasBeenClaimed\": tr", whole, false},
        {"a plain file with a text", R"({"hasBeenClaimed": "true"})", whole, false},
        {"a plain file alone", R"({"hasBeenClaimed": true})", "", true},
        {"a failed check value", nullptr, flipped, false},
        {"a truncated file", nullptr, whole.substr(0, whole.size() - 3), false},
        {"no file", nullptr, "", false},
    };
    for (const auto& [name, plain, scrambled, claimed] : cases) {
        // Clears the older file and the ".bak" beside the newer one, so nothing from the previous
        // row can decide this one.
        std::filesystem::remove(folders.Documents() / SamsungOfferSaveData::kOldFileName);
        std::filesystem::remove(folders.Documents() / (std::string(SamsungOfferSaveData::kFileName) + ".bak"));
        if (plain != nullptr)
            PutFile(SamsungOfferSaveData::kOldFileName, plain);
        // Written in every row; an empty text leaves an empty file, which must read as not taken.
        PutFile(SamsungOfferSaveData::kFileName, scrambled);
        Restart();
        EXPECT_EQ(offer->GetSaveData().m_hasBeenClaimed, claimed) << name;
    }

    // A damaged claim file never grants to a profile that already had the gift.
    Read(R"({"offerGoods": {"numGold": 40}})");
    player->HasSamsungOfferBeenClaimed = true;
    const int32_t gold = player->GetGold();
    // The last row left no plain file, so the damaged one is read at the restart and the device
    // counts as not claimed.
    PutFile(SamsungOfferSaveData::kFileName, flipped);
    Restart();
    offer->Claim(*player, true);
    // The gold is unchanged because the grant is guarded by the profile's flag, which the lost
    // device claim does not touch.
    EXPECT_EQ(player->GetGold(), gold);
}

} // namespace
} // namespace Kelvane::Fizzgrove
