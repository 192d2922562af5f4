/*
 * Exercises the local settings store on real encrypted files in temporary folders. The store is a
 * singleton, so its values carry over from test to test, and a restart is played by calling Load
 * again on the same object. Load takes the settings file, falls back on its .bak copy when that
 * file is damaged or foreign, and otherwise returns false with default values.
 */
#include "source/state/LocalDataStore.h"

#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/Save/SaveFile.h"

#include <gtest/gtest.h>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Engine::Testing::TempFolders;

namespace {

// Forty characters from the 64 of the URL-safe base64 alphabet; the length matters, as an empty
// text has no wrong character either.
bool IsId(const std::string& _id)
{
    return _id.size() == 40 && _id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_")
                                   == std::string::npos;
}

} // namespace

TEST(LocalDataStore, SettingsSurviveASaveAndARestart)
{
    TempFolders folders;
    LocalDataStore& store = LocalDataStore::GetInstance();
    EXPECT_FALSE(store.Load());
    EXPECT_TRUE(store.IsNewStore());
    EXPECT_TRUE(store.IsSoundOn());
    store.SetLanguage(5);
    store.SetMusicOn(false);
    store.SetNeedToSignAgreement(false);
    store.SetWasSignedInToSocial(true);
    store.SetInviteFriendsTimer(1700000000);
    store.SetGameVersion("1.2.3");
    store.SetNotificationsRequested();
    // Above 2147483647, the largest signed 32-bit value, so a signed step on the way to the file
    // or back would spoil it.
    store.SetLastHelpDeskCheckTime(4000000000u);
    const std::string userId = store.GetGeneratedUserId();
    const std::string distinctId = store.GetDistinctId();
    EXPECT_TRUE(IsId(userId));
    EXPECT_TRUE(IsId(distinctId));
    EXPECT_NE(userId, distinctId);
    store.Save();
    EXPECT_TRUE(std::filesystem::exists(folders.Documents() / "localsettings.enc"));

    ASSERT_TRUE(store.Load());
    EXPECT_FALSE(store.IsNewStore());
    EXPECT_EQ(store.GetLanguage(), 5);
    EXPECT_FALSE(store.IsMusicOn());
    EXPECT_FALSE(store.GetNeedToSignAgreement());
    EXPECT_TRUE(store.GetWasSignedInToSocial());
    EXPECT_EQ(store.GetInviteFriendsTimer(), 1700000000u);
    EXPECT_EQ(store.GetGameVersion(), "1.2.3");
    EXPECT_TRUE(store.WasNotificationsRequested());
    EXPECT_EQ(store.GetLastHelpDeskCheckTime(), 4000000000u);
    EXPECT_EQ(store.GetGeneratedUserId(), userId);
    EXPECT_EQ(store.GetDistinctId(), distinctId);
}

TEST(LocalDataStore, ADamagedFileGivesTheDefaultsAndANewStore)
{
    TempFolders folders;
    LocalDataStore& store = LocalDataStore::GetInstance();
    const std::filesystem::path file = folders.Documents() / "localsettings.enc";
    const std::string cases[] = {"garbage", std::string()};
    for (const std::string& bytes : cases) {
        TempFolders::Put(file, bytes);
        // Turned off before each load so that the default, on, can only come from Load resetting
        // the store.
        store.SetMusicOn(false);
        EXPECT_FALSE(store.Load());
        EXPECT_TRUE(store.IsNewStore());
        EXPECT_TRUE(store.IsMusicOn());
    }
    // A whole file whose text is not a settings object; wrong kinds of values read as defaults.
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("localsettings.enc", "[1, 2]"));
    EXPECT_FALSE(store.Load());
    // Takes away an older copy that the next load could fall back on; remove accepts a missing
    // file.
    std::filesystem::remove(folders.Documents() / "localsettings.enc.bak");
    ASSERT_TRUE(SaveFile::WriteEncryptedFile(
        "localsettings.enc", R"({"isMusicOn": "no", "language": "EN", "generatedUserId": "short", "giftSessionTimer": -4})"));
    // The file loads as a whole although each value is unusable: "no" is no boolean, "EN" no
    // number, -4 no unsigned time, and "short" is not a 40-character id, so a proper one takes its
    // place.
    ASSERT_TRUE(store.Load());
    EXPECT_TRUE(store.IsMusicOn());
    EXPECT_EQ(store.GetLanguage(), 0);
    EXPECT_EQ(store.GetGiftSessionTimer(), 0u);
    EXPECT_TRUE(IsId(store.GetGeneratedUserId()));
}

// Two bits flipped alike (the XOR check value holds) and the player profile copied over the
// settings: each loads the backup with a line naming the file, and the next save keeps
// that backup, so two starts later the settings are still the player's.
TEST(LocalDataStore, ADamagedOrForeignFileLoadsTheBackupAndNeverBecomesIt)
{
    TempFolders folders;
    LocalDataStore& store = LocalDataStore::GetInstance();
    const std::filesystem::path file = folders.Documents() / "localsettings.enc";
    const std::filesystem::path backup = file.string() + ".bak";
    store.Reset();
    store.SetLanguage(3);
    const std::string userId = store.GetGeneratedUserId();
    store.Save();
    store.SetLanguage(4);
    // This second save leaves the language 3 file as the backup and writes language 4, which is
    // why the loads below expect 3.
    store.Save();
    const std::string goodBackup = TempFolders::Get(backup);
    const std::string bytes = TempFolders::Get(file);

    std::string text;
    std::string problem;
    ASSERT_TRUE(SaveFile::DecodeEncryptedBytes(bytes, text, problem));
    std::string flipped = bytes;
    // The offsets reach the digits: "language": with its quotes and colon is 11 characters,
    // "giftSessionTimer": is 19. Both bytes get the same bit flipped, and under XOR two equal
    // changes cancel out. 10 + at is the place in the file of the text's byte at.
    for (const size_t at : {text.find(R"("language":4)") + 11, text.find(R"("giftSessionTimer":0)") + 19})
        flipped[10 + at] = char(flipped[10 + at] ^ 0x01);
    ASSERT_TRUE(SaveFile::DecodeEncryptedBytes(flipped, text, problem)) << "the XOR check value holds";
    // Written with the same encryption, the profile decodes without a problem, so only its content
    // can tell it from the settings.
    ASSERT_TRUE(SaveFile::WriteEncryptedJson("localplayer.enc", R"({"saveVersion":1,"gold":{"value":5},"lives":{"value":5}})", {}));
    const struct {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"two bits flipped alike", flipped, "localsettings.enc is damaged: its content check does not match"},
        {"the player profile", TempFolders::Get(folders.Documents() / "localplayer.enc"),
         "localsettings.enc is not the local settings"},
    };
    for (const auto& c : cases) {
        TempFolders::Put(file, c.bytes);
        TempFolders::Put(backup, goodBackup);
        for (int start = 0; start < 2; ++start) {
            ::testing::internal::CaptureStderr();
            EXPECT_TRUE(store.Load()) << c.what;
            const std::string log = ::testing::internal::GetCapturedStderr();
            // Only the first start meets the bad bytes; its Save replaces them, so the second
            // start loads a good file.
            if (start == 0)
                EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
            EXPECT_EQ(store.GetLanguage(), 3) << c.what << " start " << start;
            EXPECT_EQ(store.GetGeneratedUserId(), userId) << c.what << " start " << start;
            store.Save();
        }
        EXPECT_EQ(TempFolders::Get(backup), goodBackup) << c.what << ": the backup stays the player's";
    }
}
