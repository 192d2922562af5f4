/*
 * Shared support for the ads tests: a fixture that controls time and clears static state, and
 * recorders that turn callbacks into lines of text. Tests derive from AdsFixture, hand a recorder
 * to the code under test, call advance() to let timed work happen, and compare the recorder's log
 * with the expected lines. Since a log is one ordered list, such a comparison checks the order and
 * number of callbacks as well as their arguments.
 */
#pragma once
#include "platform/ads/AdNetwork.h"
#include "platform/services/RunLoop.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "zcs/ads/AdColonySdk.h"
#include "engine/Scenegraph/Node.h"
#include "zcs/ads/AdsSdkInterface.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/UnityAdsSdk.h"
#include "zcs/ads/View.h"
#include "zcs/ads/VungleSdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zcs::ads::testing {

using Kelvane::Platform::AdNetwork;
using Log = std::vector<std::string>;

// Every network, adapter class and clock starts each test afresh: the networks' run loop on a
// manual clock, the watchdog's event processor stepped by hand.
class AdsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what earlier code in the same process may have left in the static state, before
        // the clock is set to zero.
        forgetAll();
        Kelvane::Platform::RunLoop::Main().UseManualClock(0.0);
    }
    void TearDown() override
    {
        forgetAll();
        // An empty optional ends manual mode. Without it, later tests in the process would wait on
        // a clock that nobody moves.
        Kelvane::Platform::RunLoop::Main().UseManualClock(std::nullopt);
    }
    // Leaves the clock alone, so a test can also call it between the passes of a loop. Configured
    // zones and the two delegates are static and would otherwise carry over from one pass to the
    // next.
    static void forgetAll()
    {
        AdNetwork::ResetAll();
        AdColonySdk::forgetConfiguredZones();
        UnityAdsStaticDelegate::destroy();
        GlobalVungleDelegate::destroy();
    }
    // Both clocks move on, in quarter seconds.
    static void advance(double _seconds)
    {
        constexpr double kStep = 0.25;
        // Time moves in whole steps, so other lengths round up: 1.25 makes five steps, while 0.3
        // makes two and moves the clocks by 0.5. The small tolerance keeps a length a hair above a
        // multiple of 0.25 from costing an extra step.
        for (double passed = 0.0; passed < _seconds - 1e-9; passed += kStep) {
            // The run loop goes first, so a network answer due in this step is delivered before
            // the watchdog's time moves on.
            Kelvane::Platform::RunLoop::Main().AdvanceClock(kStep);
            lang::event::EventProcessor::updateDefault(float(kStep));
        }
    }
};

// Stands in for the toolkit's text node: it keeps what it is told.
class RecordingLabel : public Kelvane::Engine::Node {
public:
    RecordingLabel(std::string _text, int32_t _size) : text(std::move(_text)), size(_size) {}
    // Records the position without passing it to the base class, so read centre rather than the
    // node's own position.
    void SetPosition(const Kelvane::Engine::Vec2& _position) override { centre = _position; }

    // Makes the ads' labels of these until the hooks are set again.
    static void install()
    {
        AdsUtils::setLabelHooks({[](const std::string& _text, int32_t _size) { return new RecordingLabel(_text, _size); },
                                 [](Kelvane::Engine::Node* _label, const std::string& _text) {
                                     // The cast holds only for labels made by the hook above.
                                     // Labels created under other hooks must not be updated while
                                     // these are installed.
                                     static_cast<RecordingLabel*>(_label)->text = _text;
                                 }});
    }

    std::string text;
    int32_t size;
    Kelvane::Engine::Vec2 centre;
};

// What an adapter reported, as "ready 1", "error -3", "error 7 text", "shown", "hidden 0", "click".
class RecordingDelegate : public AdsSdkInterfaceDelegate {
public:
    void onAdReady(bool _ready) override { log.push_back(std::string("ready ") + (_ready ? "1" : "0")); }
    void onAdError(int32_t _code) override { log.push_back("error " + std::to_string(_code)); }
    // The message is appended, so the log shows which of the two error callbacks was used: "error
    // 7" or "error 7 text".
    void onAdError(int32_t _code, const std::string& _message) override
    {
        log.push_back("error " + std::to_string(_code) + " " + _message);
    }
    void onAdShown() override { log.push_back("shown"); }
    void onAdHidden(bool _completed) override { log.push_back(std::string("hidden ") + (_completed ? "1" : "0")); }
    void onClick() override { log.push_back("click"); }
    void onAdSizeChanged(int32_t _width, int32_t _height) override
    {
        log.push_back("size " + std::to_string(_width) + "x" + std::to_string(_height));
    }
    Log log;
};

// What a view told the ads manager, as "READY ''", "videoCompleted 100 p", "error -5 watchdog".
class RecordingViewListener : public ViewListener {
public:
    // The quotes make an empty placement visible, as in "READY ''". The view itself is not logged,
    // so reports from two views sharing a listener cannot be told apart.
    void stateChanged(View*, View::State _state, const std::string& _placement) override
    {
        log.push_back(std::string(View::stateName(_state)) + " '" + _placement + "'");
    }
    void sizeChanged(View*, int32_t _width, int32_t _height, const std::string&) override
    {
        log.push_back("size " + std::to_string(_width) + "x" + std::to_string(_height));
    }
    void clicked(View*, const std::string& _linkId, const std::string&) override { log.push_back("clicked " + _linkId); }
    // Logs the percent alone; the texts passed with it are dropped, so a test cannot check them
    // here.
    void videoClicked(View*, int32_t _percent, const std::string&, const std::string&) override
    {
        log.push_back("videoClicked " + std::to_string(_percent));
    }
    void impressionShown(View*, const std::string& _adId, const std::string& _placement) override
    {
        log.push_back("impression " + _adId + " " + _placement);
    }
    void videoCompleted(View*, int32_t _percent, const std::string& _adId, const std::string& _placement) override
    {
        log.push_back("videoCompleted " + std::to_string(_percent) + " " + _adId + " " + _placement);
    }
    void track3rdParty(View*, const std::string& _url, const std::string&) override { log.push_back("track " + _url); }
    // The flag and the last text are left out of the line, so a wrong value in either goes
    // unnoticed by log comparisons.
    void linkClicked(View*, const std::string& _url, bool, const std::string&) override { log.push_back("link " + _url); }
    void errorOccurred(View*, int32_t _code, const std::string& _message) override
    {
        log.push_back("error " + std::to_string(_code) + " " + _message);
    }
    void openAppStoreRequested(const std::string& _storeId) override { log.push_back("store " + _storeId); }
    // Grows until a test clears it; neither loading another view nor forgetAll() empties it.
    Log log;
};

} // namespace zcs::ads::testing
