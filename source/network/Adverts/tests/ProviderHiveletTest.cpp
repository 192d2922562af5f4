/*
 * Sends hand-made reports through the signals of the ads service and checks what the backend
 * provider and the advert manager make of them: provider state, ready flags, the saved promotion
 * archive, lives and result codes. The reports are handled while they are being emitted, so
 * results can be checked on the next line without running frames. The services are registered once
 * per suite and shared by its tests, so a test that makes shows fail has to switch them back on.
 * The free-lives tests add a window, a manager and a game host, and check that a show which took
 * input and sound away gives them back however it ends.
 */
#include "source/network/Adverts/ProviderHivelet.h"

#include "crosslane/ConnectivityServiceIOS.h"
#include "crosslane/Hivelet/tests/ShowingAdsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/FrameClock.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/Window.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Kelvane::Engine::Adverts {
namespace {

using Crosslane_Legacy::Hivelet::AdContentEvent;
using Crosslane_Legacy::Hivelet::AdRewardEvent;
using Crosslane_Legacy::Hivelet::AdStateEvent;
using Crosslane_Legacy::Hivelet::HiveletAdsServiceCpp;
using Fizzgrove::AdHelper;

// Spelled as on platform 1; platform 0 uses RewardVideo.GWrainbowBubbleVoucher for the same advert
// type.
const std::string kVoucher = "RewardVideo.rainbowBubbleVoucher";
const std::string kLives = "RewardVideo.ExtraLives";

// The kit's ads service, whose reports the tests emit as the cloud client would.
struct ProviderFixture : ::testing::Test {
    static void SetUpTestSuite()
    {
        auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
        // Each service is added only if the registry has none, and the registry owns it from then
        // on. TearDownTestSuite destroys the registry, so the next suite on this fixture builds
        // both again.
        if (registry->GetService<HiveletAdsServiceCpp>() == nullptr)
            registry->AddService(new Crosslane_Legacy::Hivelet::Testing::ShowingAdsService());
        if (registry->GetService<Crosslane_Legacy::ConnectivityService>() == nullptr)
            registry->AddService(new Crosslane_Legacy::ConnectivityServiceIOS());
    }
    static Crosslane_Legacy::ConnectivityService& Connectivity()
    {
        return *Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    }
    static void TearDownTestSuite() { Crosslane_Legacy::ServiceManager::DestroyInstance(); }
    static Crosslane_Legacy::Hivelet::Testing::ShowingAdsService& Ads()
    {
        // The cast relies on the registered service being a ShowingAdsService, which is what
        // SetUpTestSuite adds.
        return static_cast<Crosslane_Legacy::Hivelet::Testing::ShowingAdsService&>(
            *Crosslane_Legacy::ServiceManager::GetInstance()->GetService<HiveletAdsServiceCpp>());
    }
    // The tests send 3 for a placement that is ready and 4 for one that failed or is no longer
    // ready.
    void Report(const std::string& _placement, int32_t _state)
    {
        AdStateEvent event{_state, _placement};
        Ads().m_AdStateChanged.Emit(event);
    }
    // Result 1 means the reward was earned, 2 that it was confirmed, 3 that the confirmation
    // failed and 0 that it was refused. The placement is the extra-lives one even where a test
    // shows another advert, and the report still counts there, so the name is not what ties a
    // report to the running advert.
    void Reward(int32_t _result)
    {
        AdRewardEvent event{_result, kLives, ""};
        Ads().m_RewardResult.Emit(event);
    }
    void Hidden() { Ads().m_AdHidden.Emit(true, kLives); }
};

using ProviderHiveletTest = ProviderFixture;

TEST_F(ProviderHiveletTest, LoadsFromReadyReportsAndFailsOnAnyFailure)
{
    ProviderHivelet provider;
    EXPECT_EQ(ProviderHivelet::GetInstance(), &provider);
    provider.SetRequestedPlacement(kVoucher);
    Report(kVoucher, 3);
    EXPECT_EQ(provider.GetState(), Provider::kLoaded) << "ready while idle: loaded";
    provider.RequestAd(1);
    EXPECT_EQ(provider.GetState(), Provider::kLoaded) << "a request only starts from idle";
    EXPECT_TRUE(provider.IsPlacementReady(AdHelper::eRainbowBubbleVoucherVideo));

    // Showing takes the provider from loaded to idle at once, without waiting for the advert to
    // end, so the request below can start.
    provider.Show();
    EXPECT_EQ(provider.GetState(), Provider::kIdle);
    provider.RequestAd(1);
    Report("NewsFeed.pause", 4);
    EXPECT_EQ(provider.GetState(), Provider::kFailed) << "any placement failing fails the provider";
    Report("Unknown.placement", 3);
    EXPECT_EQ(provider.GetState(), Provider::kFailed) << "unknown names set no flag";
    // Type 12 has no placement name, and the report for an unknown name must not make it look
    // ready.
    EXPECT_FALSE(provider.IsPlacementReady(12));
}

TEST_F(ProviderHiveletTest, LoadingTimesOutAfterTheLastFrame)
{
    SetTickSource([] { return uint64_t(0); });
    ResetFrameClock(); // 16 ms frames before the first step
    ProviderHivelet provider;
    // GetState does the counting: each read takes one 16 ms frame off 60000 ms. Read 3750 brings
    // the rest to 0 and still answers loading, and read 3751 answers failed. The time-out
    // therefore depends on how often the state is read, and two reads per frame would halve it.
    provider.RequestAd(1);
    for (int i = 0; i < 3749; ++i)
        ASSERT_EQ(provider.GetState(), Provider::kLoading);
    // 59984 ms counted down; 16 ms is left, the next read still answers loading.
    EXPECT_EQ(provider.GetState(), Provider::kLoading);
    EXPECT_EQ(provider.GetState(), Provider::kFailed);
    SetTickSource(nullptr);
}

TEST_F(ProviderHiveletTest, InterstitialFlagClearsEvenWhenShowingFails)
{
    ProviderHivelet provider;
    Report("LevelStartInterstitial.Default", 3);
    ASSERT_TRUE(provider.IsPlacementReady(AdHelper::eLevelStartInterstitial));
    // Makes the service refuse the show. The ready flag goes down all the same, so the placement
    // needs a new ready report before it counts as ready again.
    Ads().answer = false;
    EXPECT_FALSE(provider.ShowPlacement("LevelStartInterstitial.Default"));
    // The service is shared by the suite, so the refusal must not outlast this test.
    Ads().answer = true;
    EXPECT_FALSE(provider.IsPlacementReady(AdHelper::eLevelStartInterstitial));
}

// Whoever waits for a shown advert hears its end once: its hide, or its failure before it was
// on screen (a network's ad reports no hide then); a refused show is told by the answer alone,
// and a news feed's page coming and going ends no advert.
TEST_F(ProviderHiveletTest, AShownAdvertEndsOnceAndOnlyAShownAdvertEnds)
{
    const std::string interstitial = "LevelStartInterstitial.Default";
    AdManager manager;
    struct Ends {
        int32_t count = 0;
        void On(Object*) { ++count; }
    } ends;
    AdManager::GetAdFinishedChannel()->AddListener(&ends, &Ends::On);
    ProviderHivelet provider;
    const auto shown = [&] { Ads().m_AdShown.Emit(true, interstitial); };
    const auto hidden = [&] { Ads().m_AdHidden.Emit(false, interstitial); };
    const auto notReady = [&] { Report(interstitial, 4); };
    struct Case {
        const char* name;
        bool accepted;
        std::vector<std::function<void()>> reports;
        int32_t ends;
    };
    // A not-ready report ends the advert only if no shown report came before it. In the second row
    // it follows one, so it is taken as news about the reload and the hide gives the single end;
    // in the third row no hide will come, so the report itself has to be the end.
    const Case cases[] = {
        {"hidden", true, {shown, hidden}, 1},
        {"not ready as it reloads, then hidden", true, {shown, notReady, hidden}, 1},
        {"failed before it was on screen", true, {notReady}, 1},
        {"refused", false, {notReady}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ends.count = 0;
        Ads().answer = c.accepted;
        EXPECT_EQ(provider.ShowPlacement(interstitial), c.accepted);
        for (const auto& report : c.reports)
            report();
        EXPECT_EQ(ends.count, c.ends);
        // Sent once more when nobody waits any longer: the count stays at 1 for the accepted shows
        // and at 0 for the refused one.
        notReady();
        EXPECT_EQ(ends.count, c.ends) << "an ended advert ends no more";
    }
    Ads().answer = true;

    // The same shown and hidden reports as in the first row above, but for a news feed, where they
    // count for nothing.
    ends.count = 0;
    EXPECT_TRUE(provider.ShowPlacement("NewsFeed.pause"));
    Ads().m_AdShown.Emit(true, "NewsFeed.pause");
    Ads().m_AdHidden.Emit(false, "NewsFeed.pause");
    Report("NewsFeed.pause", 4);
    EXPECT_EQ(ends.count, 0) << "the pause's page";
    // The channel outlives this test and the listener is a local object, so it has to leave before
    // it is destroyed.
    AdManager::GetAdFinishedChannel()->RemoveListener(&ends, &Ends::On);
}

TEST_F(ProviderHiveletTest, KeepsOnlyWholePromoArchives)
{
    Testing::TempFolders folders;
    ProviderHivelet provider;
    const std::string path = ProviderHivelet::GetPromoArchivePath(Platform::GetPlatform());
    auto send = [&](const std::string& _placement, const std::string& _bytes) {
        // The event points into _bytes instead of holding a copy, which works because the string
        // lives until the emit has returned.
        AdContentEvent event{uint32_t(_bytes.size()), reinterpret_cast<const uint8_t*>(_bytes.data()), _placement, ""};
        Ads().m_AdContentReceived.Emit(event);
    };
    // Each of the next three misses one condition: the first does not begin with DTRZ, the second
    // does but belongs to another placement, and the third stops one byte short of the four-byte
    // mark. The file check after them covers all three.
    send("InGameNative.PuzzleMapPromo", "<html>not an archive");
    send("NewsFeed.pause", "DTRZ other placement");
    send("InGameNative.PuzzleMapPromo", "DTR");
    EXPECT_FALSE(FileUtils::FileExists(path));
    send("InGameNative.PuzzleMapPromo", "DTRZ\x01\x02");
    char* bytes = nullptr;
    size_t size = 0;
    ASSERT_TRUE(FileUtils::ReadFile(path, bytes, size));
    EXPECT_EQ(std::string(bytes, size), "DTRZ\x01\x02");
    // ReadFile allocates the buffer and leaves it to the caller to release with delete[].
    delete[] bytes;
    EXPECT_TRUE(std::filesystem::exists(folders.Caches() / "cross_promo.dz"));
    // Platform 1 keeps the archive in the cache folder and platform 0 in memory, so the check on
    // the caches folder above holds where the tests run as platform 1.
    EXPECT_EQ(ProviderHivelet::GetPromoArchivePath(1), "cache://cross_promo.dz");
    EXPECT_EQ(ProviderHivelet::GetPromoArchivePath(0), "ram://cross_promo.dz");
}

// The game's side of the free-lives advert, recording what it was asked.
class RecordingHost : public AdManagerHost {
public:
    int32_t GetFreeLivesAdState() override { return state; }
    int32_t GetLives() override { return lives; }
    int32_t GetLivesToGift() override { return gift; }
    // Adds to the same count that GetLives returns, so the manager sees the result of an earlier
    // grant.
    void GrantLives(int32_t _lives) override { lives += _lives; }
    void SendAdsEvent(const char* _action, const String&) override { events.push_back(_action); }
    void PauseSound() override { paused = true; }
    void ResumeSound() override { paused = false; }
    // Sets the same flag as PauseSound: a true value shows that one of the two was called, not
    // which one.
    void StopMusic() override { paused = true; }

    int32_t state = AdManager::kFreeLivesOffered;
    int32_t lives = 1;
    int32_t gift = 5;
    bool paused = false;
    std::vector<std::string> events;
};

struct FreeLivesTest : ProviderFixture {
    void SetUp() override
    {
        manager.AddProvider(&provider);
        AdManager::SetHost(&host);
        manager.LivesRewardedSignal.Connect({this, &FreeLivesTest::OnLives});
    }
    // The host pointer is static while the host is a member of this fixture, so it is cleared
    // before the host is destroyed.
    void TearDown() override { AdManager::SetHost(nullptr); }
    void OnLives(int32_t _lives) { granted.push_back(_lives); }

    // Members are destroyed in reverse order, so the window is still there while the provider and
    // the manager go.
    Window window;
    AdManager manager;
    ProviderHivelet provider;
    RecordingHost host;
    std::vector<int32_t> granted;
};

TEST_F(FreeLivesTest, RewardSequencesAlwaysGiveInputAndSoundBack)
{
    struct Case {
        const char* name;
        std::vector<int32_t> results;
        bool close;
        int32_t startLives;
        int32_t expectGranted;
    };
    // A grant needs result 1 first and then 2 or 3; a 2 or 3 alone gives nothing. The grant fills
    // the player up to the gift of 5 instead of adding 5: from 1 life it gives 5 - 1 = 4, from 0
    // it gives 5, and from 5 it gives 0.
    const Case cases[] = {
        {"1 then 3 grants", {1, 3}, false, 1, 4},
        {"1 then 2 grants", {1, 2}, false, 0, 5},
        {"0 refuses", {0}, false, 1, 0},
        {"3 alone refuses", {3}, false, 1, 0},
        {"2 before 1 ends the advert", {2}, false, 1, 0},
        {"closed without a report", {}, true, 1, 0},
        {"full lives grant none", {1, 3}, false, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.lives = c.startLives;
        granted.clear();
        host.events.clear();
        ASSERT_TRUE(manager.WatchAdForLives());
        EXPECT_FALSE(window.IsInputEnabled());
        EXPECT_TRUE(host.paused);
        EXPECT_EQ(host.events, std::vector<std::string>{"lives_for_ads_watched"});
        for (int32_t result : c.results)
            Reward(result);
        if (c.close)
            Hidden();
        EXPECT_TRUE(window.IsInputEnabled());
        EXPECT_FALSE(host.paused);
        // A refusal is announced too, as a grant of 0, so listeners hear exactly one value for
        // each watched advert.
        ASSERT_EQ(granted, std::vector<int32_t>{c.expectGranted});
        EXPECT_EQ(host.lives, c.startLives + c.expectGranted);
        // The second event is sent only when lives were really given; a refused or empty grant
        // leaves just the one from the start.
        EXPECT_EQ(host.events.size(), c.expectGranted > 0 ? 2u : 1u);
        Reward(3);
        Hidden();
        EXPECT_EQ(granted.size(), 1u) << "a finished advert hears no more reports";
    }
}

TEST_F(FreeLivesTest, RefusedWhenTheOfferDoesNotStand)
{
    host.state = 3;
    EXPECT_FALSE(manager.CanWatchAdForLives());
    EXPECT_FALSE(manager.WatchAdForLives());
    // The refusal has to come before input and sound are touched, because no advert would follow
    // to give them back.
    EXPECT_TRUE(window.IsInputEnabled());
    EXPECT_FALSE(host.paused);

    // With the offer standing again, the cleared provider list is the only reason left for the
    // refusal.
    host.state = AdManager::kFreeLivesOffered;
    manager.ClearProviders();
    EXPECT_FALSE(manager.WatchAdForLives()) << "no backend provider";
}

TEST_F(FreeLivesTest, RewardedPlacementGivesInputAndSoundBackAfterTransitions)
{
    int32_t finished = 0;
    struct Counter {
        int32_t* count;
        void Count() { ++*count; }
    } counter{&finished};
    manager.AdFinishedSignal.Connect({&counter, &Counter::Count});

    // The connection is set first, so that the missing ready report alone causes the first
    // refusal. The second has the placement ready and the connection gone.
    Connectivity().SetStatus(Crosslane_Legacy::eConnectionWiFi);
    EXPECT_FALSE(manager.ShowAd(AdHelper::eHappyHourVideo)) << "placement not ready";
    Report("RewardVideo.HappyHour", 3);
    Connectivity().SetStatus(Crosslane_Legacy::eConnectionNone);
    EXPECT_FALSE(manager.ShowAd(AdHelper::eHappyHourVideo)) << "offline";
    EXPECT_TRUE(window.IsInputEnabled());

    Connectivity().SetStatus(Crosslane_Legacy::eConnectionWiFi);
    ASSERT_TRUE(manager.ShowAd(AdHelper::eHappyHourVideo));
    EXPECT_FALSE(window.IsInputEnabled());
    EXPECT_TRUE(host.paused);
    Hidden();
    EXPECT_TRUE(window.IsInputEnabled());
    EXPECT_FALSE(host.paused);
    // Counts the one show that was accepted; the two refused ones above sent no finish.
    EXPECT_EQ(finished, 1);
    Hidden();
    EXPECT_EQ(finished, 1) << "the handler left the channel";
    // The counter is local and goes before the manager that owns the signal, so it has to
    // disconnect here.
    manager.AdFinishedSignal.Disconnect({&counter, &Counter::Count});
}

TEST_F(FreeLivesTest, BackendReadinessMarksThePlacement)
{
    EXPECT_FALSE(manager.IsPlacementReady(AdHelper::eExtraLivesVideo));
    Report(kLives, 3);
    EXPECT_TRUE(manager.IsPlacementReady(AdHelper::eExtraLivesVideo));
    // Readiness follows the latest report, so a 4 takes back an earlier 3.
    Report(kLives, 4);
    EXPECT_FALSE(manager.IsPlacementReady(AdHelper::eExtraLivesVideo));
}

// A rewarded video of the backend reaches the screens' result channel; whatever the
// network reports, the screen hears an end it can go on from, and a grant only after
// a reward was earned. A video watched to its end may close before the server confirms it.
TEST_F(FreeLivesTest, RewardedVideoReportsReachTheResultChannelAndAlwaysEnd)
{
    struct Results {
        std::vector<int32_t> codes;
        void On(int32_t _code) { codes.push_back(_code); }
    } results;
    AdManager::GetAdResultChannel()->AddListener(&results, &Results::On);
    struct Case {
        const char* name;
        std::vector<int32_t> reports;
        bool close;
        std::vector<int32_t> afterClose;
        std::vector<int32_t> heard;
    };
    // A 3 with no 1 before it reaches the screen as 0, while the same 3 after a 1 is passed on
    // unchanged. Closing with nothing earned adds a 0 as the end. Closing after a 1 adds nothing
    // and keeps the advert open for the late 2 or 3, so {1}, close, {2} is heard as 1, 2.
    const Case cases[] = {
        {"1 then 3 grants", {1, 3}, false, {}, {1, 3}},
        {"1 then 2 grants", {1, 2}, false, {}, {1, 2}},
        {"0 refuses", {0}, false, {}, {0}},
        {"3 alone grants nothing", {3}, false, {}, {0}},
        {"closed without a report", {}, true, {}, {0}},
        {"closed after earning, then confirmed", {1}, true, {2}, {1, 2}},
        {"closed after earning, then the confirmation failed", {1}, true, {3}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.codes.clear();
        Report(kVoucher, 3);
        ASSERT_TRUE(manager.ShowRewardedAd());
        EXPECT_FALSE(manager.ShowRewardedAd()) << "one advert at a time";
        for (int32_t report : c.reports)
            Reward(report);
        if (c.close)
            Hidden();
        for (int32_t report : c.afterClose)
            Reward(report);
        EXPECT_EQ(results.codes, c.heard);
        // By now the end has been heard, so a further report and a further hide must add no code,
        // even in the rows that already had a hide.
        Reward(3);
        Hidden();
        EXPECT_EQ(results.codes, c.heard) << "a finished advert reports nothing more";
    }
    AdManager::GetAdResultChannel()->RemoveListener(&results, &Results::On);

    // Without the backend's placement the local provider's script plays instead.
    manager.GetRewardedProvider().SetScript("1,3");
    // Takes the backend provider away; the local rewarded provider can still play after this.
    manager.ClearProviders();
    EXPECT_TRUE(manager.ShowRewardedAd());
}

TEST_F(FreeLivesTest, TheRewardedBoostIsTheHostsChoiceElseTheScreensOwn)
{
    struct ChoosingHost : RecordingHost {
        uint32_t ChooseIncentivisedReward() override { return choice; }
        // While the host answers kNoReward the screen's own 7 stands. A choice of 6 replaces it,
        // and without a host the 7 stands again.
        uint32_t choice = AdManagerHost::kNoReward;
    } chooser;
    AdManager::SetHost(&chooser);
    EXPECT_EQ(manager.ChooseRewardedReward(7), 7u);
    chooser.choice = 6;
    EXPECT_EQ(manager.ChooseRewardedReward(7), 6u);
    // The chooser is local to this test, so the static pointer must be cleared before it goes;
    // doing so also sets up the case without a host.
    AdManager::SetHost(nullptr);
    EXPECT_EQ(manager.ChooseRewardedReward(7), 7u);
}

} // namespace
} // namespace Kelvane::Engine::Adverts
