/*
 * Tests how the assets service finds registered assets, limits their paths, deletes them by folder
 * and loads them from the test backend into the caches folder. RequestAssets only takes the single
 * place for a request; the next UpdateAll starts it, and a loaded signal, kept in m_heard, reports
 * the result. Requests that download need initialise() first, which installs a player's session.
 * SetUp clears the backend's assets, the download folder and the installed content, so that one
 * test does not see another's files.
 */
#include "crosslane/Hivelet/HiveletAssetsServiceCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "tarnel/modules/io/AppDataFileSystem.h"
#include "zcs/core/Exception.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Kelvane::Crosslane_Legacy;
using namespace Kelvane::Crosslane_Legacy::Hivelet;

namespace {

using Files = AssetsService::Files;
using Kelvane::Engine::Testing::TempFolders;

struct AssetsLoaded {
    bool success = false;
    std::string folder;
    // Pairs each download with the local path under which its asset was registered.
    Files files;
};

class AssetsHeard : public SignalListener {
public:
    void OnLoaded(bool _success, const std::string& _folder, const Files& _files)
    {
        // Stores copies, since the referenced arguments need not outlive the signal.
        loads.push_back({_success, _folder, _files});
    }
    std::vector<AssetsLoaded> loads;
};

std::string Gzipped(const std::string& _bytes)
{
    z_stream stream{};
    // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer in place of its
    // own wrapper.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The whole result must fit at once, because deflate is called a single time with Z_FINISH and
    // would not return Z_STREAM_END if space ran out. deflateBound gives the upper limit for the
    // settings chosen above, so it is asked after deflateInit2.
    std::string packed(deflateBound(&stream, uLong(_bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(_bytes.data()));
    stream.avail_in = uInt(_bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer to the bytes really written; otherwise unused zeros would follow the gzip
    // trailer.
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

class AssetsServiceTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        ASSERT_TRUE(backend().clearAssets());
        // Downloads land in assets_service, as the expected file lists below show, and are
        // installed from there into content under the caches.
        if (io::AppDataFileSystem::exists("assets_service"))
            io::AppDataFileSystem::remove("assets_service");
        std::filesystem::remove_all(caches() / "content");
        m_service = new HiveletAssetsServiceCpp;
        ServiceManager::GetInstance()->AddService(m_service);
        m_service->m_assetsLoaded.Connect({&m_heard, &AssetsHeard::OnLoaded});
    }

    static std::filesystem::path caches()
    {
        return Kelvane::Engine::Platform::File::GetCachesPath().CStr();
    }

    // The service over a new player's session.
    void initialise()
    {
        // The session has to come first: without one, Initialise throws zcs::Exception.
        installNewPlayer();
        m_service->Initialise();
    }

    // Frames until the service reported _count loads.
    bool loads(std::size_t _count)
    {
        // Counts the loads of the whole test, not those since the last call, so the second request
        // of a test waits with loads(2).
        return framesUntil([&] { return m_heard.loads.size() >= _count; });
    }

    HiveletAssetsServiceCpp* m_service = nullptr; // owned by the registry
    AssetsHeard m_heard;
};

} // namespace

TEST_F(AssetsServiceTest, NamesAreFoundInAnyCaseAndWildcardsStandForTheRest)
{
    ASSERT_TRUE(m_service->RegisterAsset("settings", "Map.Dat", "cache://content/map.dat"));
    ASSERT_TRUE(m_service->RegisterAsset("levels", "lvl*", "cache://content/levels.pack"));
    // This name also matches lvl*, which was registered first, so the folder checks below show
    // that an exact name outranks a wildcard.
    ASSERT_TRUE(m_service->RegisterAsset("settings", "lvl0001.itx", "cache://content/first.itx"));
    for (const char* name : {"map.dat", "MAP.DAT", "Map.Dat"}) {
        const HiveletAssetsService::Registration* found = m_service->FindAsset(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->localPath, "cache://content/map.dat");
    }
    // The star takes the rest of the name, here 0042.itx, once the prefix matches in any case.
    // "lv" is shorter than the prefix lvl and finds nothing.
    EXPECT_EQ(m_service->FindAsset("LVL0042.itx")->folder, "levels");
    EXPECT_EQ(m_service->FindAsset("lv"), nullptr);

    // Asset names ignore case but folder names do not, which is why "Settings" does not hold
    // map.dat. world.dat matches no registration and so is in no folder.
    const struct {
        const char* folder;
        const char* name;
        bool inFolder;
    } cases[] = {{"levels", "lvl0001.itx", false}, // the exact registration's folder decides
                 {"settings", "lvl0001.itx", true},
                 {"settings", "lvl0002.itx", true}, // any matching wildcard, whatever its folder
                 {"Settings", "map.dat", false},
                 {"levels", "world.dat", false}};
    for (const auto& c : cases)
        EXPECT_EQ(m_service->IsAssetInFolder(c.folder, c.name), c.inFolder) << c.folder << " " << c.name;
}

TEST_F(AssetsServiceTest, LocalPathsOutsideTheUsersFoldersAreRefused)
{
    for (const char* path : {"../../x", "cache://../x", "ram://a/../../x", "rom://x.dat", "/etc/x", ""}) {
        EXPECT_FALSE(m_service->RegisterAsset("settings", "x.dat", path)) << path;
        EXPECT_EQ(m_service->FindAsset("x.dat"), nullptr) << path;
    }
    EXPECT_TRUE(m_service->RegisterAsset("settings", "x.dat", "content/x.dat"));
}

TEST_F(AssetsServiceTest, FolderAssetsAreDeletedByTheExactFolderWhereTheyExist)
{
    // Three assets are registered but only one is deleted: b.dat has no file, and c.dat belongs to
    // "packs", which differs from "Packs" by case.
    std::filesystem::create_directories(caches() / "content");
    for (const char* file : {"a.dat", "c.dat"})
        TempFolders::Put(caches() / "content" / file, "x");
    m_service->RegisterAsset("Packs", "a.dat", "cache://content/a.dat");
    m_service->RegisterAsset("Packs", "b.dat", "cache://content/b.dat");
    m_service->RegisterAsset("packs", "c.dat", "cache://content/c.dat");
    EXPECT_EQ(m_service->DeleteFolderAssets("Packs"), 1);
    EXPECT_FALSE(std::filesystem::exists(caches() / "content/a.dat"));
    EXPECT_TRUE(std::filesystem::exists(caches() / "content/c.dat"));
}

TEST_F(AssetsServiceTest, OneRequestWaitsForTheNextFrameAndAnEmptyOneSucceedsWithoutTheCloud)
{
    // No session (an earlier test's may linger): making the cloud assets fails, and nothing is made.
    m_platform->Shutdown();
    EXPECT_THROW(m_service->Initialise(), zcs::Exception);
    // A request with no folder is never started and leaves the place free.
    EXPECT_TRUE(m_service->RequestAssets("", {"map.dat"}, true));
    ServiceManager::GetInstance()->UpdateAll(16);
    EXPECT_TRUE(m_heard.loads.empty());

    // An empty list still takes the place, so the request for settings is refused until a frame
    // has run. Nothing is reported from within RequestAssets itself.
    EXPECT_TRUE(m_service->RequestAssets("levels", {}, true));
    EXPECT_FALSE(m_service->RequestAssets("settings", {}, true));
    EXPECT_TRUE(m_heard.loads.empty());
    ServiceManager::GetInstance()->UpdateAll(16);
    ASSERT_EQ(m_heard.loads.size(), 1u);
    EXPECT_TRUE(m_heard.loads[0].success);
    EXPECT_EQ(m_heard.loads[0].folder, "levels");
    EXPECT_TRUE(m_heard.loads[0].files.empty());
    // No request went out, which is why the empty load can succeed even though Initialise failed
    // above.
    EXPECT_EQ(backend().requestCount("/apdrive/2/apps/app/assets"), 0);
}

TEST_F(AssetsServiceTest, ARequestNamingAnAssetOfAnotherFolderFails)
{
    m_service->RegisterAsset("settings", "map.dat", "cache://content/map.dat");
    // The request is accepted at first; its failure comes through the signal in the next frame.
    ASSERT_TRUE(m_service->RequestAssets("levels", {"map.dat"}, true));
    ServiceManager::GetInstance()->UpdateAll(16);
    ASSERT_EQ(m_heard.loads.size(), 1u);
    EXPECT_FALSE(m_heard.loads[0].success);
    EXPECT_EQ(m_heard.loads[0].folder, "levels");
    // The place is free again.
    EXPECT_TRUE(m_service->RequestAssets("settings", {}, false));
}

TEST_F(AssetsServiceTest, DownloadsAreInstalledAndPackedOnesUnpackedBesideThemselves)
{
    // 40000 equal bytes pack into very few, so unpacking has to produce far more than it reads.
    const std::string levels(40000, 'L');
    const std::string map = "map bytes";
    ASSERT_TRUE(backend().putAsset("levels.cmp", Gzipped(levels)));
    ASSERT_TRUE(backend().putAsset("map.dat", map));
    ASSERT_TRUE(backend().putAsset("broken.cmp", "not gzip"));
    // The capital .CMP checks that the ending is recognised in any case. Unpacking drops it, so
    // levels.json.CMP becomes levels.json.
    m_service->RegisterAsset("content", "levels.cmp", "cache://content/levels.json.CMP");
    m_service->RegisterAsset("content", "Map.Dat", "cache://content/map.dat");
    m_service->RegisterAsset("content", "broken.cmp", "cache://content/broken.json.cmp");
    TempFolders::Put(caches() / "content/broken.json", "old");
    initialise();

    ASSERT_TRUE(m_service->RequestAssets("content", {"levels.cmp", "map.dat", "broken.cmp"}, true));
    ServiceManager::GetInstance()->UpdateAll(16);
    // While the load runs.
    EXPECT_FALSE(m_service->RequestAssets("content", {}, true));
    ASSERT_TRUE(loads(1));
    // Data that cannot be unpacked does not fail the load: broken.cmp is only left out of the file
    // list.
    EXPECT_TRUE(m_heard.loads[0].success);
    // The list names the registered .CMP path, although only the unpacked levels.json stays on
    // disk.
    EXPECT_EQ(m_heard.loads[0].files, (Files{{"assets_service/levels.cmp", "cache://content/levels.json.CMP"},
                                              {"assets_service/map.dat", "cache://content/map.dat"}}));
    // Compared inside EXPECT_TRUE, so a failure does not print both 40000-byte texts.
    EXPECT_TRUE(TempFolders::Get(caches() / "content/levels.json") == levels);
    EXPECT_FALSE(std::filesystem::exists(caches() / "content/levels.json.CMP"));
    EXPECT_EQ(TempFolders::Get(caches() / "content/map.dat"), map);
    // Data that does not unpack leaves the earlier file.
    EXPECT_EQ(TempFolders::Get(caches() / "content/broken.json"), "old");
    EXPECT_FALSE(std::filesystem::exists(caches() / "content/broken.json.cmp"));
    EXPECT_FALSE(m_service->GetLocalPath("map.dat").empty());
    EXPECT_EQ(m_service->GetChecksum("absent"), "");

    // Without installing: the downloads and where they belong, no file touched.
    std::filesystem::remove(caches() / "content/map.dat");
    ASSERT_TRUE(m_service->RequestAssets("content", {"map.dat"}, false));
    ASSERT_TRUE(loads(2));
    EXPECT_EQ(m_heard.loads[1].files, (Files{{"assets_service/map.dat", "cache://content/map.dat"}}));
    EXPECT_FALSE(std::filesystem::exists(caches() / "content/map.dat"));
}

TEST_F(AssetsServiceTest, AFailedLoadReportsNoFilesAndDestroyDropsALoadInFlight)
{
    // Registered here but never put on the backend, so its download must fail.
    m_service->RegisterAsset("content", "missing.dat", "cache://content/missing.dat");
    m_service->RegisterAsset("content", "map.dat", "cache://content/map.dat");
    ASSERT_TRUE(backend().putAsset("map.dat", "map bytes"));
    initialise();
    ASSERT_TRUE(m_service->RequestAssets("content", {"missing.dat"}, true));
    ASSERT_TRUE(loads(1));
    EXPECT_FALSE(m_heard.loads[0].success);
    EXPECT_TRUE(m_heard.loads[0].files.empty());

    ASSERT_TRUE(m_service->RequestAssets("content", {"map.dat"}, true));
    // This frame starts the load, so Destroy meets it under way.
    ServiceManager::GetInstance()->UpdateAll(16);
    m_service->Destroy();
    // A dropped load gives no sign of its end, so frames run for two more seconds before the test
    // checks that no second report and no file appeared.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        ServiceManager::GetInstance()->UpdateAll(16);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(m_heard.loads.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(caches() / "content/map.dat"));
    // Destroy also frees the place that the dropped load had taken.
    EXPECT_TRUE(m_service->RequestAssets("content", {}, true));
}
