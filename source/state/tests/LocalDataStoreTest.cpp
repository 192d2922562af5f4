#include "source/state/LocalDataStore.h"

#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/Save/SaveFile.h"

#include <gtest/gtest.h>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Engine::Testing::TempFolders;

namespace {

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
        store.SetMusicOn(false);
        EXPECT_FALSE(store.Load());
        EXPECT_TRUE(store.IsNewStore());
        EXPECT_TRUE(store.IsMusicOn());
    }
    // A whole file whose text is not a settings object; wrong kinds of values read as defaults.
    ASSERT_TRUE(SaveFile::WriteEncryptedFile("localsettings.enc", "[1, 2]"));
    EXPECT_FALSE(store.Load());
    std::filesystem::remove(folders.Documents() / "localsettings.enc.bak");
    ASSERT_TRUE(SaveFile::WriteEncryptedFile(
        "localsettings.enc", R"({"isMusicOn": "no", "language": "EN", "generatedUserId": "short", "giftSessionTimer": -4})"));
    ASSERT_TRUE(store.Load());
    EXPECT_TRUE(store.IsMusicOn());
    EXPECT_EQ(store.GetLanguage(), 0);
    EXPECT_EQ(store.GetGiftSessionTimer(), 0u);
    EXPECT_TRUE(IsId(store.GetGeneratedUserId()));
}
