/*
 * Drives an embedded browser controller and a store-page view the way their host would, then reads
 * back what they show and report. Page loads finish on their own time, so tests poll for them with
 * pumpUntil; showing and hiding follow the run loop's clock, which tests push forward one
 * transition at a time. Each browser test gets a fresh controller whose hide callback bumps a
 * counter, so a missing or repeated report shows up as a wrong number. An OpenerRecord made before
 * the action collects the addresses passed on for opening outside.
 */
#include "platform/services/tests/OpenerRecord.h"
#include "zcs/ads/AppStoreView.h"
#include "zcs/ads/OstrelBrowserController.h"
#include "zcs/ads/tests/WebPageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zcs::ads {
namespace {

using Kelvane::Platform::RunLoop;
using Kelvane::Platform::Testing::OpenerRecord;

// A port of this machine that nothing listens on.
int closedPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port makes bind pick a free one, which getsockname then writes back here. The
    // socket never listens, so a connection to that port is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    // The port is stored in network byte order; without ntohs, 8080 would read as 36895 on a
    // little-endian machine.
    return ntohs(address.sin_port);
}

class BrowserTest : public testing::WebPageFixture {
protected:
    void SetUp() override
    {
        WebPageFixture::SetUp();
        m_browser = std::make_unique<OstrelBrowserController>([this] { ++m_hidden; });
    }
    void TearDown() override
    {
        // The controller goes before the fixture it was built on, and while the counter its
        // callback writes to still exists.
        m_browser.reset();
        WebPageFixture::TearDown();
    }
    // An ASSERT in here leaves this helper, not the calling test, which carries on with the
    // failure recorded.
    void presentAndSettle()
    {
        m_browser->present();
        RunLoop::Main().AdvanceClock(OstrelBrowserController::kTransitionSeconds);
        ASSERT_FALSE(m_browser->isTransitioning());
    }

    std::unique_ptr<OstrelBrowserController> m_browser;
    int m_hidden = 0;
};

TEST_F(BrowserTest, ATextWithoutASchemeLoadsBehindHttp)
{
    const std::string text = url("/next.html").substr(std::char_traits<char>::length("http://"));
    m_browser->load(text);
    ASSERT_TRUE(pumpUntil([&] { return m_browser->webView()->GetUrl() == url("/next.html"); }));
    // The controller reports the text as it was given, while the web view holds the full address.
    EXPECT_EQ(m_browser->url(), text);
    EXPECT_TRUE(pumpUntil([&] { return m_browser->pendingLoads() == 0; }));
}

TEST_F(BrowserTest, ADismissalDuringThePresentationClosesOnceItHasAppeared)
{
    m_browser->present();
    EXPECT_TRUE(m_browser->isTransitioning());
    // A dismissal in mid-transition is held back: the first clock step ends the appearance and
    // starts the leaving, the second ends the leaving and fires the callback.
    m_browser->dismiss();
    EXPECT_TRUE(m_browser->isPresented());
    RunLoop::Main().AdvanceClock(OstrelBrowserController::kTransitionSeconds);
    EXPECT_TRUE(m_browser->isPresented()) << "leaving";
    EXPECT_EQ(m_hidden, 0);
    RunLoop::Main().AdvanceClock(OstrelBrowserController::kTransitionSeconds);
    EXPECT_FALSE(m_browser->isPresented());
    EXPECT_EQ(m_hidden, 1);
    // Ten more seconds would bring out a late second report.
    RunLoop::Main().AdvanceClock(10.0);
    EXPECT_EQ(m_hidden, 1);

    // It can be shown again; its tool bar's close button closes it.
    presentAndSettle();
    // The tool bar is a page too; a click sent before its script has loaded would find no handler.
    ASSERT_TRUE(pumpUntil([&] { return m_browser->toolbarView()->EvaluateScript("typeof kelvaneDraw") == "function"; }));
    m_browser->toolbarView()->EvaluateScript("document.getElementById('close').click(); 0");
    ASSERT_TRUE(pumpUntil([&] { return m_browser->isTransitioning(); }));
    RunLoop::Main().AdvanceClock(OstrelBrowserController::kTransitionSeconds);
    EXPECT_EQ(m_hidden, 2);
}

TEST_F(BrowserTest, OnlyRealLoadFailuresRaiseTheAlertAndOnlyOnce)
{
    presentAndSettle();
    // Neither a cancelled load nor code 102 raises the alert.
    m_browser->didFailLoad(Kelvane::Platform::WebViewWindow::kCancelledError, "cancelled");
    m_browser->didFailLoad(102, "Frame load interrupted");
    EXPECT_EQ(m_browser->errorAlert(), "");
    m_browser->load("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    ASSERT_TRUE(pumpUntil([&] { return !m_browser->errorAlert().empty(); }));
    const std::string first = m_browser->errorAlert();
    // A failure that arrives while an alert is up leaves the first message in place.
    m_browser->didFailLoad(300, "another");
    EXPECT_EQ(m_browser->errorAlert(), first);
    m_browser->errorAlertDismissed();
    EXPECT_EQ(m_browser->errorAlert(), "");
}

TEST_F(BrowserTest, AScriptCannotHandAMailAddressToTheSystem)
{
    OpenerRecord opener;
    m_browser->load(url("/next.html"));
    presentAndSettle();
    // Waits until the page has settled, so the script below runs in next.html and not in a page
    // about to be replaced.
    ASSERT_TRUE(pumpUntil([&] { return m_browser->pendingLoads() == 0 && !m_browser->webView()->IsLoading(); }));
    m_browser->webView()->EvaluateScript("location.href = 'mailto:someone@example.test'; 0");
    EXPECT_FALSE(m_browser->shouldStartLoad("tel:123"));
    EXPECT_TRUE(opener.Lines(1).empty());
    EXPECT_EQ(m_browser->webView()->GetUrl(), url("/next.html"));
    EXPECT_TRUE(m_browser->isPresented());
}

TEST_F(BrowserTest, TheMenuOpensTheLinkOutsideOrCopiesIt)
{
    OpenerRecord opener;
    m_browser->load(url("/next.html"));
    presentAndSettle();
    m_browser->actionTapped();
    EXPECT_EQ(m_browser->actionSheet(), (std::vector<std::string>{"open outside", "Copy link", "Cancel"}));
    // Index 0 is "open outside"; choosing an entry also clears the sheet.
    m_browser->actionSheetClicked(0);
    EXPECT_TRUE(m_browser->actionSheet().empty());
    EXPECT_EQ(opener.Lines(1), std::vector<std::string>{url("/next.html")});
}

TEST(AppStoreView, EachStorePageOpensItsOwnAddressAndReportsItsEndOnce)
{
    OpenerRecord opener;
    int hidden[2] = {0, 0};
    AppStoreView first([&] { ++hidden[0]; });
    AppStoreView second([&] { ++hidden[1]; });
    first.load("123");
    // Text that is not a number opens the store page with id 0, which sorts ahead of 123 below.
    second.load("not a number");
    std::vector<std::string> opened = opener.Lines(2);
    std::sort(opened.begin(), opened.end()); // the two openers run side by side
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(OstrelAppStoreView::kDefaultStorePage) + "0",
                                                std::string(OstrelAppStoreView::kDefaultStorePage) + "123"}));
    EXPECT_TRUE(OpenerRecord::DrainUntil([&] { return hidden[0] == 1 && hidden[1] == 1; }));
    // Runs whatever is still queued, so a second report would be counted before the final checks.
    RunLoop::Main().Drain();
    EXPECT_EQ(hidden[0], 1);
    EXPECT_EQ(hidden[1], 1);
}

} // namespace
} // namespace zcs::ads
