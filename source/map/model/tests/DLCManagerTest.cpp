// The archive registry and the content packs' way from the pack list to queued,
// installed and mounted.
#include "source/map/model/DLCManager.h"

#include "engine/IO/tests/TempFolders.h"
#include "engine/Quarn/ArchiveManager.h"
#include "source/map/model/ArchiveRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::Testing::TempFolders;

TEST(ArchiveRegistry, KnownNamesKeepTheirCrcTextAndUnknownNamesReadEmpty)
{
    ArchiveRegistry& registry = ArchiveRegistry::GetInstance();
    EXPECT_EQ(registry.GetCrcText("dlc_daily_rewards.dz"), "9B44824") << "no leading zero is added";
    EXPECT_EQ(registry.GetSize("dlc_daily_rewards.dz"), 700648u);
    EXPECT_EQ(registry.GetCrcText("dlc_map_area_00164.dz"), "3A428A6E");
    EXPECT_EQ(registry.GetCrcText("dlc_no_such.dz"), "");
    EXPECT_EQ(registry.GetSize("dlc_no_such.dz"), 0u);
}

// A manager over a pack list written into the test's bundle, its archives in the caches.
class DLCManagerTest : public ::testing::Test {
protected:
    void Read(const std::string& _list)
    {
        TempFolders::Put(m_folders.Bundle() / "locale/EN/dlc/dlc.dat", _list);
        m_packs.Initialise();
    }
    void PutArchive(const std::string& _fileName, const std::string& _bytes)
    {
        TempFolders::Put(m_folders.Caches() / "archives" / _fileName, _bytes);
    }

    TempFolders m_folders;
    DLCManager m_packs{"dlc.dat", "cache://archives/", true};
};

TEST_F(DLCManagerTest, TheListGivesEachPackItsArchiveFileAndDefaults)
{
    Read(R"({"dlc": [
        {"name": "dlc_daily_rewards.dz", "id": "dlc_daily_rewards", "level": 12, "optional": false},
        {"name": "dlc_unknown.dz", "id": "first", "enabled": "no", "level": "3"},
        {"name": "dlc_unknown.dz", "id": "unknown"},
        {"id": "nameless"},
        {"name": "../../profile.enc", "id": "escape"}
    ]})");
    const DLCAssetInfo* rewards = m_packs.FindPackId("dlc_daily_rewards");
    ASSERT_NE(rewards, nullptr);
    EXPECT_EQ(rewards->m_fileName, "dlc_daily_rewards.dz_9B44824.dat");
    EXPECT_EQ(rewards->m_path, "cache://archives/dlc_daily_rewards.dz_9B44824.dat");
    EXPECT_EQ(rewards->m_crc, 0x9B44824u);
    EXPECT_EQ(rewards->m_kind, "dlc");
    EXPECT_EQ(rewards->m_level, 12);
    EXPECT_FALSE(rewards->m_optional);

    EXPECT_EQ(m_packs.FindPackId("first"), nullptr) << "a later entry of one file name replaces the earlier";
    const DLCAssetInfo* unknown = m_packs.FindPackId("unknown");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->m_fileName, "dlc_unknown.dz_.dat");
    EXPECT_EQ(unknown->m_crc, 0u);
    EXPECT_TRUE(unknown->m_enabled);
    EXPECT_EQ(m_packs.FindPackId("nameless"), nullptr);
    EXPECT_EQ(m_packs.FindPackId("escape"), nullptr) << "an archive name is never a path";

    for (const char* broken : {"", "[1, 2]", R"({"dlc": {}})"}) {
        Read(broken);
        EXPECT_EQ(m_packs.FindPackId("unknown"), nullptr) << "a malformed list leaves no pack: " << broken;
    }
}

TEST_F(DLCManagerTest, VerificationInstallsMatchingArchivesAndDeletesOthers)
{
    Read(R"({"dlc": [
        {"name": "dlc_empty.dz", "id": "empty"},
        {"name": "dlc_daily_rewards.dz", "id": "rewards"},
        {"name": "dlc_pigs_bundled.dz", "id": "absent"}
    ]})");
    PutArchive("dlc_empty.dz_.dat", ""); // the CRC-32 of nothing is 0, as the registry expects
    PutArchive("dlc_daily_rewards.dz_9B44824.dat", "not the shipped archive");
    m_packs.VerifyArchives();

    EXPECT_EQ(m_packs.FindPackId("empty")->m_state, DLCManager::ePackState_Installed);
    EXPECT_EQ(m_packs.FindPackId("rewards")->m_state, DLCManager::ePackState_InstallFailed);
    EXPECT_FALSE(std::filesystem::exists(m_folders.Caches() / "archives/dlc_daily_rewards.dz_9B44824.dat"));
    EXPECT_EQ(m_packs.FindPackId("absent")->m_state, DLCManager::ePackState_None);
    EXPECT_TRUE(m_packs.IsPackQueued("empty"));
    EXPECT_FALSE(m_packs.IsPackQueued("rewards"));
    EXPECT_FALSE(m_packs.IsPackQueued("absent"));
    EXPECT_FALSE(m_packs.IsPackQueued("no such pack"));
}

TEST_F(DLCManagerTest, EnablingQueuesEveryMissingPackOrMountsAnInstalledOne)
{
    Read(R"({"dlc": [
        {"name": "dlc_a.dz", "id": "a", "enabled": false},
        {"name": "dlc_b.dz", "id": "b"},
        {"name": "dlc_c.dz", "id": "c", "enabled": false},
        {"name": "dlc_installed.dz", "id": "installed", "enabled": false}
    ]})");
    PutArchive("dlc_installed.dz_.dat", "");
    m_packs.VerifyArchives();

    EXPECT_EQ(m_packs.EnablePack("b", 1), DLCManager::ePackState_None) << "an enabled pack is left as it is";
    EXPECT_EQ(m_packs.EnablePack("a", 1), DLCManager::ePackState_Queued);
    EXPECT_EQ(m_packs.FindPackId("b")->m_state, DLCManager::ePackState_Queued) << "every enabled missing pack";
    EXPECT_EQ(m_packs.FindPackId("c")->m_state, DLCManager::ePackState_None) << "a disabled pack waits";
    EXPECT_EQ(m_packs.EnablePack("no such pack", 1), DLCManager::ePackState_None);

    m_packs.QueuePack(*m_packs.FindPackId("b"), 4);
    ASSERT_EQ(m_packs.GetQueued().size(), 2u);
    EXPECT_EQ(m_packs.GetQueued().front()->m_id, "b") << "the higher priority first";

    // The archive goes after its verification, so it mounts empty rather than read.
    std::filesystem::remove(m_folders.Caches() / "archives/dlc_installed.dz_.dat");
    EXPECT_EQ(m_packs.EnablePack("installed", 1), DLCManager::ePackState_Installed);
    EXPECT_TRUE(m_packs.IsPackIdMounted("installed"));
    EXPECT_EQ(m_packs.GetQueued().size(), 2u) << "an installed pack is not queued";
    m_packs.DisablePack("installed");
    EXPECT_FALSE(m_packs.IsPackIdMounted("installed"));
    EXPECT_FALSE(Kelvane::Engine::Quarn::ArchiveManager::IsMounted("cache://archives/dlc_installed.dz_.dat"));
    EXPECT_EQ(m_packs.FindPackId("installed")->m_state, DLCManager::ePackState_Installed) << "its archive stays";
    m_packs.update(16.0f);
    EXPECT_FALSE(m_packs.IsPackIdMounted("installed")) << "a disabled pack does not mount";
}

TEST_F(DLCManagerTest, ALevelIsReadyWhenEveryRequiredPackUpToItIsOnItsWay)
{
    Read(R"({"dlc": [
        {"name": "dlc_early.dz", "id": "early", "level": 5, "optional": false, "enabled": false},
        {"name": "dlc_late.dz", "id": "late", "level": 20, "optional": false, "enabled": false},
        {"name": "dlc_extra.dz", "id": "extra", "level": 1, "enabled": false}
    ]})");
    EXPECT_TRUE(m_packs.ArePacksForLevelReady(4)) << "no required pack below level 5; optional ones never count";
    EXPECT_FALSE(m_packs.ArePacksForLevelReady(5));
    m_packs.EnablePack("early", 1);
    EXPECT_TRUE(m_packs.ArePacksForLevelReady(19)) << "a queued pack is on its way";
    EXPECT_FALSE(m_packs.ArePacksForLevelReady(20));
}
