/*
 * Drives AdsSdkView through load, show and hide, and compares what its listener heard with an
 * exact, ordered log. A test builds the view's fields, queues network steps with AddStep where it
 * wants a particular answer, loads the view and then moves time with advance(), since answers
 * arrive as the clocks move. The fixture's listener collects the reports of each view a test
 * makes, so tests with several cases clear the log between them. The tests at the end call
 * AdsSdk's static helpers directly, with no view or clock.
 */
#include "zcs/ads/AdsSdk.h"
#include "zcs/ads/AdsSdkView.h"
#include "zcs/ads/tests/AdsTesting.h"

#include <gtest/gtest.h>

namespace zcs::ads {
namespace {

using testing::AdNetwork;
using testing::Log;

View::Fields adFields(const std::string& _sdk, bool _rewardable)
{
    // sdkConfig is a JSON array with one entry per SDK. The name is spliced in unescaped, so it
    // must not hold quotes or backslashes.
    View::Fields fields{{"type", "otherSDK"},
                        {"adType", "interstitial"},
                        {"sdkConfig", R"([{"sdk":")" + _sdk
                                          + R"(","adId":"ad1","linkId":"l1","config":{"appId":"app","zoneId":"Z"}}])"}};
    if (_rewardable)
        fields["rewardable"] = "true";
    return fields;
}

class AdsSdkViewTest : public testing::AdsFixture {
protected:
    testing::RecordingViewListener m_listener;
    // Holds the listener's address, so the listener is declared first: it is built before the view
    // and destroyed after it.
    AdsSdkView m_view{&m_listener};
};

TEST_F(AdsSdkViewTest, AnInterstitialShowsOnceCountsItsImpressionAndIsHidden)
{
    View::Fields fields = adFields("AdColony", false);
    fields["sessionDepth"] = "3";
    EXPECT_TRUE(AdsSdkView::canShow(fields));
    m_view.load(fields);
    EXPECT_TRUE(m_view.isLoading());
    EXPECT_EQ(m_view.getAdKind(), 0u);
    // The entry's config object, with the session depth and SDK version merged in and the keys
    // sorted. adId and linkId stay out of it and come back in the listener's reports instead.
    EXPECT_EQ(m_view.getSdkConfig(), R"({"appId":"app","sessionDepth":"3","zoneId":"Z","zumelSdkVersion":"4.7.0"})");
    EXPECT_FALSE(m_view.show("p")) << "nothing is ready yet";
    advance(1.25);
    EXPECT_TRUE(m_view.isReady());

    EXPECT_TRUE(m_view.show("p"));
    EXPECT_FALSE(m_view.show("p")) << "shown already";
    EXPECT_FALSE(m_view.hide("p")) << "only banners are hidden by the host";
    advance(0.25);
    EXPECT_TRUE(m_view.isShown());
    // An interstitial stays up until its card is closed, so HIDDEN can enter the log only after
    // this call.
    AdNetwork::CloseCard();
    EXPECT_EQ(m_listener.log, (Log{"READY ''", "impression ad1 p", "SHOWN 'p'", "HIDDEN 'p'"}));
    EXPECT_TRUE(m_view.placement.empty());
    EXPECT_GE(m_view.hiddenAt, m_view.shownAt);
}

TEST_F(AdsSdkViewTest, TheHostHidesABannerEvenWhenNothingShows)
{
    View::Fields fields = adFields("AdColony", false);
    fields["adType"] = "banner";
    m_view.load(fields);
    EXPECT_EQ(m_view.getAdKind(), 1u);
    // A banner's hide() returns true before it is even ready, yet reports nothing: the final log
    // holds a single HIDDEN, from the second call.
    EXPECT_TRUE(m_view.hide("p"));
    advance(1.25);
    ASSERT_TRUE(m_view.show("p"));
    advance(0.25);
    EXPECT_TRUE(m_view.hide("p"));
    EXPECT_FALSE(m_view.isShown());
    EXPECT_EQ(m_listener.log, (Log{"READY ''", "impression ad1 p", "SHOWN 'p'", "HIDDEN 'p'"}));
}

TEST_F(AdsSdkViewTest, ARewardedAdReportsHowFarItRanBeforeItIsHidden)
{
    for (const bool completed : {true, false}) {
        forgetAll();
        m_listener.log.clear();
        AdNetwork& network = AdNetwork::Named("FBAudienceNetwork");
        network.AddStep(AdNetwork::Event::Ready);
        network.AddStep(AdNetwork::Event::Shown);
        // Without this step the ad closes early and the percent reported is 0 instead of 100.
        if (completed)
            network.AddStep(AdNetwork::Event::Completed, 1.0);
        network.AddStep(AdNetwork::Event::Hidden, 1.0);
        AdsSdkView view(&m_listener);
        view.load(adFields("FBAudienceNetwork", true));
        EXPECT_EQ(view.getAdKind(), 2u);
        advance(0.25);
        ASSERT_TRUE(view.show("p"));
        EXPECT_FALSE(view.hide("p"));
        // Long enough for both one-second steps, even if they run one after the other.
        advance(3.0);
        const std::string percent = completed ? "100" : "0";
        EXPECT_EQ(m_listener.log, (Log{"READY ''", "SHOWN 'p'", "videoCompleted " + percent + " ad1 p", "HIDDEN 'p'"}))
            << "completed " << completed;
        EXPECT_FALSE(view.isReady());
    }
}

TEST_F(AdsSdkViewTest, AnAdHiddenWithoutBeingShownFails)
{
    AdNetwork& network = AdNetwork::Named("AdColony");
    network.AddStep(AdNetwork::Event::Ready);
    // show() still returns true, because the failure comes half a second later. The log then has
    // FAILED without SHOWN, impression or HIDDEN, and the network's code and message do not reach
    // the listener.
    network.AddStep(AdNetwork::Event::ShowError, 0.5, 12, "cannot play");
    m_view.load(adFields("AdColony", false));
    advance(0.25);
    ASSERT_TRUE(m_view.show("p"));
    advance(1.0);
    EXPECT_EQ(m_listener.log, (Log{"READY ''", "FAILED ''"}));
    EXPECT_FALSE(m_view.isShown());
}

TEST_F(AdsSdkViewTest, ALoadWithoutAnswerIsPokedOnceByTheWatchdogAndFails)
{
    AdNetwork::Named("AdColony").AddStep(AdNetwork::Event::Silent);
    m_view.load(adFields("AdColony", false));
    // 59 s passes without a report and 60.5 s does not, which places the watchdog's limit between
    // the two.
    advance(59.0);
    EXPECT_TRUE(m_listener.log.empty());
    EXPECT_TRUE(m_view.isLoading());
    advance(1.5);
    EXPECT_EQ(m_listener.log, (Log{"error -5 watchdog", "FAILED ''"}));
    EXPECT_FALSE(m_view.isLoading());
    advance(120.0);
    EXPECT_EQ(m_listener.log.size(), 2u) << "poked once";
}

TEST_F(AdsSdkViewTest, AnAdapterOutsideTheTableIsNoSuchSdk)
{
    // "AdColonySdk" fails as a configured name although findFactory() knows it: configurations say
    // "AdColony", the table uses the class name.
    for (const char* name : {"Frobnicator", "", "../AdColony", "AdColonySdk"}) {
        m_listener.log.clear();
        AdsSdkView view(&m_listener);
        view.load(adFields(name, false));
        EXPECT_EQ(m_listener.log, (Log{"error -7 no such sdk", "FAILED ''"})) << '"' << name << '"';
    }
    EXPECT_EQ(AdsSdk::findFactory("AdColonySdk"), &AdColonySdk::createSdk);
}

TEST_F(AdsSdkViewTest, ConfigurationsThatCannotLoadReportAsThePartSays)
{
    View::Fields noType = adFields("AdColony", false);
    noType.erase("adType");
    m_view.load(noType);
    View::Fields otherType = adFields("AdColony", false);
    otherType["adType"] = "video";
    m_view.load(otherType);
    EXPECT_TRUE(m_listener.log.empty()) << "nothing loads, nothing is reported";

    // Unlike a missing or unknown adType, an empty SDK list does report FAILED, but with no error
    // line before it.
    View::Fields empty = adFields("AdColony", false);
    empty["sdkConfig"] = "[]";
    m_view.load(empty);
    EXPECT_EQ(m_listener.log, (Log{"FAILED ''"}));

    m_listener.log.clear();
    View::Fields broken = adFields("AdColony", false);
    // adId is a number where a text is expected. It comes last, so the name and config are already
    // read and the load still reaches READY; moving it forward would change what the test covers.
    broken["sdkConfig"] = R"([{"sdk":"AdColony","config":{"appId":"app","zoneId":"Z"},"adId":5}])";
    m_view.load(broken);
    EXPECT_EQ(m_view.getSdkName(), "AdColony") << "what was read before the bad member stands";
    advance(1.25);
    EXPECT_EQ(m_listener.log, (Log{"READY ''"}));
}

TEST(AdsSdk, EveryErrorCodeHasItsName)
{
    // Besides the ten named codes, the table tries both neighbours of the range, a positive code
    // and INT32_MIN, whose negation does not fit in 32 bits.
    const struct {
        int32_t code;
        const char* name;
    } cases[] = {{-1, "internal error"}, {-2, "invalid config"}, {-3, "no fill"},      {-4, "expired"},
                 {-5, "watchdog"},       {-6, "loading failed"}, {-7, "no such sdk"},  {-8, "parse error"},
                 {-9, "show failed"},    {-10, "vast load failed"}, {0, "unknown"},    {-11, "unknown"},
                 {3, "unknown"},         {INT32_MIN, "unknown"}};
    for (const auto& item : cases)
        EXPECT_STREQ(AdsSdk::errorName(item.code), item.name) << item.code;
}

TEST(AdsSdk, TheConfigurationObjectBecomesTexts)
{
    // Nested arrays are kept as JSON text, and numbers and booleans become their spelling. A top
    // level that is not an object, or broken JSON, gives an empty map.
    EXPECT_EQ(AdsSdk::parseConfig(R"({"appId":"a1","zones":["A","B"],"depth":3,"on":true})"),
              (AdsSdkInterface::Parameters{{"appId", "a1"}, {"zones", R"(["A","B"])"}, {"depth", "3"}, {"on", "true"}}));
    EXPECT_TRUE(AdsSdk::parseConfig("[1]").empty());
    EXPECT_TRUE(AdsSdk::parseConfig("{").empty());
}

} // namespace
} // namespace zcs::ads
