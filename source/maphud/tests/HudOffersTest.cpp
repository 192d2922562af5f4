// The HUD's offer, promotion and content buttons and the challenge tower's strip on the
// shipped layout, driven by what the services above report.
#include "crosslane/Hivelet/HiveletAdsServiceCpp.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/FrameClock.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Screen.h"
#include "source/gui/Button.h"
#include "source/gui/HudSection.h"
#include "source/gui/LayoutMargins.h"
#include "source/gui/PulseNode.h"
#include "source/maphud/LiveshudSection.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/maphud/HudInstallSparkle.h"
#include "source/maphud/NewsHubScreen.h"
#include "source/screens/Loading/SpinnerGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;

// Stands in for the services behind the offer buttons. Tests flip the public fields to change what
// the HUD is told, and read the counters and the event list to see what it asked for.
class FakeOffers : public IHudOffersCB {
public:
    bool IsNewsAvailable() override { return news; }
    bool IsCrossPromoAvailable() override { return crossPromo; }
    void DressCrossPromoButton(Button& /*_button*/) override { ++dressed; }
    int dressed = 0;
    bool IsDeviceOfferAvailable() override { return deviceOffer; }
    bool IsOnline() override { return online; }
    bool IsContentWaiting() override { return waiting; }
    bool IsContentInstallable() override { return installable; }
    // Counts the content checks, which is how the ten-second test tells a frame that checked from
    // one that did not.
    void QueuePendingContent() override { ++checks; }
    uint32_t GetTowerSecondsLeft() override { return towerSeconds; }
    void SendAdsEvent(const char* _action) override { adsEvents.emplace_back(_action); }
    // As the application does, with the popup's class out of this layer's reach.
    void ShowCrossPromo() override
    {
        ++crossPromoShown;
        Hud::GetInstance().ShowScreenByClassName("CrossPromoScreen");
    }
    int crossPromoShown = 0;

    bool news = false;
    bool crossPromo = false;
    bool deviceOffer = false;
    bool online = true;
    bool waiting = false;
    bool installable = false;
    uint32_t towerSeconds = 0;
    int32_t checks = 0;
    std::vector<std::string> adsEvents;
};

class OfferTestScreen : public Engine::Screen {
public:
    explicit OfferTestScreen(int32_t _id) : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(_id)); }
};

// A null node counts as not shown, so an expectation of false passes for a missing button too;
// assert that it exists first where that matters.
bool Shown(Engine::Node* _node)
{
    return _node != nullptr && _node->IsVisible();
}

// Binds the real layout to the HUD singleton afresh for each test, with the fake offers in place
// and two screens to enter: the map and the tower.
class HudOffersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::ResetFrameClock();
        // The layout must be in the temporary bundle folder before BindLayout asks the HUD to load
        // it.
        TempFolders::Put(folders.Bundle() / Hud::kLayoutName,
                         TempFolders::Get(std::string(KELVANE_ASSETS_DIR) + Hud::kLayoutName));
        Hud::s_offers = &offers;
        BindLayout();
    }
    // Apart from SetUp so that a test can bind again after changing what the HUD finds at that
    // moment. The fatal assertion leaves just this function, so a caller in a test body has to
    // check for failure itself.
    void BindLayout()
    {
        hud.Reset();
        // The request alone does not bind the layout; the update after it does the work, and the
        // assertion below relies on both.
        hud.OnLayoutRequested();
        hud.Update();
        ASSERT_TRUE(hud.IsLayoutBound());
        hud.Enable();
    }
    void TearDown() override
    {
        // The offers pointer is cleared last, so the fake is still there while the HUD resets and
        // unloads, and gone from the static before the fixture destroys it.
        hud.Reset();
        hud.UnloadLayout();
        Hud::s_offers = nullptr;
    }
    // Emits the button's signal directly, with no touch and no visibility test, so even a hidden
    // button can be clicked.
    void Click(Button* _button) { _button->m_clickSignal.Emit(_button->GetName()); }

    TempFolders folders;
    FakeOffers offers;
    Hud& hud = Hud::GetInstance();
    Engine::SharedPtr<OfferTestScreen> map{new OfferTestScreen(Hud::kMapScreenId)};
    Engine::SharedPtr<OfferTestScreen> tower{new OfferTestScreen(38)};
};

TEST_F(HudOffersTest, EachButtonShowsOnTheMapExactlyWhileItsServiceOffersIt)
{
    for (Button* button : {hud.GetNewsButton(), hud.GetCrossPromoButton(), hud.GetDeviceOfferButton(),
                           hud.GetContentButton(), hud.GetInstallButton()})
        ASSERT_NE(button, nullptr);
    // All three offers are on before any screen is entered, so what stays hidden in the first
    // frame is held back by the missing map and not by its service.
    offers.news = offers.crossPromo = offers.deviceOffer = true;
    hud.UpdateScreen(16);
    // The news button's tab bar stays out until the map is shown.
    EXPECT_FALSE(hud.GetSection(Hud::eSection_Tabs)->IsShowing()) << "hidden until the map is shown";
    EXPECT_FALSE(Shown(hud.GetCrossPromoButton()));
    hud.EnterScreen(map.Get());
    hud.UpdateScreen(16);
    EXPECT_TRUE(Shown(hud.GetNewsButton()));
    EXPECT_TRUE(Shown(hud.GetCrossPromoButton()));
    EXPECT_TRUE(Shown(hud.GetDeviceOfferButton()));
    TextLabel* flavour = hud.GetDeviceOfferButton()->GetTextLabel("flavour_text");
    ASSERT_NE(flavour, nullptr);
    EXPECT_EQ(std::string(flavour->GetText().CStr()), "Special Gift");
    auto* badge = dynamic_cast<Image*>(hud.GetDeviceOfferButton()->GetWidget("image_badge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->GetDrawer()->GetTextureId(), 0xAC74D72Eu) << "the offer's own badge";

    offers.crossPromo = offers.deviceOffer = false;
    hud.UpdateScreen(16);
    EXPECT_FALSE(Shown(hud.GetCrossPromoButton())) << "checked every frame";
    EXPECT_FALSE(Shown(hud.GetDeviceOfferButton()));
    offers.news = false;
    hud.UpdateScreen(16);
    EXPECT_TRUE(Shown(hud.GetNewsButton())) << "the news button waits for the next section update";
    hud.UpdateForCurrentScreen();
    EXPECT_FALSE(Shown(hud.GetNewsButton()));

    // The button was hidden just above; the click still arrives because it goes straight to the
    // signal.
    Click(hud.GetNewsButton());
    auto* hub = dynamic_cast<NewsHubScreen*>(hud.GetTopScreen());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->GetTab(), NewsHubScreen::kNewsTab);
    // Leaves the news tab on purpose: without this the last expectation would hold even if
    // reopening kept the old tab.
    hub->SetTab(NewsHubScreen::kGamesTab);
    Click(hud.GetCrossPromoButton());
    // Compares the whole list, so an extra, missing or reordered event fails as well.
    EXPECT_EQ(offers.adsEvents,
              (std::vector<std::string>{"news_screen_clicked_from_hub", "map_targeted_promo_button_clicked"}));
    EXPECT_EQ(offers.crossPromoShown, 1);
    ASSERT_EQ(hud.GetShownNames().size(), 2u) << "the hub closed for the cross-promotion popup";
    EXPECT_EQ(hud.GetShownNames().back(), "CrossPromoScreen");
    Click(hud.GetNewsButton());
    EXPECT_EQ(hub->GetTab(), NewsHubScreen::kNewsTab) << "every opening starts on the news tab";
}

// The news feed often gets its content with the map already in front.
TEST_F(HudOffersTest, TheNewsButtonShowsWhenTheNewsFeedsPlacementTurnsToContentOverTheMap)
{
    using Crosslane_Legacy::Hivelet::AdStateEvent;
    // Not deleted here: the service is handed to the manager, which the test destroys at its end,
    // so the pointer must not be used after that.
    auto* ads = new Crosslane_Legacy::Hivelet::HiveletAdsServiceCpp();
    Crosslane_Legacy::ServiceManager::GetInstance()->AddService(ads);
    // The HUD listens to the ads service it finds when its layout comes in.
    hud.UnloadLayout();
    ASSERT_NO_FATAL_FAILURE(BindLayout());
    hud.EnterScreen(map.Get());
    hud.UpdateScreen(16);
    ASSERT_FALSE(Shown(hud.GetNewsButton()));

    offers.news = true;
    // Sends one state change and returns the button's visibility with no frame in between, so the
    // answer shows what the signal alone did.
    const auto signal = [&](int32_t _state, const char* _placement) {
        AdStateEvent event{_state, _placement};
        ads->m_AdStateChanged.Emit(event);
        return Shown(hud.GetNewsButton());
    };
    // News is already available here, so these two refusals come from the state and the placement
    // name: 4 with the right name fails, 3 with the wrong name fails, and 3 with the right name
    // shows the button.
    EXPECT_FALSE(signal(4, "NewsFeed.liveops")) << "an empty feed changes nothing";
    EXPECT_FALSE(signal(3, "NewsFeed.xp")) << "another feed";
    EXPECT_TRUE(signal(3, "NewsFeed.liveops"));
    offers.news = false;
    EXPECT_TRUE(signal(4, "NewsFeed.liveops")) << "hidden only at the next section update";
    hud.UpdateForCurrentScreen();
    EXPECT_FALSE(Shown(hud.GetNewsButton()));

    Crosslane_Legacy::ServiceManager::DestroyInstance();
}

TEST_F(HudOffersTest, TheContentButtonTurnsItsOwnSpinnerAndTheInstallButtonCarriesTheSparkle)
{
    SpinnerGraphics* spinner = hud.GetContentSpinner();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->GetParent(), hud.GetContentButton());
    EXPECT_TRUE(spinner->IsRunning());
    EXPECT_FLOAT_EQ(spinner->GetTransform()->GetPosition().x, -79.0f);
    EXPECT_FALSE(Shown(hud.GetContentButton()->FindDescendant("dlc_spinner"))) << "the layout's own spinner gives way";
    ASSERT_NE(hud.GetInstallSparkle(), nullptr);
    EXPECT_EQ(hud.GetInstallSparkle()->GetParent(), hud.GetInstallButton());

    // A finished spark moves to a new point of the button at a new speed, again and again.
    const Engine::Vec2 size = hud.GetInstallButton()->GetSize();
    // The test hands over a player of its own, as the callback works on whichever player it is
    // given. Twenty rounds give the varying positions and speeds a chance to leave their ranges.
    Engine::SharedPtr<Engine::FlashPlayerNode> spark(new Engine::FlashPlayerNode(Engine::kFlashOnce, nullptr));
    for (int i = 0; i < 20; ++i) {
        hud.GetInstallSparkle()->OnAnimationFinished(spark.Get());
        const Engine::Vec3 at = spark->GetTransform()->GetPosition();
        // Positions are measured from the button's centre, so half the size is the furthest a
        // spark may go: on a button 200 wide, x stays within -100 to 100.
        EXPECT_LE(std::abs(at.x), size.x / 2.0f);
        EXPECT_LE(std::abs(at.y), size.y / 2.0f);
        EXPECT_GE(spark->GetSpeed(), 0.8f);
        EXPECT_LE(spark->GetSpeed(), 1.4f);
    }

    hud.UnloadLayout();
    EXPECT_EQ(hud.GetContentSpinner(), nullptr) << "both go with the layout";
    EXPECT_EQ(hud.GetInstallSparkle(), nullptr);
    hud.OnLayoutRequested();
    hud.Update();
}

TEST_F(HudOffersTest, TheContentButtonsFollowTheTenSecondCheckAndTheInstallStaysGoneOncePressed)
{
    hud.EnterScreen(map.Get());
    offers.waiting = true;
    hud.UpdateScreen(16);
    EXPECT_EQ(offers.checks, 1) << "the first map frame checks at once";
    EXPECT_TRUE(Shown(hud.GetContentButton()));
    EXPECT_FALSE(Shown(hud.GetInstallButton()));

    // The service changes its answer now, but the buttons keep the result of the last check until
    // the next one.
    offers.installable = true;
    // 9000 ms is short of the interval; the 1000 ms frame below brings it to exactly 10000, which
    // is enough for the second check.
    hud.UpdateScreen(9000);
    EXPECT_EQ(offers.checks, 1);
    EXPECT_TRUE(Shown(hud.GetContentButton())) << "unchanged between checks";
    hud.UpdateScreen(1000);
    EXPECT_EQ(offers.checks, 2);
    EXPECT_FALSE(Shown(hud.GetContentButton()));
    EXPECT_TRUE(Shown(hud.GetInstallButton())) << "installable while content waits";

    // The connection is read on each frame, unlike the content state, so a 16 ms frame is enough
    // to hide the button.
    offers.online = false;
    hud.UpdateScreen(16);
    EXPECT_FALSE(Shown(hud.GetInstallButton())) << "offline hides both at once";
    offers.online = true;
    // Asks for a check on the next frame, which otherwise could come as late as ten seconds after
    // the previous one.
    hud.RecheckContentNow();
    hud.UpdateScreen(16);
    ASSERT_TRUE(Shown(hud.GetInstallButton()));

    Click(hud.GetInstallButton());
    EXPECT_FALSE(Shown(hud.GetInstallButton()));
    // Waiting but not installable is the state that showed the content button at the start of this
    // test. That it stays hidden now proves the press put away both buttons.
    offers.installable = false;
    hud.RecheckContentNow();
    hud.UpdateScreen(16);
    EXPECT_FALSE(Shown(hud.GetContentButton())) << "neither shows again in this run";
    EXPECT_FALSE(Shown(hud.GetInstallButton()));
}

// Lives outside the test so that the lambda given to the HUD can read it without a capture. It
// keeps its value between tests, so a test using it should leave it false.
bool s_miniEventDue = false;

TEST_F(HudOffersTest, TheMiniEventSectionSlidesInOnTheMapWhileItsEventIsDueAndTheContentButtonsGiveWay)
{
    // The maker adds its node to the root it is given and returns the section built on it, which
    // the HUD then owns.
    hud.SetMiniEventSectionMaker([](Engine::Node* _root) -> std::unique_ptr<HudSection> {
        auto* node = new Engine::Node();
        node->SetName("test_mini_event");
        _root->AddChild(node);
        return std::make_unique<HudSection>(node, HudSection::eAnchor_Bottom);
    });
    // A static hook, which resetting the HUD object need not clear, so the test takes it back
    // itself at the end.
    Hud::s_isMiniEventDue = [] { return s_miniEventDue; };
    HudSection* section = hud.GetMiniEventSection();
    ASSERT_NE(section, nullptr) << "made at once over the bound layout";
    hud.ApplySafeArea(0.0f, 30.0f);
    const float left = -LayoutMargins(1040.0f).x;
    // Equal x in both positions means the section slides vertically only.
    EXPECT_FLOAT_EQ(section->GetShownPosition().x - section->GetHiddenPosition().x, 0.0f);
    EXPECT_NEAR(section->GetShownPosition().x, left, 0.01f) << "kept to the screen's left edge";

    struct Step {
        const char* what;
        Engine::Screen* screen;
        bool due;
        bool showing;
    };
    // The rows run in order and each starts from the state the previous one left, so moving a row
    // changes what it tests. In the third the event is still due and the screen alone hides the
    // section.
    const Step steps[] = {
        {"the map without an event", map.Get(), false, false},
        {"an event starts on the map", map.Get(), true, true},
        {"another screen", tower.Get(), true, false},
        {"back on the map", map.Get(), true, true},
        {"the event is over", map.Get(), false, false},
    };
    for (const Step& step : steps) {
        s_miniEventDue = step.due;
        // Entering is skipped when the screen stays the same. The second row thus shows that an
        // ordinary frame notices the event starting, without the map being entered again.
        if (hud.GetCurrentScreen() != step.screen)
            hud.EnterScreen(step.screen);
        hud.UpdateScreen(16);
        EXPECT_EQ(section->IsShowing(), step.showing) << step.what;
    }

    // While it shows, waiting content keeps its buttons away.
    s_miniEventDue = true;
    offers.waiting = true;
    // Without this the new waiting state could go unread, and the button would be hidden for lack
    // of a check and not because of the section.
    hud.RecheckContentNow();
    hud.UpdateScreen(16);
    ASSERT_TRUE(section->IsShowing());
    EXPECT_FALSE(Shown(hud.GetContentButton()));
    s_miniEventDue = false;
    // This frame lets the section go first; the check asked for after it then runs with nothing in
    // the content button's way.
    hud.UpdateScreen(16);
    hud.RecheckContentNow();
    hud.UpdateScreen(16);
    EXPECT_TRUE(Shown(hud.GetContentButton()));

    // Removing the maker removes the section at once, so the section pointer taken above must not
    // be used from here on.
    hud.SetMiniEventSectionMaker(nullptr);
    Hud::s_isMiniEventDue = nullptr;
    EXPECT_EQ(hud.GetMiniEventSection(), nullptr);
}

TEST_F(HudOffersTest, LivesArrivingThrobTheHeartAndAnUnlimitedPurchaseSwellsTheUnlimitedHeart)
{
    LiveshudSection* lives = hud.GetLivesSection();
    ASSERT_NE(lives, nullptr);
    ASSERT_NE(lives->GetIconPulse(), nullptr);
    // The two pulses are separate: this call starts the icon's and leaves the heart's alone, which
    // RefreshLives then starts.
    hud.PulseLivesIcon();
    EXPECT_TRUE(lives->GetIconPulse()->IsActive());
    EXPECT_FALSE(lives->GetHeartPulse()->IsActive());
    hud.RefreshLives();
    EXPECT_TRUE(lives->GetHeartPulse()->IsActive());
    // One long frame that outlasts both pulses, so neither may still be active after it.
    hud.UpdateScreen(1600);
    EXPECT_FALSE(lives->GetIconPulse()->IsActive()) << "the HUD's frame moves the pulses on";
    EXPECT_FALSE(lives->GetHeartPulse()->IsActive());
}

// Sparkles that spawn at once and live long, so that emission shows in the count.
Engine::ParticleEffectSet* MakeTestSparkles(float _scale)
{
    Engine::ParticleEffectDesc desc;
    desc.maxNumParticles = 50;
    desc.lifetime = 100000.0f;
    // At 0.1 particles per millisecond a 100 ms step spawns 10, well under the limit of 50, and
    // the long lifetime keeps them all in the count.
    desc.spawnRate = 0.1f;
    desc.spawnSizeMin = desc.spawnSizeMax = 1.0f;
    return new Engine::ParticleEffectSet("sparkles", {0, 0}, desc, 0, false, Engine::Vec2(0.0f, -1.0f), _scale);
}

TEST_F(HudOffersTest, TheLivesIconSparklesForAMomentAndAnUnlimitedPurchaseBurstsTheUnlimitedHeartOnce)
{
    // Must be set before the layout is bound again, because the sections make their sparkles then;
    // those bound by SetUp were made without this function.
    LiveshudSection::s_makeSparkles = &MakeTestSparkles;
    hud.UnloadLayout();
    hud.OnLayoutRequested();
    hud.Update();
    // Cleared as soon as the sections are built, so that later tests do not get these sparkles.
    LiveshudSection::s_makeSparkles = nullptr;
    LiveshudSection* lives = hud.GetLivesSection();
    ASSERT_NE(lives, nullptr);
    Engine::ParticleEffectSet* icon = lives->GetIconParticles();
    Engine::ParticleEffectSet* heart = lives->GetHeartParticles();
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(icon->GetParent(), lives->GetIcon()) << "on the heart icon";
    EXPECT_FALSE(icon->m_emitting) << "idle until asked";
    EXPECT_FALSE(heart->m_emitting);

    // Starts a timed emission, which later frames would run down, whereas the heart's burst below
    // is complete when its call returns.
    hud.PlayLivesParticles();
    EXPECT_TRUE(icon->m_emitting);
    EXPECT_EQ(icon->m_emitTimeLeft, 100) << "for 100 ms";

    // No frame runs between this call and the count, so the 10 particles come from the call
    // itself.
    hud.RefreshLives();
    EXPECT_EQ(heart->GetCount(), 10) << "one 100 ms step of emission at once";
    EXPECT_FALSE(heart->m_emitting) << "and no more";
}

TEST_F(HudOffersTest, TheTowerStripShowsOnTheTowerMapWithTheEventsRemainingTime)
{
    ASSERT_NE(hud.GetTowerTimer(), nullptr);
    // 7384 seconds in all, shown as two-digit hours, minutes and seconds.
    offers.towerSeconds = 2 * 3600 + 3 * 60 + 4;
    // The event already has time left here, so the strip stays away because this is the ordinary
    // map.
    hud.EnterScreen(map.Get());
    hud.UpdateScreen(16);
    EXPECT_FALSE(Shown(hud.GetTowerStrip()));
    hud.EnterScreen(tower.Get());
    hud.UpdateScreen(16);
    EXPECT_TRUE(Shown(hud.GetTowerStrip()));
    EXPECT_EQ(std::string(hud.GetTowerTimer()->GetText().CStr()), "02:03:04");
    // The time comes from the service and is not counted down by the HUD, so the fake has to drop
    // to 7383 for the label to change.
    offers.towerSeconds -= 1;
    hud.UpdateScreen(1000);
    EXPECT_EQ(std::string(hud.GetTowerTimer()->GetText().CStr()), "02:03:03");
}

} // namespace
} // namespace Kelvane::Fizzgrove
