#include "crosslane/Hivelet/HiveletAdsServiceCpp.h"
#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "crosslane/Hivelet/SessionServiceCpp.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/SharedPtr.h"
#include "source/map/ProgressLogic.h"
#include "source/SpecialEvent/EventService.h"
#include "source/game/hud/FreeLivesButtonController.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "tarnel/modules/lang/Analytics.h"
#include "zcs/session/Session.h"
#include "testsupport/AnalyticsCapture.h"

#include "source/game/hud/tests/HudTesting.h"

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
        auto* face = new Dialog("face");
        face->AddWidget(new Dialog("button_green_bg"));
        face->AddWidget(new Dialog("button_grey_bg"));
        button = new Button("button_watch", Vec2(0.0f, 0.0f), face, Vec2(100.0f, 40.0f), 0);
        events = new EventService();
        application.AddComponent(events);
        adverts = new AdManager();
        application.AddComponent(adverts);
        Hud::GetInstance().Reset();
    }
    ~FreeLivesButtonControllerTest() override
    {
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }

    bool Green() { return button->FindDescendant("button_green_bg")->IsVisible(); }
    bool Grey() { return button->FindDescendant("button_grey_bg")->IsVisible(); }
    void Click() { button->m_clickSignal.Emit(button->GetName()); }

    WindowlessTestApplication application;
    Engine::SharedPtr<Button> button;
    EventService* events;
    AdManager* adverts;
};

TEST_F(FreeLivesButtonControllerTest, GreenAndActiveOnlyWhileAVideoMayBeWatched)
{
    using namespace Crosslane_Legacy::Hivelet;
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    // The ads client needs a player identity; nothing here reaches a server (the port is closed).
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
        ads = new HiveletAdsServiceCpp();
        registry->AddService(ads);
    }
    ASSERT_TRUE(ads->Initialise());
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
    EXPECT_EQ(controller.GetState(), 9);

    // Offline (no connectivity service): the events changing re-check the offer.
    events->AddEvent(new EventProperties());
    EXPECT_EQ(controller.GetState(), 0);
    EXPECT_TRUE(Grey());
    ads->Destroy();
}

TEST_F(FreeLivesButtonControllerTest, APressWithoutAVideoSaysSoAndWithOneWaitsForItToClose)
{
    FreeLivesButtonController controller(button.Get());
    Click();
    EXPECT_EQ(Hud::GetInstance().GetShownNames(), std::vector<Engine::String>{"NoAdvertsAvailable"});
    Hud::GetInstance().PopScreen();

    adverts->SetPlacementReady(AdHelper::eExtraLivesVideo, true);
    Hud::GetInstance().ShowPopup<NoAdvertsAvailable>(); // stands in for the lives popup on top
    // The ad manager itself listens too.
    const size_t listeners = AdManager::GetAdFinishedChannel()->GetListenerCount();
    Click();
    Click(); // waits once
    EXPECT_EQ(AdManager::GetAdFinishedChannel()->GetListenerCount(), listeners + 1);
    AdManager::GetAdFinishedChannel()->Fire(nullptr);
    EXPECT_TRUE(Hud::GetInstance().GetShownNames().empty()) << "the top popup closes with the video";
    EXPECT_EQ(AdManager::GetAdFinishedChannel()->GetListenerCount(), listeners);
}

TEST(AdPlacements, NamesByType)
{
    EXPECT_STREQ(AdHelper::GetPlacementName(AdHelper::eExtraLivesVideo).CStr(), "RewardVideo.ExtraLives");
    EXPECT_STREQ(AdHelper::GetPlacementName(8).CStr(), "RewardVideo.rainbowBubbleVoucher");
    EXPECT_STREQ(AdHelper::GetPlacementName(11).CStr(), "RewardVideo.HappyHour");
    EXPECT_STREQ(AdHelper::GetPlacementName(12).CStr(), "");
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
