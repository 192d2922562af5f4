/*
 * Runs the AdColony, Audience Network, Unity and Vungle adapters through their common interface
 * and compares what the delegate hears with expected lines. A test queues steps on a named
 * AdNetwork, builds and loads an adapter with make(), then lets time pass with advance() so that
 * the steps take effect. The delegate writes its calls to one log that the adapters of a test
 * share, so tests that loop over networks clear it between rounds. Where a network's earlier state
 * would disturb the next round, forgetAll() comes first, before new steps are queued. The last
 * test stands apart and checks what the analytics session start writes to the log.
 */
#include "zcs/ads/AdColonySdk.h"
#include "zcs/ads/FBAudienceNetworkSdk.h"
#include "zcs/ads/FlurrySdk.h"
#include "zcs/ads/UnityAdsSdk.h"
#include "zcs/ads/VungleSdk.h"
#include "tarnel/modules/lang/tests/CapturingLog.h"
#include "zcs/ads/tests/AdsTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zcs::ads {
namespace {

using testing::AdNetwork;
using testing::Log;
using Parameters = AdsSdkInterface::Parameters;

// One network behind its adapter class.
struct Network {
    const char* name;
    AdsSdkFactory create;
    // Passed on to the factory. The Audience Network factory returns null for 1, and make() uses
    // the adapter without a check, so a kind given here must be one the factory supports.
    int32_t kind;
};
// Tests pick entries by position: 0 AdColony, 1 Audience Network, 2 Unity, 3 Vungle. A new network
// belongs at the end, since a changed order would pair networks with the wrong expectations. The
// names are also the keys for AdNetwork::Named().
const Network kNetworks[] = {
    {"AdColony", &AdColonySdk::createSdk, 0},
    {"FBAudienceNetwork", &FBAudienceNetworkSdk::createSdk, 0},
    {"UnityAds", &UnityAdsSdk::createSdk, 0},
    {"Vungle", &VungleSdk::createSdk, 0},
};

class AdaptersTest : public testing::AdsFixture {
protected:
    // The delegate is set before load() because an adapter may report from inside load(), as the
    // zone list test shows by reading the log without letting time pass.
    std::unique_ptr<AdsSdkInterface> make(const Network& _network, const Parameters& _parameters)
    {
        std::unique_ptr<AdsSdkInterface> adapter = _network.create(_network.kind);
        adapter->setDelegate(&m_delegate);
        adapter->load(_parameters);
        return adapter;
    }
    testing::RecordingDelegate m_delegate;
};

TEST_F(AdaptersTest, MissingIdsAreAnInvalidConfiguration)
{
    for (const Network& network : kNetworks) {
        m_delegate.log.clear();
        // The Audience Network takes the app id as its placement when the zone is empty.
        const Parameters parameters = std::string(network.name) == "FBAudienceNetwork"
                                          ? Parameters{{"appId", ""}, {"zoneId", ""}}
                                          : Parameters{{"zoneId", "Z"}};
        auto adapter = make(network, parameters);
        // The wait gives a repeated or late report time to appear, which the exact comparison
        // would then catch.
        advance(5.0);
        EXPECT_EQ(m_delegate.log, (Log{"error -2", "ready 0"})) << network.name;
    }
}

TEST_F(AdaptersTest, AZoneListOfNoZoneIsAParseError)
{
    // Just the two networks whose adapters are tested with a list of zones. The list here holds
    // nothing but separators and blanks.
    for (const Network& network : {kNetworks[0], kNetworks[3]}) {
        m_delegate.log.clear();
        auto adapter = make(network, {{"appId", "app"}, {"zoneId", " , ,"}});
        EXPECT_EQ(m_delegate.log, (Log{"error -8", "ready 0"})) << network.name;
    }
}

TEST_F(AdaptersTest, TheFirstZoneOfAListIsTheAdaptersAndTheNetworkKnowsThemAll)
{
    // The leading comma makes an empty first entry. It is skipped and the blanks are trimmed, so
    // ", A, B" yields the zones A and B, with A as the adapter's own.
    auto colony = make(kNetworks[0], {{"appId", "app"}, {"zoneId", ", A, B"}});
    auto vungle = make(kNetworks[3], {{"appId", "app"}, {"zoneId", ", A, B"}});
    advance(1.5);
    EXPECT_EQ(static_cast<AdColonySdk&>(*colony).getZoneId(), "A");
    EXPECT_EQ(static_cast<VungleSdk&>(*vungle).getZoneId(), "A");
    for (const char* name : {"AdColony", "Vungle"}) {
        EXPECT_EQ(AdNetwork::Named(name).GetRecord().zones, (std::vector<std::string>{"A", "B"})) << name;
        EXPECT_EQ(AdNetwork::Named(name).GetRecord().appId, "app") << name;
    }
    // One line from each of the two adapters, in the one shared log.
    EXPECT_EQ(m_delegate.log, (Log{"ready 1", "ready 1"}));

    // A later AdColony adapter asks for its ad at once, without configuring again; a zone the
    // network was not configured with is an invalid configuration.
    auto second = make(kNetworks[0], {{"appId", "app"}, {"zoneId", "B"}});
    // One load came from the first adapter and one from this one, counted before any more time
    // passes.
    EXPECT_EQ(AdNetwork::Named("AdColony").GetRecord().loads, 2);
    auto unknown = make(kNetworks[0], {{"appId", "app"}, {"zoneId", "C"}});
    EXPECT_EQ(m_delegate.log, (Log{"ready 1", "ready 1", "error -2", "ready 0"}));
}

TEST_F(AdaptersTest, NoFillIsReportedOnce)
{
    const struct {
        const Network& network;
        Log expected;
    } cases[] = {
        {kNetworks[0], {"error -3", "ready 0"}},
        {kNetworks[1], {"error 1001 No fill", "ready 0"}},
        {kNetworks[2], {"error -3", "ready 0"}},
        {kNetworks[3], {"error -3", "ready 0"}},
    };
    // The Audience Network's own code and message come through unchanged (1001, "No fill"), while
    // the other three adapters report the common code -3.
    for (const auto& item : cases) {
        forgetAll();
        m_delegate.log.clear();
        AdNetwork::Named(item.network.name).AddStep(AdNetwork::Event::NoFill, 1.0, 1001, "No fill");
        auto adapter = make(item.network, {{"appId", "app"}, {"zoneId", "Z"}});
        // Far longer than the one second of the scripted step, so a second report would show up in
        // the log.
        advance(10.0);
        // Detached before the comparison, so the adapter's destruction at the end of the round
        // cannot write into the next round's log.
        adapter->setDelegate(nullptr);
        EXPECT_EQ(m_delegate.log, item.expected) << item.network.name;
    }
}

TEST_F(AdaptersTest, AWaitingUnityZoneIsPolledEveryTwoSeconds)
{
    AdNetwork::Named("UnityAds").AddStep(AdNetwork::Event::Disabled, 4.5);
    auto adapter = make(kNetworks[2], {{"appId", "app"}, {"zoneId", "Z"}, {"zumelSdkVersion", "4.7.0"}});
    auto& unity = static_cast<UnityAdsSdk&>(*adapter);
    EXPECT_TRUE(unity.isPolling());
    // Polls fall at 2, 4 and 6 s. The zone changes at 4.5 s, so at 5.75 s the poll at 4 s is still
    // the latest and nothing is reported; 0.5 s more passes the one at 6 s.
    advance(5.75);
    EXPECT_TRUE(m_delegate.log.empty()) << "the zone changed at 4.5 s; the poll at 6 s sees it";
    advance(0.5);
    EXPECT_EQ(m_delegate.log, (Log{"error -2", "ready 0"}));
    EXPECT_FALSE(unity.isPolling());
    // The adapter already reported that it is not ready, so the log keeps its two lines.
    unity.reportStateChanged(false);
    EXPECT_EQ(m_delegate.log.size(), 2u) << "the same readiness is not reported twice";
    const AdNetwork::Record& record = AdNetwork::Named("UnityAds").GetRecord();
    EXPECT_EQ(record.mediationName, "Zumel");
    EXPECT_EQ(record.mediationVersion, "4.7.0");
}

TEST_F(AdaptersTest, TheSessionDepthReachesTheNetwork)
{
    // Unity passes it once, with the next showing; Vungle with every play.
    const struct {
        const Network& network;
        std::vector<int32_t> ordinals;
    } cases[] = {{kNetworks[2], {3}}, {kNetworks[3], {3, 3}}};
    for (const auto& item : cases) {
        forgetAll();
        auto adapter = make(item.network, {{"appId", "app"}, {"zoneId", "Z"}, {"sessionDepth", "3"}});
        // Each round waits for the ad, queues the hide for this showing and lets 1.0 s pass,
        // longer than the 0.5 s until the hide. The first showing is therefore over before the
        // second ad is loaded.
        for (int showing = 0; showing < 2; ++showing) {
            advance(1.5);
            AdNetwork::Named(item.network.name).AddStep(AdNetwork::Event::Hidden, 0.5);
            adapter->present();
            advance(1.0);
            // The second showing needs an ad of its own, which the test loads directly on the
            // network.
            if (showing == 0)
                AdNetwork::Named(item.network.name).Load("Z", nullptr);
        }
        EXPECT_EQ(AdNetwork::Named(item.network.name).GetRecord().ordinals, item.ordinals) << item.network.name;
        adapter->setDelegate(nullptr);
    }
}

TEST_F(AdaptersTest, PresentingWithoutAnAdFailsToShow)
{
    const struct {
        const Network& network;
        Log expected;
    } cases[] = {
        {kNetworks[0], {"error -9", "hidden 0"}},
        {kNetworks[1], {"error -9", "hidden 0"}},
        {kNetworks[2], {"error -9", "hidden 0"}},
        {kNetworks[3], {"error -9", "ready 0"}}, // Vungle says not ready instead
    };
    for (const auto& item : cases) {
        forgetAll();
        m_delegate.log.clear();
        // The load gets no answer, so present() finds no ad and poke() finds a load still waiting.
        AdNetwork::Named(item.network.name).AddStep(AdNetwork::Event::Silent);
        auto adapter = make(item.network, {{"appId", "app"}, {"zoneId", "Z"}});
        advance(0.5);
        adapter->present();
        EXPECT_EQ(m_delegate.log, item.expected) << item.network.name;
        m_delegate.log.clear();
        // Poking an adapter whose load is still unanswered ends that load with error -5.
        adapter->poke();
        EXPECT_EQ(m_delegate.log, (Log{"error -5", "ready 0"})) << item.network.name;
        adapter->setDelegate(nullptr);
    }
}

TEST_F(AdaptersTest, AnAdColonyAdThatExpiresIsNoLongerReadyAndCannotShow)
{
    AdNetwork& network = AdNetwork::Named("AdColony");
    network.AddStep(AdNetwork::Event::Ready, 0.5);
    network.AddStep(AdNetwork::Event::Expired, 5.0);
    auto adapter = make(kNetworks[0], {{"appId", "app"}, {"zoneId", "Z"}});
    advance(1.0);
    EXPECT_EQ(m_delegate.log, (Log{"ready 1"}));
    // Six seconds have passed in total, which is beyond the expiry. The expiry adds "error -4" and
    // "ready 0"; the present() after it adds "error -9" and "hidden 0".
    advance(5.0);
    adapter->present();
    EXPECT_EQ(m_delegate.log, (Log{"ready 1", "error -4", "ready 0", "error -9", "hidden 0"}));
}

TEST_F(AdaptersTest, AudienceNetworkTestingZoneUsesTheAppIdAsItsPlacement)
{
    EXPECT_EQ(FBAudienceNetworkSdk::createSdk(1), nullptr) << "no banners";
    // The zone "testing" switches test mode on and makes the app id P1 the placement; the markup
    // parameter makes the network load from that markup.
    auto adapter = make(kNetworks[1], {{"appId", "P1"}, {"zoneId", "testing"}, {"markup", "bid"}});
    EXPECT_EQ(static_cast<FBAudienceNetworkSdk&>(*adapter).getPlacementId(), "P1");
    const AdNetwork::Record& record = AdNetwork::Named("FBAudienceNetwork").GetRecord();
    EXPECT_TRUE(record.testMode);
    EXPECT_EQ(record.loadedFrom, "markup");
}

TEST_F(AdaptersTest, ARewardedAudienceNetworkVideoEarnsOnlyWhenCompleted)
{
    for (const bool completed : {false, true}) {
        forgetAll();
        m_delegate.log.clear();
        AdNetwork& network = AdNetwork::Named("FBAudienceNetwork");
        network.AddStep(AdNetwork::Event::Ready);
        network.AddStep(AdNetwork::Event::Shown);
        // The completion is the one difference between the rounds: the click comes in both, and
        // "hidden 1" replaces "hidden 0" just when the video was completed.
        if (completed)
            network.AddStep(AdNetwork::Event::Completed, 1.0);
        network.AddStep(AdNetwork::Event::Clicked, 0.5);
        network.AddStep(AdNetwork::Event::Hidden, 0.5);
        auto adapter = make({"FBAudienceNetwork", &FBAudienceNetworkSdk::createSdk, 2},
                            {{"appId", "app"}, {"zoneId", "Z"}, {"coppaEnabled", "true"}});
        EXPECT_TRUE(network.GetRecord().childDirected);
        advance(0.25);
        adapter->present();
        // Longer than the scripted 1.0 + 0.5 + 0.5 s, so the hide is reached in both rounds.
        advance(3.0);
        EXPECT_EQ(m_delegate.log, (Log{"ready 1", "shown", "click", completed ? "hidden 1" : "hidden 0"}));
    }
}

TEST_F(AdaptersTest, AnAudienceNetworkAdThatFailsOnScreenIsAFailedShowNotACompletedOne)
{
    for (const int32_t kind : {0, 2}) {
        forgetAll();
        m_delegate.log.clear();
        AdNetwork& network = AdNetwork::Named("FBAudienceNetwork");
        network.AddStep(AdNetwork::Event::Ready);
        // The completion comes before the error on purpose: the later error must win, giving
        // "hidden 0" even for the rewarded kind 2. No Shown step is queued, yet "shown" is
        // expected.
        network.AddStep(AdNetwork::Event::Completed, 0.5);
        network.AddStep(AdNetwork::Event::ShowError, 0.5);
        auto adapter
            = make({"FBAudienceNetwork", &FBAudienceNetworkSdk::createSdk, kind}, {{"appId", "app"}, {"zoneId", "Z"}});
        advance(0.25);
        adapter->present();
        advance(2.0);
        EXPECT_EQ(m_delegate.log, (Log{"ready 1", "shown", "error -9", "hidden 0"})) << "kind " << kind;
    }
}

TEST_F(AdaptersTest, AVungleCloseCarriesTheClickAndTheCompletion)
{
    AdNetwork& network = AdNetwork::Named("Vungle");
    network.AddStep(AdNetwork::Event::Shown, 0.25);
    // Completion has no line of its own in the log. It appears as the 1 in "hidden 1", and the
    // click is reported before that line.
    network.AddStep(AdNetwork::Event::Completed, 1.0);
    network.AddStep(AdNetwork::Event::Clicked, 0.25);
    network.AddStep(AdNetwork::Event::Hidden, 0.25);
    auto adapter = make(kNetworks[3], {{"appId", "app"}, {"zoneId", "Z"}});
    advance(1.5);
    adapter->present();
    advance(3.0);
    EXPECT_EQ(m_delegate.log, (Log{"ready 1", "shown", "click", "hidden 1"}));
}

TEST_F(AdaptersTest, TheAnalyticsSessionCannotStartAndItsKeyStaysOutOfTheLog)
{
    // Must exist before the call whose messages it captures.
    CapturingLog log;
    FlurrySdk::startSession("secret-key-123");
    const std::vector<lang::log::Record> records = log.records();
    // An ASSERT, since the checks below index the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, lang::log::Error);
    EXPECT_EQ(records[0].message.find("secret-key-123"), std::string::npos);
}

} // namespace
} // namespace zcs::ads
