// The archive registry, the pack lists, the archive manager's mount groups and
// the content packs' way from the pack list to queued, installed and mounted.
#include "source/map/model/DLCManager.h"

#include "crosslane/Hivelet/HiveletAssetsServiceCpp.h"
#include "crosslane/ServiceManager.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Quarn/ArchiveManager.h"
#include "source/map/model/ArchiveManager.h"
#include "source/map/model/ArchiveRegistry.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/tests/ContentTesting.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::Testing::TempFolders;
using Kelvane::Fizzgrove::Testing::ReleaseArchive;
using Kelvane::Fizzgrove::Testing::ScopedSetting;

// The registry is built over a local table, so these lookups do not depend on the game's own rows.
// CRC text comes back as stored. "9B44824" has seven digits because %X prints no leading zero, and
// a padded "09B44824" would name a file that the release does not have.
TEST(ArchiveRegistry, TheContentReleasesSampleRowsKeepTheirCrcTextAndUnknownNamesReadEmpty)
{
    // Rows of a content release as the content build delivers them.
    constexpr ArchiveRegistry::ArchiveRow kSampleRows[] = {
        {"dlc_pigs_bundled.dz", "6DAADB4E", 222319},     {"dlc_additional_pigs.dz", "EDD03EF0", 332583},
        {"dlc_daily_rewards.dz", "9B44824", 700648},     {"dlc_ambience.dz", "6DC8FE83", 15597661},
        {"dlc_level_difficulty_pools.dz", "F09431CA", 3542}, {"dlc_map_area_00001.dz", "544E97F8", 414488},
        {"dlc_map_area_00164.dz", "3A428A6E", 553864},
    };
    ArchiveRegistry registry(kSampleRows);
    EXPECT_EQ(registry.GetCrcText("dlc_daily_rewards.dz"), "9B44824") << "no leading zero is added";
    EXPECT_EQ(registry.GetSize("dlc_daily_rewards.dz"), 700648u);
    EXPECT_EQ(registry.GetCrcText("dlc_map_area_00164.dz"), "3A428A6E");
    // An unregistered name gives empty text and size zero instead of an error. Put into the
    // pattern name_CRC.dat, the empty text makes "dlc_unknown.dz_.dat", the file name the pack
    // list test expects.
    EXPECT_EQ(registry.GetCrcText("dlc_no_such.dz"), "");
    EXPECT_EQ(registry.GetSize("dlc_no_such.dz"), 0u);
}

// Compares the game's built-in table with the files on disk. The loop walks the archive folder, so
// an archive added to the release is checked without a change here, and it fails until its row has
// the new CRC and size.
TEST(ArchiveRegistry, TheGameRowsMatchTheReleaseArchivesByteForByte)
{
    // Counted because the loop would pass without checking anything if the folder were empty.
    std::size_t archives = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KELVANE_DLC_RELEASE_DIR "archives")) {
        const std::string name = entry.path().filename().string();
        const std::string bytes = TempFolders::Get(entry.path());
        char crcText[16];
        // zlib returns the CRC as an unsigned long, hence %lX here, where ReleaseArchive narrows
        // it to 32 bits and prints with %X. Both give the same text of at most eight digits, so
        // sixteen characters are enough.
        std::snprintf(crcText, sizeof crcText, "%lX",
                      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
        EXPECT_EQ(ArchiveRegistry::GetInstance().GetCrcText(name), crcText) << name;
        EXPECT_EQ(ArchiveRegistry::GetInstance().GetSize(name), bytes.size()) << name;
        // The content server's and the bundle's copy are named by that text.
        EXPECT_TRUE(std::filesystem::exists(std::string(KELVANE_DLC_RELEASE_DIR "files/") + name + "_" + crcText + ".dat"));
        ++archives;
    }
    EXPECT_GE(archives, 4u) << "a few general packs and one per area of the world";
}

// A manager over a pack list written into the test's bundle, its archives in the caches.
class DLCManagerTest : public ::testing::Test {
protected:
    // Writes the list where the manager looks for "dlc.dat" and reads it at once. A second call
    // replaces both the file and the table, which the malformed lists rely on. Files that the
    // start-up clean-up should see must be put in place before this call.
    void Read(const std::string& _list)
    {
        TempFolders::Put(m_folders.Bundle() / "locale/EN/dlc/dlc.dat", _list);
        m_packs.Initialise();
    }
    void PutArchive(const std::string& _fileName, const std::string& _bytes)
    {
        TempFolders::Put(m_folders.Caches() / "archives" / _fileName, _bytes);
    }
    // The result of GetPack is dereferenced unchecked, so pass only ids the last list kept. Use
    // FindPackId where a pack may be absent.
    DLCAssetInfo& Pack(const char* _id) { return *m_packs.GetPack(_id); }

    // Members are built in this order and destroyed in reverse. The folders must exist before the
    // managers and outlast them, and m_packs is given the address of m_archives, so keep the
    // order.
    TempFolders m_folders;
    ArchiveManager m_archives;
    DLCManager m_packs{nullptr, nullptr, &m_archives, "dlc.dat", "cache://archives/", true};
};

// One good entry is read next to entries that lean on defaults, carry strings where a bool and a
// number belong, lack a name, or give a path for a name. A bad entry must not cost the good ones
// their place.
TEST_F(DLCManagerTest, TheListGivesEachPackItsArchiveFileAndDefaults)
{
    const std::string rewards = ReleaseArchive("dlc_daily_rewards.dz").fileName;
    Read(R"({"dlc": [
        {"name": "dlc_daily_rewards.dz", "id": "dlc_daily_rewards", "level": 12, "optional": false},
        {"name": "dlc_unknown.dz", "id": "first", "enabled": "no", "level": "3"},
        {"name": "dlc_unknown.dz", "id": "unknown"},
        {"id": "nameless"},
        {"name": "../../profile.enc", "id": "escape"}
    ]})");
    const DLCAssetInfo* pack = m_packs.FindPackId("dlc_daily_rewards");
    ASSERT_NE(pack, nullptr);
    // ReleaseArchive works out this name from the bytes on disk, so the comparison also ties the
    // manager's CRC for the pack to the real archive.
    EXPECT_EQ(pack->m_fileName, rewards);
    EXPECT_EQ(pack->m_path, "cache://archives/" + rewards);
    EXPECT_EQ(pack->m_crc, ReleaseArchive("dlc_daily_rewards.dz").crc);
    EXPECT_EQ(pack->m_kind, "dlc");
    EXPECT_EQ(pack->m_level, 12);
    EXPECT_FALSE(pack->m_optional);

    EXPECT_EQ(m_packs.FindPackId("first"), nullptr) << "a later entry of one file name replaces the earlier";
    // No CRC is known for this name, so nothing stands between the underscore and ".dat" and the
    // number reads zero. The entry gives no "enabled" either, so the true below is the default.
    const DLCAssetInfo* unknown = m_packs.FindPackId("unknown");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->m_fileName, "dlc_unknown.dz_.dat");
    EXPECT_EQ(unknown->m_crc, 0u);
    EXPECT_TRUE(unknown->m_enabled);
    EXPECT_EQ(m_packs.FindPackId("nameless"), nullptr);
    EXPECT_EQ(m_packs.FindPackId("escape"), nullptr) << "an archive name is never a path";

    // The three texts are no JSON at all, an array at the root, and a "dlc" that is an object
    // instead of an array. "unknown" was in the table before the first of them, so finding it gone
    // shows that a failed read also clears the earlier packs.
    for (const char* broken : {"", "[1, 2]", R"({"dlc": {}})"}) {
        Read(broken);
        EXPECT_EQ(m_packs.FindPackId("unknown"), nullptr) << "a malformed list leaves no pack: " << broken;
    }
}

TEST_F(DLCManagerTest, ScaleVariantsAreChosenForTheDeviceWhateverTheirOrder)
{
    // ChooseVariant takes a list that owns its packs, so each case builds a new one. The scale is
    // the one field that differs between the entries.
    const auto variants = [](std::initializer_list<int> _scales) {
        std::vector<std::unique_ptr<DLCAssetInfo>> list;
        for (int scale : _scales) {
            list.push_back(std::make_unique<DLCAssetInfo>());
            list.back()->m_scale = uint8_t(scale);
        }
        return list;
    };
    // With scales 2 and 4, a device of scale 2 gets 2 and a device of scale 4 gets 4, whichever is
    // listed first. The last case has no exact match: a lone 4 is still chosen for a device of
    // scale 2, so a pack is not lost for want of its scale.
    const struct {
        std::initializer_list<int> scales;
        uint8_t device;
        int chosen;
    } cases[] = {{{2, 4}, 2, 2}, {{4, 2}, 2, 2}, {{2, 4}, 4, 4}, {{4, 2}, 4, 4}, {{4}, 2, 4}};
    for (const auto& c : cases) {
        const auto list = variants(c.scales);
        EXPECT_EQ(DLCManager::ChooseVariant(list, c.device)->m_scale, c.chosen) << "device " << int(c.device);
    }

    // In the table a variant is found by its id and by its archive's file name.
    Read(R"({"dlc": [{"name": "dlc_x4.dz", "id": "art", "scale": 4}, {"name": "dlc_x2.dz", "id": "art", "scale": 2}]})");
    // The entries share an id but not a file name, so it is the choice of variant that drops one,
    // not the file name rule. Which scale stays depends on the device scale in use, so the test
    // takes the file name from the pack it found instead of expecting "dlc_x2.dz" or "dlc_x4.dz".
    const DLCAssetInfo* art = m_packs.FindPackId("art");
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(m_packs.FindPackByFileName(art->m_fileName), art);
    EXPECT_EQ(m_packs.GetPackTable().size(), 1u) << "the other variant is dropped";
}

// Deletion happens inside Initialise, so the files are laid out before Read. They cover a file
// name no pack has, an empty file under a name that a pack does have, and a current archive that
// must stay.
TEST_F(DLCManagerTest, StartUpDeletesArchivesNoPackNamesAndEmptyOnes)
{
    const ReleaseArchive rewards("dlc_daily_rewards.dz");
    PutArchive("dlc_daily_rewards.dz_0123.dat", "an older release");
    // The same outdated name lies in the assets service's folder too, since a download left there
    // would go on taking up space after the cached copy is gone.
    TempFolders::Put(m_folders.Documents() / "assets_service/dlc_daily_rewards.dz_0123.dat", "its download");
    PutArchive("dlc_unknown.dz_.dat", "");
    PutArchive(rewards.fileName, rewards.bytes);
    // The assets service names the download folder.
    Kelvane::Crosslane_Legacy::ServiceManager::GetInstance()->AddService(
        new Kelvane::Crosslane_Legacy::Hivelet::HiveletAssetsServiceCpp());
    // The assets service has to be registered by now, because the clean-up runs during this call
    // and needs its folder.
    Read(R"({"dlc": [{"name": "dlc_daily_rewards.dz", "id": "rewards"}, {"name": "dlc_unknown.dz", "id": "empty"}]})");
    // The service registry is shared by the whole process, so it is taken down here to keep the
    // service out of later tests.
    Kelvane::Crosslane_Legacy::ServiceManager::DestroyInstance();
    EXPECT_FALSE(std::filesystem::exists(m_folders.Caches() / "archives/dlc_daily_rewards.dz_0123.dat"));
    EXPECT_FALSE(std::filesystem::exists(m_folders.Documents() / "assets_service/dlc_daily_rewards.dz_0123.dat"));
    EXPECT_TRUE(std::filesystem::exists(m_folders.Caches() / "archives" / rewards.fileName));
    // This file name does belong to the pack "empty", as its CRC text is empty, so the missing
    // content is the one reason to delete it.
    EXPECT_FALSE(std::filesystem::exists(m_folders.Caches() / "archives/dlc_unknown.dz_.dat"))
        << "an empty archive is fetched again";
}

// Three packs give the three outcomes: matching bytes are installed, wrong bytes under the right
// name fail and are deleted, and a missing file leaves the state at None. Failed and absent stay
// distinct, though neither counts as installed.
TEST_F(DLCManagerTest, VerificationInstallsMatchingArchivesAndDeletesOthers)
{
    const ReleaseArchive rewards("dlc_daily_rewards.dz");
    const ReleaseArchive pigs("dlc_pigs_bundled.dz");
    Read(R"({"dlc": [
        {"name": "dlc_daily_rewards.dz", "id": "rewards"},
        {"name": "dlc_pigs_bundled.dz", "id": "pigs"},
        {"name": "dlc_additional_pigs.dz", "id": "absent"}
    ]})");
    PutArchive(rewards.fileName, rewards.bytes);
    PutArchive(pigs.fileName, "not the released archive");
    m_packs.VerifyArchives();

    EXPECT_EQ(Pack("rewards").m_state, DLCManager::ePackState_Installed);
    EXPECT_EQ(Pack("pigs").m_state, DLCManager::ePackState_InstallFailed);
    // Deleting the file matters because its name carries the right CRC: left in place, it would
    // look like the released archive to anything that goes by name.
    EXPECT_FALSE(std::filesystem::exists(m_folders.Caches() / "archives" / pigs.fileName));
    EXPECT_EQ(Pack("absent").m_state, DLCManager::ePackState_None);
    EXPECT_TRUE(m_packs.IsPackIdInstalled("rewards"));
    EXPECT_FALSE(m_packs.IsPackIdInstalled("pigs"));
    EXPECT_FALSE(m_packs.IsPackIdInstalled("no such pack"));
}

// The states follow one list through enabling, queuing, mounting and disabling, so each step
// builds on the one before. After verification "installed" is Installed and a, b and c are None,
// as they have no archive.
TEST_F(DLCManagerTest, EnablingQueuesEveryMissingPackOrMountsAnInstalledOne)
{
    const ReleaseArchive rewards("dlc_daily_rewards.dz");
    Read(R"({"dlc": [
        {"name": "dlc_a.dz", "id": "a", "enabled": false},
        {"name": "dlc_b.dz", "id": "b"},
        {"name": "dlc_c.dz", "id": "c", "enabled": false},
        {"name": "dlc_daily_rewards.dz", "id": "installed", "enabled": false}
    ]})");
    PutArchive(rewards.fileName, rewards.bytes);
    m_packs.VerifyArchives();

    // "b" is enabled by default, so the call changes nothing and returns the None that
    // verification left. It does not queue the pack, although its archive is missing.
    EXPECT_EQ(m_packs.EnablePack("b", 1), DLCManager::ePackState_None) << "an enabled pack is left as it is";
    EXPECT_EQ(m_packs.EnablePack("a", 1), DLCManager::ePackState_Queued);
    // Enabling "a" queued "b" along with it, while "c" stayed out because it is still disabled.
    EXPECT_EQ(Pack("b").m_state, DLCManager::ePackState_Queued) << "every enabled missing pack";
    EXPECT_EQ(Pack("c").m_state, DLCManager::ePackState_None) << "a disabled pack waits";
    EXPECT_EQ(m_packs.EnablePack("no such pack", 1), DLCManager::ePackState_None);

    // "b" is queued already, so asking again with priority 4 moves it ahead of "a", which has 1,
    // and adds no second entry: the queue still holds two.
    m_packs.QueuePack(Pack("b"), 4);
    ASSERT_EQ(m_packs.GetQueued().size(), 2u);
    EXPECT_EQ(m_packs.GetQueued().front()->m_id, "b") << "the higher priority first";

    // With the archive already verified, the pack mounts within the call, without a frame passing.
    EXPECT_EQ(m_packs.EnablePack("installed", 1), DLCManager::ePackState_Installed);
    EXPECT_TRUE(m_packs.IsPackIdMounted("installed"));
    // The engine's archive manager is asked by path as well, so the pack manager's own record is
    // not the sole proof of a mount.
    EXPECT_TRUE(Kelvane::Engine::Quarn::ArchiveManager::IsMounted(Pack("installed").m_path.c_str()));
    EXPECT_EQ(m_packs.GetQueued().size(), 2u) << "an installed pack is not queued";
    // Disabling unmounts the pack but leaves its state at Installed, so enabling it later needs no
    // new download.
    m_packs.DisablePack("installed");
    EXPECT_FALSE(m_packs.IsPackIdMounted("installed"));
    EXPECT_FALSE(Kelvane::Engine::Quarn::ArchiveManager::IsMounted(Pack("installed").m_path.c_str()));
    EXPECT_EQ(Pack("installed").m_state, DLCManager::ePackState_Installed) << "its archive stays";
    // Resuming and running a frame gives the manager the chance to mount what is installed, and
    // the disabled pack must still stay out.
    m_packs.Resume();
    m_packs.update(16.0f);
    EXPECT_FALSE(m_packs.IsPackIdMounted("installed")) << "a disabled pack does not mount";
}

// Ready means on its way, not installed: "a" has no archive, and being queued is enough to turn
// the answer from false to true.
TEST_F(DLCManagerTest, PendingPacksAreReadyOnceEveryEnabledOneIsOnItsWay)
{
    Read(R"({"dlc": [{"name": "dlc_a.dz", "id": "a"}, {"name": "dlc_b.dz", "id": "b", "enabled": false}]})");
    m_packs.VerifyArchives();
    EXPECT_FALSE(m_packs.AreEnabledPacksReady());
    m_packs.QueuePendingPacks();
    EXPECT_TRUE(m_packs.AreEnabledPacksReady()) << "a disabled pack is not waited for";
    EXPECT_EQ(Pack("a").m_state, DLCManager::ePackState_Queued);
    // Zero is the lowest priority used in these tests. In the downloader's tests a request with 0
    // does not start on "wwan", whereas the packs enabled by a call above were given 1.
    EXPECT_EQ(Pack("a").m_downloadPriority, 0);
    EXPECT_EQ(Pack("b").m_state, DLCManager::ePackState_None);
}

// A pack can pass verification and still fail later. The mount has to notice that the file no
// longer holds a usable archive, even though the state says Installed.
TEST_F(DLCManagerTest, ACorruptArchiveFailsItsMountAndIsFetchedAgain)
{
    ReleaseArchive rewards("dlc_daily_rewards.dz");
    Read(R"({"dlc": [{"name": "dlc_daily_rewards.dz", "id": "rewards", "optional": false}]})");
    PutArchive(rewards.fileName, rewards.bytes);
    m_packs.VerifyArchives();
    // Changed after its check, as a disk fault would.
    PutArchive(rewards.fileName, rewards.bytes.substr(0, 10));
    // The state is still Installed here, from the check of the whole file, while ten bytes are
    // left on disk. The failed mount must set InstallFailed and delete the file, or the pack would
    // go on counting as installed.
    m_packs.Resume();
    m_packs.MountEnabledPacks();
    EXPECT_EQ(Pack("rewards").m_state, DLCManager::ePackState_InstallFailed);
    EXPECT_FALSE(m_packs.IsPackIdMounted("rewards"));
    EXPECT_FALSE(std::filesystem::exists(m_folders.Caches() / "archives" / rewards.fileName));
    // The entry gives no level, so it counts from level 0, and being required it holds back even
    // that level.
    EXPECT_FALSE(m_packs.ArePacksForLevelMounted(0));
}

// The bound includes the level asked for. Level 10 needs "early" at 3, and level 11 needs "later"
// at 11 too. Level 2 needs nothing, as the pack at level 1 is optional by default.
TEST_F(DLCManagerTest, PacksForALevelAreTheRequiredOnesFromThatLevelDown)
{
    const ReleaseArchive rewards("dlc_daily_rewards.dz");
    Read(R"({"dlc": [
        {"name": "dlc_daily_rewards.dz", "id": "early", "optional": false, "level": 3},
        {"name": "dlc_a.dz", "id": "optional", "level": 1},
        {"name": "dlc_b.dz", "id": "later", "optional": false, "level": 11}
    ]})");
    EXPECT_FALSE(m_packs.ArePacksForLevelMounted(10));
    EXPECT_TRUE(m_packs.ArePacksForLevelMounted(2));
    PutArchive(rewards.fileName, rewards.bytes);
    m_packs.VerifyArchives();
    m_packs.MountEnabledPacks();
    EXPECT_TRUE(m_packs.ArePacksForLevelMounted(10)) << "only optional packs and those above level 10 are missing";
    EXPECT_FALSE(m_packs.ArePacksForLevelMounted(11));
}

TEST(ArchiveManager, GroupsKeepTheirCapsAndANewWindowUnmountsFirst)
{
    TempFolders folders;
    // Sized once and not grown afterwards, because the lists hold pointers into this vector and
    // growing it could move the packs.
    std::vector<DLCAssetInfo> packs(8);
    ArchiveManager archives;
    for (std::size_t i = 0; i < packs.size(); ++i)
        packs[i].m_path = "cache://area_" + std::to_string(i) + ".dz"; // missing files mount empty
    // Both ends are included, so window(0, 4) has five packs, exactly what group 1 can hold.
    const auto window = [&](std::size_t _first, std::size_t _last) {
        std::vector<DLCAssetInfo*> list;
        for (std::size_t i = _first; i <= _last; ++i)
            list.push_back(&packs[i]);
        return list;
    };
    EXPECT_EQ(archives.GetGroupLimit(1), 5u);
    EXPECT_EQ(archives.GetGroupLimit(2), 0u);
    EXPECT_TRUE(archives.MountList(window(0, 4), 1));
    EXPECT_FALSE(archives.Mount(packs[5], 1)) << "a sixth area pack";
    EXPECT_TRUE(archives.Mount(packs[0], 0)) << "mounted in the other group already";
    EXPECT_TRUE(archives.GetGroupPacks(0).empty()) << "and not moved";

    // The old window is packs 0 to 4 and the new one 3 to 7. Mounting first would need eight
    // places where the group has five, so 0, 1 and 2 have to go before 5, 6 and 7 can come in.
    EXPECT_TRUE(archives.SetGroupPacks(window(3, 7), 1));
    EXPECT_EQ(archives.GetGroupPacks(1), window(3, 7));
    EXPECT_FALSE(archives.IsMounted(packs[0]));
    EXPECT_FALSE(Kelvane::Engine::Quarn::ArchiveManager::IsMounted(packs[0].m_path.c_str()));
    // Group 2 has a limit of 0, so even one pack is refused.
    EXPECT_FALSE(archives.MountList(window(0, 0), 2));

    // The single archive has a place of its own, given by path: it mounts while group 1 is full.
    // Another path is refused while the place is taken, the same path again succeeds, and
    // unmounting needs the path that is mounted.
    EXPECT_TRUE(archives.MountSingle("cache://cross_promo.dz"));
    EXPECT_FALSE(archives.MountSingle("cache://other.dz"));
    EXPECT_TRUE(archives.MountSingle("cache://cross_promo.dz"));
    EXPECT_TRUE(archives.IsSingleMounted("cache://cross_promo.dz"));
    EXPECT_FALSE(archives.UnmountSingle("cache://other.dz"));
    EXPECT_TRUE(archives.UnmountSingle("cache://cross_promo.dz"));
}

TEST(ArchiveManager, AShippedArchiveIsCopiedOnlyWithRoomBeyondItsSizeAndOnlyOnce)
{
    TempFolders folders;
    const ReleaseArchive pigs("dlc_pigs_bundled.dz");
    TempFolders::Put(folders.Bundle() / "locale/EN/dlc/dlc.dat", R"({"dlc": [{"name": "dlc_pigs_bundled.dz", "id": "pigs"}]})");
    TempFolders::Put(folders.Bundle() / "locale/EN/dlc/archives" / pigs.fileName, pigs.bytes);
    TempFolders::Put(folders.Bundle() / "locale/EN/dlc/archives/dlc_not_listed.dz_1.dat", "x");
    ArchiveManager archives;
    DLCManager packs(nullptr, nullptr, &archives, "dlc.dat", "cache://archives/", true);
    packs.Initialise();
    int copied = 0;
    // A local struct cannot use the test's local variables, so it reaches the counter through a
    // pointer that is set after the object is made.
    struct Heard : Kelvane::Crosslane_Legacy::SignalListener {
        int* count;
        void OnCopied(DLCAssetInfo&) { ++*count; }
    } heard;
    heard.count = &copied;
    // Connected before AttachManagers, because attaching starts the copy and its signal would
    // otherwise go unheard.
    archives.m_onShippedArchiveCopied.Connect({&heard, &Heard::OnCopied});

    // Free space must exceed the archive's size plus the reserve. Exactly that many bytes ends in
    // OutOfSpace, and one byte more lets the copy go ahead.
    const uint64_t needed = pigs.bytes.size() + ArchiveManager::kShippedCopyReserve;
    {
        const ScopedSetting space("KELVANE_CACHE_FREE_BYTES", std::to_string(needed));
        archives.AttachManagers(&packs, nullptr);
        EXPECT_EQ(archives.GetShippedCopyState(), ArchiveManager::eShippedCopy_OutOfSpace);
        EXPECT_EQ(copied, 0);
    }
    const ScopedSetting space("KELVANE_CACHE_FREE_BYTES", std::to_string(needed + 1));
    archives.RetryShippedCopy();
    EXPECT_EQ(archives.GetShippedCopyState(), ArchiveManager::eShippedCopy_Done);
    EXPECT_EQ(copied, 1);
    EXPECT_EQ(TempFolders::Get(folders.Caches() / "archives" / pigs.fileName), pigs.bytes);
    // The copy itself marks the pack installed, as the test makes no call to VerifyArchives.
    EXPECT_EQ(packs.GetPack("pigs")->m_state, DLCManager::ePackState_Installed);
    EXPECT_FALSE(std::filesystem::exists(folders.Caches() / "archives/dlc_not_listed.dz_1.dat"));

    // A second pair of managers over the same folders acts as the next start of the game. The
    // larger free space is still set, so the counter stays at 1 because the file is there, not for
    // want of room.
    ArchiveManager again;
    DLCManager samePacks(nullptr, nullptr, &again, "dlc.dat", "cache://archives/", true);
    samePacks.Initialise();
    again.m_onShippedArchiveCopied.Connect({&heard, &Heard::OnCopied});
    again.AttachManagers(&samePacks, nullptr);
    EXPECT_EQ(copied, 1) << "an archive already in place is not copied again";
}

// Installed areas count only as an unbroken run from area 1. An area beyond a gap adds nothing,
// even with its archive in place.
TEST(MapDLCManager, TheLastInstalledLevelEndsAtTheFirstGapFromAreaOne)
{
    TempFolders folders;
    // Area 4's pack is another archive of the release, so every installed area has real bytes.
    const char* names[] = {"dlc_map_area_00001.dz", "dlc_map_area_00002.dz", "dlc_map_area_00003.dz",
                           "dlc_additional_pigs.dz"};
    std::string list = R"({"dlc": [)";
    for (int area = 1; area <= 4; ++area)
        list += std::string(area > 1 ? "," : "") + R"({"name": ")" + names[area - 1] + R"(", "id": "area)"
            + std::to_string(area) + R"(", "areaId": )" + std::to_string(area) + "}";
    TempFolders::Put(folders.Bundle() / "locale/EN/dlc/dlc_map.dat", list + "]}");
    // Four levels go to each area: (level + 3) / 4 puts levels 1 to 4 in area 1, 5 to 8 in area 2
    // and 13 to 16 in area 4. The managers reach this map by reference, so it is declared before
    // them.
    MapDescription world(kMainMapId);
    for (uint32_t level = 1; level <= 16; ++level)
        world.AddLevel(level, (level + 3) / 4);
    ArchiveManager archives;
    MapDLCManager areas(nullptr, nullptr, &archives, "cache://map/");
    areas.SetWorldMap([&world] { return &world; });
    areas.Initialise();
    ASSERT_NE(areas.FindByArea(3), nullptr);
    EXPECT_EQ(areas.FindByArea(3)->m_kind, "mapdlc");
    EXPECT_EQ(areas.FindByArea(9), nullptr);

    // With areas 2 and 4 the run never begins, giving 0. With 4, 1 and 2 it stops before area 3,
    // so the answer is 8, the last level of area 2, and the order of installing does not matter.
    const struct {
        std::vector<int> installed;
        uint32_t lastLevel;
    } cases[] = {{{}, 0}, {{2, 4}, 0}, {{4, 1, 2}, 8}, {{1, 2, 3, 4}, 16}};
    for (const auto& c : cases) {
        // Archives of the previous case would otherwise still be there and close a gap that this
        // case needs.
        std::filesystem::remove_all(folders.Caches() / "map");
        for (int area : c.installed) {
            const ReleaseArchive archive(names[area - 1]);
            TempFolders::Put(folders.Caches() / "map" / archive.fileName, archive.bytes);
        }
        // A new manager for each case, so no pack state carries over. The areas count as installed
        // after VerifyArchives has checked the files.
        MapDLCManager fresh(nullptr, nullptr, &archives, "cache://map/");
        fresh.SetWorldMap([&world] { return &world; });
        fresh.Initialise();
        fresh.VerifyArchives();
        EXPECT_EQ(fresh.GetLastInstalledLevel(), c.lastLevel) << c.installed.size() << " areas";
    }
}

// All three packs start disabled, and "early" still holds back level 5: a required pack counts
// here whether it is enabled or not, unlike in AreEnabledPacksReady. Once "early" is queued,
// levels up to 19 are ready and "late" stops level 20.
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
