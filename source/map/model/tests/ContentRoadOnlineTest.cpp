// The content road end to end: packs enabled by id are downloaded from the local
// backend's content server through the kit's assets service, installed, checked
// against the archive registry and mounted.
#include "crosslane/Hivelet/HiveletAssetsServiceCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/map/model/ArchiveManager.h"
#include "source/map/model/ContentEnvironment.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/GameDownloader.h"
#include "source/map/model/tests/ContentTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::Testing::TempFolders;
using Kelvane::Fizzgrove::Testing::ReleaseArchive;
using Kelvane::Fizzgrove::Testing::ScopedSetting;

namespace {

// Starts at an arbitrary value and is not set back between tests, so a test that moves it forward
// leaves later tests at the later time; only differences from the current value matter.
uint32_t g_onlineNow = 2000000;
uint32_t OnlineClock() { return g_onlineNow; }

// Points at a list local to the running test. RecordEvent follows it without a null check, so it
// must be set before RecordEvent is installed as the sender.
ContentEventParameters* g_events = nullptr;
// Flattens every event into one list: its name under the key "event", then its parameters in the
// order sent. One comparison can then check the names, the values and their order together.
void RecordEvent(const std::string& _name, const ContentEventParameters& _parameters)
{
    g_events->emplace_back("event", _name);
    g_events->insert(g_events->end(), _parameters.begin(), _parameters.end());
}

// Copies the state at the moment of the signal, because the pack itself moves on afterwards. The
// list runs on across a Restart unless a test clears it.
struct States : Kelvane::Crosslane_Legacy::SignalListener {
    void OnChanged(DLCAssetInfo& _pack) { seen.push_back(_pack.m_state); }
    std::vector<int32_t> seen;
};

// The general manager over a pack list of the daily rewards' release archive, with
// the services the game starts; the server holds what each test puts there.
class ContentRoadOnlineTest : public KitFixture {
protected:
    // The order matters: the folders are set before caches() and documents() are used, and the
    // clock, the clean folders and the pack list are in place before StartServices reads the pack
    // table.
    void SetUp() override
    {
        KitFixture::SetUp();
        // The cloud environment's folders, which tests of temporary folders left elsewhere.
        Kelvane::Engine::Platform::File::SetFolders((std::string(std::getenv("KELVANE_DOCUMENTS_DIR")) + "/").c_str(),
                                                    (std::string(std::getenv("KELVANE_CACHES_DIR")) + "/").c_str(), "");
        ASSERT_TRUE(backend().clearAssets());
        SetContentClock(&OnlineClock);
        // Installed archives lie below locale in the caches, so without this they would carry over
        // from one test to the next.
        for (const char* folder : {"locale", "pendinst.info"})
            std::filesystem::remove_all(caches() / folder);
        std::filesystem::remove_all(documents() / "assets_service");
        // The pack is listed as not enabled, so each test decides when its download begins by
        // calling EnablePack with the id "rewards".
        TempFolders::Put(documents() / "locale/EN/dlc/dlc.dat",
                         R"({"dlc": [{"name": "dlc_daily_rewards.dz", "id": "rewards", "enabled": false}]})");
        installNewPlayer();
        StartServices();
    }
    void TearDown() override
    {
        SetContentClock(nullptr);
        KitFixture::TearDown();
    }

    // The content services as the game starts them, after a restart as well.
    void StartServices()
    {
        ServiceManager& registry = *ServiceManager::GetInstance();
        auto* assets = new Kelvane::Crosslane_Legacy::Hivelet::HiveletAssetsServiceCpp();
        registry.AddService(assets);
        m_downloader = new GameDownloader();
        registry.AddService(m_downloader);
        m_archives = new ArchiveManager();
        registry.AddService(m_archives);
        // Built last because it takes the downloader and the archive manager as pointers; the link
        // back from the archive manager follows in AttachManagers.
        m_packs = new DLCManager(m_downloader, m_connectivity, m_archives, "dlc.dat", "cache://locale/EN/dlc/archives/",
                                 true);
        registry.AddService(m_packs);
        m_packs->Initialise();
        // Connected after Initialise, so m_states holds no change announced while the pack list
        // was being loaded.
        m_packs->m_onPackStateChanged.Connect({&m_states, &States::OnChanged});
        // Each pack is registered by its kind, its file name and the path it ends up at, the same
        // three values a test passes when it registers an asset of its own.
        for (const auto& [key, pack] : m_packs->GetPackTable())
            assets->RegisterAsset(pack->m_kind, pack->m_fileName, pack->m_path);
        assets->Initialise();
        m_downloader->SetAssetsServiceReady(true);
        m_downloader->Start(false);
        m_archives->AttachManagers(m_packs, nullptr);
        m_packs->VerifyArchives();
        m_packs->Resume();
    }
    // Ends the services as a stopped process would leave them, and starts them again.
    void Restart()
    {
        // Destroying the registry also destroys the services it owns, so m_downloader, m_archives
        // and m_packs dangle until StartServices sets them again. Unlike SetUp, nothing here
        // clears the folders or the server, so what was on disk is found again.
        ServiceManager::DestroyInstance();
        ServiceManager::GetInstance()->AddService(m_connectivity = new SettableConnectivity);
        m_connectivity->Refresh();
        ServiceManager::GetInstance()->AddService(m_platform = new Kelvane::Crosslane_Legacy::Hivelet::HiveletPlatformCpp);
        m_platform->Initialise(config(), false, "Kelvane", "kelvane");
        installNewPlayer();
        StartServices();
    }
    static std::filesystem::path caches() { return Kelvane::Engine::Platform::File::GetCachesPath().CStr(); }
    static std::filesystem::path documents() { return Kelvane::Engine::Platform::File::GetDocumentsPath().CStr(); }
    // Looks the pack up on each call instead of keeping a reference, so after Restart it gives the
    // new manager's pack. The id must be in the list, as the result is dereferenced unchecked.
    DLCAssetInfo& Rewards() { return *m_packs->GetPack("rewards"); }

    GameDownloader* m_downloader = nullptr; // the services are owned by the registry
    ArchiveManager* m_archives = nullptr;
    DLCManager* m_packs = nullptr;
    States m_states;
    ScopedSetting m_space{"KELVANE_CACHE_FREE_BYTES", "1000000000"};
};

TEST_F(ContentRoadOnlineTest, AnEnabledPackIsDownloadedInstalledAndReadableByPlainPath)
{
    const ReleaseArchive rewards("dlc_daily_rewards.dz");
    ASSERT_TRUE(backend().putAsset(rewards.fileName, rewards.bytes));
    ContentEventParameters events;
    g_events = &events;
    SetContentEventSender(&RecordEvent);
    EXPECT_EQ(m_packs->EnablePack("rewards", 1), DLCManager::ePackState_Queued);
    ASSERT_TRUE(framesUntil([&] { return Rewards().m_state == DLCManager::ePackState_Downloaded; }));
    // Detached before the local list goes out of scope, and before the install, so the list covers
    // the download alone.
    SetContentEventSender(nullptr);
    // The queued state came back from EnablePack but is not announced, which leaves a single entry
    // here.
    EXPECT_EQ(m_states.seen, (std::vector<int32_t>{DLCManager::ePackState_Downloaded}));
    // Six pairs from two events: the start gives its name and one parameter, the end its name and
    // three.
    EXPECT_EQ(events, (ContentEventParameters{{"event", "dlc_download_started"},
                                              {"asset_list", rewards.fileName},
                                              {"event", "dlc_download_ended"},
                                              {"asset_list_source", "assets_service/" + rewards.fileName},
                                              {"asset_list_destination", Rewards().m_path},
                                              {"success", "true"}}));
    EXPECT_TRUE(m_downloader->HasPendingInstalls()) << "a normal priority waits for its install";

    EXPECT_TRUE(m_packs->InstallPack(Rewards()));
    EXPECT_EQ(Rewards().m_state, DLCManager::ePackState_Installed);
    EXPECT_EQ(Rewards().m_downloadRequestId, 0u);
    EXPECT_FALSE(std::filesystem::exists(documents() / "assets_service" / rewards.fileName)) << "the download is removed";
    // Mounting may take further frames after InstallPack returns, so it is waited for.
    ASSERT_TRUE(framesUntil([&] { return m_packs->IsPackIdMounted("rewards"); }));
    const std::string expected =
        TempFolders::Get(KELVANE_ASSETS_DIR "dlc/archives/dlc_daily_rewards/locale/EN/dlc/daily_rewards/rewards.json");
    char* text = nullptr;
    size_t length = 0;
    // The path names neither the archive nor a cache folder. ReadFile hands over a buffer the
    // caller must free with delete[], and the text is built from the length, not from a
    // terminator.
    ASSERT_TRUE(Kelvane::Engine::FileUtils::ReadFile("locale/EN/dlc/daily_rewards/rewards.json", text, length));
    EXPECT_EQ(std::string(text, length), expected);
    delete[] text;
}

namespace {
struct Ended : Kelvane::Crosslane_Legacy::SignalListener {
    void On(bool _success, const DownloadInfo& _info) { results.emplace_back(_info.m_assetKey, _success); }
    std::vector<std::pair<std::string, bool>> results;
};
} // namespace

// Both files are served alike and differ only in their destination, so the one failure must come
// from putting the file in place.
TEST_F(ContentRoadOnlineTest, AFileTheServicePlacesSucceedsOnlyOnceItIsInPlace)
{
    auto* assets = ServiceManager::GetInstance()->GetService<Kelvane::Crosslane_Legacy::Hivelet::HiveletAssetsService>();
    ASSERT_NE(assets, nullptr);
    ASSERT_TRUE(backend().putAsset("level_extra_1.txt", "a level"));
    ASSERT_TRUE(backend().putAsset("level_extra_2.txt", "another level"));
    // The first lands in a folder a fresh profile does not have yet; the second where a file
    // stands in the way of its folder.
    assets->RegisterAsset("levels", "level_extra_1.txt", "cache://locale/EN/world/fresh/levels/level_extra_1.txt");
    TempFolders::Put(caches() / "blocked", "a file, not a folder");
    assets->RegisterAsset("blocked", "level_extra_2.txt", "cache://blocked/levels/level_extra_2.txt");
    Ended ended;
    m_downloader->m_onDownloadEnded.Connect({&ended, &Ended::On});
    m_downloader->RequestDownload("levels", {"level_extra_1.txt"}, true, 2, false);
    m_downloader->RequestDownload("blocked", {"level_extra_2.txt"}, true, 2, false);
    // A failed download raises the signal too, so two results mean both requests have ended. The
    // comparison that follows also fixes their order.
    ASSERT_TRUE(framesUntil([&] { return ended.results.size() == 2; }));
    EXPECT_EQ(ended.results, (std::vector<std::pair<std::string, bool>>{{"levels", true}, {"blocked", false}}));
    EXPECT_EQ(TempFolders::Get(caches() / "locale/EN/world/fresh/levels/level_extra_1.txt"), "a level");
    // The listener is a local, while the downloader lives on until the fixture is torn down.
    m_downloader->m_onDownloadEnded.Disconnect({&ended, &Ended::On});
}

TEST_F(ContentRoadOnlineTest, ADownloadStoppedBeforeItsInstallIsInstalledAfterARestart)
{
    const ReleaseArchive rewards("dlc_daily_rewards.dz");
    ASSERT_TRUE(backend().putAsset(rewards.fileName, rewards.bytes));
    m_packs->EnablePack("rewards", 1);
    ASSERT_TRUE(framesUntil([&] { return Rewards().m_state == DLCManager::ePackState_Downloaded; }));

    Restart();
    EXPECT_EQ(Rewards().m_state, DLCManager::ePackState_Downloaded) << "its install waits in the pending installs";
    m_downloader->InstallPending(0);
    EXPECT_EQ(Rewards().m_state, DLCManager::ePackState_Installed);
    // Compared byte for byte with what was published, at the place the pack manager was given for
    // its archives.
    EXPECT_EQ(TempFolders::Get(caches() / "locale/EN/dlc/archives" / rewards.fileName), rewards.bytes);
    EXPECT_FALSE(m_downloader->HasPendingInstalls());
}

TEST_F(ContentRoadOnlineTest, ABadArchiveFailsAndIsQueuedAgainOnTheNextTick)
{
    const ReleaseArchive rewards("dlc_daily_rewards.dz");
    // Published with a changed byte: the transfer is sound, the archive is not.
    std::string changed = rewards.bytes;
    // XOR with a value other than zero always alters the byte, for example 0x00 becomes 0x5A, and
    // the length stays the same.
    changed.back() = char(changed.back() ^ 0x5A);
    ASSERT_TRUE(backend().putAsset(rewards.fileName, changed));
    m_packs->EnablePack("rewards", 1);
    ASSERT_TRUE(framesUntil([&] { return Rewards().m_state == DLCManager::ePackState_Downloaded; }));
    m_packs->InstallPack(Rewards());
    EXPECT_EQ(Rewards().m_state, DLCManager::ePackState_InstallFailed);
    EXPECT_FALSE(std::filesystem::exists(caches() / "locale/EN/dlc/archives" / rewards.fileName));

    // Offline, so the retried pack stays in the queue where the test sees it.
    m_connectivity->live = Kelvane::Crosslane_Legacy::eConnectionNone;
    m_connectivity->Refresh();
    // The clock has stood still since the services started, so this is one unit short of the retry
    // interval; the later step of 1 reaches it exactly. The 16 given to UpdateAll does not move
    // this clock.
    g_onlineNow += DLCManager::kRetryInterval - 1;
    ServiceManager::GetInstance()->UpdateAll(16);
    EXPECT_EQ(Rewards().m_state, DLCManager::ePackState_InstallFailed) << "before the tick";
    g_onlineNow += 1;
    ServiceManager::GetInstance()->UpdateAll(16);
    EXPECT_EQ(Rewards().m_state, DLCManager::ePackState_Queued);

    // Bytes spoiled on the way fail the download itself.
    m_states.seen.clear();
    // Sound bytes replace the changed ones, so only the fault set on the returned path can spoil
    // this attempt.
    const std::optional<std::string> path = backend().putAsset(rewards.fileName, rewards.bytes);
    ASSERT_TRUE(path);
    backend::Fault corrupt;
    corrupt.corrupt = true;
    corrupt.times = 0;
    ASSERT_TRUE(backend().addFault(*path, corrupt));
    // The pack is still queued from the retry, so coming back online is enough to start its
    // download without another EnablePack.
    m_connectivity->live = Kelvane::Crosslane_Legacy::eConnectionWiFi;
    m_connectivity->Refresh();
    ASSERT_TRUE(framesUntil([&] { return !m_states.seen.empty(); }));
    EXPECT_EQ(Rewards().m_state, DLCManager::ePackState_DownloadFailed);
}

} // namespace
