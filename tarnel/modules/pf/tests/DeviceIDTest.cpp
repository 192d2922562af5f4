/*
 * Checks where the device identifier comes from and which stores it is copied to. The fixture
 * gives each test its own app folder, data folder and machine-id file, and tests then remove or
 * break one source at a time. Expected results are SHA-1 hashes of the raw identifier, so the
 * tests compute the same hash from the text they expect to have been used.
 */
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/io/tests/TempFolder.h"
#include "tarnel/modules/lang/tests/CapturingLog.h"
#include "tarnel/modules/pf/DataFolder.h"
#include "tarnel/modules/pf/DeviceID.h"
#include "tarnel/modules/pf/KeychainStore.h"
#include "tarnel/modules/pf/ZumKeychain.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "tarnel/modules/util/Sha1.h"

#include <gtest/gtest.h>

namespace {

// The same key names the raw identifier in both the registry and the keychain.
const char* kKey = "Zumel_identifierForVendor";
const char* kMachineId = "0123456789abcdef0123456789abcdef";

class DeviceIDTest : public ::testing::Test {
protected:
    DeviceIDTest()
    {
        io::setAppDataPath(m_folder / "app");
        io::BasicFileSystem::createDirectory(m_folder / "app", false);
        pf::setDataFolder(m_folder / "data");
        // The shared controller lives as long as the process, so values remembered from an earlier
        // test would otherwise answer in this one.
        pf::KeychainAccessController::sharedKeychainController().values().clear();
        TempFolder::writeFile(m_folder / "machine-id", std::string(kMachineId) + "\n");
        pf::DeviceID::setMachineIdFile(m_folder / "machine-id");
        // Set for each test anew, since one test points it at an address file.
        pf::DeviceID::setHardwareAddressFile("");
    }
    ~DeviceIDTest() override
    {
        io::setAppDataPath(m_previousAppData);
        pf::DeviceID::setMachineIdFile("/etc/machine-id");
    }

    // Initialized before the constructor's body changes the path, so it holds the value the
    // destructor must put back.
    const std::string m_previousAppData = io::getAppDataPathCopy();
    // Gives an empty string when findString finds nothing, which lets a test check that nothing
    // was stored.
    static std::string registryValue()
    {
        util::RegistryAccessor accessor;
        const std::string* value = util::RegistryAccessor::getRegistry().findString(kKey);
        return value != nullptr ? *value : "";
    }
    static void setRegistryValue(const util::JSON& _value)
    {
        util::RegistryAccessor accessor;
        util::RegistryAccessor::getRegistry()[kKey] = _value;
    }

    TempFolder m_folder;
};

TEST_F(DeviceIDTest, HardwareAddressIsHashedAndTouchesNoStore)
{
    // Lower case with a line end, while the expected hash is of the upper-case text without it:
    // the address is normalized before hashing.
    TempFolder::writeFile(m_folder / "address", "aa:bb:cc:00:11:22\n");
    pf::DeviceID::setHardwareAddressFile(m_folder / "address");
    EXPECT_EQ(pf::DeviceID().getDeviceId(), util::sha1Hex(std::string("AA:BB:CC:00:11:22")));
    EXPECT_FALSE(io::BasicFileSystem::exists(pf::KeychainStore::filePath()));
    EXPECT_FALSE(io::BasicFileSystem::exists(m_folder / "app/tarnel.registry"));

    // A malformed address gives the hash of "unavailable", even though the fixture's machine-id
    // file is there to read.
    TempFolder::writeFile(m_folder / "address", "not an address");
    EXPECT_EQ(pf::DeviceID().getDeviceId(), util::sha1Hex(std::string("unavailable")));
}

TEST_F(DeviceIDTest, KeychainValueWinsAndIsCopiedToTheRegistry)
{
    // Only the keychain is filled beforehand, so the registry value checked below must have been
    // copied by getDeviceId.
    pf::ZumKeychain::setString("FROM-KEYCHAIN", kKey);
    EXPECT_EQ(pf::DeviceID().getDeviceId(), util::sha1Hex(std::string("FROM-KEYCHAIN")));
    EXPECT_EQ(registryValue(), "FROM-KEYCHAIN");
}

TEST_F(DeviceIDTest, RegistryValueIsUsedAndCopiedToTheKeychain)
{
    setRegistryValue(util::JSON("FROM-REGISTRY"));
    EXPECT_EQ(pf::DeviceID().getDeviceId(), util::sha1Hex(std::string("FROM-REGISTRY")));
    EXPECT_EQ(pf::ZumKeychain::stringForKey(kKey), "FROM-REGISTRY");
}

TEST_F(DeviceIDTest, MachineIdentifierFillsBothStoresAndLaterCallsUseThem)
{
    // A stored value that is not a string must count as absent and be overwritten.
    setRegistryValue(util::JSON(true));
    std::string id = pf::DeviceID().getDeviceId();
    std::string vendor = registryValue();
    ASSERT_EQ(vendor.size(), 36u);
    // The version digit stands at 8 + 1 + 4 + 1 = 14. Version 5 UUIDs are derived from a name by
    // hashing, not drawn at random.
    EXPECT_EQ(vendor[14], '5');
    EXPECT_EQ(id, util::sha1Hex(vendor));
    EXPECT_EQ(pf::ZumKeychain::stringForKey(kKey), vendor);

    // With a different machine id the answer stays the same, which shows that the stored value is
    // used and not derived again.
    TempFolder::writeFile(m_folder / "machine-id", "ffffffffffffffffffffffffffffffff\n");
    EXPECT_EQ(pf::DeviceID().getDeviceId(), id);
}

TEST_F(DeviceIDTest, WithoutMachineIdentifierOneIsMadeAndKept)
{
    pf::DeviceID::setMachineIdFile(m_folder / "missing");
    std::string id = pf::DeviceID().getDeviceId();
    EXPECT_NE(id, util::sha1Hex(std::string("unavailable")));
    // The file holds the raw identifier; the hash is applied to what is read from it.
    std::string made = TempFolder::readFile(pf::getDataFolder() + "/vendor-identifier");
    EXPECT_EQ(id, util::sha1Hex(made));

    // With both caches gone the same identifier comes back from the data folder.
    io::BasicFileSystem::remove(pf::KeychainStore::filePath());
    // The registry file goes along with the keychain file, and the controller's remembered values
    // must be cleared too, or memory would answer instead of the data folder.
    io::BasicFileSystem::remove(m_folder / "app/tarnel.registry");
    pf::KeychainAccessController::sharedKeychainController().values().clear();
    EXPECT_EQ(pf::DeviceID().getDeviceId(), id);
}

TEST_F(DeviceIDTest, NothingAvailableHashesUnavailableAndStoresNothing)
{
    pf::DeviceID::setMachineIdFile(m_folder / "missing");
    // /dev/null is not a directory, so nothing can be created below it, whatever rights the test
    // runs with.
    pf::setDataFolder("/dev/null/data");
    EXPECT_EQ(pf::DeviceID().getDeviceId(), util::sha1Hex(std::string("unavailable")));
    EXPECT_EQ(registryValue(), "");
}

TEST_F(DeviceIDTest, KeychainFailureIsLoggedAndTheIdentifierStillReturned)
{
    // Just the data folder is unusable here. The machine id can still be read and the registry
    // written, so the keychain write is the step that fails.
    pf::setDataFolder("/dev/null/data");
    CapturingLog log;
    std::string id = pf::DeviceID().getDeviceId();
    std::string vendor = registryValue();
    EXPECT_EQ(id, util::sha1Hex(vendor));
    bool warned = false;
    // Looks through all records, so other messages logged along the way do not matter.
    for (const lang::log::Record& record : log.records())
        warned |= record.tag == "DeviceID" && record.level == lang::log::Warning &&
                  record.message == "Failed to cache identifier for vendor. Error: Keychain could not add a string. "
                                    "Error code:-36";
    EXPECT_TRUE(warned);
}

} // namespace
