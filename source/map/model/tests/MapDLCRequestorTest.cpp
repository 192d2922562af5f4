// The map's area packs around the player: the mount window, the requests and
// how they end. Download outcomes reach the map manager through the
// downloader's signals, as the downloader reports them.
#include "source/map/model/MapDLCRequestor.h"

#include "crosslane/ConnectivityServiceIOS.h"
#include "crosslane/Hivelet/HiveletAssetsServiceCpp.h"
#include "crosslane/ServiceManager.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/map/model/ArchiveManager.h"
#include "source/map/model/ContentEnvironment.h"
#include "source/map/model/GameDownloader.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/tests/ContentTesting.h"

#include <gtest/gtest.h>

using namespace Kelvane::Fizzgrove;
using Kelvane::Crosslane_Legacy::ServiceManager;
using Kelvane::Engine::Testing::TempFolders;
using Kelvane::Fizzgrove::Testing::ReleaseArchive;
using Kelvane::Fizzgrove::Testing::ScopedSetting;

namespace {

// Time in seconds that the tests move by hand. It is not reset between tests, so a test may rely
// on the gaps it adds but not on an absolute value.
uint32_t g_now = 1000000;
uint32_t TestClock() { return g_now; }

// Keeps each completion as a (result, reason) pair in the order received, so a test can tell a
// request that has not ended from one that ended once or twice.
struct Completions : Kelvane::Crosslane_Legacy::SignalListener {
    void OnComplete(int32_t _result, int32_t _reason) { results.emplace_back(_result, _reason); }
    std::vector<std::pair<int32_t, int32_t>> results;
};

// A world of _areas areas of one level each and a pack per area; the release holds
// the archives of areas 1 to 3, which are the ones that can arrive. The player
// reached _levelReached.
class MapDLCRequestorTest : public ::testing::Test {
protected:
    MapDLCRequestorTest() { SetContentClock(&TestClock); }
    ~MapDLCRequestorTest() override
    {
        // The registry owns the services, and these hold a lambda and a listener that point into
        // this fixture. Destroying them here, in the destructor's body, ends them while the
        // members they point to still exist.
        ServiceManager::DestroyInstance();
        SetContentClock(nullptr);
    }

    // Sets up a whole run in an order that matters: the world and the files on disk, then the
    // services, then the pack table and last the check of the archives. A second call in one test
    // needs ServiceManager::DestroyInstance first, because each call makes and registers a new set
    // of services.
    void Start(int32_t _areas, uint32_t _levelReached, std::initializer_list<int32_t> _installed = {})
    {
        // Level n lies in area n. A level reached of 1 therefore puts the player in area 1, and
        // installing areas 1 to 3 makes 3 the last installed level.
        for (int32_t area = 1; area <= _areas; ++area)
            m_world.AddLevel(uint32_t(area), uint32_t(area));
        std::string list = R"({"dlc": [)";
        for (int32_t area = 1; area <= _areas; ++area) {
            char name[32];
            std::snprintf(name, sizeof name, "dlc_map_area_%05d.dz", area);
            // The entries after the first bring their own leading comma, so the list stays valid
            // JSON for one area as well as for 164.
            list += std::string(area > 1 ? "," : "") + R"({"name": ")" + name + R"(", "id": "area)"
                + std::to_string(area) + R"(", "areaId": )" + std::to_string(area) + "}";
        }
        TempFolders::Put(m_folders.Bundle() / "locale/EN/dlc/dlc_map.dat", list + "]}");
        for (int32_t area : _installed) {
            char name[32];
            std::snprintf(name, sizeof name, "dlc_map_area_%05d.dz", area);
            const ReleaseArchive archive(name);
            TempFolders::Put(m_folders.Caches() / "map" / archive.fileName, archive.bytes);
        }
        ServiceManager& registry = *ServiceManager::GetInstance();
        registry.AddService(new Kelvane::Crosslane_Legacy::ConnectivityServiceIOS());
        auto* assets = new Kelvane::Crosslane_Legacy::Hivelet::HiveletAssetsServiceCpp();
        registry.AddService(assets);
        m_downloader = new GameDownloader();
        registry.AddService(m_downloader);
        m_archives = new ArchiveManager();
        registry.AddService(m_archives);
        // The connectivity service is looked up in the registry, so it has to be added before this
        // line, and the downloader and the archive manager have to exist too.
        m_areas = new MapDLCManager(m_downloader, registry.GetService<Kelvane::Crosslane_Legacy::ConnectivityService>(),
                                    m_archives, "cache://map/");
        m_areas->SetWorldMap([this] { return &m_world; });
        registry.AddService(m_areas);
        m_requestor = new MapDLCRequestor(m_areas, m_archives, m_downloader);
        m_requestor->SetLevelReached([_levelReached] { return _levelReached; });
        registry.AddService(m_requestor);
        m_areas->Initialise();
        // The pack table is walked after Initialise has run. Each pack is registered with the
        // assets service before the downloader is told that the service is ready.
        for (const auto& [key, pack] : m_areas->GetPackTable())
            assets->RegisterAsset(pack->m_kind, pack->m_fileName, pack->m_path);
        m_downloader->Start(false);
        // Downloads start and, with no cloud behind the service, fail.
        m_downloader->SetAssetsServiceReady(true);
        m_archives->AttachManagers(nullptr, m_areas);
        m_areas->VerifyArchives();
    }
    // True means the request is still waiting, false that it ended within the call. In both cases
    // its ending is delivered to m_completions.
    bool Request() { return m_requestor->RequestAreaPacks({&m_completions, &Completions::OnComplete}); }
    // The area has to be one that Start listed, since the result of the lookup is dereferenced
    // unchecked.
    AreaDLCAssetInfo& Area(int32_t _area) { return *m_areas->FindByArea(_area); }
    // The downloader's report of the area pack's download and install.
    void Arrive(int32_t _area, bool _downloaded, bool _installed)
    {
        AreaDLCAssetInfo& pack = Area(_area);
        DownloadInfo request;
        request.m_assetKey = "mapdlc";
        request.m_names = request.m_installNames = {pack.m_fileName};
        request.m_paths[pack.m_fileName] = {"assets_service/" + pack.m_fileName, pack.m_path};
        // The archive goes into the cache before the signals are sent, so listeners that look for
        // the file find it. This works for areas 1 to 3, whose archives the release holds.
        if (_installed) {
            const ReleaseArchive archive(pack.m_name);
            TempFolders::Put(m_folders.Caches() / "map" / pack.m_fileName, archive.bytes);
        }
        m_downloader->m_onDownloadEnded.Emit(_downloaded, request);
        // A failed download sends one signal only. After a completed one the install outcome
        // follows, so Arrive(2, true, false) is a download that worked and an install that did
        // not.
        if (_downloaded)
            m_downloader->m_onInstallEnded.Emit(_installed, request);
    }
    ScopedSetting m_link{"KELVANE_REACHABILITY", "wifi"};
    ScopedSetting m_space{"KELVANE_CACHE_FREE_BYTES", "1000000000"};
    TempFolders m_folders;
    MapDescription m_world{kMainMapId};
    GameDownloader* m_downloader = nullptr; // the services are owned by the registry
    ArchiveManager* m_archives = nullptr;
    MapDLCManager* m_areas = nullptr;
    MapDLCRequestor* m_requestor = nullptr;
    Completions m_completions;
};

TEST_F(MapDLCRequestorTest, TheWindowFollowsTheLastVisibleAreaWithinTheWorld)
{
    Start(164, 1);
    // The window is five areas, from two before the last visible one to two after it, shifted back
    // inside the world at either end. Area 10 gives 8 to 12, area 1 would give -1 to 3 and becomes
    // 1 to 5, and area 164 would give 162 to 166 and becomes 160 to 164.
    const struct {
        int32_t lastVisible;
        std::pair<int32_t, int32_t> window;
    } cases[] = {{1, {1, 5}}, {2, {1, 5}}, {3, {1, 5}}, {10, {8, 12}}, {162, {160, 164}}, {164, {160, 164}}};
    for (const auto& c : cases) {
        m_requestor->SetVisibleAreas(c.lastVisible - 1, c.lastVisible);
        EXPECT_EQ(m_requestor->GetWindow(), c.window) << c.lastVisible;
    }
}

TEST_F(MapDLCRequestorTest, ARequestWaitsForTheAreasAheadAndQueuesTheRestInTheBackground)
{
    Start(164, 1);
    EXPECT_TRUE(m_requestor->HasMissingAreaPacks());
    EXPECT_TRUE(Request());
    EXPECT_EQ(m_requestor->GetWindow(), (std::pair<int32_t, int32_t>{1, 5}));
    const std::vector<DLCAssetInfo*>& queued = m_areas->GetQueued();
    ASSERT_EQ(queued.size(), 164u);
    for (int32_t i = 0; i < 164; ++i) {
        // The queue is typed by the base record. The cast relies on the map's manager queuing area
        // packs.
        const auto& pack = static_cast<const AreaDLCAssetInfo&>(*queued[std::size_t(i)]);
        EXPECT_EQ(pack.m_areaId, i + 1);
        // Areas 1 to 6 get the raised priority, one more than the window of 1 to 5 holds. The
        // other 158 are queued behind them at priority 0.
        EXPECT_EQ(pack.m_downloadPriority, i < 6 ? 4 : 0) << "area " << i + 1;
    }
    EXPECT_TRUE(m_completions.results.empty());
}

TEST_F(MapDLCRequestorTest, AreasAlreadyInCompleteAtOnceAndAreMountedInTheWindow)
{
    Start(3, 1, {1, 2, 3});
    EXPECT_FALSE(m_requestor->HasMissingAreaPacks());
    EXPECT_FALSE(Request());
    // With no pack missing the completion arrives inside the call, which is why Request returns
    // false and the pair is there already.
    EXPECT_EQ(m_completions.results, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
    EXPECT_EQ(m_archives->GetGroupPacks(1).size(), 3u);
    m_requestor->MountOnlyArea(2);
    ASSERT_EQ(m_archives->GetGroupPacks(1).size(), 1u);
    // Pointers are compared: the mounted group holds the same records as the pack table, not
    // copies.
    EXPECT_EQ(m_archives->GetGroupPacks(1)[0], &Area(2));
    EXPECT_TRUE(m_areas->IsPackMounted(Area(2)));
    EXPECT_TRUE(m_areas->ArePacksForLevelMounted(0));
}

TEST_F(MapDLCRequestorTest, WithoutALinkARequestEndsAtOnceByTheOwnArea)
{
    // The result depends on the player's own area, here area 1: 2 when its pack is missing, 1 when
    // it is installed. The reason is 1 both times.
    const struct {
        std::initializer_list<int32_t> installed;
        std::pair<int32_t, int32_t> completion;
    } cases[] = {{{}, {2, 1}}, {{1}, {1, 1}}};
    for (const auto& c : cases) {
        // Each case needs fresh services and an empty record, and the link has to be set to none
        // before Start makes the connectivity service.
        ServiceManager::DestroyInstance();
        m_completions.results.clear();
        const ScopedSetting link("KELVANE_REACHABILITY", "none");
        Start(8, 1, c.installed);
        EXPECT_FALSE(Request());
        EXPECT_EQ(m_completions.results, (std::vector<std::pair<int32_t, int32_t>>{c.completion}));
        EXPECT_TRUE(m_areas->GetQueued().empty()) << "nothing is queued without a link";
    }
}

TEST_F(MapDLCRequestorTest, AWaitedForPackThatFailsEndsTheRequest)
{
    // Area 2 is among the areas the request waits for, so its failure ends the request although
    // the others are still open. The reason separates the two kinds: 1 for the download, 2 for the
    // install.
    const struct {
        bool downloaded;
        std::pair<int32_t, int32_t> completion;
        int32_t state;
    } cases[] = {{false, {2, 1}, DLCManager::ePackState_DownloadFailed},
                 {true, {2, 2}, DLCManager::ePackState_InstallFailed}};
    for (const auto& c : cases) {
        ServiceManager::DestroyInstance();
        m_completions.results.clear();
        Start(8, 1);
        ASSERT_TRUE(Request());
        m_areas->StartQueuedDownloads();
        EXPECT_EQ(Area(2).m_state, DLCManager::ePackState_Downloading);
        Arrive(2, c.downloaded, false);
        EXPECT_EQ(Area(2).m_state, c.state);
        EXPECT_EQ(m_completions.results, (std::vector<std::pair<int32_t, int32_t>>{c.completion}));
    }
    // The real downloader's failure of a download it could not make ends a request the same way.
    ServiceManager::DestroyInstance();
    m_completions.results.clear();
    Start(8, 1);
    ASSERT_TRUE(Request());
    m_areas->Resume();
    // The failure comes out of the services' own updates, not from Arrive. The loop stops at the
    // first completion, and four frames are the limit, so a request that never ends fails the test
    // instead of hanging it.
    for (int frame = 0; frame < 4 && m_completions.results.empty(); ++frame)
        ServiceManager::GetInstance()->UpdateAll(16);
    EXPECT_EQ(m_completions.results, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}}));
}

TEST_F(MapDLCRequestorTest, ArrivalsKeepTheRequestAliveUntilAGapOfTwentySixSeconds)
{
    Start(8, 1);
    struct Landed : Kelvane::Crosslane_Legacy::SignalListener {
        void OnLanded(const std::string& _id) { ids.push_back(_id); }
        std::vector<std::string> ids;
    } landed;
    m_requestor->m_downloadFinished.Connect({&landed, &Landed::OnLanded});
    ASSERT_TRUE(Request());
    m_areas->StartQueuedDownloads();
    for (int32_t area = 1; area <= 3; ++area) {
        // The arrivals come 20, 40 and 60 seconds after the request. The sum is well past 26 but
        // no single gap is, so each arrival must restart the wait for the request to survive.
        g_now += 20;
        m_requestor->update(16);
        Arrive(area, true, true);
        EXPECT_EQ(Area(area).m_state, DLCManager::ePackState_Installed);
    }
    EXPECT_TRUE(m_completions.results.empty());
    EXPECT_EQ(landed.ids, (std::vector<std::string>{"area1", "area2", "area3"}));
    EXPECT_TRUE(m_areas->IsPackMounted(Area(3))) << "an area in the window mounts as it lands";
    g_now += 25;
    m_requestor->update(16);
    EXPECT_TRUE(m_completions.results.empty());
    // The 25 seconds before and this one make 26 since area 3 landed. Areas 4 to 6 are still
    // awaited, so the request ends as timed out with result 3.
    g_now += 1;
    m_requestor->update(16);
    EXPECT_EQ(m_completions.results, (std::vector<std::pair<int32_t, int32_t>>{{3, 1}}));
    EXPECT_FALSE(m_requestor->IsWaiting());
}

TEST_F(MapDLCRequestorTest, TheLastWaitedForArrivalCompletesTheRequest)
{
    Start(3, 1);
    ASSERT_TRUE(Request());
    m_areas->StartQueuedDownloads();
    // The packs land out of order, and the record is checked before each one, so the completion
    // can only come from the third arrival.
    for (int32_t area : {2, 1, 3}) {
        EXPECT_TRUE(m_completions.results.empty());
        Arrive(area, true, true);
    }
    EXPECT_EQ(m_completions.results, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
    EXPECT_EQ(m_areas->GetLastInstalledLevel(), 3u);
    EXPECT_EQ(m_archives->GetGroupPacks(1).size(), 3u);
}

} // namespace
