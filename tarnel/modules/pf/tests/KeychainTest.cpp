/*
 * Tests the keychain from the ZumKeychain calls down to the file on disk. Values pass through a
 * shared controller that remembers them and a KeychainStore that writes them, so the tests look at
 * both: the controller's map for what is remembered, and the store for what was really written.
 * Each test starts with a fresh data folder, a fixed application identity and an empty map.
 */
#include "tarnel/modules/io/tests/TempFolder.h"
#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/lang/tests/CapturingLog.h"
#include "tarnel/modules/pf/DataFolder.h"
#include "tarnel/modules/pf/KeychainStore.h"
#include "tarnel/modules/pf/ZumKeychain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using pf::KeychainStore;
using pf::ZumKeychain;

class KeychainTest : public ::testing::Test {
protected:
    KeychainTest()
    {
        pf::setDataFolder(m_folder / "data");
        KeychainStore::setApplicationIdentity("TEAM", "com.example.game");
        // The controller is shared by the whole process, so a new folder alone would not make it
        // forget earlier values.
        controller().values().clear();
    }
    ~KeychainTest() override { pf::setDataFolder(""); }

    static pf::KeychainAccessController& controller() { return pf::KeychainAccessController::sharedKeychainController(); }

    // Reads from the store itself, past the controller's remembered values. Status 0 means found;
    // otherwise the test is marked failed and an empty item comes back.
    static pf::KeychainItem stored(const std::string& _key)
    {
        pf::KeychainItem item;
        EXPECT_EQ(KeychainStore::copyMatching("com.example.GenericKeychainSuite", _key, &item), 0) << _key;
        return item;
    }

    TempFolder m_folder;
};

TEST_F(KeychainTest, ServiceNameReplacesTheLastComponent)
{
    // The text after the last dot is replaced; a name without a dot is kept whole and gets the
    // suffix added.
    const std::pair<const char*, const char*> cases[] = {
        {"a.b.c", "a.b.GenericKeychainSuite"}, {"x.y", "x.GenericKeychainSuite"}, {"plain", "plain.GenericKeychainSuite"}};
    for (const auto& [identifier, service] : cases) {
        // Changes the identity for the process; the fixture's constructor sets it back for the
        // next test.
        KeychainStore::setApplicationIdentity("TEAM", identifier);
        EXPECT_EQ(controller().serviceName(), service);
    }
    EXPECT_EQ(ZumKeychain::pathFromKey("k"), "values.k");
}

TEST_F(KeychainTest, StoresInAnOwnerOnlyFileAndReadsBack)
{
    EXPECT_FALSE(ZumKeychain::stringForKey("token"));
    // A failed lookup must not leave an entry behind.
    EXPECT_TRUE(controller().values().empty());
    ZumKeychain::setString("secret", "token");
    EXPECT_EQ(ZumKeychain::stringForKey("token"), "secret");
    EXPECT_EQ(stored("token").accessible, pf::kSecAttrAccessibleWhenUnlocked);

    struct stat record {};
    ASSERT_EQ(stat(KeychainStore::filePath().c_str(), &record), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(record.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(pf::getDataFolder().c_str(), &record), 0);
    EXPECT_EQ(record.st_mode & 0777, 0700u);
    // The value must not appear in the file as plain text.
    EXPECT_EQ(TempFolder::readFile(KeychainStore::filePath()).find("secret"), std::string::npos);
}

TEST_F(KeychainTest, SameValueIsNotWrittenAgainAndANewOneUpdatesInPlace)
{
    ZumKeychain::setString("v1", "k", "first");
    // The value is unchanged, so the write is skipped as a whole and the new accessibility
    // "second" never reaches the store.
    ZumKeychain::setString("v1", "k", "second");
    EXPECT_EQ(stored("k").accessible, "first");
    // A changed value is written, and this time its accessibility goes with it.
    ZumKeychain::setString("v2", "k", "third");
    EXPECT_EQ(stored("k").data, "v2");
    EXPECT_EQ(stored("k").accessible, "third");
    EXPECT_EQ(stored("k").accessGroup, "TEAM.com.example.game");
    EXPECT_EQ(controller().values().at("k"), "v2");
}

TEST_F(KeychainTest, RemovingAMissingItemRaisesTheNotFoundStatus)
{
    try {
        ZumKeychain::removeStringForKey("never");
        // Reached when nothing was thrown, which would otherwise pass unnoticed.
        FAIL();
    } catch (const lang::Exception& error) {
        EXPECT_STREQ(error.what(), "Keychain could not delete item. Error code:-25300");
    }
    ZumKeychain::setString("v", "k");
    ZumKeychain::removeStringForKey("k");
    EXPECT_FALSE(ZumKeychain::stringForKey("k"));
}

TEST_F(KeychainTest, FirstReadFindsTheStoredItemAndLostItemsStayRemembered)
{
    // Added to the store directly, so the controller has no memory of it and the first read has to
    // go to the store.
    ASSERT_EQ(KeychainStore::add({"com.example.GenericKeychainSuite", "early", "", "a", "kept"}), 0);
    EXPECT_EQ(ZumKeychain::stringForKey("early"), "kept");
    // Taken out behind the controller's back. The value from the first read still answers, so
    // remembered values are not checked against the store again.
    ASSERT_EQ(KeychainStore::remove("com.example.GenericKeychainSuite", "early"), 0);
    EXPECT_EQ(ZumKeychain::stringForKey("early"), "kept");
}

TEST_F(KeychainTest, AccessGroupComesFromTheSeedItem)
{
    EXPECT_EQ(controller().bundleSeedID(), "TEAM");
    // The seed id, a dot and the service name, which is why it ends differently from the
    // application's own group.
    EXPECT_EQ(controller().getAccessGroupName(), "TEAM.com.example.GenericKeychainSuite");
    // Key paths must begin with "values."; another root throws instead of giving no value.
    EXPECT_THROW(controller().valueForKeyPath("other.k"), lang::Exception);
}

TEST_F(KeychainTest, UnreadableLinesAreLoggedAndKept)
{
    // The file is written here without the store's help, so its folder has to exist first.
    pf::createDataFolder();
    TempFolder::writeFile(KeychainStore::filePath(), "garbage line\n");
    CapturingLog log;
    ZumKeychain::setString("v", "k");
    EXPECT_EQ(ZumKeychain::stringForKey("k"), "v");
    ASSERT_FALSE(log.records().empty());
    EXPECT_EQ(log.records()[0].message, KeychainStore::filePath() + " line 1 is not a keychain item; it is kept but not used");
    // Searching backwards from position 0 can match just at the start, so 0 means the unreadable
    // line still opens the file after the new item was saved.
    EXPECT_EQ(TempFolder::readFile(KeychainStore::filePath()).rfind("garbage line\n", 0), 0u);
}

TEST_F(KeychainTest, UnwritableStoreRaisesTheAddStatus)
{
    // No folder can be made below /dev/null, so the add fails.
    pf::setDataFolder("/dev/null/data");
    CapturingLog log;
    try {
        ZumKeychain::setString("v", "k");
        FAIL();
    } catch (const lang::Exception& error) {
        EXPECT_STREQ(error.what(), "Keychain could not add a string. Error code:-36");
    }
    // A value that could not be stored must not be remembered, or later reads would return
    // something that was never saved.
    EXPECT_TRUE(controller().values().empty());
}

} // namespace
