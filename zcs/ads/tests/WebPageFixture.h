#pragma once
#include "engine/Scenegraph/Node.h"
#include "platform/services/RunLoop.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "testsupport/LoopbackServer.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/tests/SharedDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace zcs::ads::testing {

// The pages the cases load, by path.
inline const std::map<std::string, std::string>& pages()
{
    static const std::map<std::string, std::string> kPages = {
        {"/plain.html", "<html><body><a id='l' href='/next.html'>next</a></body></html>"},
        {"/next.html", "<html><body>next</body></html>"},
        // Records what the MRAID container tells the page.
        {"/mraid.html", "<html><head><script>window.errors = []; window.states = [];"
                        "mraid.addEventListener('error', function (m, a) { errors.push(m + '|' + a); });"
                        "mraid.addEventListener('stateChange', function (s) { states.push(s); });"
                        "</script></head><body>ad</body></html>"},
        {"/part2.html", "<html><body>second part</body></html>"},
    };
    return kPages;
}

// One display, one page server and one game screen for the program; each case gets the run
// loop's manual clock for the page's timers.
class WebPageFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        io::setBundlePath(KELVANE_BUNDLE);
        s_server = new testsupport::LoopbackServer();
        s_server->server().Get(R"(/\w+\.html)", [](const httplib::Request& _request, httplib::Response& _response) {
            const auto page = pages().find(_request.path);
            if (page != pages().end())
                _response.set_content(page->second, "text/html");
            else
                _response.status = 404;
        });
        ASSERT_TRUE(s_server->start());
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(sharedDisplay().started()) << sharedDisplay().error();
        AdsUtils::setRootLayerHook([this] { return m_screen.Get(); });
        Kelvane::Platform::RunLoop::Main().UseManualClock(1000.0);
    }
    void TearDown() override
    {
        Kelvane::Platform::RunLoop::Main().UseManualClock(std::nullopt);
        AdsUtils::setRootLayerHook(nullptr);
    }

    static std::string url(const std::string& _path) { return s_server->url(_path); }
    // Runs the run loop (the page's events) until the condition holds, for at most a minute: the
    // limit only catches a hang, and a page takes many seconds on a loaded machine.
    static bool pumpUntil(const std::function<bool()>& _condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!_condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Kelvane::Platform::RunLoop::Main().Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    static inline testsupport::LoopbackServer* s_server = nullptr;
    const Kelvane::Engine::SharedPtr<Kelvane::Engine::Node> m_screen{new Kelvane::Engine::Node()};
};

} // namespace zcs::ads::testing
