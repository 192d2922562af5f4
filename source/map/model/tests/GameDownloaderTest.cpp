// The downloader's queue and pending installs, over the kit's assets service
// with no cloud behind it (each started download fails on the next frame).
#include "source/map/model/GameDownloader.h"

#include "crosslane/ConnectivityServiceIOS.h"
#include "crosslane/Hivelet/HiveletAssetsServiceCpp.h"
#include "crosslane/ServiceManager.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/map/model/tests/ContentTesting.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>

using namespace Kelvane::Fizzgrove;
using Kelvane::Crosslane_Legacy::ServiceManager;
using Kelvane::Engine::Testing::TempFolders;
using Kelvane::Fizzgrove::Testing::ScopedSetting;

namespace {

// Kept as text because it goes into an environment setting. It is far above the 41943040 bytes
// that the tests use as too little.
constexpr const char* kEnoughSpace = "1000000000";

// Records the downloader's signals in the order they come. Downloads and installs share one list,
// so a test can check which came first as well as whether they succeeded.
struct Heard : Kelvane::Crosslane_Legacy::SignalListener {
    void OnStarted(const std::string&, const std::vector<std::string>& _names) { started.push_back(_names.at(0)); }
    void OnNotEnoughSpace() { ++notEnoughSpace; }
    void OnDownloadEnded(bool _success, const DownloadInfo&) { events.push_back(_success ? "downloaded" : "failed"); }
    void OnInstallEnded(bool _success, const DownloadInfo&) { events.push_back(_success ? "installed" : "not installed"); }

    std::vector<std::string> started;
    std::vector<std::string> events;
    int notEnoughSpace = 0;
};

// The kit as the game starts it: connectivity, the assets service and the downloader,
// updated in that order; the names a.dat to e.dat registered under "files". The
// downloader is told the service is ready, so downloads start (and fail).
class GameDownloaderTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the downloader connected to m_heard is gone before
    // m_heard and the folders are.
    ~GameDownloaderTest() override { ServiceManager::DestroyInstance(); }

    // Each call tears down the earlier services and builds new ones, so a test can restart the kit
    // over the same folders. Do not use a reference from an earlier call after that. Settings and
    // files that the start reads must be in place first.
    GameDownloader& Start(bool _firstStartOfNewVersion = false)
    {
        ServiceManager::DestroyInstance();
        // Cleared between the old services and the new ones, so the record holds signals of the
        // current start and no others.
        m_heard = Heard();
        ServiceManager& registry = *ServiceManager::GetInstance();
        registry.AddService(new Kelvane::Crosslane_Legacy::ConnectivityServiceIOS());
        auto* assets = new Kelvane::Crosslane_Legacy::Hivelet::HiveletAssetsServiceCpp();
        registry.AddService(assets);
        // The names are registered before the downloader starts, because Start reads the saved
        // installs, which refer to these files.
        for (const char* name : {"a.dat", "b.dat", "c.dat", "d.dat", "e.dat"})
            assets->RegisterAsset("files", name, std::string("cache://content/") + name);
        auto* downloader = new GameDownloader();
        registry.AddService(downloader);
        downloader->Start(_firstStartOfNewVersion);
        downloader->SetAssetsServiceReady(true);
        // Connected after Start, so whatever happens while the saved installs are read is not
        // recorded.
        downloader->m_onDownloadStarted.Connect({&m_heard, &Heard::OnStarted});
        downloader->m_onNotEnoughSpace.Connect({&m_heard, &Heard::OnNotEnoughSpace});
        downloader->m_onDownloadEnded.Connect({&m_heard, &Heard::OnDownloadEnded});
        downloader->m_onInstallEnded.Connect({&m_heard, &Heard::OnInstallEnded});
        return *downloader;
    }
    // Nothing moves between calls: downloads start, fail and install as the services are updated,
    // so a test decides exactly how many frames pass.
    static void Frames(int _count)
    {
        for (int i = 0; i < _count; ++i)
            ServiceManager::GetInstance()->UpdateAll(16);
    }

    TempFolders m_folders;
    Heard m_heard;
};

TEST_F(GameDownloaderTest, PrioritiesTheLinkPausingAndFreeSpaceDecideWhatStarts)
{
    // Each row changes one condition. Priority 0 waits for Wi-Fi, equal priorities keep the order
    // of the requests, and a paused downloader still starts priority 4 while it holds back 2.
    // 41943040 bytes is 40 MiB, which is too little even for priority 4.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, int32_t>> requests;
        const char* link;
        bool paused;
        const char* freeBytes;
        std::vector<std::string> started;
    } cases[] = {
        {"higher first", {{"a.dat", 1}, {"b.dat", 4}}, "wifi", false, kEnoughSpace, {"b.dat", "a.dat"}},
        {"equal in request order", {{"a.dat", 2}, {"b.dat", 2}, {"c.dat", 2}}, "wifi", false, kEnoughSpace,
         {"a.dat", "b.dat", "c.dat"}},
        {"background waits off Wi-Fi", {{"a.dat", 0}}, "wwan", false, kEnoughSpace, {}},
        {"background on Wi-Fi", {{"a.dat", 0}}, "wifi", false, kEnoughSpace, {"a.dat"}},
        {"paused", {{"a.dat", 2}, {"b.dat", 4}}, "wifi", true, kEnoughSpace, {"b.dat"}},
        {"40 MiB free", {{"a.dat", 4}}, "wifi", false, "41943040", {}},
    };
    for (const auto& c : cases) {
        // Both settings are made before Start and put back at the end of each pass, so no case
        // sees the link or the free space of another.
        const ScopedSetting link("KELVANE_REACHABILITY", c.link);
        const ScopedSetting space("KELVANE_CACHE_FREE_BYTES", c.freeBytes);
        GameDownloader& downloader = Start();
        downloader.SetPaused(c.paused);
        uint32_t lastId = 0;
        for (const auto& [name, priority] : c.requests) {
            const uint32_t id = downloader.RequestDownload("files", {name}, false, priority, true);
            // Ids begin at 1 after each start and rise by one, which leaves 0 free to mean a
            // refused request.
            EXPECT_EQ(id, lastId + 1) << c.what;
            lastId = id;
        }
        // A started download fails on the next frame and makes way for the next request, so eight
        // frames are enough for the three requests of the longest case.
        Frames(8);
        EXPECT_EQ(m_heard.started, c.started) << c.what;
    }
    // Once per check: a downloader out of space does nothing until a check succeeds.
    EXPECT_EQ(m_heard.notEnoughSpace, 1);
    // This is the downloader of the last case, still out of space and still holding its request
    // for a.dat. The settings of that case ended with the loop, so the checks below make their
    // own.
    GameDownloader& downloader = *ServiceManager::GetInstance()->GetService<GameDownloader>();
    {
        const ScopedSetting space("KELVANE_CACHE_FREE_BYTES", "41943040");
        EXPECT_FALSE(downloader.CheckFreeSpace(GameDownloader::kRequiredFreeSpace));
        EXPECT_EQ(m_heard.notEnoughSpace, 2);
    }
    const ScopedSetting space("KELVANE_CACHE_FREE_BYTES", kEnoughSpace);
    EXPECT_TRUE(downloader.CheckFreeSpace(GameDownloader::kRequiredFreeSpace));
    // The request was kept all along, so a.dat starts after the successful check without being
    // asked for again.
    Frames(2);
    EXPECT_EQ(m_heard.started, (std::vector<std::string>{"a.dat"}));
}

// Readiness is looked at for each start, not just once. With the service not ready requests stay
// queued instead of failing, so nothing has to be asked for again later.
TEST_F(GameDownloaderTest, NothingStartsUntilTheAssetsServiceIsReadyAndItStopsAgainWhenItIsNot)
{
    const ScopedSetting link("KELVANE_REACHABILITY", "wifi");
    const ScopedSetting space("KELVANE_CACHE_FREE_BYTES", kEnoughSpace);
    GameDownloader& downloader = Start();
    downloader.SetAssetsServiceReady(false);
    downloader.RequestDownload("files", {"a.dat"}, false, 4, true);
    downloader.RequestDownload("files", {"b.dat"}, false, 4, true);
    Frames(8);
    EXPECT_TRUE(m_heard.started.empty());
    EXPECT_TRUE(m_heard.events.empty()) << "no download failed for want of a service";
    EXPECT_TRUE(downloader.HasWork()) << "the requests wait";
    downloader.SetAssetsServiceReady(true);
    // A single frame starts a.dat and not b.dat, as one download runs at a time. Readiness is then
    // withdrawn before b.dat gets its turn.
    Frames(1);
    EXPECT_EQ(m_heard.started, (std::vector<std::string>{"a.dat"}));
    downloader.SetAssetsServiceReady(false);
    Frames(8);
    EXPECT_EQ(m_heard.started, (std::vector<std::string>{"a.dat"})) << "b.dat waits for the next session";
}

TEST_F(GameDownloaderTest, NamesThatAreNoPlainFileNamesAreNotRequested)
{
    GameDownloader& downloader = Start();
    // A separator, a leading dot and an empty name are each refused with id 0. Nothing may stay
    // queued for them, which HasWork confirms.
    for (const char* name : {"../a.dat", "sub/a.dat", ".hidden", ""})
        EXPECT_EQ(downloader.RequestDownload("files", {name}, false, 4, true), 0u) << name;
    EXPECT_FALSE(downloader.HasWork());
}

TEST_F(GameDownloaderTest, ARequestTheServicePlacesItselfIsInstalledAtOnceAndNeverPending)
{
    const ScopedSetting space("KELVANE_CACHE_FREE_BYTES", kEnoughSpace);
    GameDownloader& downloader = Start();
    // No file names are given, and the third argument is true where the other tests pass false.
    // Both events come within one frame, and no pendinst.info is left, so a restart has nothing to
    // install again.
    downloader.RequestDownload("files", {}, true, 4, false);
    Frames(1);
    EXPECT_EQ(m_heard.events, (std::vector<std::string>{"downloaded", "installed"}));
    EXPECT_FALSE(downloader.HasPendingInstalls());
    EXPECT_FALSE(std::filesystem::exists(m_folders.Caches() / "pendinst.info"));
}

TEST_F(GameDownloaderTest, PendingInstallsSurviveARestartAndBadEntriesAreDropped)
{
    const ScopedSetting space("KELVANE_CACHE_FREE_BYTES", kEnoughSpace);
    // As a downloader stopped between a download and its install left it.
    TempFolders::Put(m_folders.Documents() / "assets_service/a.dat", "archive bytes");
    // Seven entries, one of them usable. The others have an empty destination, a name the fixture
    // did not register, a path for a name, an empty key, an empty list, and a string where the
    // list belongs. The good entry's "src" is wrong on purpose, to show that the saved path is not
    // followed.
    TempFolders::Put(m_folders.Caches() / "pendinst.info", R"({"installs": [
        {"assetkey": "files", "priority": 1, "requestid": 7, "autocopy": false, "removeAfterInstall": true,
         "assetlist": [{"filename": "a.dat", "src": "elsewhere/a.dat", "dst": "cache://content/a.dat"}]},
        {"assetkey": "files", "priority": 1, "assetlist": [{"filename": "b.dat", "src": "assets_service/b.dat", "dst": ""}]},
        {"assetkey": "files", "priority": 1, "assetlist": [{"filename": "x.dat", "src": "assets_service/x.dat", "dst": "cache://x"}]},
        {"assetkey": "files", "priority": 1, "assetlist": [{"filename": "../a.dat", "src": "s", "dst": "d"}]},
        {"assetkey": "", "priority": 1, "assetlist": [{"filename": "c.dat", "src": "s", "dst": "d"}]},
        {"assetkey": "files", "priority": 1, "assetlist": []},
        {"assetkey": "files", "priority": 1, "assetlist": "c.dat"}
    ]})");
    GameDownloader& downloader = Start();
    // An assert, because the next line reads the first element and must not run on an empty list.
    ASSERT_EQ(downloader.GetPendingInstalls().size(), 1u);
    EXPECT_EQ(downloader.GetPendingInstalls()[0]->m_requestId, 7u);
    EXPECT_TRUE(downloader.IsPendingInstallPath("cache://content/a.dat"));
    // Pending installs are found by destination path. The entry for b.dat was dropped on reading,
    // so changing its priority reports false.
    EXPECT_TRUE(downloader.SetPriority("cache://content/a.dat", 2));
    EXPECT_FALSE(downloader.SetPriority("cache://content/b.dat", 2));

    Frames(3);
    EXPECT_TRUE(downloader.HasPendingInstalls()) << "the frame installs only priority 3 and above";
    // The argument is the lowest priority to install, so 0 takes in the entry that was set to 2
    // and that the frames passed over.
    downloader.InstallPending(0);
    EXPECT_FALSE(downloader.HasPendingInstalls());
    EXPECT_EQ(TempFolders::Get(m_folders.Caches() / "content/a.dat"), "archive bytes")
        << "the source is the assets service's download, not the file's text";
    // The entry was saved with removeAfterInstall, so the download is deleted once its copy is in
    // place.
    EXPECT_FALSE(std::filesystem::exists(m_folders.Documents() / "assets_service/a.dat"));
    // No "downloaded" comes first, as the download ended before this start.
    EXPECT_EQ(m_heard.events, (std::vector<std::string>{"installed"}));
    // The saved file is rewritten with an empty list. If the entry stayed, the next start would
    // try to install a download that is no longer there.
    Json::Value saved;
    ASSERT_TRUE(Kelvane::Engine::FileUtils::LoadJsonFile("cache://pendinst.info", saved));
    EXPECT_EQ(saved["installs"].size(), 0u);

    // The texts are invalid JSON, an array at the root, and an "installs" that is a number. Each
    // must start the downloader with nothing pending instead of stopping it.
    for (const char* broken : {"{not json", "[]", R"({"installs": 3})"}) {
        TempFolders::Put(m_folders.Caches() / "pendinst.info", broken);
        EXPECT_FALSE(Start().HasPendingInstalls()) << broken;
    }
}

TEST_F(GameDownloaderTest, ANewVersionStartsWithoutTheOldPendingInstalls)
{
    TempFolders::Put(m_folders.Caches() / "pendinst.info", R"({"installs": [{"assetkey": "files", "assetlist":
        [{"filename": "a.dat", "src": "assets_service/a.dat", "dst": "cache://content/a.dat"}]}]})");
    // Passing true marks the first start of a new version. The file has to be deleted and not just
    // ignored, or the following start, without the flag, would read the old installs after all.
    EXPECT_FALSE(Start(true).HasPendingInstalls());
    EXPECT_FALSE(std::filesystem::exists(m_folders.Caches() / "pendinst.info"));
}

} // namespace
