/*
 * Runs the cleanup against temporary folders filled with stale downloads and with files that must
 * survive, first as an update from 0.9.0 to 1.0.0 and then as a second start of 1.0.0. The steps
 * build on each other: the second run is quiet because the first one stored the new version.
 */
#include "source/application/VersionCleanup.h"

#include "engine/IO/tests/TempFolders.h"
#include "source/state/LocalDataStore.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Engine::Testing::TempFolders;

TEST(VersionCleanup, ANewVersionDeletesTheOldSettingsDownloadsAndNothingElse)
{
    TempFolders folders;
    const std::vector<std::filesystem::path> deleted = {
        folders.Caches() / "remotesettings.dat",    folders.Caches() / "abtest.dat",
        folders.Caches() / "remotesettingsid.dat",  folders.Documents() / "remotesettings.dat",
        folders.Documents() / "abtest.dat",         folders.Documents() / "remotesettingsid.dat",
        folders.Caches() / "questbookdlc.enc",      folders.Caches() / "questbookdlc_daily.enc",
    };
    // The bundle's abtest.dat shares its name with two files in the deleted list, so the cleanup
    // has to go by folder as well as by name.
    const std::vector<std::filesystem::path> kept = {
        folders.Documents() / "localplayer.enc",
        folders.Documents() / "refTok.json",
        folders.Caches() / "CrashActivityLog.log",
        folders.Caches() / "pendinst.info",
        folders.Caches() / "locale/EN/dlc/archives/pack.dz",
        folders.Bundle() / "abtest.dat",
        folders.Bundle() / "remoteSettings.default",
    };
    // Without these files on disk beforehand, the checks that they are gone would pass even if Run
    // did nothing.
    for (const auto& file : deleted)
        TempFolders::Put(file, "old");
    for (const auto& file : kept)
        TempFolders::Put(file, "keep");
    LocalDataStore& store = LocalDataStore::GetInstance();
    store.Load();
    store.SetGameVersion("0.9.0");

    EXPECT_TRUE(VersionCleanup::Run(store, "1.0.0"));
    EXPECT_TRUE(VersionCleanup::IsFirstStartOfNewVersion());
    for (const auto& file : deleted)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    for (const auto& file : kept)
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    // The running version is stored at once.
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.GetGameVersion(), "1.0.0");

    // The next start of the same version deletes nothing.
    TempFolders::Put(deleted.front(), "downloaded for 1.0.0");
    EXPECT_FALSE(VersionCleanup::Run(store, "1.0.0"));
    EXPECT_FALSE(VersionCleanup::IsFirstStartOfNewVersion());
    EXPECT_TRUE(std::filesystem::exists(deleted.front()));
}
