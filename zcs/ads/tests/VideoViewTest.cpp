/*
 * Takes a VideoView from a VAST document to the end of playback against a local backend, then
 * checks three records: the listener's log, the requests the backend counted and the files in the
 * cache folder. Documents come from test data with their placeholders filled in, enter through
 * loadResult(), and are played with show() and taps on the controller's overlay. The three records
 * build up over a case, so a case that loads another ad clears the log and makes a new view first.
 * Clip time stands on a manual clock, and waiting for the player goes through runUntil(), which
 * also drains the main run loop.
 */
#include "engine/Scenegraph/Node.h"
#include "platform/services/RunLoop.h"
#include "platform/video/ClipWriter.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/OstrelVideoPlayerController.h"
#include "zcs/ads/VideoView.h"
#include "zcs/ads/ViewUtils.h"
#include "zcs/ads/tests/AdsCloudFixture.h"
#include "zcs/ads/tests/AdsTesting.h"
#include "zcs/core/ContentCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zcs::ads {
namespace {

using Kelvane::Platform::RunLoop;
using testing::Log;

// The ads manager's part for tracking URLs: each goes out through the ads service's HTTP queue.
class SendingListener : public testing::RecordingViewListener {
public:
    // The fixture makes its service after this.
    explicit SendingListener(std::unique_ptr<core::AsyncServiceBase>& _service) : m_service(_service) {}
    void track3rdParty(View* _view, const std::string& _url, const std::string& _placement) override
    {
        // The log line is written within the call, so the log keeps the order in which the view
        // tracked its URLs. The requests reach the backend later and may arrive in another order.
        RecordingViewListener::track3rdParty(_view, _url, _placement);
        // Both callbacks are empty: a tracker's answer or failure changes nothing in the log.
        m_service->httpGet(Request(_url), [](const net::HttpResponse&) {}, [](const net::HttpError&) {});
    }

private:
    // A reference to the fixture's pointer, read at each call. A raw pointer taken in the
    // constructor would keep the value from before the service was made.
    std::unique_ptr<core::AsyncServiceBase>& m_service;
};

// The ads service against the local backend, which serves the test's VAST documents and its
// 6-second clip; the ads' cache folder under a cache root of the test's own.
class VideoViewTest : public testing::AdsCloudFixture {
protected:
    // The clip is written once for the suite and read back by clipBytes() for uploads.
    static void SetUpTestSuite()
    {
        // The process id keeps test programs running side by side out of each other's folder,
        // which TearDownTestSuite() deletes whole.
        s_root = std::filesystem::temp_directory_path() / ("video-view-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_root);
        std::string error;
        ASSERT_TRUE(Kelvane::Platform::WriteClip((s_root / "clip.mp4").string(), 6.0, false, error)) << error;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_root); }

    void SetUp() override
    {
        // Must come first: the cache and the view below both take *m_service.
        AdsCloudFixture::SetUp();
        // Emptied for each case, because cacheFiles() is compared with exact counts and would also
        // find an earlier case's download.
        std::filesystem::remove_all(s_root / "caches");
        std::filesystem::create_directories(s_root / "caches");
        io::setCachePath((s_root / "caches").string());
        // The backend is shared between cases, so its hit list has to start empty.
        ASSERT_TRUE(backend().client()->Delete("/_control/ads/hits"));
        // Uploaded again each time because a case may replace it: the wrapper case puts the single
        // byte "x" at this same address.
        ASSERT_TRUE(backend().client()->Put("/_control/ads/media/clip.mp4", clipBytes(), "video/mp4"));
        m_cache = new ContentCache(*m_service, kContentCacheFolder, 64u << 20);
        m_view = std::make_unique<VideoView>(&m_listener, m_cache, *m_service);
        // The hook supplies the node that shows are played on. While it returns null, show() is
        // refused.
        AdsUtils::setRootLayerHook([this] { return m_root.Get(); });
        // The clip's time moves only when a case moves it: the share of it played when a tap
        // comes is the case's, not the machine's speed.
        RunLoop::Main().UseManualClock(0.0);
    }
    void TearDown() override
    {
        // The view goes first, while the cache, the service and the root node it works with still
        // exist. The Drain() below then runs what is left in the loop before the fixture's members
        // go away.
        m_view.reset();
        AdsUtils::setRootLayerHook(nullptr);
        RunLoop::Main().Drain();
        RunLoop::Main().UseManualClock(std::nullopt);
        // The cache was built on *m_service, so this reference is dropped before the base class
        // tears down.
        m_cache = nullptr;
        AdsCloudFixture::TearDown();
    }

    static std::string clipBytes()
    {
        // Binary mode keeps the bytes unchanged on platforms that translate line ends.
        std::ifstream clip(s_root / "clip.mp4", std::ios::binary);
        std::stringstream bytes;
        bytes << clip.rdbuf();
        return bytes.str();
    }
    // Reads a VAST template whole. A name that cannot be opened gives an empty string, not an
    // error here.
    static std::string fixture(const std::string& _name)
    {
        std::ifstream file(std::string(KELVANE_TESTDATA) + "ads/vast/" + _name);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Replaces every occurrence of each word, taking the words in the map's sorted order. The
    // search starts again from the beginning after each replacement, so a value must not contain
    // its own word or the loop would not end. Text put in by one word is also open to the words
    // after it.
    static std::string fill(std::string _text, const std::map<std::string, std::string>& _words)
    {
        for (const auto& [word, value] : _words)
            for (std::size_t at; (at = _text.find(word)) != std::string::npos;)
                _text.replace(at, word.size(), value);
        return _text;
    }
    static std::string base() { return backend().baseUrl(); }
    static std::string inlineWithCompanions() { return fill(fixture("inline.xml"), {{"@BASE@", base()}}); }
    // Without its end card, which needs a display.
    static std::string inlineDocument()
    {
        std::string document = inlineWithCompanions();
        const std::size_t begin = document.find("<CompanionAds>");
        const std::size_t end = document.find("</CompanionAds>");
        // "end" is where the closing tag begins, so the tag's own length is added to take it out
        // too. The template must contain the element: with no opening tag, erase() would throw.
        return document.erase(begin, end + std::string("</CompanionAds>").size() - begin);
    }
    // A wrapper of the level that leads to the address.
    static std::string wrapper(int _level, const std::string& _next)
    {
        // The level ends up in the tracking addresses, as in "level-2-start", which is how a case
        // tells whose URLs were called.
        return fill(fixture("wrapper.xml"), {{"@BASE@", base()}, {"@NEXT@", _next}, {"@LEVEL@", "level-" + std::to_string(_level)}});
    }
    static void serve(const std::string& _name, const std::string& _document)
    {
        // A failed assertion here ends only serve(). It marks the case as failed, but the case
        // runs on.
        ASSERT_TRUE(backend().client()->Put("/_control/ads/vast/" + _name, _document, "application/xml"));
    }
    // Asks the backend for its request list. A GET is listed as its bare path and query, a HEAD
    // with "HEAD " in front. When the list cannot be fetched the result is empty.
    static std::vector<std::string> hits()
    {
        std::vector<std::string> list;
        const auto result = backend().client()->Get("/_control/ads/hits");
        if (!result || result->status != 200)
            return list;
        const util::JSON answer = util::JSON::parse(result->body);
        for (const util::JSON& hit : answer["hits"].asArray())
            list.push_back(hit.asString());
        return list;
    }
    // Matches anywhere in the entry, so "start" finds "level-1-start" as well as "start", and a
    // media path finds both its HEAD and its GET.
    static std::vector<std::string> hitsOf(const std::string& _part)
    {
        std::vector<std::string> found;
        for (const std::string& hit : hits())
            if (hit.find(_part) != std::string::npos)
                found.push_back(hit);
        return found;
    }
    static View::Fields vast(const std::string& _document)
    {
        // "content" holds the document itself, not its address, so the first document of a chain
        // causes no request.
        return {{"type", "ad"}, {"adType", "interstitial"}, {"contentType", "vast"}, {"content", _document}};
    }
    // Loads and waits for the one result.
    std::string loadResult(const View::Fields& _fields)
    {
        m_view->load(_fields);
        // Both conditions are needed: the view may not be loading because it has finished or
        // because nothing has happened yet, and only a log line tells these apart.
        EXPECT_TRUE(pumpUntil([&] { return !m_view->isLoading() && !m_listener.log.empty(); }));
        pumpFor(std::chrono::milliseconds(50)); // the tracking requests go out
        // rfind(..., 0) == 0 tests for a prefix. The first result line wins, so the log must be
        // empty before a second load, or the earlier ad's result would be returned.
        for (const std::string& line : m_listener.log)
            if (line.rfind("READY", 0) == 0 || line.rfind("FAILED", 0) == 0)
                return line;
        return "";
    }
    // Names come in no fixed order. A folder that does not exist yet counts as empty.
    std::vector<std::string> cacheFiles() const
    {
        std::vector<std::string> names;
        const auto folder = s_root / "caches" / kContentCacheFolder;
        if (std::filesystem::is_directory(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        return names;
    }
    // The player's run loop and the service's answers both move.
    bool runUntil(const std::function<bool()>& _condition)
    {
        // Draining runs work that is ready but does not move the manual clock, so waiting here
        // adds nothing to the clip's played time.
        return pumpUntil([&] {
            RunLoop::Main().Drain();
            return _condition();
        });
    }

    static inline std::filesystem::path s_root;
    // Declared ahead of m_view, which is given its address, so it is destroyed after the view.
    SendingListener m_listener{m_service};
    lang::Ptr<ContentCache> m_cache;
    std::unique_ptr<VideoView> m_view;
    Kelvane::Engine::SharedPtr<Kelvane::Engine::Node> m_root{new Kelvane::Engine::Node()};
};

TEST_F(VideoViewTest, AnInlineAdDownloadsItsVideoAndPlaysItOnceWithEveryTrackingUrl)
{
    // The end card is made from the larger image companion; without a display for its page the
    // ad cannot be shown whole.
    EXPECT_EQ(loadResult(vast(inlineWithCompanions())), "FAILED ''");
    // The end card is built before the load fails and can still be read from the failed view.
    EXPECT_NE(m_view->getEndCard().find("companion-320.jpg"), std::string::npos);
    EXPECT_EQ(m_listener.log, (Log{"error -6 loading failed", "FAILED ''"}));

    m_listener.log.clear();
    m_view = std::make_unique<VideoView>(&m_listener, m_cache, *m_service);
    View::Fields fields = vast(inlineDocument());
    // One display allowed: after a single show the view is no longer ready, a second show() is
    // refused and the cached video is released, as checked at the end.
    fields["adDisplayTimes"] = "1";
    fields["rewardable"] = "true";
    EXPECT_EQ(loadResult(fields), "READY ''");
    ASSERT_EQ(cacheFiles().size(), 1u);
    EXPECT_EQ(std::filesystem::path(cacheFiles()[0]).extension(), ".mp4");
    EXPECT_TRUE(hitsOf("/ads/pixel/").empty()) << "nothing is tracked before the show";

    // The end card needs a display; this ad's page is not loaded here.
    ASSERT_TRUE(m_view->show("rewarded"));
    OstrelVideoPlayerController& controller = m_view->getPlayer()->controller();
    ASSERT_TRUE(runUntil([&] { return controller.isPlaying(); }));
    EXPECT_FALSE(m_view->hide("rewarded")) << "only a link click closes the video from outside";
    controller.overlay()->linkTapped();
    // A link tap is tracked and reported but does not stop the clip. The skip tap below is what
    // ends the show.
    EXPECT_TRUE(controller.isPlaying());
    controller.overlay()->skipTapped();
    // Five requests are due: two impressions, start, click and skip. They are sorted before
    // comparing because they may arrive in any order.
    ASSERT_TRUE(pumpUntil([&] { return hitsOf("/ads/pixel/").size() == 5; }));
    std::vector<std::string> arrived = hitsOf("/ads/pixel/");
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, (std::vector<std::string>{"/ads/pixel/click", "/ads/pixel/impression-1", "/ads/pixel/impression-2",
                                                 "/ads/pixel/skip", "/ads/pixel/start"}))
        << "each tracking URL reached the tracker once";
    const std::string pixel = "track " + base() + "/ads/pixel/";
    // Entry 0 is the READY line, so the range from 1 up to but not including 10 holds the nine
    // lines from SHOWN to videoCompleted. The clock is never advanced, so both the click and the
    // completion carry 0.
    EXPECT_EQ(Log(m_listener.log.begin() + 1, m_listener.log.begin() + 10),
              (Log{"SHOWN 'rewarded'", pixel + "impression-1", pixel + "impression-2", pixel + "start", pixel + "click",
                   "videoClicked 0", "link https://advertiser.test/landing", pixel + "skip", "videoCompleted 0  rewarded"}));
    EXPECT_EQ(m_listener.log.back(), "HIDDEN 'rewarded'");
    // The completion comes directly before HIDDEN, so a listener knows the outcome by the time the
    // ad is gone.
    EXPECT_EQ(m_listener.log[m_listener.log.size() - 2], "videoCompleted 0  rewarded");

    EXPECT_FALSE(m_view->show("rewarded")) << "shown as often as the ad allows";
    EXPECT_FALSE(m_view->isReady());
    EXPECT_EQ(m_cache->getFilePath(m_view->getVideoUrl()), "") << "the cached video was let go";
}

TEST_F(VideoViewTest, TrackingEntriesNamedLikeTheMediaFileAreNeverPlayed)
{
    // Kept fuzz findings: tracking events named "MediaFile", "type" and "delivery" before the
    // media file, and a broken document whose only playable-looking entry is such an event.
    const auto finding = [](const std::string& _name) {
        std::ifstream file(std::string(KELVANE_TESTDATA) + "fuzz/vast/" + _name);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    const std::string collision =
        fill(fill(finding("tracking-event-key-collision.xml"), {{"http://a.test/m.mp4", base() + "/ads/media/clip.mp4"},
                                                                {"http://evil.test/x.mp4", base() + "/ads/media/x.mp4"}}),
             {{"http://a.test", base() + "/ads/pixel"}});
    EXPECT_EQ(loadResult(vast(collision)), "READY ''");
    EXPECT_EQ(m_view->getVideoUrl(), base() + "/ads/media/clip.mp4");
    EXPECT_TRUE(hitsOf("/ads/media/x.mp4").empty());
    // The hit list is not cleared between the two documents. This count is the baseline that the
    // second one must leave unchanged.
    const std::size_t mediaHits = hitsOf("/ads/media/").size();
    EXPECT_GT(mediaHits, 0u);
    ASSERT_EQ(cacheFiles().size(), 1u);
    EXPECT_EQ(std::filesystem::path(cacheFiles()[0]).extension(), ".mp4") << "the media file's type, not text/html";

    m_listener.log.clear();
    m_view = std::make_unique<VideoView>(&m_listener, m_cache, *m_service);
    EXPECT_EQ(loadResult(vast(fill(finding("tracking-event-named-delivery.xml"), {{"http://ads.test", base()}}))),
              "FAILED ''");
    EXPECT_EQ(hitsOf("/ads/media/").size(), mediaHits) << "nothing more played";
}

TEST_F(VideoViewTest, WrapperChainsAreFollowedWithinTheirCapAndNeverRoundALoop)
{
    // level 1 (the ad's own) -> level-2 ... -> inline; each tag URI carries an unfilled macro.
    auto chain = [&](int _wrappers) {
        // Serves levels 2 and up and returns level 1 as the ad's own content. chain(2) serves
        // level-2, which leads to "inline?cb=${CACHEBUSTER}&n=2", and returns a wrapper leading to
        // "level-2?n=1"; chain(1) skips the loop and leads straight to "inline". The n in an
        // address is the level that asked for it.
        serve("inline", inlineDocument());
        for (int level = 2; level <= _wrappers; ++level)
            serve("level-" + std::to_string(level),
                  wrapper(level, base() + "/ads/vast/" + (level == _wrappers ? std::string("inline")
                                                                             : "level-" + std::to_string(level + 1))
                                     + "?cb=${CACHEBUSTER}&n=" + std::to_string(level)));
        return wrapper(1, base() + "/ads/vast/" + (_wrappers == 1 ? std::string("inline") : "level-2") + "?n=1");
    };

    EXPECT_EQ(loadResult(vast(chain(5))), "READY ''");
    // Five wrappers make five requests: level 1 is already in hand, so levels 2 to 5 and the
    // inline document are fetched.
    EXPECT_EQ(hitsOf("/ads/vast/"), (std::vector<std::string>{"/ads/vast/level-2?n=1", "/ads/vast/level-3?cb=&n=2",
                                                             "/ads/vast/level-4?cb=&n=3", "/ads/vast/level-5?cb=&n=4",
                                                             "/ads/vast/inline?cb=&n=5"}))
        << "macros are cut out of the addresses followed";
    EXPECT_TRUE(hitsOf("/ads/media/wrapper.mp4").empty()) << "a wrapper's media is never taken";
    ASSERT_TRUE(m_view->show("p"));
    OstrelVideoPlayerController& controller = m_view->getPlayer()->controller();
    ASSERT_TRUE(runUntil([&] { return controller.isPlaying(); }));
    // Five wrappers and the inline ad each have a start URL, which makes six.
    ASSERT_TRUE(pumpUntil([&] { return hitsOf("start").size() == 6; }));
    Log starts;
    for (const std::string& line : m_listener.log)
        if (line.find("start") != std::string::npos)
            starts.push_back(line);
    const std::string pixel = "track " + base() + "/ads/pixel/";
    EXPECT_EQ(starts, (Log{pixel + "level-1-start", pixel + "level-2-start", pixel + "level-3-start",
                           pixel + "level-4-start", pixel + "level-5-start", pixel + "start"}))
        << "every level's URLs, older levels first";
    controller.overlay()->skipTapped();
    // Destroyed before the log is cleared, so that lines from the skipped show do not end up in
    // the next comparison.
    m_view.reset();

    m_listener.log.clear();
    // Without this, the check below that "inline" was not fetched would find the request of the
    // five-wrapper chain.
    ASSERT_TRUE(backend().client()->Delete("/_control/ads/hits"));
    ASSERT_TRUE(backend().client()->Put("/_control/ads/media/clip.mp4", "x", "video/mp4"));
    m_view = std::make_unique<VideoView>(&m_listener, m_cache, *m_service);
    // Levels 2 to 6 use up the same five requests that were enough before. The inline document
    // would be the sixth and is not asked for, though level 6 itself was read, since its error URL
    // is called.
    EXPECT_EQ(loadResult(vast(chain(6))), "FAILED ''");
    EXPECT_EQ(m_listener.log, (Log{"track " + base() + "/ads/pixel/level-1-error",
                             "track " + base() + "/ads/pixel/level-2-error", "track " + base() + "/ads/pixel/level-3-error",
                             "track " + base() + "/ads/pixel/level-4-error", "track " + base() + "/ads/pixel/level-5-error",
                             "track " + base() + "/ads/pixel/level-6-error", "error -10 vast load failed", "FAILED ''"}))
        << "at the cap the chain ends, and every level's error URLs hear of it; hits: " << ::testing::PrintToString(hits())
        << " log: " << ::testing::PrintToString(logged(""));
    EXPECT_TRUE(hitsOf("/ads/vast/inline").empty());

    // A -> B -> A: the second arrival at A's address is the loop.
    m_listener.log.clear();
    serve("a", wrapper(2, base() + "/ads/vast/b"));
    // "${X}" is cut out before the address is used, so this becomes "a?again=", exactly the
    // address the first wrapper led to. The first address carries "?again=" for that match.
    serve("b", wrapper(3, base() + "/ads/vast/a?again=${X}"));
    m_view = std::make_unique<VideoView>(&m_listener, m_cache, *m_service);
    EXPECT_EQ(loadResult(vast(wrapper(1, base() + "/ads/vast/a?again="))), "FAILED ''");
    EXPECT_EQ(m_listener.log, (Log{"error -10 vast load failed", "FAILED ''"})) << "no values, no error URLs";
    // Tells this failure apart from reaching the cap, which ends with the same -10 error.
    EXPECT_EQ(logged("Duplicate URIs found - possible loop detected").size(), 1u);
}

TEST_F(VideoViewTest, UnplayableDocumentsFailWithTheVastError)
{
    serve("no-media", fill(fixture("no-media.xml"), {{"@BASE@", base()}}));
    // Each row gives a document and the whole log it must produce. The second row is the playable
    // inline ad with only its media address changed, so the refusal is down to that address. In
    // the third, the wrapper's own error URL stays uncalled when its next document cannot be had.
    const struct {
        const char* name;
        std::string document;
        Log log;
    } cases[] = {
        {"no playable media", fill(fixture("no-media.xml"), {{"@BASE@", base()}}),
         {"error -10 vast load failed", "FAILED ''"}},
        {"media that is no web address",
         fill(inlineDocument(), {{base() + "/ads/media/clip.mp4", "file:///etc/passwd"}}),
         {"track " + base() + "/ads/pixel/error", "error -10 vast load failed", "FAILED ''"}},
        {"a wrapper whose next document is missing", wrapper(1, base() + "/ads/vast/missing"),
         {"error -10 vast load failed", "FAILED ''"}},
        {"not a document", "<VAST><Ad><Wrapper>", {"error -10 vast load failed", "FAILED ''"}},
    };
    for (const auto& item : cases) {
        m_listener.log.clear();
        m_view = std::make_unique<VideoView>(&m_listener, m_cache, *m_service);
        EXPECT_EQ(loadResult(vast(item.document)), "FAILED ''") << item.name;
        EXPECT_EQ(m_listener.log, item.log) << item.name;
    }
    // Hits are kept across the loop, so this covers the four documents together.
    EXPECT_TRUE(hitsOf("/ads/media/").empty());
}

TEST_F(VideoViewTest, StreamedMediaSkipsTheDownloadAndPlaysTheAddress)
{
    // The replacement needs the two attributes in exactly this order and spacing. If the template
    // differed, the ad would stay progressive and the check for no media requests would fail.
    EXPECT_EQ(loadResult(vast(fill(inlineDocument(), {{"delivery=\"progressive\" type=\"video/mp4\"",
                                                       "delivery=\"streaming\" type=\"video/mp4\""}}))),
              "READY ''");
    EXPECT_TRUE(hitsOf("/ads/media/").empty()) << "nothing downloaded";
    EXPECT_TRUE(cacheFiles().empty());
    ASSERT_TRUE(m_view->show("p"));
    OstrelVideoPlayerController& controller = m_view->getPlayer()->controller();
    ASSERT_TRUE(runUntil([&] { return controller.isPlaying(); }));
    // The list held no media request before the show, so this one was made by playing.
    EXPECT_EQ(hitsOf("/ads/media/clip.mp4").size(), 1u) << "the player reads the address itself";
    controller.overlay()->skipTapped();
}

// With no screen to play on, the show is refused and nothing is reported or tracked, so a caller
// waiting for the ad's end is never left waiting; once a screen is back the ad plays.
TEST_F(VideoViewTest, AShowWithNoScreenIsRefusedAndTheAdPlaysOnceAScreenIsBack)
{
    EXPECT_EQ(loadResult(vast(inlineDocument())), "READY ''");
    m_listener.log.clear();
    // The view stays loaded; only the node to play on is taken away.
    AdsUtils::setRootLayerHook([] { return nullptr; });
    EXPECT_FALSE(m_view->show("p"));
    EXPECT_FALSE(m_view->isShown());
    // Lets work put off to the run loop happen before the log is checked, so a late report would
    // be seen.
    RunLoop::Main().Drain();
    EXPECT_EQ(m_listener.log, Log{}) << "no SHOWN, no impression";

    AdsUtils::setRootLayerHook([this] { return m_root.Get(); });
    // The refused show did not use up the ad: the same view plays without another load.
    ASSERT_TRUE(m_view->show("p"));
    OstrelVideoPlayerController& controller = m_view->getPlayer()->controller();
    ASSERT_TRUE(runUntil([&] { return controller.isPlaying(); }));
    controller.overlay()->skipTapped();
    // Waited for through the run loop, so that HIDDEN is in the log when its last line is read.
    ASSERT_TRUE(runUntil([&] { return !m_view->isShown(); }));
    EXPECT_EQ(m_listener.log.front(), "SHOWN 'p'");
    EXPECT_EQ(m_listener.log.back(), "HIDDEN 'p'");
}

TEST_F(VideoViewTest, AVideoOverTheSizeCapIsNotDownloaded)
{
    // Has to be set before load(). The limit is below the clip's length, which the view learns
    // from a HEAD request, so no GET follows.
    m_view->setMaxMediaBytes(1000);
    EXPECT_EQ(loadResult(vast(inlineDocument())), "FAILED ''");
    EXPECT_EQ(m_listener.log, (Log{"track " + base() + "/ads/pixel/error", "error -6 loading failed", "FAILED ''"}));
    EXPECT_EQ(hitsOf("/ads/media/"), std::vector<std::string>{"HEAD /ads/media/clip.mp4"});
    EXPECT_TRUE(cacheFiles().empty());
}

TEST_F(VideoViewTest, BrokenOrCutMediaEndsInFailureWithTheErrorUrlsOnce)
{
    backend::Fault cut;
    cut.cutAfter = 4000;
    // With the fault on GET alone, the HEAD still succeeds and the download starts, then breaks
    // off partway.
    cut.method = "GET"; // the length is asked first
    ASSERT_TRUE(backend().addFault("/ads/media/clip.mp4", cut));
    EXPECT_EQ(loadResult(vast(inlineDocument())), "FAILED ''");
    EXPECT_EQ(m_listener.log, (Log{"track " + base() + "/ads/pixel/error", "error -6 loading failed", "FAILED ''"}));
    EXPECT_TRUE(cacheFiles().empty()) << "no part of a file is left";
    ASSERT_TRUE(pumpUntil([] { return hitsOf("/ads/pixel/error").size() == 1; }));

    // A broken file downloads whole and fails in the player.
    m_listener.log.clear();
    // Clears the error request of the first half, so that the count of one below belongs to the
    // broken file.
    ASSERT_TRUE(backend().client()->Delete("/_control/ads/hits"));
    // A separate address, because the cutting fault was set on clip.mp4. The stored bytes are
    // good; the fault spoils them as they are sent.
    ASSERT_TRUE(backend().client()->Put("/_control/ads/media/broken.mp4", clipBytes(), "video/mp4"));
    backend::Fault corrupt;
    corrupt.corrupt = true;
    corrupt.method = "GET";
    ASSERT_TRUE(backend().addFault("/ads/media/broken.mp4", corrupt));
    m_view = std::make_unique<VideoView>(&m_listener, m_cache, *m_service);
    // Loading does not look into the file, so a spoiled one is still READY. The fault comes out
    // only on playing.
    EXPECT_EQ(loadResult(vast(fill(inlineDocument(), {{"/ads/media/clip.mp4", "/ads/media/broken.mp4"}}))), "READY ''");
    ASSERT_TRUE(m_view->show("p"));
    // No tap is made: the player's failure ends the show by itself.
    ASSERT_TRUE(runUntil([&] { return !m_view->isShown(); }));
    ASSERT_TRUE(pumpUntil([] { return !hitsOf("/ads/pixel/error").empty(); }));
    // Leaves time for a second error request to arrive. Checked at once, the count could be one
    // merely because another was still on its way.
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(hitsOf("/ads/pixel/error").size(), 1u);
    // Neither an impression nor a start is tracked for a clip that never played, yet completion
    // and HIDDEN still come, so a caller waiting for the end is released.
    EXPECT_EQ(m_listener.log, (Log{"READY ''", "SHOWN 'p'", "track " + base() + "/ads/pixel/error",
                                   "videoCompleted 0  p", "HIDDEN 'p'"}));
    // Files may remain or not, but one under another extension would be a leftover of the
    // download.
    for (const std::string& name : cacheFiles())
        EXPECT_EQ(std::filesystem::path(name).extension(), ".mp4") << name;
}

} // namespace
} // namespace zcs::ads
