/*
 * Drives OstrelWebViewController, with and without a loaded page, and checks its delegate calls
 * and its visible state. Recorder turns the calls into strings in order of arrival; loaded()
 * brings up a page and evaluate() runs script in it. Commands sent by a page arrive through the
 * run loop, so cases wait with pumpUntil() before reading results. Close-button delays, auto-hide
 * and animations stand on the fixture's manual clock and move with AdvanceClock().
 */
#include "platform/services/RunLoop.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/OstrelWebViewController.h"
#include "zcs/ads/tests/WebPageFixture.h"
#include "zcs/core/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zcs::ads {
namespace {

using Kelvane::Platform::RunLoop;

struct Recorder : OstrelWebViewControllerDelegate {
    std::vector<std::string> events;
    void onWebViewPageLoaded(bool _ok) override { events.push_back(_ok ? "loaded" : "failed"); }
    void onWebViewLinkClicked(const std::string& _url) override { events.push_back("link " + _url); }
    void onZumelTrackEvent(const std::string& _type, const std::string& _id) override
    {
        // The brackets mark where the id begins and ends, so an empty id or a stray space would
        // show in a comparison.
        events.push_back("track " + _type + " [" + _id + "]");
    }
    void onVideoEnded(const std::string& _id, float) override { events.push_back("videoEnded " + _id); }
    void onVideoStarted() override { events.push_back("videoStarted"); }
    void onOpenAppStore(const std::string& _id) override { events.push_back("store " + _id); }
    void onWebViewExpanded() override { events.push_back("expanded"); }
    void onWebViewCollapsed() override { events.push_back("collapsed"); }
    void onWebViewHidden() override { events.push_back("hidden"); }
    // Compares whole strings and stays true once the event has come. Waiting for a repeat needs
    // the events cleared first.
    bool heard(const std::string& _event) const
    {
        return std::find(events.begin(), events.end(), _event) != events.end();
    }
};

class WebViewControllerTest : public testing::WebPageFixture {
protected:
    // A page of the server loaded into a controller; _rect makes it inline.
    std::unique_ptr<OstrelWebViewController> loaded(const std::string& _path, const std::string& _standard,
                                                    const std::string& _properties = "",
                                                    const int32_t* _rect = nullptr)
    {
        // Everything is set before load(). The script in the head of mraid.html calls
        // mraid.addEventListener while the page is being parsed, so the standard's bridge must
        // already be there.
        auto controller = std::make_unique<OstrelWebViewController>(&m_recorder, false);
        controller->setUIProperties(_properties);
        controller->setRichMediaStandard(_standard);
        if (_rect != nullptr)
            controller->setRect(_rect[0], _rect[1], _rect[2], _rect[3]);
        controller->load(url(_path));
        // "loaded" stays in m_recorder, so this wait is good for one page per case. On a timeout
        // the case is marked failed but still gets its controller.
        EXPECT_TRUE(pumpUntil([&] { return m_recorder.heard("loaded"); })) << _path;
        return controller;
    }
    static std::string evaluate(OstrelWebViewController& _controller, const std::string& _script)
    {
        // Gives the script's last value as text. Scripts run only for their effect end in 0 to
        // have a plain result.
        return _controller.webView()->EvaluateScript(_script);
    }

    // A fixture member, so it outlives the controllers that cases hold as locals and that report
    // to it.
    Recorder m_recorder;
};

TEST_F(WebViewControllerTest, CloseButtonAndAutoHideFollowTheProperties)
{
    struct Case {
        const char* properties;
        double closeAfter; // < 0: never
    };
    // In the last row the wrong type stops the reading before "userClosable": false is reached.
    // The delay stays 0 and the page stays closable, so the button shows at once, unlike in the
    // row above it.
    const Case cases[] = {
        {R"({"minViewTimeSeconds": 5, "userClosable": true})", 5.0},
        {R"({"minViewTimeSeconds": 0})", 0.0},
        {R"({"minViewTimeSeconds": 5, "userClosable": false})", -1.0},
        {R"({"minViewTimeSeconds": "five", "userClosable": false})", 0.0}, // the fault stops the read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        OstrelWebViewController page(&m_recorder, false);
        page.setUIProperties(c.properties);
        page.present();
        ASSERT_TRUE(page.isVisible());
        EXPECT_EQ(page.closeButton().shown, c.closeAfter == 0.0);
        // The clock stands at 4.9 after this step and at 5.1 after the next, one check on each
        // side of the 5-second limit. A closeAfter of 0 passes at all three checks, and -1 at
        // none.
        RunLoop::Main().AdvanceClock(4.9);
        EXPECT_EQ(page.closeButton().shown, c.closeAfter == 0.0);
        RunLoop::Main().AdvanceClock(0.2);
        EXPECT_EQ(page.closeButton().shown, c.closeAfter >= 0.0);
        page.dismissAnimated(false);
    }
}

TEST_F(WebViewControllerTest, AutoHideClosesThePageUnlessItWasTapped)
{
    for (const bool tapped : {false, true}) {
        // The two rounds share one recorder, and the untapped round leaves a "hidden" behind.
        m_recorder.events.clear();
        OstrelWebViewController page(&m_recorder, false);
        page.setUIProperties(R"({"autoHideSeconds": 10})");
        page.present();
        if (tapped)
            page.onPageTapped();
        // Advancing by exactly the ten seconds is enough for the timer to fire.
        RunLoop::Main().AdvanceClock(10.0);
        EXPECT_EQ(page.isVisible(), tapped);
        EXPECT_EQ(m_recorder.heard("hidden"), !tapped);
        // The tapped page stays up, so it is dismissed by hand. Both rounds then end with a single
        // "hidden".
        if (tapped)
            page.dismissAnimated(false);
        EXPECT_EQ(m_recorder.events, std::vector<std::string>{"hidden"}) << "hidden once, tapped " << tapped;
    }
}

TEST_F(WebViewControllerTest, AnInlinePageGetsNoCloseButtonAndLeavesOnceDismissed)
{
    OstrelWebViewController page(&m_recorder, false);
    // Without a rectangle these properties would show the button at once. The setRect() below
    // makes the page inline, and that overrides them.
    page.setUIProperties(R"({"minViewTimeSeconds": 0, "userClosable": true, "animation": "fade"})");
    page.setRect(10, 20, 320, 50);
    EXPECT_FALSE(page.isClosable());
    page.present();
    RunLoop::Main().AdvanceClock(30.0);
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(page.closeButton().shown);
    EXPECT_EQ(page.webView()->GetFrame().x, 10.0);
    page.dismissAnimated(true);
    EXPECT_TRUE(page.isVisible()) << "fading out";
    // The fade runs on the manual clock. The page counts as visible, and "hidden" is not reported,
    // until it has finished.
    RunLoop::Main().AdvanceClock(0.3);
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(m_recorder.events, std::vector<std::string>{"hidden"});
}

TEST_F(WebViewControllerTest, ALinkTapIsReportedAndAScriptNavigationLoads)
{
    auto page = loaded("/plain.html", "");
    evaluate(*page, "document.getElementById('l').click(); 0");
    ASSERT_TRUE(pumpUntil([&] { return m_recorder.heard("link " + url("/next.html")); }));
    // The tap only reaches the delegate as an absolute address. The page itself stays where it
    // was.
    EXPECT_EQ(page->webView()->GetUrl(), url("/plain.html"));
    evaluate(*page, "location.href = '/next.html'; 0");
    // The address may change before the new page is complete, so the end of loading is awaited as
    // well.
    EXPECT_TRUE(pumpUntil([&] { return page->webView()->GetUrl() == url("/next.html") && !page->webView()->IsLoading(); }));
}

TEST_F(WebViewControllerTest, PublisherBridgeCommandsReachTheDelegateDecodedOnce)
{
    auto page = loaded("/plain.html", "zumel");
    page->present();
    // "%2541" shows how often the id is decoded: once gives "%41", twice would give "A". The
    // number 123 arrives as text, and the unknown command leaves no event.
    evaluate(*page, "Zumel.Hivelet.Ads.trackClick('a%20b'); Zumel.Hivelet.Ads.openAppStore(123);"
                    "Zumel.Hivelet.Ads.trackCustom('%2541'); callNativeFunction('launchRockets'); 0");
    ASSERT_TRUE(pumpUntil([&] { return m_recorder.heard("track custom [%41]"); }));
    EXPECT_EQ(m_recorder.events,
              (std::vector<std::string>{"loaded", "track click [a b]", "store 123", "track custom [%41]"}));
    evaluate(*page, "Zumel.Hivelet.Ads.close(); 0");
    ASSERT_TRUE(pumpUntil([&] { return m_recorder.heard("hidden"); }));
    EXPECT_FALSE(page->isVisible());
}

TEST_F(WebViewControllerTest, APageWithoutAStandardSendsNoCommands)
{
    auto page = loaded("/plain.html", "");
    page->present();
    EXPECT_EQ(evaluate(*page, "typeof Zumel"), "undefined");
    // The close button's call is the one the page still has; the command before it is dropped.
    evaluate(*page, "window.__kelvaneCommand('track?type=click&id=x'); window.__kelvaneClose(); 0");
    ASSERT_TRUE(pumpUntil([&] { return m_recorder.heard("hidden"); }));
    // The command was sent before the close, so had it been kept it would stand ahead of "hidden"
    // here.
    EXPECT_EQ(m_recorder.events, (std::vector<std::string>{"loaded", "hidden"}));
}

// Adds cases for the MRAID bridge: resize, expand, open and close, and the states a page and its
// controller go through.
class MraidTest : public WebViewControllerTest {
protected:
    std::unique_ptr<OstrelWebViewController> inlineAd()
    {
        // Left, top, width and height. Later checks for x 30 and width 320 go back to these
        // numbers.
        static const int32_t kRect[] = {30, 40, 320, 50};
        auto page = loaded("/mraid.html", "mraid", "", kRect);
        page->present();
        EXPECT_EQ(evaluate(*page, "mraid.getState()"), "default");
        return page;
    }
};

TEST_F(MraidTest, ResizeNeedsValidPropertiesAndStaysOnScreen)
{
    auto page = inlineAd();
    evaluate(*page, "mraid.resize(); mraid.setResizeProperties({width: 40, height: 60}); 0");
    // The page's listener stores "message|action" for each error. Resizing with nothing set fails
    // first, then a width of 40 is turned down.
    EXPECT_EQ(evaluate(*page, "errors.join('\\n')"), "Resize properties are not set|resize\n"
                                                     "Value of property width<40> is not valid type.|setResizeProperties");
    // The rejected call stored nothing: the width still reads as unset.
    EXPECT_EQ(evaluate(*page, "String(mraid.getResizeProperties().width)"), "-1");

    evaluate(*page, "mraid.setResizeProperties({width: 100000, height: 60, offsetX: -50, offsetY: 0,"
                    " allowOffscreen: false, customClosePosition: 'bottom-left'}); mraid.resize(); 0");
    // The command comes through the run loop. The width of 100000 is then cut to the screen and
    // the offset of -50 pulled to 0, because allowOffscreen is false.
    ASSERT_TRUE(pumpUntil([&] { return page->mraidState() == OstrelWebViewController::kMraidResized; }));
    const int32_t screenWidth = std::max(Platform::getScreenWidth(), Platform::getScreenHeight());
    EXPECT_EQ(page->frame().x, 0.0);
    EXPECT_EQ(page->frame().width, screenWidth);
    EXPECT_EQ(page->closeGravity(), OstrelWebViewController::kBottom | OstrelWebViewController::kLeft);
    // A resized ad has its button shown but marked invisible, while an expanded one has it
    // visible.
    EXPECT_TRUE(page->closeButton().shown && page->closeButton().invisible);
    // The page hears of the new state after the controller has it, so it needs a wait of its own.
    EXPECT_TRUE(pumpUntil([&] { return evaluate(*page, "mraid.getState()") == "resized"; }));

    // The offsets place the ad from the origin, not from where the inline ad stood (30, 40).
    evaluate(*page,
             "mraid.setResizeProperties({width: 100, height: 60, offsetX: 10, offsetY: 20,"
             " allowOffscreen: false}); mraid.resize(); 0");
    // The state is already resized from the first call, so the new width is what shows that the
    // second one was carried out.
    ASSERT_TRUE(pumpUntil([&] { return page->frame().width == 100.0; }));
    EXPECT_EQ(page->frame().x, 10.0);
    EXPECT_EQ(page->frame().y, 20.0);

    // Closing a resized ad hides it.
    evaluate(*page, "mraid.close(); 0");
    ASSERT_TRUE(pumpUntil([&] { return page->mraidState() == OstrelWebViewController::kMraidHidden; }));
    // The state turns to hidden first. The clock is moved on so that the slide can finish before
    // the "hidden" event is checked.
    RunLoop::Main().AdvanceClock(0.7); // the slide out
    EXPECT_TRUE(m_recorder.heard("hidden"));
    EXPECT_EQ(page->mraidState(), OstrelWebViewController::kMraidHidden);
}

TEST_F(MraidTest, ExpandWithAUrlOpensASecondPageAndClosingItCollapses)
{
    auto page = inlineAd();
    evaluate(*page, "mraid.expand('" + url("/part2.html") + "'); 0");
    ASSERT_TRUE(pumpUntil([&] { return page->mraidSecondPart() != nullptr; }));
    // A borrowed pointer to the second page. It is not used again once the close below has
    // collapsed the ad.
    OstrelWebViewController* second = page->mraidSecondPart();
    EXPECT_TRUE(second->isFullScreen());
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(second->closeButton().shown);
    ASSERT_TRUE(pumpUntil([&] { return second->isLoaded(); }));
    EXPECT_EQ(second->mraidState(), OstrelWebViewController::kMraidExpanded);
    EXPECT_EQ(evaluate(*second, "mraid.getState()"), "expanded");
    // Both controllers are in the expanded state: the first keeps it for as long as its second
    // page is open.
    EXPECT_EQ(page->mraidState(), OstrelWebViewController::kMraidExpanded);

    evaluate(*second, "mraid.close(); 0");
    ASSERT_TRUE(pumpUntil([&] { return m_recorder.heard("collapsed"); }));
    EXPECT_EQ(page->mraidState(), OstrelWebViewController::kMraidDefault);
    // "loaded" is there once, so the second page's loading is not passed on to the delegate.
    EXPECT_EQ(m_recorder.events, (std::vector<std::string>{"loaded", "expanded", "collapsed"}));
    EXPECT_TRUE(pumpUntil([&] { return evaluate(*page, "states.join()") == "expanded,default"; }));
}

TEST_F(MraidTest, ExpandWithoutAUrlFillsTheScreenUntilTheCloseButton)
{
    auto page = inlineAd();
    evaluate(*page, "mraid.expand(); 0");
    ASSERT_TRUE(pumpUntil([&] { return m_recorder.heard("expanded"); }));
    EXPECT_EQ(page->frame().width, Platform::getScreenWidth());
    EXPECT_TRUE(page->closeButton().shown);
    EXPECT_FALSE(page->closeButton().invisible);
    // Called directly, so its effects can be checked without pumping. Closing an expanded ad
    // returns it to its inline rectangle and leaves it visible.
    page->onCloseClicked();
    EXPECT_EQ(page->frame().x, 30.0);
    EXPECT_EQ(page->frame().width, 320.0);
    EXPECT_FALSE(page->closeButton().shown);
    EXPECT_TRUE(m_recorder.heard("collapsed"));
    EXPECT_TRUE(page->isVisible());
}

TEST_F(MraidTest, AFullScreenPageDoesNotExpand)
{
    // No rectangle is given, which makes the page full screen and its placement "interstitial".
    auto page = loaded("/mraid.html", "mraid");
    page->present();
    EXPECT_EQ(evaluate(*page, "mraid.getPlacementType()"), "interstitial");
    // The open command follows the expand, so once its link is heard the expand has had its turn
    // and the missing "expanded" means it was ignored. The "&" and "=" must come through the
    // command intact.
    evaluate(*page, "mraid.expand(); mraid.open('http://x.test/a?b=1&c=2'); 0");
    ASSERT_TRUE(pumpUntil([&] { return m_recorder.heard("link http://x.test/a?b=1&c=2"); }));
    EXPECT_FALSE(m_recorder.heard("expanded"));
    EXPECT_EQ(page->mraidState(), OstrelWebViewController::kMraidDefault);
}

} // namespace
} // namespace zcs::ads
