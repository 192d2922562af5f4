#include "platform/services/RunLoop.h"
#include "platform/video/ClipWriter.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "zcs/ads/Ad.h"
#include "zcs/ads/Ads.h"
#include "zcs/ads/AdsManager.h"
#include "zcs/ads/OstrelWebViewController.h"
#include "zcs/ads/RichMediaView.h"
#include "zcs/ads/tests/AdsCloudFixture.h"
#include "zcs/ads/tests/AdsTesting.h"
#include "testsupport/LocalBackendServer.h"
#include "testsupport/LoopbackServer.h"
#include "zcs/ads/tests/SharedDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace zcs::ads {
namespace {

using Kelvane::Platform::RunLoop;

// The test creatives of testdata/ads, each served as a page by a content server of the test's
// own (the web engine trusts no test authority, so it is plain HTTP), named in the local
// backend's ad answers and shown by the rich-media view as the ads manager would.
// Switches the backend's adverts on and makes a player, whose access token it answers (the ads
// service answers players only); empty when either failed.
std::string AdvertsOnForANewPlayer(testsupport::LocalBackendServer& _house)
{
    const auto switched = _house.client()->Put("/_control/configmaster/app",
                                               R"({"ads": {"hivelet": {"enabled": true}}})", "application/json");
    if (!switched || switched->status != 204)
        return {};
    return util::JSON::parse(_house.controlPost("/_control/players", "{}").value_or("{}"))["accessToken"].asString();
}

class CreativesTest : public testing::AdsCloudFixture {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        s_clip = std::filesystem::temp_directory_path() / ("trailer-" + std::to_string(::getpid()) + ".mkv");
        std::string error;
        ASSERT_TRUE(Kelvane::Platform::WriteClip(s_clip.string(), 1.0, false, error)) << error;
        s_content = new testsupport::LoopbackServer();
        s_content->server().Get("/trailer.mkv", [](const httplib::Request&, httplib::Response& _response) {
            std::ifstream file(s_clip, std::ios::binary);
            _response.set_content(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()),
                                  "video/x-matroska");
        });
        s_content->server().Get(R"(/(\w+\.html))", [](const httplib::Request& _request, httplib::Response& _response) {
            const std::string body = creative(_request.matches[1].str());
            if (body.empty())
                _response.status = 404;
            else
                _response.set_content(body, "text/html");
        });
        ASSERT_TRUE(s_content->start());
    }
    static void TearDownTestSuite()
    {
        delete s_content;
        s_content = nullptr;
        std::filesystem::remove(s_clip);
    }
    static std::string creative(const std::string& _name)
    {
        std::ifstream file(std::string(KELVANE_TESTDATA) + "ads/" + _name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    void SetUp() override
    {
        AdsCloudFixture::SetUp();
        ASSERT_TRUE(testing::sharedDisplay().started()) << testing::sharedDisplay().error();
        io::setBundlePath(KELVANE_BUNDLE);
        AdsUtils::setRootLayerHook([this] { return m_screen.Get(); });
    }
    void TearDown() override
    {
        RunLoop::Main().UseManualClock(std::nullopt);
        AdsUtils::setRootLayerHook(nullptr);
        AdsCloudFixture::TearDown();
    }
    // The creative's address on the content server.
    static std::string upload(const std::string& _name)
    {
        EXPECT_FALSE(creative(_name).empty()) << _name;
        return s_content->url("/" + _name);
    }
    // The ad the backend answers for the placement.
    AdRequester::AdMap fetchAd(const std::string& _placement, const std::string& _answer)
    {
        setFixtures(_placement, "[" + _answer + "]");
        auto requester = makeRequester(_placement);
        requester->fetch(320, 50, false, false, {});
        EXPECT_EQ(settle(*requester), AdRequester::READY);
        return m_states.empty() ? AdRequester::AdMap() : m_states.back().second;
    }
    static bool runUntil(const std::function<bool()>& _condition)
    {
        return pumpUntil([&] {
            RunLoop::Main().Drain();
            return _condition();
        });
    }
    bool heard(const std::string& _entry) const
    {
        return std::find(m_listener.log.begin(), m_listener.log.end(), _entry) != m_listener.log.end();
    }

    static inline testsupport::LoopbackServer* s_content = nullptr;
    static inline std::filesystem::path s_clip;
    const Kelvane::Engine::SharedPtr<Kelvane::Engine::Node> m_screen{new Kelvane::Engine::Node()};
    testing::RecordingViewListener m_listener;
};

TEST_F(CreativesTest, APublisherBridgePageTracksItsImpressionAndClicks)
{
    const std::string page = upload("publisher_video.html");
    const AdRequester::AdMap ad = fetchAd("p", R"({"type":"ad","adType":"interstitial","contentType":"rich-media",
        "richMediaStandard":"zumel","storeId":"123","content":")" + page + "\"}");
    RichMediaView view(&m_listener, false, 0, 0, 320, 480, 1.0f);
    view.load(ad);
    ASSERT_TRUE(runUntil([&] { return view.isReady(); }));
    ASSERT_TRUE(view.show("p"));
    ASSERT_TRUE(runUntil([&] { return heard("impression creative-7 p"); })) << ::testing::PrintToString(m_listener.log);
    // The page's video plays over the hidden page and its end comes back with the page's id. It
    // keeps to the run loop's clock, which stands until the case lets the video run to its end.
    OstrelWebViewController& controller = view.getWebView()->controller();
    RunLoop& loop = RunLoop::Main();
    loop.UseManualClock(loop.Now());
    controller.webView()->EvaluateScript("document.getElementById('play').click(); 0");
    ASSERT_TRUE(runUntil([&] { return heard("clicked play button"); }));
    ASSERT_TRUE(runUntil([&] { return controller.isPlayingPageVideo(); }));
    EXPECT_EQ(controller.webView()->GetAlpha(), 0.0);
    ASSERT_TRUE(runUntil([&] {
        loop.AdvanceClock(0.125);
        return heard("videoCompleted 100 trailer-1 p");
    })) << ::testing::PrintToString(m_listener.log);
    EXPECT_TRUE(heard("EXPANDED 'p'")) << "the video's start";
    EXPECT_EQ(m_listener.log.back(), "SHOWN 'p'");
    EXPECT_FALSE(controller.isPlayingPageVideo());
    EXPECT_EQ(controller.webView()->GetAlpha(), 1.0);
    view.getWebView()->controller().webView()->EvaluateScript("document.getElementById('store').click(); 0");
    ASSERT_TRUE(runUntil([&] { return heard("store 123"); }));
    EXPECT_TRUE(view.isShown()) << "the store page keeps the ad up";
}

TEST_F(CreativesTest, AnInlinePagesVideoEndsWithThePageAndReportsNothingAfterItsHide)
{
    RichMediaView view(&m_listener, false, 0, 400, 320, 50, 1.0f);
    view.load({{"type", "ad"},
               {"adType", "banner"},
               {"contentType", "rich-media"},
               {"richMediaStandard", "zumel"},
               {"content", upload("publisher_video.html")}});
    ASSERT_TRUE(runUntil([&] { return view.isReady(); }));
    ASSERT_TRUE(view.show("b"));
    OstrelWebViewController& controller = view.getWebView()->controller();
    RunLoop& loop = RunLoop::Main();
    loop.UseManualClock(loop.Now());
    controller.webView()->EvaluateScript("document.getElementById('play').click(); 0");
    ASSERT_TRUE(runUntil([&] { return controller.isPlayingPageVideo(); }));

    ASSERT_TRUE(view.hide("b"));
    EXPECT_FALSE(controller.isPlayingPageVideo());
    ASSERT_TRUE(runUntil([&] {
        loop.AdvanceClock(0.125);
        return heard("HIDDEN 'b'");
    })) << ::testing::PrintToString(m_listener.log);
    loop.AdvanceClock(2.0); // past the clip's end
    loop.Drain();
    EXPECT_EQ(m_listener.log.back(), "HIDDEN 'b'") << ::testing::PrintToString(m_listener.log);
}

TEST_F(CreativesTest, AnInlineMraidBannerExpandsAndCollapses)
{
    const std::string page = upload("mraid_expand.html");
    const AdRequester::AdMap ad = fetchAd("b", R"({"type":"ad","adType":"banner","contentType":"rich-media",
        "richMediaStandard":"mraid","content":")" + page + "\"}");
    RichMediaView view(&m_listener, false, 0, 400, 320, 50, 1.0f);
    view.load(ad);
    ASSERT_TRUE(runUntil([&] { return view.isReady(); }));
    ASSERT_TRUE(view.show("b"));
    Kelvane::Platform::WebViewWindow* window = view.getWebView()->controller().webView();
    EXPECT_EQ(window->EvaluateScript("log.join()"), "ready inline");
    window->EvaluateScript("document.getElementById('banner').click(); 0");
    ASSERT_TRUE(runUntil([&] { return heard("EXPANDED 'b'"); }));
    window->EvaluateScript("document.getElementById('banner').click(); 0");
    ASSERT_TRUE(runUntil([&] { return window->EvaluateScript("log.join()") == "ready inline,state expanded,state default"; }));
    EXPECT_EQ(window->GetFrame().height, 50.0);
}

TEST_F(CreativesTest, PlainPagesReportTheirLinksAndAnMraidBannerResizes)
{
    struct Case {
        const char* file;
        const char* adType;
        const char* expected; // the listener's last line after the tap
    };
    const Case cases[] = {
        {"inline_banner.html", "banner", "link https://example.test/offer"},
        {"interstitial.html", "interstitial", "link https://example.test/season"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_listener.log.clear();
        RichMediaView view(&m_listener, false, 0, 400, 320, 50, 1.0f);
        view.load({{"type", "ad"}, {"adType", c.adType}, {"contentType", "rich-media"}, {"content", upload(c.file)}});
        ASSERT_TRUE(runUntil([&] { return view.isReady(); }));
        ASSERT_TRUE(view.show("p"));
        view.getWebView()->controller().webView()->EvaluateScript("document.getElementById('go').click(); 0");
        ASSERT_TRUE(runUntil([&] { return heard(c.expected); })) << ::testing::PrintToString(m_listener.log);
    }

    RichMediaView banner(&m_listener, false, 0, 400, 320, 50, 1.0f);
    banner.load({{"type", "ad"}, {"adType", "banner"}, {"contentType", "rich-media"}, {"richMediaStandard", "mraid"},
                 {"content", upload("mraid_resize.html")}});
    ASSERT_TRUE(runUntil([&] { return banner.isReady(); }));
    ASSERT_TRUE(banner.show("b"));
    Kelvane::Platform::WebViewWindow* window = banner.getWebView()->controller().webView();
    window->EvaluateScript("document.getElementById('banner').click(); 0");
    ASSERT_TRUE(runUntil([&] { return window->EvaluateScript("mraid.getState()") == "resized"; }));
    EXPECT_EQ(window->GetFrame().height, 250.0);
    EXPECT_EQ(window->EvaluateScript("log.join()"), "size 320x50,size 320x250,state resized");
}

TEST_F(CreativesTest, AContainerLoadedByScriptElementIsWrappedWithoutFill)
{
    const std::string content = creative("mraid_script_element.html");
    ASSERT_TRUE(RichMediaView::loadsMraidScript(content));
    RichMediaView view(&m_listener, false, 0, 0, 320, 50, 1.0f);
    view.load({{"type", "ad"}, {"adType", "interstitial"}, {"contentType", "inline-rich-media"},
               {"richMediaStandard", "mraid"}, {"content", content}});
    ASSERT_TRUE(runUntil([&] { return view.isReady(); }));
    Kelvane::Platform::WebViewWindow* window = view.getWebView()->controller().webView();
    EXPECT_EQ(window->EvaluateScript("document.querySelectorAll('table').length"), "0");
    EXPECT_EQ(window->EvaluateScript("String(window.ready)"), "true") << "the injected container answered";
}

// The news feeds' adverts of our own that a backend with adverts switched on answers: our page
// with its picture, and the picture alone, load and show with their impression. The backend is
// one of the test's own over plain HTTP, which the web engine loads from.
TEST_F(CreativesTest, TheBackendsHouseNewsFeedsShowOurPageAndPicture)
{
    testsupport::LocalBackendServer house(testsupport::LocalBackendServer::Transport::Http);
    ASSERT_TRUE(house.start());
    const std::string token = AdvertsOnForANewPlayer(house);
    ASSERT_FALSE(token.empty());
    for (const std::string placement : {"NewsFeed.pause", "NewsFeed.xp"}) {
        SCOPED_TRACE(placement);
        const auto answer = house.client()->Post("/ads/1.0/ad", {{"Zumel-Access-Token", token}}, "ctx=" + placement,
                                                 "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer && answer->status == 200);
        const util::JSON advert = util::JSON::parse(answer->body);
        View::Fields fields;
        for (const auto& [name, value] : advert.asObject())
            fields[name] = value.asString();
        m_listener.log.clear();
        RichMediaView view(&m_listener, true, 0, 400, 320, 100, 1.0f);
        view.load(fields);
        ASSERT_TRUE(runUntil([&] { return view.isReady(); }));
        ASSERT_TRUE(view.show(placement));
        EXPECT_TRUE(heard("impression  " + placement)) << ::testing::PrintToString(m_listener.log);
        auto* window = view.getWebView()->controller().webView();
        // The picture is the page's image or, under the pause page's words, its backdrop.
        EXPECT_TRUE(runUntil([&] {
            return window->EvaluateScript(
                       "(function() { var b = getComputedStyle(document.body).backgroundImage.match(/url\\(\"?([^\")]*)/);"
                       " var i = document.images[0] || (b && Object.assign(new Image(), {src: b[1]}));"
                       " return String(!!i && i.complete && i.naturalWidth); })()")
                   == "520";
        })) << "our picture shows";
    }
}

// The ads manager of the player over the backend, showing what it serves; the placements'
// states are written down as "placement state", and the ads' clock and timers move only when
// the case moves them.
class AdsDisplayTest : public CreativesTest {
protected:
    void TearDown() override
    {
        m_ads.reset();
        CreativesTest::TearDown();
    }
    Ads::Impl& make()
    {
        m_ads = std::make_unique<Ads>(m_session);
        m_ads->setStateListener([this](const std::string& _placement, Ads::State _state) {
            m_log.push_back(_placement + " " + std::to_string(_state));
        });
        Ads::Impl& manager = m_ads->manager();
        manager.setClock([this] { return m_now; });
        EXPECT_TRUE(runUntil([&] { return manager.getConfig().isReady(); }));
        return manager;
    }
    // A banner of the placement's own frame, fetched and loaded.
    void loadBanner(const std::string& _placement)
    {
        m_ads->loadInRect(_placement, 0, 400, 320, 100);
        EXPECT_TRUE(reached(_placement, Ads::READY)) << _placement;
    }
    bool reached(const std::string& _placement, Ads::State _state)
    {
        return runUntil([&] { return m_ads->getState(_placement) == _state; });
    }
    // Waits for the page's own events only: the ads' timers stand still meanwhile.
    bool turned(const std::string& _placement, Ads::State _state)
    {
        return runUntil([&] { return m_ads->getState(_placement) == _state; });
    }
    // Whole seconds pass for the ads' clock and timers; a timer due now runs on the next update,
    // which follows at once.
    void advance(int32_t _seconds)
    {
        m_now += int64_t(_seconds) * 1000;
        lang::event::EventProcessor::updateDefault(float(_seconds));
        lang::event::EventProcessor::updateDefault(0.0f);
        RunLoop::Main().Drain();
    }
    bool shown(Ads::Impl& _manager, const std::string& _placement)
    {
        const Ad* ad = _manager.find(_placement);
        return ad != nullptr && ad->view && ad->view->isShown();
    }

    std::unique_ptr<Ads> m_ads;
    std::vector<std::string> m_log;
    int64_t m_now = 1000000;
};

// The pause page the backend serves of its own comes and goes while it is asked for: on screen
// for its display time, away for its interval, then back; a show soon after any ad went away
// waits out the rest of the interval.
TEST_F(AdsDisplayTest, TheBackendsPausePageCyclesOnAndOffScreen)
{
    testsupport::LocalBackendServer house(testsupport::LocalBackendServer::Transport::Http);
    ASSERT_TRUE(house.start());
    const std::string token = AdvertsOnForANewPlayer(house);
    ASSERT_FALSE(token.empty());
    const auto answer = house.client()->Post("/ads/1.0/ad", {{"Zumel-Access-Token", token}}, "ctx=NewsFeed.pause",
                                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer && answer->status == 200);
    // The player's backend serves the house answer as it stands; its page comes from the house.
    setFixtures("NewsFeed.pause", "[" + answer->body + "]");
    Ads::Impl& manager = make();
    loadBanner("NewsFeed.pause");
    const Ad& page = *manager.find("NewsFeed.pause");
    ASSERT_EQ(page.field("adDisplaySeconds"), "30");
    ASSERT_EQ(page.field("adDisplayIntervalSeconds"), "60");

    ASSERT_TRUE(m_ads->show("NewsFeed.pause"));
    ASSERT_TRUE(turned("NewsFeed.pause", Ads::SHOWN));
    advance(29);
    EXPECT_TRUE(shown(manager, "NewsFeed.pause")) << "29 s on screen";
    advance(1);
    ASSERT_TRUE(turned("NewsFeed.pause", Ads::HIDDEN)) << "hidden after 30 s";
    advance(59);
    EXPECT_FALSE(shown(manager, "NewsFeed.pause")) << "59 s away";
    advance(1);
    ASSERT_TRUE(turned("NewsFeed.pause", Ads::SHOWN)) << "back after 60 s";
    EXPECT_TRUE(page.bannerCycle);

    // The host takes it away; asked for again 20 s later, it waits the 40 s left.
    m_ads->hide("NewsFeed.pause");
    ASSERT_TRUE(turned("NewsFeed.pause", Ads::HIDDEN));
    advance(20);
    EXPECT_FALSE(m_ads->show("NewsFeed.pause"));
    advance(39);
    EXPECT_FALSE(shown(manager, "NewsFeed.pause"));
    advance(1);
    ASSERT_TRUE(turned("NewsFeed.pause", Ads::SHOWN)) << "shown when the interval is over";
}

// An ad of a higher priority takes the screen from a cycling banner, which then stays away; one
// of the same priority is refused and leaves the banner where it is.
TEST_F(AdsDisplayTest, AHigherPriorityTakesTheScreenAndAnEqualOneDoesNot)
{
    setFixtures("Banner", R"([{"type":"ad","adType":"banner","contentType":"inline-rich-media","content":"<p>b</p>",)"
                          R"("priority":"1","adDisplaySeconds":"30","adDisplayIntervalSeconds":"60"}])");
    setFixtures("Equal", R"([{"type":"ad","adType":"banner","contentType":"inline-rich-media","content":"<p>e</p>",)"
                         R"("priority":"1"}])");
    setFixtures("Higher", R"([{"type":"ad","adType":"interstitial","contentType":"inline-rich-media",)"
                          R"("content":"<p>h</p>","priority":"5"}])");
    Ads::Impl& manager = make();
    for (const char* placement : {"Banner", "Equal", "Higher"})
        loadBanner(placement);
    ASSERT_TRUE(m_ads->show("Banner"));
    ASSERT_TRUE(turned("Banner", Ads::SHOWN));

    EXPECT_FALSE(m_ads->show("Equal"));
    EXPECT_TRUE(shown(manager, "Banner"));
    EXPECT_EQ(m_ads->getState("Equal"), Ads::READY);

    EXPECT_TRUE(m_ads->show("Higher"));
    EXPECT_TRUE(turned("Higher", Ads::SHOWN));
    EXPECT_TRUE(turned("Banner", Ads::HIDDEN));
    EXPECT_FALSE(manager.find("Banner")->bannerCycle);
    advance(120);
    EXPECT_FALSE(shown(manager, "Banner")) << "its cycle ended with the hide";
}

} // namespace
} // namespace zcs::ads
