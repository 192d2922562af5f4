/*
 * Drives the ads service through its facade and checks both what the calls answer and what the
 * signals emit. The fixture registers the service with the ServiceManager, and manager() reaches
 * into the facade so that a test can fire its listeners directly. The facade exists only after
 * Initialise, which in turn needs a player's identity, hence the order of installNewPlayer and
 * then Initialise.
 */
#include "crosslane/Hivelet/HiveletAdsServiceCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/ads/Ad.h"
#include "zcs/ads/AdsManager.h"
#include "zcs/ads/Config.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Kelvane::Crosslane_Legacy;
using namespace Kelvane::Crosslane_Legacy::Hivelet;

namespace {

// What reached the five signals, one line each.
struct AdSignals : SignalListener {
    void State(AdStateEvent& _event) { lines.push_back("state " + std::to_string(_event.state) + " " + _event.placement); }
    void Content(AdContentEvent& _event)
    {
        // The content is a pointer with a size, so the text is built from both and does not depend
        // on a closing zero byte.
        lines.push_back("content " + _event.placement + " " + _event.mimeType + " "
                        + std::string(reinterpret_cast<const char*>(_event.data), _event.size));
    }
    void Shown(bool _shown, const std::string& _placement) { lines.push_back("shown " + std::to_string(_shown) + " " + _placement); }
    void Hidden(bool _shown, const std::string& _placement) { lines.push_back("hidden " + std::to_string(_shown) + " " + _placement); }
    void Reward(AdRewardEvent& _event) { lines.push_back("reward " + std::to_string(_event.result) + " " + _event.placement); }

    void ConnectTo(HiveletAdsService& _ads)
    {
        _ads.m_AdStateChanged.Connect({this, &AdSignals::State});
        _ads.m_AdContentReceived.Connect({this, &AdSignals::Content});
        _ads.m_AdShown.Connect({this, &AdSignals::Shown});
        _ads.m_AdHidden.Connect({this, &AdSignals::Hidden});
        _ads.m_RewardResult.Connect({this, &AdSignals::Reward});
    }
    std::vector<std::string> lines;
};

class AdsServiceTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        m_ads = new HiveletAdsServiceCpp();
        ServiceManager::GetInstance()->AddService(m_ads);
    }
    void TearDown() override
    {
        // Drops the facade before the base fixture is taken down. A test may already have called
        // Destroy, which can be repeated.
        m_ads->Destroy();
        KitFixture::TearDown();
    }
    // Usable only after a successful Initialise, because before that there is no facade to
    // dereference.
    zcs::Ads::Impl& manager() { return m_ads->GetAds()->manager(); }

    HiveletAdsServiceCpp* m_ads = nullptr; // owned by the registry
};

TEST_F(AdsServiceTest, AnswersFalseWithoutAFacadeAndMakesOneOnlyWithAnIdentity)
{
    // Overloads are listed apart, the integer and the float rectangle among them, because each has
    // to answer false by itself when there is no facade.
    const std::vector<std::function<bool()>> calls{
        [&] { return m_ads->LoadPlacement("A", false); },
        [&] { return m_ads->SetPlacementRect("A", 0, 0, 10, 10); },
        [&] { return m_ads->SetPlacementRect("A", 0.0f, 0.0f, 1.0f, 1.0f); },
        [&] { return m_ads->StartSession(); },
        [&] { return m_ads->Show("A"); },
        [&] { return m_ads->Hide("A"); },
        [&] { return m_ads->SetCustomParameters({{"k", "v"}}); },
        [&] { return m_ads->SetCustomParameters("A", {{"k", "v"}}); },
        [&] { return m_ads->HandleClick("A"); },
        [&] { return m_ads->TrackEvent("A", 2); },
        [&] { return m_ads->TrackEvent("A", 2, "id"); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_FALSE(calls[i]()) << "call " << i;
    // State 4 is the answer without a facade and also, further down, for a placement just loaded,
    // so the number alone does not tell the two apart.
    EXPECT_EQ(m_ads->GetState("A"), 4);

    EXPECT_FALSE(m_ads->Initialise()) << "no cloud identity yet";
    installNewPlayer();
    ASSERT_TRUE(m_ads->Initialise());
    zcs::Ads* first = m_ads->GetAds();
    // A repeated Initialise answers false although the service works, so false does not by itself
    // mean that there is no facade.
    EXPECT_FALSE(m_ads->Initialise());
    EXPECT_EQ(m_ads->GetAds(), first) << "the first facade stays";
    EXPECT_TRUE(m_ads->LoadPlacement("A", false));
    EXPECT_EQ(m_ads->GetState("A"), 4);
    EXPECT_FALSE(m_ads->Show("Nowhere"));

    // The second call shows that Destroy may be repeated. Afterwards the service answers as it did
    // before Initialise.
    m_ads->Destroy();
    m_ads->Destroy();
    EXPECT_EQ(m_ads->GetState("A"), 4);
    EXPECT_FALSE(m_ads->LoadPlacement("A", false));
}

TEST_F(AdsServiceTest, FacadeReportsReachTheirOwnSignals)
{
    installNewPlayer();
    ASSERT_TRUE(m_ads->Initialise());
    AdSignals heard;
    heard.ConnectTo(*m_ads);
    // Six states go in and four lines come out: 0 gives hidden, 1 gives shown, 3 and 4 give plain
    // state events, and 2 and 5 give nothing. The number after hidden and shown is the signal's
    // bool, not the state.
    for (int32_t state = 0; state <= 5; ++state)
        manager().stateListener("P", zcs::Ads::State(state));
    manager().rewardListener("P", zcs::Ads::CONFIRMED, "");
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"hidden 0 P", "shown 1 P", "state 3 P", "state 4 P", "reward 2 P"}))
        << "expanded and unknown states emit nothing";

    heard.lines.clear();
    // With true the placement gets a renderer. The test calls it by hand, and it must answer true
    // and raise the content signal with the bytes unchanged.
    ASSERT_TRUE(m_ads->LoadPlacement("Drawn", true));
    const zcs::ads::Ad* drawn = manager().find("Drawn");
    ASSERT_TRUE(drawn != nullptr && drawn->renderer);
    const std::string png = "\x89PNG";
    EXPECT_TRUE(drawn->renderer("Drawn", "image/png", std::vector<uint8_t>(png.begin(), png.end())));
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"content Drawn image/png " + png}));
}

TEST_F(AdsServiceTest, CustomParametersKeepTheLaterOfARepeatedKey)
{
    installNewPlayer();
    ASSERT_TRUE(m_ads->Initialise());
    // Silver has to win twice: over gold from the earlier call and over bronze earlier in the same
    // list. The result is read for "Any", a placement never named before, so the parameters must
    // hold for placements in general.
    EXPECT_TRUE(m_ads->SetCustomParameters("", {{"tier", "gold"}}));
    EXPECT_TRUE(m_ads->SetCustomParameters({{"tier", "bronze"}, {"tier", "silver"}}));
    std::string custom;
    // The custom parameters travel as one JSON text under the name cs, so they are picked out and
    // parsed before the comparison.
    for (const auto& [name, value] : manager().getConfig().getParameters("Any"))
        if (name == "cs")
            custom = value;
    const util::JSON parsed = util::JSON::parse(custom);
    EXPECT_EQ(parsed["tier"].asString(), "silver");
}

TEST_F(AdsServiceTest, APlacementIsReportedAvailableOnlyOnceDeclared)
{
    installNewPlayer();
    ASSERT_TRUE(m_ads->Initialise());
    // Reads the recorded events afresh at each call, so the same helper serves before and after
    // the declaration. at() throws if an event lacks its placement.
    const auto available = [&] {
        std::vector<std::string> placements;
        for (const auto& event : events())
            if (event.name == "ads_placement_available")
                placements.push_back(event.parameters.at("placement"));
        return placements;
    };
    // TrackEvent answers true even for an undeclared placement; only the availability event is
    // held back. The single entry at the end shows that the first call is not made up for later.
    EXPECT_TRUE(m_ads->TrackEvent("Lives", 2));
    EXPECT_TRUE(available().empty()) << "an undeclared placement";
    ASSERT_TRUE(m_ads->LoadPlacement("Lives", false));
    EXPECT_TRUE(m_ads->TrackEvent("Lives", 2));
    EXPECT_EQ(available(), (std::vector<std::string>{"Lives"}));
}

} // namespace
