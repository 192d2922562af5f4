/*
 * Drives one real web view on an X display against a loopback HTTP server and checks how the
 * controller handles loads, page messages, link clicks, fades, focus, bundle pages and frames. The
 * display, server and controller live for the whole suite, so the current page, alpha and frame
 * carry over from one test to the next, while each test attaches a fresh Observer whose records
 * start empty. Results come back through the main run loop: a test triggers something, pumps the
 * loop until the observer has recorded it, then compares the records. A test that depends on the
 * bridge page loads it first.
 */
#include "platform/services/PercentEncoding.h"
#include "platform/services/RunLoop.h"
#include "platform/services/tests/OpenerRecord.h"
#include "platform/webview/WebViewNative.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/pf/webview/QWWebViewController.h"
#include "testsupport/LoopbackServer.h"
#include "testsupport/XWindows.h"
#include "testsupport/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Kelvane::Platform::RunLoop;
using Kelvane::Platform::WebViewWindow;
using Kelvane::Platform::Testing::OpenerRecord;

// Writes down what the controller reports and answers link questions with a set decision.
struct Observer : pf::WebViewListener {
    // The cast only yields a distinct non-null pointer to compare with. It does not point to a
    // real WebView, so nothing may dereference it.
    Observer() : pf::WebViewListener(reinterpret_cast<pf::WebView*>(this)) {}
    void onPageLoaded(bool _success, const std::string& _title, pf::WebView* _view) override
    {
        EXPECT_EQ(_view, webView());
        // Outcome and title share one string, so a single comparison such as "ok Bridge" checks
        // both.
        loads.push_back((_success ? "ok " : "failed ") + _title);
    }
    int32_t shouldLoadUrl(const std::string& _url, pf::WebView*) override
    {
        asked.push_back(_url);
        return decision;
    }
    void onScriptMessage(const std::string& _message, pf::WebView*) override { messages.push_back(_message); }

    std::vector<std::string> loads;
    std::vector<std::string> asked;
    std::vector<std::string> messages;
    int32_t decision = LOAD;
};

// The page creates the namespace itself, with its own onVisibilityChanged. The tests then read
// version and call hide on the same object, so the native script has to add to what is there and
// not replace it.
const char kBridgePage[] = R"(<html><head><title>Bridge</title></head><body>
<a id="away" href="/other.html">other</a>
<a id="foreign" href="FOREIGN">foreign</a>
<script>
Zumel = {Platform: {WebView: {onVisibilityChanged: function(v) { callNativeFunction('visible:' + v); }}}};
</script></body></html>)";

// One X server, one page server and one web view for the whole program: the web engine's
// processes start once.
class WebViewControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_display = new testsupport::XvfbDisplay();
        s_server = new testsupport::LoopbackServer();
        s_server->server().Get("/bridge.html", [](const httplib::Request&, httplib::Response& _response) {
            std::string page = kBridgePage;
            // Origins compare the host as written, so this address is foreign to pages loaded
            // through url() although the same server answers it. The link is filled in per
            // request, when the port is known; 7 is the length of "FOREIGN".
            page.replace(page.find("FOREIGN"), 7, "http://localhost:" + std::to_string(s_server->port()) + "/other.html");
            _response.set_content(page, "text/html");
        });
        s_server->server().Get("/other.html", [](const httplib::Request&, httplib::Response& _response) {
            _response.set_content("<html><head><title>Other</title></head><body>other</body></html>", "text/html");
        });
        s_server->server().Get("/slow.html", [](const httplib::Request&, httplib::Response& _response) {
            // Raised before the reply is held back, so a test that sees it knows the request is in
            // flight and unanswered. It is atomic because the handler runs outside the test's
            // thread.
            s_slowRequested = true;
            s_server->holdUntilStopped(std::chrono::seconds(10));
            _response.set_content("<html><head><title>Slow</title></head></html>", "text/html");
        });
        ASSERT_TRUE(s_server->start());
        s_controller = new pf::QWWebViewController({10, 20, 300, 200}, false);
    }
    static void TearDownTestSuite()
    {
        // The controller goes first, while the server its page came from and the display its
        // window is on still exist. The display goes last.
        delete s_controller;
        s_server->stop();
        delete s_server;
        delete s_display;
    }
    void SetUp() override
    {
        // The display is checked before the view because webView() is null without one. That call
        // also makes the native view if no earlier test has.
        ASSERT_TRUE(s_display->started()) << s_display->error();
        ASSERT_NE(s_controller->webView(), nullptr);
        s_controller->setWebViewObserver(&m_observer);
    }
    // The observer is part of the test object and dies with it, while the controller lives on and
    // does not own it. Without the reset a late load result would reach a dead object.
    void TearDown() override { s_controller->setWebViewObserver(nullptr); }

    // Runs the main run loop (and with it the web view's events) until the condition
    // holds; the default is a minute, which a loaded machine never needs.
    template <class Condition>
    static bool PumpUntil(Condition _condition, double _seconds = 60.0)
    {
        // The deadline uses the steady clock and not the run loop's, so it still runs out if a
        // test has put the loop on a manual clock.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds);
        while (!_condition() && std::chrono::steady_clock::now() < end) {
            RunLoop::Main().Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asked once more after the loop, so an event handled in the last pass before the deadline
        // still counts. A condition that is always false turns the call into a plain wait of the
        // given length.
        return _condition();
    }
    bool Load(const std::string& _path, const std::string& _title)
    {
        // The count is taken before the load starts, so results recorded earlier in the test
        // cannot satisfy the wait. Load returns false on a timeout as well as on a failed load or
        // another title.
        const std::size_t before = m_observer.loads.size();
        s_controller->loadUrl(s_server->url(_path));
        return PumpUntil([&] { return m_observer.loads.size() > before; }) && m_observer.loads.back() == "ok " + _title;
    }

    static inline testsupport::XvfbDisplay* s_display = nullptr;
    static inline testsupport::LoopbackServer* s_server = nullptr;
    static inline std::atomic<bool> s_slowRequested{false};
    static inline pf::QWWebViewController* s_controller = nullptr;
    Observer m_observer;
};

TEST_F(WebViewControllerTest, TheBridgeNamespaceScriptDefinesTheShowAndHideFunctions)
{
    // The dotted name is built up one level at a time, each behind a typeof guard, so objects the
    // page already has are kept. The function is static and needs no page.
    EXPECT_EQ(pf::QWWebViewController::buildNativeInterfaceScript("Zumel.Platform.WebView", {"show", "hide"}, 1),
              "if (typeof(Zumel) == 'undefined') { Zumel = {}; };\n"
              "if (typeof(Zumel.Platform) == 'undefined') { Zumel.Platform = {}; };\n"
              "if (typeof(Zumel.Platform.WebView) == 'undefined') { Zumel.Platform.WebView = {}; };\n"
              "Zumel.Platform.WebView.version = 1;\n"
              "Zumel.Platform.WebView.show = function() { callWebViewFunction('Zumel.Platform.WebView.show');};\n"
              "Zumel.Platform.WebView.hide = function() { callWebViewFunction('Zumel.Platform.WebView.hide');};\n");
}

TEST_F(WebViewControllerTest, APageMessageArrivesUnescapedAndThePageStays)
{
    ASSERT_TRUE(Load("/bridge.html", "Bridge"));
    EXPECT_EQ(s_controller->executeJavaScript("Zumel.Platform.WebView.version"), "1");
    // "a%20b" arrives as "a b". "%zz" is no valid escape and arrives as an empty message, so the
    // observer is still called twice.
    s_controller->executeJavaScript("callNativeFunction('a%20b'); callNativeFunction('%zz')");
    ASSERT_TRUE(PumpUntil([&] { return m_observer.messages.size() == 2; }));
    EXPECT_EQ(m_observer.messages, (std::vector<std::string>{"a b", ""}));
    // The address is unchanged and no link question was asked: a page message is not treated as a
    // navigation.
    EXPECT_EQ(s_controller->webView()->GetUrl(), s_server->url("/bridge.html"));
    EXPECT_TRUE(m_observer.asked.empty());
}

TEST_F(WebViewControllerTest, ThePagesHideHidesTheViewAndThePageHearsItFromATimer)
{
    ASSERT_TRUE(Load("/bridge.html", "Bridge"));
    // The manual clock makes the 0.5 s fade exact: at 0.25 s alpha is 0.25 / 0.5 = 0.5, and at
    // 0.55 s the fade is past its end and alpha stops at 1.0.
    RunLoop::Main().UseManualClock(0.0);
    s_controller->show();
    RunLoop::Main().AdvanceClock(0.25);
    RunLoop::Main().Drain();
    EXPECT_NEAR(s_controller->webView()->GetAlpha(), 0.5, 1e-9);
    RunLoop::Main().AdvanceClock(0.3);
    RunLoop::Main().Drain();
    // Back to the real clock before waiting for the page. Nothing between the two switches may
    // leave the test early, or later tests would inherit a run loop whose time stands still.
    RunLoop::Main().UseManualClock(std::nullopt);
    EXPECT_EQ(s_controller->webView()->GetAlpha(), 1.0);
    EXPECT_TRUE(s_controller->webView()->IsShown());
    ASSERT_TRUE(PumpUntil([&] { return m_observer.messages.size() == 1; }));

    s_controller->executeJavaScript("Zumel.Platform.WebView.hide()");
    // The page hears of the change from a timer after its own script, so once this message is in,
    // the hide itself has already run.
    ASSERT_TRUE(PumpUntil([&] { return m_observer.messages.size() == 2; }));
    EXPECT_EQ(m_observer.messages, (std::vector<std::string>{"visible:true", "visible:false"}));
    EXPECT_EQ(s_controller->webView()->GetAlpha(), 0.0);
    EXPECT_FALSE(s_controller->webView()->IsShown());
}

// A view shown and brought to the front leaves the keyboard focus with the game's window: without
// it the game stops its frames, and with them the pump that runs the view's events, which would
// leave the view undrawn and the game deaf to the player.
TEST_F(WebViewControllerTest, AViewBroughtToTheFrontLeavesTheKeyboardFocusWithTheGamesWindow)
{
    // Takes the focus before the view is raised, so that the check below can tell whether raising
    // the view took it away.
    const testsupport::FocusedWindow game;
    ASSERT_EQ(game.error(), "");
    ASSERT_TRUE(Load("/bridge.html", "Bridge"));
    WebViewWindow* view = s_controller->webView();
    view->SetAlpha(1.0);
    view->BringToFront();
    // A script's answer runs the view's events, its requests to the X server among them.
    EXPECT_EQ(s_controller->executeJavaScript("Zumel.Platform.WebView.version"), "1");
    EXPECT_TRUE(view->IsShown());
    EXPECT_TRUE(game.hasFocus());
    // The view is shared, so it is made invisible again for the tests that follow.
    view->SetAlpha(0.0);
}

// The module gives the libraries loaded with it nothing but its entry: the web engine keeps its
// own copy of the standard library's shared-pointer release, where a sanitized module's copy
// would take the engine's objects for broken ones and stop the game.
TEST_F(WebViewControllerTest, TheWebEngineKeepsItsOwnCopiesOfTheStandardLibrarysCode)
{
    // The module is looked for beside the running executable, which /proc/self/exe links to.
    const std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / Kelvane::Platform::kWebViewModuleFile;
    // RTLD_NOLOAD returns a handle only if the module is already loaded, so the test examines the
    // copy in use and never loads one itself.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr) << "the module is loaded with the first view";
    // A lookup through the handle searches the module first and then its dependencies. If the
    // module exported this function, its own copy would be found and the file names below would
    // match.
    void* release = dlsym(module, "_ZNSt16_Sp_counted_baseILN9__gnu_cxx12_Lock_policyE2EE24_M_release_last_use_coldEv");
    Dl_info found{};
    const bool named = release != nullptr && dladdr(release, &found) != 0;
    // Drops the reference dlopen took, before the assertion that could return early.
    dlclose(module);
    ASSERT_TRUE(named) << "the web engine's copy";
    EXPECT_NE(std::filesystem::path(found.dli_fname).filename(), path.filename());
}

TEST_F(WebViewControllerTest, LinkClicksAskTheObserverAndOpenExternalStaysOnThePage)
{
    ASSERT_TRUE(Load("/bridge.html", "Bridge"));
    OpenerRecord record;
    m_observer.decision = pf::WebViewListener::OPEN_EXTERNAL;
    s_controller->executeJavaScript("document.getElementById('away').click()");
    // Checked without pumping: by the time the script's answer is back, the click has been decided
    // and the address handed to the opener.
    EXPECT_EQ(record.Lines(), std::vector<std::string>{s_server->url("/other.html")});
    EXPECT_EQ(m_observer.asked, std::vector<std::string>{s_server->url("/other.html")});
    // A navigation that must not happen gives nothing to wait for, so the loop runs for a fixed
    // 0.3 s to let a wrong one show itself.
    PumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(s_controller->webView()->GetUrl(), s_server->url("/bridge.html"));

    m_observer.decision = pf::WebViewListener::BLOCK;
    s_controller->executeJavaScript("document.getElementById('away').click()");
    PumpUntil([&] { return m_observer.asked.size() == 2; });
    PumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(s_controller->webView()->GetUrl(), s_server->url("/bridge.html"));

    // A reload is no link click: the observer is not asked.
    const std::size_t loads = m_observer.loads.size();
    s_controller->reload();
    ASSERT_TRUE(PumpUntil([&] { return m_observer.loads.size() > loads; }));
    EXPECT_EQ(m_observer.asked.size(), 2u);
}

TEST_F(WebViewControllerTest, APageOfAnotherOriginGetsNoBridge)
{
    ASSERT_TRUE(Load("/bridge.html", "Bridge"));
    const std::size_t loads = m_observer.loads.size();
    // The observer's default decision is LOAD, so this click really leaves for the other origin.
    s_controller->executeJavaScript("document.getElementById('foreign').click()");
    ASSERT_TRUE(PumpUntil([&] { return m_observer.loads.size() > loads; }));
    EXPECT_EQ(m_observer.loads.back(), "ok Other");
    EXPECT_EQ(s_controller->executeJavaScript("typeof callNativeFunction"), "undefined");
    // Posting straight to the handler, even with the right text, reaches nothing.
    s_controller->executeJavaScript("window.webkit.messageHandlers.kelvane.postMessage('" +
                                    s_controller->webView()->GetBridgeToken() + "js-call:x')");
    PumpUntil([] { return false; }, 0.3);
    EXPECT_TRUE(m_observer.messages.empty());
}

TEST_F(WebViewControllerTest, ACancelledLoadCountsAsSuccessWithThePageTitle)
{
    ASSERT_TRUE(Load("/bridge.html", "Bridge"));
    const std::size_t loads = m_observer.loads.size();
    // The flag is shared by the suite, so a value left from an earlier request would end the wait
    // below too soon.
    s_slowRequested = false;
    s_controller->loadUrl(s_server->url("/slow.html"));
    ASSERT_TRUE(PumpUntil([] { return s_slowRequested.load(); }));
    // The server has the request but has sent no page, so the bridge page is still the current one
    // and its title is what gets reported.
    s_controller->webView()->StopLoading();
    ASSERT_TRUE(PumpUntil([&] { return m_observer.loads.size() > loads; }));
    EXPECT_EQ(m_observer.loads.back(), "ok Bridge");
}

TEST_F(WebViewControllerTest, BundlePagesLoadWithTheirOwnAddressAndFramesMoveAtOnceWithoutADuration)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path bundle = std::filesystem::temp_directory_path() / ("bundle-" + std::to_string(getpid()));
    std::filesystem::create_directories(bundle / "web");
    std::ofstream(bundle / "web" / "help.html") << "<html><head><title>Help</title></head><body>h</body></html>";
    // The byte 0xFF never occurs in UTF-8, so this file exists but cannot be read as text.
    std::ofstream(bundle / "bad.html") << "<title>\xFF</title>";
    io::setBundlePath(bundle.string());

    const std::size_t loads = m_observer.loads.size();
    // The first two calls load nothing, so the result waited for is that of help.html. Its path
    // splits into directory "web", name "help" and type "html"; "bad.html" has no directory.
    s_controller->loadLocalUrl("bad.html");
    s_controller->loadLocalUrl("web/missing.html");
    s_controller->loadLocalUrl("web/help.html");
    ASSERT_TRUE(PumpUntil([&] { return m_observer.loads.size() > loads; }));
    EXPECT_EQ(m_observer.loads.back(), "ok Help");
    // The address escapes what a path may hold and an address may not, such as a temporary
    // folder's spaces.
    EXPECT_EQ(s_controller->webView()->GetUrl(),
              "file://" + Kelvane::Platform::PercentEscape((bundle / "web" / "help.html").string(), "/"));
    // A page from the bundle gets the bridge as a served page does.
    s_controller->executeJavaScript("callNativeFunction('local')");
    ASSERT_TRUE(PumpUntil([&] { return !m_observer.messages.empty(); }));
    EXPECT_EQ(m_observer.messages.front(), "local");

    s_controller->resizeWithFrame({5, 6, 100, 50}, 0.0);
    EXPECT_EQ(s_controller->webView()->GetFrame().width, 100.0);
    // Moving keeps the size and resizing keeps the position, so the two calls together give 40,
    // 30, 120, 80.
    s_controller->relocateWithPoint(40, 30);
    s_controller->resize(120, 80);
    const WebViewWindow::Rect frame = s_controller->webView()->GetFrame();
    EXPECT_EQ((std::vector<double>{frame.x, frame.y, frame.width, frame.height}), (std::vector<double>{40, 30, 120, 80}));
    std::filesystem::remove_all(bundle);
}

} // namespace
