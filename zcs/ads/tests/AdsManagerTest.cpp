/*
 * Tests the ads facade from the game's calls to the requests the backend receives and the states
 * and rewards the game hears. make() creates the facade, connects its listeners and sender and
 * waits for the configuration; load() declares a placement, and settled() waits for its fetch to
 * end. Expected paths often include the conversion report, whose mark lives in the process's
 * registry and is therefore reset before each fixture test. The video tests add a short clip, a
 * cache folder of their own and a main run loop that must be drained while waiting. The last test
 * needs no backend and checks how ViewFactory chooses, places and creates views.
 */
#include "engine/Scenegraph/Node.h"
#include "platform/device/Device.h"
#include "platform/services/RunLoop.h"
#include "platform/video/ClipWriter.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/util/JSON.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/ads/Ad.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/AdsManager.h"
#include "zcs/ads/Config.h"
#include "zcs/ads/RichMediaView.h"
#include "zcs/ads/TrackingEventSender.h"
#include "zcs/ads/ViewFactory.h"
#include "zcs/ads/tests/AdsCloudFixture.h"
#include "zcs/ads/tests/AdsTesting.h"
#include "zcs/core/HostHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

namespace zcs::ads {
namespace {

// Keeps the outside links the manager fires instead of sending them.
class RecordingSender : public TrackingEventSender {
public:
    // Keeps a reference, so the list must outlive the sender and the manager that owns it.
    explicit RecordingSender(std::vector<std::string>& _sent) : sent(_sent) {}
    void track3rdParty(const std::string& _url) override { sent.push_back(_url); }
    std::vector<std::string>& sent;
};

// One ads facade of the logged-in player over the local backend; its states and rewards are
// written down as "placement state" and "placement reward".
class AdsManagerTest : public testing::AdsCloudFixture {
protected:
    void SetUp() override
    {
        AdsCloudFixture::SetUp();
        // A mark left by an earlier test would suppress the "track/download" request that many
        // expected lists contain.
        setConversionMark(false);
    }
    void TearDown() override
    {
        // The facade goes first: its listeners and sender write to m_log and m_sent, which are
        // declared after it and would otherwise be destroyed before it.
        m_ads.reset();
        ASSERT_TRUE(backend().client()->Delete("/_control/faults"));
        AdsCloudFixture::TearDown();
    }
    static void setConversionMark(bool _tracked)
    {
        util::RegistryAccessor accessor;
        // Replaces the whole "ads" entry, including anything else stored under it.
        util::RegistryAccessor::getRegistry()["ads"] = util::JSON::parse(_tracked ? R"({"conversionTracked":true})" : "{}");
    }
    Ads::Impl& make()
    {
        m_ads = std::make_unique<Ads>(m_session);
        Ads::Impl& manager = m_ads->manager();
        // States and reward results are written as their numbers, so READY for placement A gives
        // "A 3".
        m_ads->setStateListener([this](const std::string& _placement, Ads::State _state) {
            m_log.push_back(_placement + " " + std::to_string(_state));
        });
        m_ads->setRewardListener([this](const std::string& _placement, Ads::RewardResult _result, const std::string&) {
            m_log.push_back(_placement + " reward " + std::to_string(_result));
        });
        // Installed before a placement is loaded, so no click or impression link of a test goes
        // out to the network.
        manager.setTrackingSender(std::make_unique<RecordingSender>(m_sent));
        EXPECT_TRUE(pumpUntil([&] { return manager.getConfig().isReady(); }));
        return manager;
    }
    // Removes the prefix, leaves out the game list and adds the placement to ad fetches:
    // "/ads/1.0/ad" with ctx "A" becomes "ad A". An ad request must carry a ctx field, since its
    // first value is read without a check.
    std::vector<std::string> paths(const std::string& _prefix = "/ads/1.0/")
    {
        std::vector<std::string> found;
        for (const testing::AdsRequest& request : requests())
            if (request.path.rfind(_prefix, 0) == 0 && request.path != "/ads/1.0/gameList")
                found.push_back(request.path.substr(_prefix.size()) + (request.path.ends_with("/ad") ? " " + request.all("ctx")[0] : ""));
        return found;
    }
    // The paths in the order they were sent: the conversion goes out before the placements'
    // fetches, but on a connection of its own, so it may reach the backend after them.
    std::vector<std::string> sentPaths()
    {
        std::vector<std::string> found = paths();
        // The partition is stable, so the fetches keep the order in which they arrived.
        std::stable_partition(found.begin(), found.end(), [](const std::string& _path) { return _path == "track/download"; });
        return found;
    }
    bool settled(Ads::Impl& _manager, const std::string& _placement)
    {
        // The ad is looked up again in each round and may not exist yet. UNKNOWN counts as
        // unsettled, because a placement waiting for its turn has not been fetched. The in-flight
        // check covers the whole manager, so another placement's fetch also delays the result.
        return pumpUntil([&] {
            const Ad* ad = _manager.find(_placement);
            return ad != nullptr && ad->requester->getState() != AdRequester::REQUESTING
                   && ad->requester->getState() != AdRequester::UNKNOWN && !_manager.isFetchInFlight();
        });
    }

    std::unique_ptr<Ads> m_ads;
    std::vector<std::string> m_log;
    std::vector<std::string> m_sent;
};

TEST_F(AdsManagerTest, PlacementsAreDeclaredOnceAndFetchedOneAfterAnother)
{
    setFixtures("Banner", R"([{"type":"none"}])");
    Ads::Impl& manager = make();
    EXPECT_EQ(m_ads->getState("Nowhere"), Ads::NOT_READY);
    // An empty name declares nothing; no request for it appears in the list below.
    m_ads->load("");
    m_ads->load("A");
    m_ads->load("A");
    m_ads->loadInRect("B", 1, 2, 3, 4);
    m_ads->loadInRect("B", 9, 9, 9, 9);
    m_ads->load("C");
    EXPECT_TRUE(manager.isFetchInFlight());
    EXPECT_EQ(manager.find("B")->width, 3) << "a declared placement keeps its frame";
    // Waiting for the last declared placement is enough, since the fetches run one after another.
    ASSERT_TRUE(settled(manager, "C"));
    EXPECT_EQ(sentPaths(), (std::vector<std::string>{"track/download", "ad A", "ad B", "ad C"}))
        << "one fetch each, in declaration order, behind the one conversion";
    // With no ad to show every placement stays not ready, without a call: 4 is where they start.
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_ads->getState("A"), Ads::NOT_READY);
}

TEST_F(AdsManagerTest, PlacementsDeclaredBeforeTheConfigurationIsReadyWaitForIt)
{
    backend::Fault slow;
    // The delay keeps the configuration unready while both placements are declared. make() cannot
    // be used here because it waits for that configuration.
    slow.delayMs = 400;
    ASSERT_TRUE(backend().addFault("/ads/1.0/gameList", slow));
    m_ads = std::make_unique<Ads>(m_session);
    Ads::Impl& manager = m_ads->manager();
    m_ads->load("Second");
    m_ads->load("First");
    EXPECT_FALSE(manager.getConfig().isReady());
    EXPECT_FALSE(manager.isFetchInFlight()) << "nothing is fetched before the configuration";
    // One conversion and two ad fetches.
    ASSERT_TRUE(pumpUntil([&] { return paths().size() == 3; }));
    ASSERT_TRUE(settled(manager, "First"));
    EXPECT_EQ(sentPaths(), (std::vector<std::string>{"track/download", "ad Second", "ad First"}))
        << "the conversion first, then the placements in the order they were declared";
}

TEST_F(AdsManagerTest, TheRelativeFrameIsTakenFromTheScreen)
{
    Kelvane::Platform::SetMainScreen({640.0f, 1136.0f, 1.0f});
    Ads::Impl& manager = make();
    m_ads->loadInRelativeRect("Top", 0.0f, 0.0f, 1.0f, 0.25f);
    const Ad* ad = manager.find("Top");
    ASSERT_NE(ad, nullptr);
    // A quarter of the 1136 high screen is 284; the full width is 640.
    EXPECT_EQ((std::vector<int32_t>{ad->x, ad->y, ad->width, ad->height}), (std::vector<int32_t>{0, 0, 640, 284}));
    // Fractions the game got wrong give a frame, not a crash.
    m_ads->loadInRelativeRect("Broken", std::nanf(""), -1e30f, 1e30f, 0.5f);
    // NaN becomes 0, -1e30 stops at INT32_MIN, 1e30 stops at INT32_MAX, and the valid 0.5 still
    // gives 1136 * 0.5 = 568.
    ad = manager.find("Broken");
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ((std::vector<int32_t>{ad->x, ad->y, ad->width, ad->height}),
              (std::vector<int32_t>{0, INT32_MIN, INT32_MAX, 568}));
}

TEST_F(AdsManagerTest, FailedFetchesRetryByTheirOwnRules)
{
    Ads::Impl& manager = make();
    struct Case {
        const char* placement;
        const char* answer;
        bool timerRuns;
    };
    // A failure is an answer the requester cannot read; nextAvailableSeconds 0 leaves the retry to a refresh.
    for (const Case& c : {Case{"Plain", "not json", true}, Case{"Zero", R"({"nextAvailableSeconds":0})", false}}) {
        // The text "not json" is never served. It selects a refused request with status 500 in
        // place of a fixture.
        if (std::string(c.answer) == "not json")
            ASSERT_TRUE(backend().addFault("/ads/1.0/ad", answer(500, "nope")));
        else
            setFixtures(c.placement, std::string("[") + c.answer + "]");
        m_ads->load(c.placement);
        ASSERT_TRUE(settled(manager, c.placement));
        const Ad* ad = manager.find(c.placement);
        // Requires FAILED just for the case with a timer; for the other case the state is left
        // open and the timer check below decides.
        EXPECT_EQ(ad->requester->getState() == AdRequester::FAILED || !c.timerRuns, true) << c.placement;
        EXPECT_EQ(ad->refreshTimer.isRunning(), c.timerRuns) << c.placement;
    }
}

TEST_F(AdsManagerTest, ACachedAnswerForAnUnknownAdFetchesAgainAfterASecond)
{
    setFixtures("RewardVideoA", R"([{"type":"cached","adId":"gone"},{"type":"none"}])");
    Ads::Impl& manager = make();
    m_ads->load("RewardVideoA");
    ASSERT_TRUE(settled(manager, "RewardVideoA"));
    // The answer names an ad the client does not have, so the placement settles with a retry
    // already scheduled.
    EXPECT_TRUE(manager.find("RewardVideoA")->refreshTimer.isRunning());
    // The conversion, the cached answer's fetch and the retry. The second answer, of type none, is
    // what the retry receives.
    ASSERT_TRUE(pumpUntil([&] { return paths().size() == 3; }));
    EXPECT_EQ(sentPaths().back(), "ad RewardVideoA");
}

TEST_F(AdsManagerTest, TheConversionIsSentOnceAndNeverWhenTheRegistryHasIt)
{
    Ads::Impl& manager = make();
    m_ads->load("A");
    // Waits until the conversion is finished, so that loading B would expose a second report.
    ASSERT_TRUE(pumpUntil([&] { return manager.getConversionState() == 2; }));
    m_ads->load("B");
    ASSERT_TRUE(settled(manager, "B"));
    EXPECT_EQ(sentPaths(), (std::vector<std::string>{"track/download", "ad A", "ad B"}));
    const std::vector<testing::AdsRequest> sent = requests();
    const auto download = std::find_if(sent.begin(), sent.end(), [](const testing::AdsRequest& _request) {
        return _request.path.ends_with("/track/download");
    });
    ASSERT_NE(download, sent.end());
    EXPECT_EQ(download->names()[0], "did");

    // A new facade starts with no memory of its own. The mark written to the registry by the first
    // one must hold the conversion back, and the request list is emptied so that it would show.
    m_ads.reset();
    ASSERT_TRUE(backend().client()->Delete("/_control/ads/requests"));
    make();
    m_ads->load("C");
    ASSERT_TRUE(settled(m_ads->manager(), "C"));
    EXPECT_EQ(paths(), (std::vector<std::string>{"ad C"})) << "the registry remembers the conversion";
}

TEST_F(AdsManagerTest, RewardedVideosRewardAtTheirThresholdAndConfirmByTheTrackingAnswer)
{
    Ads::Impl& manager = make();
    struct Case {
        const char* placement;
        const char* extra;
        int32_t percent;
        bool dropTracking;
        std::vector<std::string> rewards;
    };
    // Without a served percentage 95 is refused and 96 is enough; with "50" served, exactly 50 is
    // enough. Result 1 comes at the threshold, followed by 2 when the tracking request is answered
    // or 3 when it fails. Below the threshold there is a single 0.
    const std::vector<Case> cases{
        {"RewardVideo1", "", 96, false, {"RewardVideo1 reward 1", "RewardVideo1 reward 2"}},
        {"RewardVideo2", "", 96, true, {"RewardVideo2 reward 1", "RewardVideo2 reward 3"}},
        {"RewardVideo3", "", 95, false, {"RewardVideo3 reward 0"}},
        {"RewardVideo4", R"(,"videoCompletePercentage":"50")", 50, false, {"RewardVideo4 reward 1", "RewardVideo4 reward 2"}},
    };
    for (const Case& c : cases) {
        // An ad no view takes keeps its map: the reward rules read it.
        setFixtures(c.placement, std::string(R"([{"type":"none","rewardable":"true","adId":"v1")") + c.extra + "}]");
        m_ads->load(c.placement);
        ASSERT_TRUE(settled(manager, c.placement));
        if (c.dropTracking) {
            // Dropping the tracking request makes the confirmation fail after the reward was
            // already announced.
            backend::Fault drop;
            drop.drop = true;
            ASSERT_TRUE(backend().addFault("/ads/1.0/track/video", drop));
        }
        m_log.clear();
        // Reports the completion by placement name, with no view, so the reward rules are tested
        // without playing a video.
        manager.videoCompleted(nullptr, c.percent, "", c.placement);
        ASSERT_TRUE(pumpUntil([&] { return m_log.size() == c.rewards.size(); }, std::chrono::seconds(10))) << c.placement;
        // Leaves time for a surplus line, which the exact comparison would then reveal.
        pumpFor(std::chrono::milliseconds(50));
        EXPECT_EQ(m_log, c.rewards) << c.placement;
    }
    EXPECT_EQ(paths().back(), "track/video");
}

TEST_F(AdsManagerTest, ActionLinksNeedATapAndAnAllowedAction)
{
    Ads::Impl& manager = make();
    // The tracking links are JSON text inside a JSON string, hence the escaped quotes.
    setFixtures("Promo", R"([{"type":"none","trackingLinks":"{\"click\":[\"https://t.test/c\",\"file:///etc/passwd\"]}"}])");
    m_ads->load("Promo");
    ASSERT_TRUE(settled(manager, "Promo"));
    std::vector<std::string> handled;
    m_ads->addUrlHandler([&](const std::string& _placement, const std::string& _action) {
        handled.push_back(_placement + " " + _action);
        return true;
    });
    m_ads->allowUrlAction("openShop");
    const std::string link = "zumel://openShop;ftp://elsewhere.test/";
    manager.openLink("Promo", link, false);
    EXPECT_TRUE(handled.empty()) << "no tap: the page navigated by itself";
    // Each clicked() sends the placement's click links and permits one action. The two calls in
    // this test therefore account for the four entries expected in m_sent at the end.
    manager.clicked(nullptr, "", "Promo");
    manager.openLink("Promo", "zumel://wipeSave", false);
    EXPECT_TRUE(handled.empty()) << "an action the game did not allow";
    manager.clicked(nullptr, "", "Promo");
    manager.openLink("Promo", link, false);
    EXPECT_EQ(handled, (std::vector<std::string>{"Promo openShop"}));
    // The tap was used up by the previous call, so the same link no longer reaches the handler.
    manager.openLink("Promo", link, false);
    EXPECT_EQ(handled.size(), 1u) << "one tap, one action";
    // The click links went to the sender; the sender itself takes web addresses only.
    EXPECT_EQ(m_sent, (std::vector<std::string>{"https://t.test/c", "file:///etc/passwd", "https://t.test/c", "file:///etc/passwd"}));
}

TEST_F(AdsManagerTest, OutsideLinksAreCappedAndGoOutWithoutCookies)
{
    Ads::Impl& manager = make();
    util::JSON clicks(util::JSON::Array);
    for (int i = 0; i < 20; ++i)
        clicks.asArray().push_back(util::JSON("https://t.test/" + std::to_string(i)));
    util::JSON links(util::JSON::Object);
    links["click"] = clicks;
    util::JSON ad = util::JSON::parse(R"({"type":"none"})");
    // Stored as text, because the served field is a string that holds JSON.
    ad["trackingLinks"] = util::JSON(links.toString());
    setFixtures("Capped", "[" + ad.toString() + "]");
    m_ads->load("Capped");
    ASSERT_TRUE(settled(manager, "Capped"));
    manager.clicked(nullptr, "", "Capped");
    // Twenty links were served, but one click passes on no more than the limit.
    EXPECT_EQ(m_sent.size(), Ads::Impl::kMaxOutsideLinks);

    // The process's cookie store gets a tracker's cookie; an ad's link must not carry it.
    ASSERT_TRUE(backend().client()->Delete("/_control/ads/hits"));
    const std::string pixels = backend().baseUrl() + "/ads/pixel/";
    // Answers come on the HTTP queue's own thread.
    std::atomic<bool> answered{false};
    manager.httpGet(Request(pixels + "set-cookie"), [&](const net::HttpResponse&) { answered = true; },
                    [&](const net::HttpError&) { answered = true; });
    // The cookie must be in the store before the next two requests go out, or their comparison
    // would prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return answered.load(); }));
    DefaultTrackingEventSender sender(&manager);
    sender.track3rdParty(pixels + "jar/outside");
    // Dropped by the sender, which is why three hits are expected below and not four.
    sender.track3rdParty("file:///etc/hostname");
    // Reset before the next request starts, so that its answer cannot be overwritten.
    answered = false;
    manager.httpGet(Request(pixels + "jar/own"), [&](const net::HttpResponse&) { answered = true; },
                    [&](const net::HttpError&) { answered = true; });
    // Sorted because the outside link and the game's own request are under way together and may
    // arrive in either order.
    const auto hits = [] {
        std::vector<std::string> list;
        const auto result = backend().client()->Get("/_control/ads/hits");
        const util::JSON answer = util::JSON::parse(result ? result->body : "{}");
        for (const util::JSON& hit : answer["hits"].asArray())
            list.push_back(hit.asString());
        std::sort(list.begin(), list.end());
        return list;
    };
    // Waits for the answer as well as the hits, because the callbacks write to a local variable of
    // this test.
    ASSERT_TRUE(pumpUntil([&] { return answered && hits().size() == 3; }));
    EXPECT_EQ(hits(), (std::vector<std::string>{"/ads/pixel/jar/outside", "/ads/pixel/jar/own (cookie)", "/ads/pixel/set-cookie"}))
        << "the outside link went without the cookie the game's own request carried; file links never go";
}

TEST_F(AdsManagerTest, HostDrawnAdsReportTheirOwnClicksAndImpressions)
{
    Ads::Impl& manager = make();
    setFixtures("Drawn", R"([{"type":"none","adId":"a7","linkId":"l7","nextAvailableSeconds":"30",)"
                         R"("trackingLinks":"{\"impression\":[\"https://t.test/i\"]}"}])");
    setFixtures("Plain", R"([{"type":"none","adId":"p1"}])");
    // The renderer is what makes this a host-drawn placement; "Plain" has none, and its events are
    // ignored.
    m_ads->load("Drawn", [](const std::string&, const std::string&, const std::vector<uint8_t>&) { return true; });
    m_ads->load("Plain");
    ASSERT_TRUE(settled(manager, "Plain"));
    // Removes the fetches, so the list below holds just the reports.
    ASSERT_TRUE(backend().client()->Delete("/_control/ads/requests"));

    // Event 0 reports an impression with the ad's id a7. Event 1 reports a click, and the given
    // "own" takes the place of the served link id l7. Event 7 and the unknown placement produce
    // nothing.
    m_ads->trackEvent("Drawn", 0);
    m_ads->trackEvent("Drawn", 1, "own");
    m_ads->trackEvent("Drawn", 7);
    m_ads->trackEvent("Plain", 0);
    m_ads->trackEvent("Unknown", 0);
    m_ads->handleClick("Drawn");
    ASSERT_TRUE(waitForRequests(2));
    // Two requests have arrived by now; the extra time lets an unwanted third one show up.
    pumpFor(std::chrono::milliseconds(100));
    std::vector<std::string> sent;
    for (const testing::AdsRequest& request : requests())
        sent.push_back(request.path + " " + (request.all("adId").empty() ? request.all("linkId")[0] : request.all("adId")[0]));
    // The two reports go out side by side and may arrive in either order.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"/ads/1.0/track/image a7", "/ads/1.0/track/link own"}))
        << "only the renderer's placement reports; the drawn ad has no link to open";
    EXPECT_EQ(m_sent, (std::vector<std::string>{"https://t.test/i"}));
    EXPECT_TRUE(manager.find("Drawn")->consumed);
    EXPECT_TRUE(manager.find("Drawn")->refreshTimer.isRunning()) << "the next ad comes after nextAvailableSeconds";
}

TEST_F(AdsManagerTest, TenMinutesInTheBackgroundRestartTheSessionAndRefetchFailedPlacements)
{
    Ads::Impl& manager = make();
    int64_t now = 1000000;
    // The manager reads the time from this variable, so minutes away pass without waiting.
    manager.setClock([&] { return now; });
    ASSERT_TRUE(backend().addFault("/ads/1.0/ad", answer(500, "nope")));
    m_ads->load("Failing");
    ASSERT_TRUE(settled(manager, "Failing"));
    m_ads->startSession();
    // The refused fetch is not in the backend's list; an empty answer fails the placement again.
    ASSERT_TRUE(pumpUntil([&] { return paths().size() == 2; })) << "a new session refreshes the failed placement";
    ASSERT_TRUE(settled(manager, "Failing"));
    // Milliseconds: 599000 stays below the limit, while 600000 meets it exactly and starts a
    // session.
    for (const int64_t away : {599000, 600000}) {
        core::hostPause();
        now += away;
        core::hostResume();
        // Gives a new fetch time to begin. Otherwise settled() could return at once on the state
        // from before the pause.
        pumpFor(std::chrono::milliseconds(200));
        ASSERT_TRUE(settled(manager, "Failing"));
    }
    // Two fetches are listed, one from startSession() and one from the 600 s pause. The first
    // fetch of all was refused and is missing from the list.
    EXPECT_EQ(sentPaths(), (std::vector<std::string>{"track/download", "ad Failing", "ad Failing"}))
        << "599 s away changed nothing; 600 s started a session";
}

// A rewarded VAST video served for a placement, with a one-second clip from the local backend
// and the ads' cache folder under a cache root of the test's own.
class AdsVideoRoadTest : public AdsManagerTest {
protected:
    void SetUp() override
    {
        AdsManagerTest::SetUp();
        // The process id keeps test programs running side by side out of each other's folders.
        m_root = std::filesystem::temp_directory_path() / ("ads-road-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "caches");
        // Saved because the cache path is shared by the whole process and must be put back
        // afterwards.
        m_otherCaches = io::getCachePath();
        io::setCachePath((m_root / "caches").string());
        std::string error;
        ASSERT_TRUE(Kelvane::Platform::WriteClip((m_root / "clip.mp4").string(), 1.0, false, error)) << error;
        std::ifstream clip(m_root / "clip.mp4", std::ios::binary);
        std::stringstream bytes;
        bytes << clip.rdbuf();
        ASSERT_TRUE(backend().client()->Put("/_control/ads/media/clip.mp4", bytes.str(), "video/mp4"));
        // Gives the video views a parent node, as there is no running game to supply one.
        AdsUtils::setRootLayerHook([this] { return m_layer.Get(); });
    }
    void TearDown() override
    {
        // The facade goes before the hook and the folder that its views and downloads use.
        // Draining the run loop then finishes the work still queued, while the folder exists.
        m_ads.reset();
        AdsUtils::setRootLayerHook(nullptr);
        Kelvane::Platform::RunLoop::Main().Drain();
        // The later tests' downloads go back to the program's caches, not into a folder made anew here.
        io::setCachePath(m_otherCaches);
        std::filesystem::remove_all(m_root);
        AdsManagerTest::TearDown();
    }
    // The inline document without its companions, whose end card needs a display.
    static std::string document()
    {
        std::ifstream file(std::string(KELVANE_TESTDATA) + "ads/vast/inline.xml");
        std::stringstream text;
        text << file.rdbuf();
        std::string xml = text.str();
        // Replaces every "@BASE@", six characters long, with the backend's address, so media and
        // tracking links in the document lead to the local backend.
        for (std::size_t at; (at = xml.find("@BASE@")) != std::string::npos;)
            xml.replace(at, 6, backend().baseUrl());
        // The document must contain the companion section; without it the erase() below would
        // throw.
        const std::size_t begin = xml.find("<CompanionAds>");
        const std::size_t end = xml.find("</CompanionAds>") + std::string("</CompanionAds>").size();
        return xml.erase(begin, end - begin);
    }
    // The video ad with these members added, then an empty answer.
    static void serveVideo(const std::string& _placement, const std::string& _members)
    {
        // The members are inserted right after the adId, so a non-empty text must begin with a
        // comma.
        util::JSON ad = util::JSON::parse(R"({"type":"ad","adType":"interstitial","contentType":"vast","adId":"v1")"
                                          + _members + "}");
        // Set through the JSON object, which takes care of escaping the quotes and line breaks of
        // the XML.
        ad["content"] = util::JSON(document());
        setFixtures(_placement, "[" + ad.toString() + ",{}]");
    }
    bool runUntil(const std::function<bool()>& _condition)
    {
        // Drains the main run loop in each round, because work queued there would not run under
        // pumpUntil() alone.
        return pumpUntil([&] {
            Kelvane::Platform::RunLoop::Main().Drain();
            return _condition();
        });
    }

    std::filesystem::path m_root;
    std::string m_otherCaches;
    Kelvane::Engine::SharedPtr<Kelvane::Engine::Node> m_layer{new Kelvane::Engine::Node()};
};

TEST_F(AdsVideoRoadTest, ARewardedVideoBecomesReadyPlaysAndIsConfirmed)
{
    serveVideo("RewardVideoLives", R"(,"rewardable":"true")");
    make();
    m_ads->load("RewardVideoLives");
    ASSERT_TRUE(runUntil([&] { return m_ads->getState("RewardVideoLives") == Ads::READY; }));
    EXPECT_EQ(m_log, (std::vector<std::string>{"RewardVideoLives 3"}));
    ASSERT_TRUE(m_ads->show("RewardVideoLives"));
    // Five lines are complete once the backend has confirmed the reward, which happens after the
    // video is hidden.
    ASSERT_TRUE(runUntil([&] { return m_log.size() >= 5; })) << ::testing::PrintToString(m_log);
    // In order: ready (3), on screen (1), the reward at the threshold, hidden (0), then the
    // confirmation from the tracking answer.
    EXPECT_EQ(m_log, (std::vector<std::string>{"RewardVideoLives 3", "RewardVideoLives 1", "RewardVideoLives reward 1",
                                               "RewardVideoLives 0", "RewardVideoLives reward 2"}));
    const std::vector<std::string> tracked = paths();
    EXPECT_NE(std::find(tracked.begin(), tracked.end(), "track/video"), tracked.end());
    EXPECT_FALSE(m_sent.empty()) << "the video's own tracking URLs went out through the manager";
    EXPECT_EQ(m_ads->getState("RewardVideoLives"), Ads::HIDDEN) << "no nextAvailableSeconds: it waits for a refresh";
}

TEST_F(AdsVideoRoadTest, AConfigurationCountedThreeTimesIsShownThreeTimesThenReplaced)
{
    serveVideo("Interstitial", R"(,"configCounter":"3","adDisplayTimes":"3")");
    make();
    m_ads->load("Interstitial");
    ASSERT_TRUE(runUntil([&] { return m_ads->getState("Interstitial") == Ads::READY; }));
    // Counts this placement's fetches; the conversion and the video tracking requests do not
    // match.
    const auto fetches = [&] {
        const std::vector<std::string> sent = paths();
        return std::count(sent.begin(), sent.end(), "ad Interstitial");
    };
    for (int showing = 1; showing <= 3; ++showing) {
        // The same configuration serves all three showings, so no second fetch may appear before
        // the third has ended.
        EXPECT_EQ(fetches(), 1) << "before showing " << showing;
        // Cleared in each round, so the wait below cannot end on the previous hide, and the check
        // after the loop sees the third showing alone.
        m_log.clear();
        ASSERT_TRUE(m_ads->show("Interstitial")) << "showing " << showing;
        ASSERT_TRUE(runUntil([&] { return !m_log.empty() && m_log.back() == "Interstitial 0"; })) << "showing " << showing;
    }
    // The 4, not ready, comes before the hide in this last round because the configuration is used
    // up.
    EXPECT_EQ(m_log, (std::vector<std::string>{"Interstitial 1", "Interstitial 4", "Interstitial 0"}))
        << "the third hide fetches the next configuration at once";
    ASSERT_TRUE(runUntil([&] { return fetches() == 2; }));
}

TEST_F(AdsVideoRoadTest, TheManagerGoesSafelyWhileItsVideoPlays)
{
    serveVideo("RewardVideoGone", R"(,"rewardable":"true")");
    make();
    m_ads->load("RewardVideoGone");
    ASSERT_TRUE(runUntil([&] { return m_ads->getState("RewardVideoGone") == Ads::READY; }));
    ASSERT_TRUE(m_ads->show("RewardVideoGone"));
    // Removes the lines from loading and showing, so whatever is logged from here on came from the
    // teardown.
    m_log.clear();
    m_ads.reset();
    // Runs what the player left on the main run loop, then pumps events for a while, so that a
    // late callback would have its chance to reach the log.
    Kelvane::Platform::RunLoop::Main().Drain();
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(m_log.empty()) << "nothing reaches the game from a manager that is gone";
}

TEST(AdsViewFactory, RichMediaAdsArePlacedByTheirFrameOrTheirOwnSize)
{
    // Frames are x, y, width, height. An empty width text means that the ad is served without a
    // size.
    struct Case {
        std::array<int32_t, 4> frame;
        const char* width;
        const char* height;
        std::array<int32_t, 4> placed;
        float scale;
    };
    // The screen is 1080 wide with a density of 2. With no frame, 320x50 becomes 640x100 at the
    // top right, x = 440. With a point alone, 640x200 is centred on it: 500 - 320 = 180 and 300 -
    // 100 = 200. A full frame is kept and the content scaled to it, 300 / 600 = 0.5, while a
    // served size of 0 leaves the scale at 1.
    const std::vector<Case> cases{
        {{0, 0, 0, 0}, "320", "50", {1080 - 640, 0, 640, 100}, 1.0f},
        {{500, 300, 0, 0}, "", "", {500, 300, 0, 0}, 1.0f},
        {{500, 300, 0, 0}, "320", "100", {180, 200, 640, 200}, 1.0f},
        {{10, 20, 300, 100}, "600", "100", {10, 20, 300, 100}, 0.5f},
        {{10, 20, 300, 100}, "0", "0", {10, 20, 300, 100}, 1.0f},
        // A served size far beyond the screen stays a number, however absurd.
        {{INT32_MIN, 1, 0, 0}, "2147483647", "1", {INT32_MIN, 0, INT32_MAX, 2}, 1.0f},
    };
    for (const Case& c : cases) {
        Ad ad;
        std::tie(ad.x, ad.y, ad.width, ad.height) = std::tuple(c.frame[0], c.frame[1], c.frame[2], c.frame[3]);
        // Looks at the first character, so the size parameters are left out for an empty text but
        // kept for "0".
        if (*c.width != 0)
            ad.params = {{"width", c.width}, {"height", c.height}};
        const ViewFactory::Geometry placed = ViewFactory::richMediaGeometry(ad, 1080, 2.0f);
        EXPECT_EQ((std::array<int32_t, 4>{placed.x, placed.y, placed.width, placed.height}), c.placed) << c.width;
        EXPECT_FLOAT_EQ(placed.scale, c.scale);
    }
    Ad ad;
    const std::vector<std::pair<View::Fields, std::string>> kinds{
        {{{"type", "ad"}, {"adType", "banner"}, {"contentType", "image"}}, "rich-media"},
        {{{"type", "ad"}, {"adType", "interstitial"}, {"contentType", "vast"}}, "vast"},
        {{{"type", "ad"}, {"adType", "interstitial"}, {"contentType", "video"}}, "video"},
        {{{"type", "otherSDK"}, {"adType", "interstitial"}, {"sdkConfig", "{}"}}, "sdk"},
        {{{"type", "none"}}, "unknown"},
    };
    for (const auto& [fields, kind] : kinds) {
        // Replaces all parameters, so nothing from the previous kind affects the choice.
        ad.params = fields;
        EXPECT_EQ(ViewFactory::getViewType(ad), kind);
    }
    // The same banner that was "rich-media" above; the renderer alone changes the result.
    ad.params = kinds[0].first;
    ad.renderer = [](const std::string&, const std::string&, const std::vector<uint8_t>&) { return true; };
    EXPECT_EQ(ViewFactory::getViewType(ad), "native") << "the game draws image banners it has a renderer for";

    // Rich-media interstitials are made without a frame; banners need one; the news feed is known by name.
    core::AsyncServiceBase service("Ads");
    testing::RecordingViewListener listener;
    Ad page;
    page.params = {{"type", "ad"}, {"adType", "interstitial"}, {"contentType", "rich-media"}};
    const auto feed = std::dynamic_pointer_cast<RichMediaView>(
        ViewFactory::createView(service, "NewsFeed.pause", &listener, page, nullptr, nullptr));
    // The cast gives null for a view of another type too, so this checks the kind of view as well
    // as its creation.
    ASSERT_NE(feed, nullptr);
    EXPECT_TRUE(feed->isNewsFeedPage());
    const auto plain = std::dynamic_pointer_cast<RichMediaView>(
        ViewFactory::createView(service, "Interstitial", &listener, page, nullptr, nullptr));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isNewsFeedPage());
    // The content type stays rich-media, so the refusal comes from the missing place and not from
    // an unknown kind.
    page.params["adType"] = "banner";
    EXPECT_EQ(ViewFactory::createView(service, "Banner", &listener, page, nullptr, nullptr), nullptr)
        << "a banner without frame or size has no place on the screen";
    page.params = {{"type", "none"}};
    EXPECT_EQ(ViewFactory::createView(service, "Banner", &listener, page, nullptr, nullptr), nullptr);
    // Stops the worker while the views and the listener still exist; they are destroyed before the
    // service, in reverse order of declaration.
    service.stopWorker();
}

} // namespace
} // namespace zcs::ads
