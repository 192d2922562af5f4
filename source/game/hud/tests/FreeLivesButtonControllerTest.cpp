/*
 * Checks the controller that turns a free-lives offer state into a button's look and starts an
 * advert on a press. The press travels from the click signal through the controller to the ad
 * manager, which works with a host for state and lives and with a provider for playing; results
 * return over the reward channel and close the popup on top. The HUD, the player's progress, the
 * service registry and the manager's host outlive a test, so whatever a test puts there has to be
 * taken back or be reusable.
 */
#include "source/game/hud/FreeLivesButtonController.h"

#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "crosslane/Hivelet/SessionServiceCpp.h"
#include "crosslane/Hivelet/tests/ShowingAdsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/SharedPtr.h"
#include "source/SpecialEvent/EventService.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"
#include "tarnel/modules/lang/Analytics.h"
#include "testsupport/AnalyticsCapture.h"
#include "zcs/session/Session.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Adverts::AdManager;
using Engine::Vec2;

// The lives popup's watch-video button with its two backgrounds, an event
// service and an ad manager with nothing loaded.
class FreeLivesButtonControllerTest : public ::testing::Test {
public:
    // The bundle's scratch folders hold the profile.
    static void SetUpTestSuite() { UseHudBundle(); }

    FreeLivesButtonControllerTest()
    {
        // Both backgrounds must hang below the button under these names, since Green and Grey look
        // them up by name and use the result unchecked.
        auto* face = new Dialog("face");
        face->AddWidget(new Dialog("button_green_bg"));
        face->AddWidget(new Dialog("button_grey_bg"));
        button = new Button("button_watch", Vec2(0.0f, 0.0f), face, Vec2(100.0f, 40.0f), 0);
        events = new EventService();
        application.AddComponent(events);
        adverts = new AdManager();
        application.AddComponent(adverts);
        // Screens left open by an earlier test would otherwise turn up in GetShownNames.
        Hud::GetInstance().Reset();
    }
    ~FreeLivesButtonControllerTest() override
    {
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }

    // The ads client the backend provider shows through, made once: it needs a player identity,
    // and nothing here reaches a server (the port is closed).
    static Crosslane_Legacy::Hivelet::HiveletAdsServiceCpp* UseAdsService()
    {
        using namespace Crosslane_Legacy::Hivelet;
        // The registry outlives the test and both advert tests come through here, so platform and
        // ads client are looked up first and made just when absent. The session, in contrast, is
        // replaced on each call.
        auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
        auto* platform = registry->GetService<HiveletPlatformCpp>();
        if (platform == nullptr) {
            platform = new HiveletPlatformCpp();
            registry->AddService(platform);
        }
        zcs::IdentitySessionParameters offline;
        offline.serverUrl = "http://127.0.0.1:9";
        offline.clientId = "fizzgrove";
        platform->SetSession(std::make_shared<SessionServiceCpp>(std::make_shared<zcs::Session>(offline)));
        auto* ads = registry->GetService<HiveletAdsServiceCpp>();
        if (ads == nullptr) {
            ads = new Crosslane_Legacy::Hivelet::Testing::ShowingAdsService();
            registry->AddService(ads);
        }
        return ads;
    }

    bool Green() { return button->FindDescendant("button_green_bg")->IsVisible(); }
    bool Grey() { return button->FindDescendant("button_grey_bg")->IsVisible(); }
    // Emits the signal directly, without touch handling, so a press reaches the controller whether
    // or not the button is active.
    void Click() { button->m_clickSignal.Emit(button->GetName()); }

    WindowlessTestApplication application;
    Engine::SharedPtr<Button> button;
    EventService* events;
    AdManager* adverts;
};

TEST_F(FreeLivesButtonControllerTest, GreenAndActiveOnlyWhileAVideoMayBeWatched)
{
    auto* ads = UseAdsService();
    // Paired with Destroy at the end of the test, because the client stays in the registry for
    // later tests.
    ASSERT_TRUE(ads->Initialise());
    // Starts before the controller exists, so an event sent from its constructor would be counted
    // too.
    testsupport::AnalyticsCapture analytics;
    FreeLivesButtonController controller(button.Get());
    EXPECT_FALSE(Green());
    EXPECT_TRUE(Grey());
    EXPECT_FALSE(button->IsActive());
    for (int32_t state = 0; state <= 6; ++state) {
        controller.SetState(state);
        EXPECT_EQ(Green(), state == 4) << "state " << state;
        EXPECT_EQ(Grey(), state != 4) << "state " << state;
        EXPECT_EQ(button->IsActive(), state == 4) << "state " << state;
        EXPECT_EQ(controller.GetState(), state);
    }
    // Only the offer tells the advert client that its placement is there.
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].name, "ads_placement_available");
    EXPECT_EQ(analytics.events[0].parameters,
              (std::map<std::string, std::string>{{"placement", AdHelper::GetPlacementName(AdHelper::eExtraLivesVideo).CStr()}}));
    controller.SetState(4);
    controller.SetState(9); // unknown: the look stays
    EXPECT_TRUE(Green());
    EXPECT_TRUE(button->IsActive());
    // An unknown state is stored although the look does not follow it, so GetState and the picture
    // can differ here: 9 is held while the button stays green.
    EXPECT_EQ(controller.GetState(), 9);

    // Offline (no connectivity service): the events changing re-check the offer.
    events->AddEvent(new EventProperties());
    // Adding the event makes the controller work out the state again, which replaces the 9 by 0
    // and turns the button grey.
    EXPECT_EQ(controller.GetState(), 0);
    EXPECT_TRUE(Grey());
    ads->Destroy();
}

// The game's side of the free-lives advert: the offer's state and the lives.
class LivesHost : public Engine::Adverts::AdManagerHost {
public:
    int32_t GetFreeLivesAdState() override { return state; }
    int32_t GetLives() override { return lives; }
    int32_t GetLivesToGift() override { return 5; }
    // Adds to the lives instead of setting them, which shows how much is granted: the rewarded
    // case goes from 1 to 5, so 4 lives are given in total. The gift of 5 is thus a level to fill
    // up to, not an amount on top.
    void GrantLives(int32_t _lives) override { lives += _lives; }
    void SendAdsEvent(const char*, const Engine::String&) override {}
    void PauseSound() override {}
    void ResumeSound() override {}
    void StopMusic() override {}

    int32_t state = AdManager::kFreeLivesOffered;
    int32_t lives = 1;
};

void Report(int32_t _result)
{
    // A local passed by address: the pointer is good just while Fire runs, so a listener has to
    // read the result during the call.
    Engine::Adverts::IncentivisedAdRewardData reward{_result, ""};
    AdManager::GetIncentivisedRewardChannel()->Fire(&reward);
}

TEST_F(FreeLivesButtonControllerTest, APressStartsTheLivesAdvertAndClosesThePopupWhenItEnds)
{
    UseAdsService();
    LivesHost host;
    // The manager keeps the address of a local, so the host has to be cleared again before this
    // test returns.
    AdManager::SetHost(&host);
    FreeLivesButtonController controller(button.Get());
    Click();
    EXPECT_EQ(Hud::GetInstance().GetShownNames(), std::vector<Engine::String>{"NoAdvertsAvailable"})
        << "no backend provider";
    Hud::GetInstance().PopScreen();

    Engine::Adverts::ProviderHivelet backend;
    adverts->AddProvider(&backend);
    // With a provider now in place, the state is the one thing left that can refuse the advert.
    host.state = 3;
    Click();
    EXPECT_EQ(Hud::GetInstance().GetShownNames(), std::vector<Engine::String>{"NoAdvertsAvailable"})
        << "the offer does not stand";
    Hud::GetInstance().PopScreen();

    host.state = AdManager::kFreeLivesOffered;
    struct Case {
        const char* name;
        std::vector<int32_t> results;
        int32_t lives;
    };
    // The results are reported one after the other: 1 followed by 3 ends with 5 lives, a single 0
    // leaves the 1 life. The popup has to close in both cases.
    for (const Case& c : {Case{"rewarded", {1, 3}, 5}, Case{"refused", {0}, 1}}) {
        SCOPED_TRACE(c.name);
        host.lives = 1;
        Hud::GetInstance().ShowPopup<NoAdvertsAvailable>(); // stands in for the lives popup on top
        Click();
        // A second press while the advert runs must not open the unavailable popup either; the
        // shown count of 1 below covers that.
        Click(); // waits once
        EXPECT_TRUE(adverts->IsWatchingAdForLives());
        EXPECT_EQ(Hud::GetInstance().GetShownNames().size(), 1u) << "the popup stays while the advert plays";
        for (int32_t result : c.results)
            Report(result);
        EXPECT_TRUE(Hud::GetInstance().GetShownNames().empty()) << "the popup closes with the advert";
        EXPECT_EQ(host.lives, c.lives);
    }
    // The controller has let go of the signal: a later advert closes nothing more.
    Hud::GetInstance().ShowPopup<NoAdvertsAvailable>();
    // Starts the advert on the manager itself and not by a press, so a popup closed by its end
    // would mean the controller was still connected from an earlier press.
    ASSERT_TRUE(adverts->WatchAdForLives());
    Report(0);
    EXPECT_EQ(Hud::GetInstance().GetShownNames().size(), 1u);
    Hud::GetInstance().PopScreen();
    // Backend and host are locals that the manager refers to, so both are detached before they go
    // out of scope.
    adverts->ClearProviders();
    AdManager::SetHost(nullptr);
}

TEST(AdPlacements, NamesByType)
{
    // Compared with literals because the button test takes its expected placement from
    // GetPlacementName itself and would not notice a changed name.
    EXPECT_STREQ(AdHelper::GetPlacementName(AdHelper::eExtraLivesVideo).CStr(), "RewardVideo.ExtraLives");
    EXPECT_STREQ(AdHelper::GetPlacementName(8).CStr(), "RewardVideo.rainbowBubbleVoucher");
    EXPECT_STREQ(AdHelper::GetPlacementName(11).CStr(), "RewardVideo.HappyHour");
    EXPECT_STREQ(AdHelper::GetPlacementName(12).CStr(), "");
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
