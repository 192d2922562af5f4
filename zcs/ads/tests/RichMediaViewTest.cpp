/*
 * Loads ads into a RichMediaView on a real web page and checks what the page and the listener saw.
 * Three static helpers, wrapHtml, imagePage and loadsMraidScript, are compared directly on
 * strings. The other cases mostly start with ready(), which pumps until the load has settled, then
 * show the view, run script in its page and compare the listener's log. That log is shared by the
 * whole case, so cases clear it before the steps whose exact entries and order they check.
 */
#include "zcs/ads/OstrelWebViewController.h"
#include "zcs/ads/RichMediaView.h"
#include "zcs/ads/tests/AdsTesting.h"
#include "zcs/ads/tests/WebPageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zcs::ads {
namespace {

using testing::Log;

class RichMediaViewTest : public testing::WebPageFixture {
protected:
    // A view loaded with the ad, ready; _rect non-zero makes a banner there.
    std::unique_ptr<RichMediaView> ready(View::Fields _fields)
    {
        auto view = std::make_unique<RichMediaView>(&m_listener, false, 0, 0, 320, 50, 1.0f);
        _fields.emplace("type", "ad");
        _fields.emplace("adType", "interstitial");
        view->load(_fields);
        // A load that fails stops loading without becoming ready, so the wait ends on either
        // outcome instead of running to its limit; the next expectation tells the two apart.
        EXPECT_TRUE(pumpUntil([&] { return view->isReady() || !view->isLoading(); }));
        EXPECT_TRUE(view->isReady());
        return view;
    }
    // Results come back as text, so numbers are compared as strings, such as "0" for a length.
    static std::string evaluate(RichMediaView& _view, const std::string& _script)
    {
        return _view.getWebView()->controller().webView()->EvaluateScript(_script);
    }
    bool heard(const std::string& _entry) const
    {
        return std::find(m_listener.log.begin(), m_listener.log.end(), _entry) != m_listener.log.end();
    }

    testing::RecordingViewListener m_listener;
};

TEST_F(RichMediaViewTest, TheImagePageIsTheWrapperAroundALinkedImage)
{
    const std::string image = url("/ad.png");
    // The markup is compared byte for byte, so a change to the wrapper needs the same change here.
    // Passing true adds the 100% height and width to the html and body styles; passing false, as
    // below, leaves them out.
    EXPECT_EQ(RichMediaView::wrapHtml(*RichMediaView::imagePage("http://example.test/go", image), true),
              "<html><head><meta name=\"viewport\" content=\"initial-scale=1, user-scalable=no\" /><style "
              "type=\"text/css\">html{height:100%;width:100%;margin:0;padding:0;border:0;}body{height:100%;width:100%;"
              "margin:0;padding:0;border:0;-webkit-user-select:none;-webkit-touch-callout:none;-webkit-tap-highlight-"
              "color: rgba(0,0,0,0);}</style></head><body><table style='height:100%;width:100%;margin:0;padding:0;"
              "border:0'><tr><td style='vertical-align:midle;text-align:center'><a href=\"http://example.test/go\" "
              "target=\"_blank\"><img src=\"" + image + "\"/></a></td></tr></table></body></html>");
    EXPECT_EQ(RichMediaView::wrapHtml("x", false),
              "<html><head><meta name=\"viewport\" content=\"initial-scale=1, user-scalable=no\" /><style "
              "type=\"text/css\">html{margin:0;padding:0;border:0;}body{margin:0;padding:0;border:0;-webkit-user-"
              "select:none;-webkit-touch-callout:none;-webkit-tap-highlight-color: rgba(0,0,0,0);}</style></head>"
              "<body>x</body></html>");
    // Only web and cached images.
    for (const char* source : {"javascript:alert(1)", "file:///etc/passwd", "data:image/png;base64,AAAA"})
        EXPECT_FALSE(RichMediaView::imagePage("", source)) << source;
}

TEST_F(RichMediaViewTest, AnImageAdsLinkIsTextNeverScript)
{
    // Pasted in raw, this would close the href attribute and its tag, run the script, and open a
    // new link to swallow the rest of the markup.
    const std::string link = "\"><script>window.ran = 1;</script><a href=\"";
    auto view = ready({{"contentType", "image"}, {"content", url("/ad.png")}, {"link", link}});
    EXPECT_EQ(evaluate(*view, "typeof window.ran"), "undefined");
    // The parsed attribute must equal the original link exactly, so escaping may change the markup
    // but not the value.
    EXPECT_EQ(evaluate(*view, "document.querySelector('a').getAttribute('href')"), link);
    EXPECT_EQ(evaluate(*view, "document.querySelectorAll('script').length"), "0");
}

TEST_F(RichMediaViewTest, AnImageFromElsewhereFailsTheLoad)
{
    RichMediaView view(&m_listener, false, 0, 0, 320, 50, 1.0f);
    view.load({{"type", "ad"}, {"adType", "banner"}, {"contentType", "image"}, {"content", "javascript:alert(1)"}});
    // The log is read with no pumping in between, so a refused image has to be reported from
    // inside load().
    EXPECT_EQ(m_listener.log, Log{"FAILED ''"});
    EXPECT_FALSE(view.isLoading());
}

TEST_F(RichMediaViewTest, TheMraidScriptElementIsFoundOnlyWhereItLoads)
{
    const std::pair<const char*, bool> cases[] = {
        {"<script src=\"mraid.js\"></script><div>ad</div>", true},
        {"<script type='text/javascript' src='http://cdn.test/mraid.js'></script>", true},
        {"<div>uses mraid.js</div>", false},
        {"<script>var s = 'mraid.js';</script>", false},
        {"<img src=\"mraid.js\">", false},
        {"no markup", false},
    };
    for (const auto& [content, loads] : cases)
        EXPECT_EQ(RichMediaView::loadsMraidScript(content), loads) << content;
}

TEST_F(RichMediaViewTest, TrackedAdsCountOneImpressionPerShow)
{
    auto view = ready({{"contentType", "inline-rich-media"}, {"content", "<p>ad</p>"}, {"track", "true"}});
    for (int round = 0; round < 2; ++round) {
        m_listener.log.clear();
        // A second show while the view is up returns false and adds no impression. The second
        // round proves that dismissing makes the view ready to show and count again.
        ASSERT_TRUE(view->show("p"));
        EXPECT_FALSE(view->show("p"));
        view->getWebView()->dismiss(false);
        EXPECT_EQ(m_listener.log, (Log{"SHOWN 'p'", "impression  p", "HIDDEN 'p'"}));
    }
}

TEST_F(RichMediaViewTest, StoreLinksKeepThePageAndOtherLinksLeaveIt)
{
    auto view = ready({{"contentType", "inline-rich-media"}, {"content", "<p>ad</p>"}, {"storeId", "123"}});
    ASSERT_TRUE(view->show("p"));
    EXPECT_FALSE(view->hide("p")) << "a rich-media interstitial closes itself";
    OstrelWebViewController& page = view->getWebView()->controller();

    m_listener.log.clear();
    // Clicks a link built inside the page, so the request takes the page's own navigation path.
    // The address is pasted between single quotes and must not contain one; the closing 0 gives
    // the script a plain result.
    const auto tap = [&](const std::string& _url) {
        evaluate(*view, "var a = document.createElement('a'); a.href = '" + _url
                            + "'; document.body.appendChild(a); a.click(); 0");
    };
    tap("https://itunes.apple.com/app/id123");
    ASSERT_TRUE(pumpUntil([&] { return heard("store 123"); }));
    EXPECT_TRUE(page.isVisible());
    // The mail link must leave no entry. The web link tapped after it gives the wait something to
    // end on, and the exact log below then shows that nothing came from the first tap.
    tap("mailto:someone@example.test");
    tap("http://example.test/more");
    ASSERT_TRUE(pumpUntil([&] { return heard("link http://example.test/more"); })) << ::testing::PrintToString(m_listener.log);
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(m_listener.log, (Log{"store 123", "HIDDEN 'p'", "link http://example.test/more"}));
}

TEST_F(RichMediaViewTest, AnImageInterstitialCanBeHidden)
{
    auto view = ready({{"contentType", "image"}, {"content", url("/ad.png")}});
    ASSERT_TRUE(view->show("p"));
    EXPECT_TRUE(view->hide("p"));
    // hide() accepts the request at once, but the view may go later, so its disappearance is
    // pumped for.
    EXPECT_TRUE(pumpUntil([&] { return !view->isShown(); }));
}

} // namespace
} // namespace zcs::ads
