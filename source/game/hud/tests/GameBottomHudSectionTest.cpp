/*
 * Checks the bar of four boost buttons: taps, counts, locks, greying, wobbling and the buying of
 * bundles. A tap goes to the section, which calls the level or opens a purchase popup; a purchase
 * comes back through the section, which charges gold, adds boosts, brings the button's count up to
 * date and reports the spend. The first fixture builds a bare bar by hand, the second loads the
 * layout so that icons and badges exist. Player, HUD and registered services are shared by the
 * process, so tests start by resetting the player and remove what they leave behind.
 */
#include "source/game/hud/GameBottomHudSection.h"

#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Random.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "platform/services/AppEvents.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/tests/WinStreakTesting.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/tests/ProcessFolders.h"
#include "source/common/GameProgressHelper.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/base/GameStats.h"
#include "source/game/hud/InGamePurchaseScreen.h"
#include "source/game/hud/InLevelPurchase.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/sales/PurchaseBoostButtonController.h"
#include "source/sales/Settings.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Vec2;
using Id = GameProgressHelper::ePowerUpId;
// The level's count of fireballs bought in play.
constexpr uint32_t kStatFireballsBought = 57;

// Builds a bar without icons or badges. The image named "background" is there for the section to
// replace by its strip, and the four buttons stand 140 apart, at x 100, 240, 380 and 520, under
// the names by which the section knows its boosts.
Engine::SharedPtr<Engine::Node> MakeDialog()
{
    Engine::SharedPtr<Engine::Node> dialog(new Engine::Node());
    dialog->SetName("game_bottom_hud");
    Engine::SharedPtr<Engine::Node> background(
        new Image("background", Vec2(320.0f, 960.0f), Vec2(1.0f, 1.0f), 0x004F67AB, Vec2(0.0f, 0.0f), false, false,
                  false));
    dialog->AddChild(background.Get());
    float x = 100.0f;
    for (const char* name : {"rainbow", "fireball", "colour_crush", "eagle_eye"}) {
        Engine::SharedPtr<Engine::Node> button(
            new Button(name, Vec2(x, 960.0f), 0xD9886A23, 0, Vec2(80.0f, 80.0f), Vec2(1.0f, 1.0f), Button::kSoundNone));
        dialog->AddChild(button.Get());
        x += 140.0f;
    }
    return dialog;
}

// The game's analytics events sent while it lives: their names, and the items count of the
// last "currency_use".
struct AnalyticsLog {
    // The sender is a singleton that outlives this log, so the destructor has to disconnect;
    // otherwise the next event would call into a dead object.
    AnalyticsLog() { ClientSideAnalytics::GetInstance().eventSent.Connect({this, &AnalyticsLog::OnEvent}); }
    ~AnalyticsLog() { ClientSideAnalytics::GetInstance().eventSent.Disconnect({this, &AnalyticsLog::OnEvent}); }
    void OnEvent(const std::string& _name, const ClientSideAnalytics::Parameters& _parameters)
    {
        names.push_back(_name);
        if (_name != "currency_use")
            return;
        for (const auto& [key, value] : _parameters)
            if (key == "amount_item")
                items = value;
    }
    std::vector<std::string> names;
    std::string items;
};

// The social network's app events of this program, through its analytics service.
Platform::AppEvents& SocialAppEvents()
{
    // Static, so that the object handed to the registered service is still there after the test
    // that first asked for it. The path is fixed on that first call.
    static Platform::AppEvents s_events(
        (Kelvane::Fizzgrove::Testing::UseProcessFolders() / "hud_app_events.jsonl").string());
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    if (registry->GetService<Crosslane_Legacy::Analytics::FacebookAnalyticsService>() == nullptr)
        registry->AddService(new Crosslane_Legacy::Analytics::FacebookAnalyticsServiceIos(s_events));
    return s_events;
}

class GameBottomHudSectionTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        Kelvane::Fizzgrove::Testing::UseProcessFolders();
        UseHudBundle();
    }

    GameBottomHudSectionTest()
    {
        // Comes before the section is built, so the section starts from a player without boosts;
        // the purchase offers depend on a count of zero.
        ProgressLogic::GetInstance().ResetPlayer();
        section = std::make_unique<GameBottomHudSection>(dialog.Get(), HudSection::eAnchor_Bottom, &level, 1);
    }
    ~GameBottomHudSectionTest() override
    {
        // Members are destroyed after this body, so popups opened by the section are closed while
        // the section and its level still exist.
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }

    // The power-up of the purchase popup on top, which closes; 0 when none is open.
    static int32_t TakeOffer()
    {
        // The cast gives null both for an empty HUD and for another kind of screen on top. Either
        // way the result is 0 and nothing is closed.
        auto* popup = dynamic_cast<InGamePurchaseScreen*>(Hud::GetInstance().GetTopScreen());
        if (popup == nullptr)
            return 0;
        // Read before the pop, since the popup need not exist afterwards.
        const int32_t id = popup->GetPowerUpId();
        Hud::GetInstance().PopScreen();
        return id;
    }
    static Powerups& Owned() { return ProgressLogic::GetInstance().GetPlayer()->GetPowerups(); }

    // Level and dialog are declared above the section because it is built on pointers to both and
    // must be destroyed before them.
    RecordingLevel level;
    Engine::SharedPtr<Engine::Node> dialog = MakeDialog();
    std::unique_ptr<GameBottomHudSection> section;
};

TEST_F(GameBottomHudSectionTest, ABoostWithNoneOwnedOpensThePurchaseOffer)
{
    section->OnFireballClicked("fireball");
    EXPECT_EQ(TakeOffer(), Id::ePowerUp_Fireball);
    EXPECT_TRUE(level.calls.empty());

    Owned().AddPowerup("", Id::ePowerUp_Fireball, 2, false);
    // The boosts went straight to the player, so this call carries the new number over to the
    // button.
    section->RefreshCounts();
    EXPECT_EQ(section->GetController(Id::ePowerUp_Fireball)->GetCount(), 2u);
    section->OnFireballClicked("fireball");
    EXPECT_EQ(level.calls, std::vector<std::string>{"fireball"});

    // Tapping it again while it is loaded takes it back, spending nothing.
    level.loaded = 6;
    // With 6 loaded the tap means taking the fireball back. The count is still 2 because loading
    // the shot had not spent one either.
    section->OnFireballClicked("fireball");
    EXPECT_EQ(level.calls.back(), "restore");
    EXPECT_EQ(Owned().GetPowerupCount(Id::ePowerUp_Fireball), 2u);

    level.canUse = false;
    level.loaded = 1;
    section->OnFireballClicked("fireball");
    // Still the two calls from before, "fireball" and "restore": when the level refuses boosts and
    // another shot is loaded, a tap does nothing.
    EXPECT_EQ(level.calls.size(), 2u);
}

TEST_F(GameBottomHudSectionTest, TheTalonarEyeIsUsedOncePerLevel)
{
    Owned().AddPowerup("", Id::ePowerUp_EagleEye, 3, false);
    // The tap just asks the level to switch the eye on. The boost is spent later, in UseEagleEye.
    section->OnEagleEyeClicked("eagle_eye");
    EXPECT_EQ(level.calls, std::vector<std::string>{"eye"});
    section->UseEagleEye();
    // The repeated call must be ignored: the count goes from 3 to 2, not to 1.
    section->UseEagleEye();
    EXPECT_EQ(Owned().GetPowerupCount(Id::ePowerUp_EagleEye), 2u);
    EXPECT_EQ(level.calls.back(), "eye used");

    PurchaseBoostButtonController* eye = section->GetController(Id::ePowerUp_EagleEye);
    EXPECT_FALSE(eye->IsActive());
    // Switching the bar off and on would wake an ordinary button. The used eye has to stay off for
    // the rest of the level.
    section->DisableBoosts();
    section->EnableBoosts();
    EXPECT_FALSE(eye->IsActive());
    // Switching it off once used does nothing either.
    level.eyeActive = true;
    section->OnEagleEyeClicked("eagle_eye");
    // The one "eye" is from the first tap, so the tap after use did not reach the level although
    // the eye was reported active.
    EXPECT_EQ(std::count(level.calls.begin(), level.calls.end(), "eye"), 1);
}

TEST_F(GameBottomHudSectionTest, LockedBarsStayOffAndALoadedBoostKeepsOnlyItsButton)
{
    section->Lock();
    // Neither enabling nor a frame update may get round the lock.
    section->EnableBoosts();
    section->Update(16.0f);
    for (const int32_t id : {Id::ePowerUp_Fireball, Id::ePowerUp_RainbowBubble, Id::ePowerUp_ColourCrush})
        EXPECT_FALSE(section->GetController(id)->IsActive()) << id;
    section->Unlock();
    // One unlock more than there were locks must do no harm: EnableBoosts still switches the
    // buttons on afterwards.
    section->Unlock();
    section->EnableBoosts();
    EXPECT_TRUE(section->GetController(Id::ePowerUp_Fireball)->IsActive());

    level.loaded = 9;
    // With 9 loaded the rainbow's button is the one that stays usable; the fireball and colour
    // crush buttons go off until the loaded shot changes.
    section->RefreshForLoadedShot();
    EXPECT_TRUE(section->GetController(Id::ePowerUp_RainbowBubble)->IsActive());
    EXPECT_FALSE(section->GetController(Id::ePowerUp_Fireball)->IsActive());
    EXPECT_FALSE(section->GetController(Id::ePowerUp_ColourCrush)->IsActive());
}

TEST_F(GameBottomHudSectionTest, ButtonsSpreadAcrossTheBarInOrderAndTheStripComesFirst)
{
    // The section removes the "background" image and puts a strip of several pieces in its place,
    // as the first child and so ahead of the buttons.
    EXPECT_EQ(dialog->GetFirstChild(), section->GetStrip());
    EXPECT_GT(section->GetStrip()->GetChildCount(), 3u);
    EXPECT_EQ(dialog->FindDescendant("background"), nullptr);
    const float rainbow = HudSection::PositionOf(section->GetController(Id::ePowerUp_RainbowBubble)->GetButton()).x;
    const float eye = HudSection::PositionOf(section->GetController(Id::ePowerUp_EagleEye)->GetButton()).x;
    EXPECT_LT(rainbow, eye);

    // Each button is wired to its own boost: with none owned each tap offers that one.
    const std::vector<int32_t> ids = {Id::ePowerUp_RainbowBubble, Id::ePowerUp_Fireball, Id::ePowerUp_ColourCrush,
                                      Id::ePowerUp_EagleEye};
    for (const int32_t id : ids) {
        // The text "tap" names no button, so the offer can follow just from the handler that is
        // connected. TakeOffer closes the popup again, which gives the next tap an empty HUD.
        section->GetController(id)->GetButton()->m_clickSignal.Emit("tap");
        EXPECT_EQ(TakeOffer(), id);
    }
}

TEST_F(GameBottomHudSectionTest, ABundleIsBoughtWithExactlyEnoughGoldAndNotWithOneLess)
{
    // fireballBundle3: three fireballs for 32 gold.
    const BoostBundle& bundle = Settings::GetInstance().GetBoostBundle(8);
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    Platform::AppEvents& social = SocialAppEvents();
    // Removed first, so that the existence of the file tells whether a purchase has reported
    // anything.
    std::filesystem::remove(social.GetPath());
    GameStats stats(player);
    // The section keeps a pointer to this local, which is why it is set to null again at the end
    // of the test.
    section->SetLevelStats(&stats);
    AnalyticsLog analytics;
    // One short of the price, 31 of 32: the refused purchase must leave boosts, gold, statistic
    // and app events as they were.
    player.GetGoldCurrency().Set(bundle.m_cost - 1);
    section->OnBoostPurchased(bundle, InGamePurchaseScreen::kSource, nullptr);
    EXPECT_EQ(Owned().GetPowerupCount(Id::ePowerUp_Fireball), 0u);
    EXPECT_EQ(player.GetGold(), bundle.m_cost - 1);
    EXPECT_EQ(stats.GetStat(kStatFireballsBought), 0);
    EXPECT_FALSE(std::filesystem::exists(social.GetPath()));

    player.GetGoldCurrency().Set(bundle.m_cost);
    section->OnBoostPurchased(bundle, InGamePurchaseScreen::kSource, nullptr);
    EXPECT_EQ(player.GetGold(), 0);
    EXPECT_EQ(Owned().GetPowerupCount(Id::ePowerUp_Fireball), 3u);
    // No RefreshCounts call comes before this, so the purchase itself has to update the button.
    EXPECT_EQ(section->GetController(Id::ePowerUp_Fireball)->GetCount(), 3u);
    EXPECT_EQ(stats.GetStat(kStatFireballsBought), 3);
    // The spend is reported once, last, with the count the bought boosts make.
    ASSERT_FALSE(analytics.names.empty());
    // The log has been running since before the refused attempt, so a count of one also shows that
    // the refusal reported no spend.
    EXPECT_EQ(std::count(analytics.names.begin(), analytics.names.end(), "currency_use"), 1);
    EXPECT_EQ(analytics.names.back(), "currency_use");
    EXPECT_EQ(analytics.items, "3");
    // The social network hears of the gold spent.
    std::ifstream sent(social.GetPath());
    std::string line;
    std::getline(sent, line);
    // Compared as text, so the order of the keys and the form 32.0 count as well as the values.
    EXPECT_EQ(line, R"({"name":"fb_mobile_spent_credits","parameters":{"fb_content_type":"gold"},"value":32.0})");

    // Only fireballs count: three rainbows (rainbowBundle3) leave the statistic.
    const BoostBundle& rainbows = Settings::GetInstance().GetBoostBundle(5);
    player.GetGoldCurrency().Set(rainbows.m_cost);
    section->OnBoostPurchased(rainbows, InGamePurchaseScreen::kSource, nullptr);
    EXPECT_EQ(Owned().GetPowerupCount(Id::ePowerUp_RainbowBubble), 3u);
    EXPECT_EQ(stats.GetStat(kStatFireballsBought), 3);
    section->SetLevelStats(nullptr);
    std::filesystem::remove(social.GetPath());
}

TEST_F(GameBottomHudSectionTest, ThePurchasePopupOffersTheBoostsBundlesAndClosesAfterAPurchase)
{
    // The remote settings tag the second fireball bundle popular; a best value given as text tags none.
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    if (registry->GetService<Crosslane_Legacy::RemoteSettingsService>() == nullptr)
        registry->AddService(new Crosslane_Legacy::RemoteSettingsService("none.default", "none.dat"));
    Json::Value tags;
    Json::Reader().parse(
        R"({"settingsList": [{"game": {"inGamePurchaseScreenTags": {"fireball": {"popular": 2, "bestValue": "3"}}}}]})",
        tags);
    // Applied before the tap, so the settings are in place when the popup is opened.
    registry->GetService<Crosslane_Legacy::RemoteSettingsService>()->ApplyABSettings(tags);

    section->OnFireballClicked("fireball");
    auto* popup = dynamic_cast<InGamePurchaseScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(popup, nullptr);
    // Nothing runs the popup's window here, so the test asks for the layout and gives the update
    // that binds it. Until then there are no bundle buttons to look up.
    popup->OnLayoutRequested();
    popup->Update();
    ASSERT_TRUE(popup->IsLayoutBound());
    Button* second = popup->GetBundleButton(1);
    ASSERT_NE(second, nullptr);
    // The fireball's animation stands where the layout's placeholder was; the burst waits.
    const Engine::SharedPtr<Engine::Node> animation(popup->GetBoostAnimation());
    ASSERT_TRUE(animation);
    ASSERT_NE(animation->GetParent(), nullptr);
    EXPECT_STREQ(animation->GetParent()->GetName().CStr(), "main");
    EXPECT_EQ(dynamic_cast<Dialog*>(animation->GetParent())->FindWidget("image_image"), nullptr);
    ASSERT_NE(popup->GetPurchaseEffect(), nullptr);
    EXPECT_FALSE(popup->GetPurchaseEffect()->m_emitting);
    EXPECT_STREQ(second->GetTextLabel("amount")->GetText().CStr(), "x2");
    EXPECT_STREQ(second->GetTextLabel("text_price")->GetText().CStr(), "24");
    for (int32_t n = 0; n < 3; ++n) {
        Button* bundle = popup->GetBundleButton(n);
        EXPECT_FALSE(bundle->FindWidget("sale_tag", true)->IsVisible()) << n;
        // The settings count bundles from 1 and the popup from 0, so a popular value of 2 marks n
        // == 1.
        EXPECT_EQ(bundle->FindWidget("popular_tag", true)->IsVisible(), n == 1) << n;
        EXPECT_FALSE(bundle->FindWidget("bestValue_tag", true)->IsVisible()) << n;
    }

    // One gold short: the shop is asked for instead and the offer stays.
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // The second bundle costs 24, so 23 is the largest amount that must still be refused.
    player.GetGoldCurrency().Set(23);
    second->m_clickSignal.Emit("buy_bundle2");
    EXPECT_FALSE(popup->IsPurchaseMade());
    EXPECT_EQ(Owned().GetPowerupCount(Id::ePowerUp_Fireball), 0u);
    // Without a store the HUD's shop check fails and its error popup comes instead of the shop;
    // closed, the boosts' popup opens again with its offer.
    ASSERT_NE(Hud::GetInstance().GetTopScreen(), nullptr);
    EXPECT_STREQ(Hud::GetInstance().GetTopScreen()->GetClass()->GetName().CStr(), "StoreConnectionErrorScreen");
    Hud::GetInstance().PopScreen(true);
    section->OnFireballClicked("fireball");
    // The same popup object comes back, so popup and second, taken before the failed attempt, can
    // still be used.
    ASSERT_EQ(Hud::GetInstance().GetTopScreen(), popup);

    player.GetGoldCurrency().Set(24);
    second->m_clickSignal.Emit("buy_bundle2");
    EXPECT_TRUE(popup->IsPurchaseMade());
    EXPECT_EQ(Owned().GetPowerupCount(Id::ePowerUp_Fireball), 2u);
    EXPECT_EQ(player.GetGold(), 0);
    // The popup stays up for another 500 ms, and with its three buttons off no second bundle can
    // be bought in that time.
    for (int32_t n = 0; n < 3; ++n)
        EXPECT_FALSE(popup->GetBundleButton(n)->IsActive()) << n;
    // The level gets the fireball's animation, out of the popup, to fly; the burst plays on the bundle.
    EXPECT_EQ(level.calls.back(), "bought 6");
    EXPECT_EQ(level.boughtItem, animation.Get());
    // The animation moves up to the popup's parent, so it can outlast the popup and fly on over
    // the level.
    EXPECT_EQ(animation->GetParent(), popup->GetParent());
    EXPECT_EQ(popup->GetBoostAnimation(), nullptr);
    Engine::ParticleEffectSet& burst = *popup->GetPurchaseEffect();
    EXPECT_TRUE(burst.m_emitting);
    EXPECT_EQ(burst.m_emitTimeLeft, kInLevelPurchaseBurstMs);
    const Engine::Vec3 bundleAt = second->GetTransform()->GetPosition();
    // The burst keeps its source as 16-bit whole numbers, so the bundle's position is cut the same
    // way; a fraction in it would otherwise fail the check.
    EXPECT_EQ(burst.m_sourcePosition.x, int16_t(bundleAt.x));
    EXPECT_EQ(burst.m_sourcePosition.y, int16_t(bundleAt.y));
    if (animation->GetParent() != nullptr)
        animation->RemoveFromParent();
    // The wait before closing is 500 ms: after 499 the popup must still be on top, and one more
    // millisecond ends it.
    popup->UpdateScreen(499);
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), popup);
    popup->UpdateScreen(1);
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), popup);
}

TEST_F(GameBottomHudSectionTest, ABoostsSuperEventShowsItsSuperImageAndAnimationInThePurchasePopup)
{
    // The popup learns of a super event through the event service, so one is added to the running
    // application unless it already has one.
    Engine::Application& app = *Engine::Application::s_current;
    if (EventService::Find() == nullptr)
        app.AddComponent(new EventService());
    const struct {
        // A pointer to the tap handler lets the same steps run for both boosts; each row pairs it
        // with the event type that swaps that boost's image and animation.
        void (GameBottomHudSection::*open)(const Engine::String&);
        const char* event;
        uint32_t image, superImage, animation, superAnimation;
    } cases[] = {
        {&GameBottomHudSection::OnFireballClicked, "Super_Fireball", 0x2A5BA01C, 0x246C34B0, 0x1649FB71, 0x3BB95BAB},
        {&GameBottomHudSection::OnRainbowClicked, "Super_Rainbow", 0x8811099C, 0x2BE27012, 0xBCD3828F, 0x8A9D4F7F},
    };
    for (const auto& c : cases) {
        // The super pass comes first, so the plain pass also proves that the super pictures do not
        // linger once the event is gone.
        for (const bool super : {true, false}) {
            EventService::Find()->RemoveAllEvents();
            if (super) {
                // The super event as the event service's running event.
                Engine::SharedPtr<EventProperties> running(new EventProperties());
                running->SetEventType(c.event);
                // The type alone is not the whole setup: the event is also put in the active state
                // before the service gets it.
                running->SetState(EventProperties::kStateActive);
                EventService::Find()->AddEvent(running.Get());
            }
            ((*section).*c.open)("boost");
            auto* popup = dynamic_cast<InGamePurchaseScreen*>(Hud::GetInstance().GetTopScreen());
            ASSERT_NE(popup, nullptr) << c.event;
            popup->OnLayoutRequested();
            popup->Update();
            ASSERT_TRUE(popup->IsLayoutBound()) << c.event;
            auto* image = dynamic_cast<Image*>(popup->GetBundleButton(0)->FindWidget("image_boost", true));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->GetDrawer()->GetTextureId(), super ? c.superImage : c.image) << c.event << super;
            auto* animation = dynamic_cast<FlashPlayerNodeAnimation*>(popup->GetBoostAnimation());
            ASSERT_NE(animation, nullptr) << c.event;
            EXPECT_EQ(animation->GetAssetId(), super ? c.superAnimation : c.animation) << c.event << super;
            popup->OnBack("button_back");
            // The next showing loads the layout afresh, as the window does once the popup has gone.
            popup->UnloadLayout();
        }
    }
    EventService::Find()->RemoveAllEvents();
}

TEST_F(GameBottomHudSectionTest, ARunningStreakShowsItsImageAndShrinksWhenTheLevelIsWon)
{
    // A streak of six that has earned its one reward.
    Testing::WinStreakRig streak(
        R"({"requirements": [1], "rewardTiers": [{"rewardID": "Level_Lifetime_Double_Points", "weights": [1]}]})");
    streak.Record().primary_collected = 6;
    streak.Record().award_reached = 1;
    streak.Record().award_consumed = 1;

    Engine::SharedPtr<Engine::Node> counter(new Engine::Node());
    Engine::SharedPtr<Image> image(new Image("image_winstreak", Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f), 0xBE936912,
                                             Vec2(0.0f, 0.0f), false, false, false));
    counter->AddChild(image.Get());
    // Starts hidden, so the counter can be seen just when the section itself has shown it.
    counter->SetVisible(false);
    // Guest-bird challenges and infinite levels do not count towards the streak.
    section->SetUpWinStreakCounter(counter.Get(), false);
    EXPECT_FALSE(counter->IsVisible());
    // Nor does a streak whose manager has stopped, though its rewards stay earned.
    streak.Manager().SetState(0);
    section->SetUpWinStreakCounter(counter.Get(), true);
    EXPECT_FALSE(counter->IsVisible());
    streak.Manager().SetState(WinStreakManager::kStateRunning);
    section->SetUpWinStreakCounter(counter.Get(), true);
    EXPECT_TRUE(counter->IsVisible());
    // The image was made with a different texture, so this shows that the section picks the
    // picture as well as showing the counter.
    EXPECT_EQ(image->GetDrawer()->GetTextureId(), 0xA8A6A918u);

    section->StartSequence();
    EXPECT_TRUE(section->IsSequencePlaying());
    // Allows at most 100 frames of 16 ms, 1600 ms in all; a sequence that does not end fails the
    // next check instead of hanging.
    for (int frame = 0; frame < 100 && section->IsSequencePlaying(); ++frame)
        section->Update(16.0f);
    EXPECT_FALSE(section->IsSequencePlaying());
    ASSERT_NE(counter->GetTransform(), nullptr);
    EXPECT_FLOAT_EQ(counter->GetTransform()->GetScale().x, 0.0f);
}

// The shipped bar, its buttons wearing the layout's boost face.
class BoostButtonFaceTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        Kelvane::Fizzgrove::Testing::UseProcessFolders();
        UseHudBundle();
    }

    BoostButtonFaceTest()
    {
        ProgressLogic::GetInstance().ResetPlayer();
        // 16 ms frames until a test ticks the clock.
        Engine::ResetFrameClock();
        section->Unpark();
    }
    ~BoostButtonFaceTest() override { ProgressLogic::GetInstance().ResetPlayer(); }

    Image* Icon(int32_t _id) const { return section->GetController(_id)->GetIcon(); }
    static Engine::Vec3 ScaleOf(const Engine::Node* _node) { return _node->GetTransform()->GetScale(); }
    // At rest both axes share one scale, so the least difference between them counts as a wobble.
    static bool Squashed(const Engine::Node* _node) { return ScaleOf(_node).x != ScaleOf(_node).y; }
    // The frame of _frames on which the icon is first squashed; -1 when never.
    int32_t FirstSquashedFrame(int32_t _id, int32_t _frames)
    {
        for (int32_t frame = 0; frame < _frames; ++frame) {
            // Each pass updates the whole bar, not just the icon asked for, so the other buttons'
            // timers advance too. A later call goes on from there, and its result counts from its
            // own first frame.
            bottom->UpdateTree();
            if (Squashed(Icon(_id)))
                return frame;
        }
        return -1;
    }

    // The order of these members matters: the bar comes from the scene, and the section's
    // initialiser uses both the bar and the level, so it has to stay last.
    Engine::SharedPtr<Scene> scene{Scene::Load("rom://screen_map_hud.json")};
    Engine::SharedPtr<Engine::Node> bottom{scene->CreateDialog("game_bottom_hud")};
    RecordingLevel level;
    std::unique_ptr<GameBottomHudSection> section =
        std::make_unique<GameBottomHudSection>(bottom.Get(), HudSection::eAnchor_Bottom, &level, 1);
};

TEST_F(BoostButtonFaceTest, EachFaceShowsItsBoostIconAndTheCountOrThePlusBesideTheButton)
{
    const std::vector<std::pair<int32_t, uint32_t>> icons = {{Id::ePowerUp_ColourCrush, 0x9BB1E2FF},
                                                             {Id::ePowerUp_Fireball, 0x2A5BA01C},
                                                             {Id::ePowerUp_RainbowBubble, 0x8811099C},
                                                             {Id::ePowerUp_EagleEye, 0xF0E56036}};
    for (const auto& [id, texture] : icons) {
        ASSERT_NE(Icon(id), nullptr) << id;
        EXPECT_EQ(Icon(id)->GetDrawer()->GetTextureId(), texture) << id;
    }
    // The badges left the face for the bar, so a press does not squeeze them.
    Button* fireball = section->GetController(Id::ePowerUp_Fireball)->GetButton();
    // The buttons' plus badges share one name, so this may be another button's badge; it makes no
    // difference, as they all belong in the same bar.
    auto* plus = dynamic_cast<Image*>(bottom->FindDescendant("plus"));
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->GetParent(), fireball->GetParent());
    EXPECT_TRUE(plus->IsVisible());

    ProgressLogic::GetInstance().GetPlayer()->GetPowerups().AddPowerup("", Id::ePowerUp_RainbowBubble, 3, false);
    section->RefreshCounts();
    Engine::Node* rainbowText = nullptr;
    Engine::Node* rainbowPlus = nullptr;
    // The rainbow's pieces are the ones placed nearest its button.
    const float rainbowX = HudSection::PositionOf(section->GetController(Id::ePowerUp_RainbowBubble)->GetButton()).x;
    // Names do not tell the buttons' badges apart, so a piece belongs to the rainbow when it lies
    // less than 60 from its button in x. This works as long as the buttons stand further apart
    // than that.
    for (Engine::Node* child = bottom->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        const float dx = std::abs(HudSection::PositionOf(child).x - rainbowX);
        if (child->GetName() == Engine::String("text") && dx < 60.0f)
            rainbowText = child;
        if (child->GetName() == Engine::String("plus") && dx < 60.0f)
            rainbowPlus = child;
    }
    ASSERT_NE(rainbowText, nullptr);
    ASSERT_NE(rainbowPlus, nullptr);
    EXPECT_EQ(static_cast<TextLabel*>(rainbowText)->GetText(), Engine::String("3"));
    EXPECT_TRUE(rainbowText->IsVisible());
    EXPECT_FALSE(rainbowPlus->IsVisible());
}

TEST_F(BoostButtonFaceTest, ALockedBoostShowsTheLockedIconNoBadgesAndNeverWobbles)
{
    // A second copy of the bar, because the buttons in the first already have their controllers
    // from the section.
    Engine::SharedPtr<Engine::Node> other(scene->CreateDialog("game_bottom_hud"));
    auto* button = static_cast<Button*>(other->FindDescendant("fireball"));
    PurchaseBoostButtonController locked(button, Id::ePowerUp_Fireball, 4, false, 1.0f);
    ASSERT_NE(locked.GetIcon(), nullptr);
    EXPECT_EQ(locked.GetIcon()->GetDrawer()->GetTextureId(), 0x39D772C6u);
    // Its badges stand beside it, hidden.
    uint32_t badges = 0;
    // Looks at direct children alone. The other three buttons of this copy have no controller, so
    // their badges are still inside their faces and the total of 3 is this button's own set.
    for (Engine::Node* child = other->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        const Engine::String& name = child->GetName();
        if (name == Engine::String("text") || name == Engine::String("text_icon") || name == Engine::String("plus")) {
            ++badges;
            EXPECT_FALSE(child->IsVisible()) << name.CStr();
        }
    }
    EXPECT_EQ(badges, 3u);
    // Both requests must be ignored by a locked boost, including the one for an immediate wobble.
    locked.SetActive(true);
    locked.SetWobbleImmediately(true);
    EXPECT_FALSE(locked.IsActive());
    EXPECT_FALSE(locked.IsWobbling());
}

TEST_F(BoostButtonFaceTest, ADisabledButtonGreysItsIconOverTheFramesAndBrightensBack)
{
    // One channel is enough, since grey has equal parts of each. The cast makes a failure print a
    // number and not a character.
    const auto grey = [this](int32_t _id) { return int32_t(Icon(_id)->GetDrawer()->GetCornerColour(0).r); };
    section->EnableBoosts();
    section->DisableBoosts();
    EXPECT_FALSE(section->GetController(Id::ePowerUp_Fireball)->IsActive());
    // Not at once: 0.005 of the way per millisecond, 128 steps of grey in all.
    const std::vector<std::pair<float, int32_t>> frames = {{0.0f, 255}, {100.0f, 191}, {60.0f, 153},
                                                           {100.0f, 127}, {16.0f, 127}};
    // The times add up: 100 ms is 0.5 of the way, 64 steps, so 191; 160 ms is 0.8, 102 whole
    // steps, so 153; 260 ms is held at 1, so 127, where further frames leave it.
    for (const auto& [dt, expected] : frames) {
        section->Update(dt);
        EXPECT_EQ(grey(Id::ePowerUp_Fireball), expected) << dt;
        EXPECT_EQ(grey(Id::ePowerUp_EagleEye), expected) << dt;
    }
    // Enabled half-way back, the icon turns round from where it stands.
    section->EnableBoosts();
    // From full grey, 100 ms back leaves 0.5; 40 ms of greying adds 0.2. At 0.7 the icon has lost
    // 89 whole steps of 128, and 255 - 89 is 166.
    section->Update(100.0f);
    section->DisableBoosts();
    section->Update(40.0f);
    EXPECT_EQ(grey(Id::ePowerUp_Fireball), 166);
    section->EnableBoosts();
    section->Update(1000.0f);
    EXPECT_EQ(grey(Id::ePowerUp_Fireball), 255);

    // A locked boost keeps its locked picture as it is.
    Engine::SharedPtr<Engine::Node> other(scene->CreateDialog("game_bottom_hud"));
    PurchaseBoostButtonController locked(static_cast<Button*>(other->FindDescendant("fireball")),
                                         Id::ePowerUp_Fireball, 4, false, 1.0f);
    locked.SetActive(false);
    // 200 ms is exactly the time of a full fade, so an icon that took part would be at 127 by now.
    locked.Update(200.0f);
    EXPECT_EQ(int32_t(locked.GetIcon()->GetDrawer()->GetCornerColour(0).r), 255);
}

TEST_F(BoostButtonFaceTest, AnUnavailableButtonHidesItsCountAndPlusUntilAvailableAgain)
{
    PurchaseBoostButtonController& eye = *section->GetController(Id::ePowerUp_EagleEye);
    const auto badge = [&](const char* _name) {
        const float x = HudSection::PositionOf(eye.GetButton()).x;
        for (Engine::Node* child = bottom->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            if (child->GetName() == Engine::String(_name) && std::abs(HudSection::PositionOf(child).x - x) < 60.0f)
                return child->IsVisible();
        // Reached when no such badge stands near the button. The explicit failure is needed
        // because false alone would satisfy the checks that expect a hidden badge.
        ADD_FAILURE() << _name;
        return false;
    };
    eye.SetAvailable(false);
    EXPECT_FALSE(badge("plus"));
    // The count is taken in while the button is unavailable but not shown; the badges for 2 appear
    // once it is available again.
    eye.SetCount(2);
    EXPECT_FALSE(badge("text"));
    EXPECT_FALSE(badge("text_icon"));
    eye.SetAvailable(true);
    EXPECT_TRUE(badge("text"));
    EXPECT_TRUE(badge("text_icon"));
    EXPECT_FALSE(badge("plus"));
    // A negative count (a spent-down record) shows as none, with the plus badge.
    eye.SetCount(-3);
    EXPECT_EQ(eye.GetCount(), 0u);
    EXPECT_TRUE(badge("plus"));
    EXPECT_FALSE(badge("text"));
}

TEST_F(BoostButtonFaceTest, TheRainbowHintWobblesAtOnceOthersRestFirstAndNeitherMovesTheLevelsDraws)
{
    // Seeding with 7 twice puts the generator back to its start. The final rand() equals first
    // just when nothing in between has drawn from it, so the wobbles' random rests must come from
    // elsewhere, or they would change the level's own draws.
    Engine::SeedRandom(7);
    const int first = rand();
    Engine::SeedRandom(7);

    section->SetRainbowIdle(true);
    // A button wobbles from the moment it becomes usable again.
    section->DisableBoosts();
    EXPECT_FALSE(section->GetController(Id::ePowerUp_RainbowBubble)->IsWobbling());
    // Coming back from disabled is what starts the wobble, which is why the buttons are switched
    // off first.
    section->EnableBoosts();
    EXPECT_TRUE(section->GetController(Id::ePowerUp_RainbowBubble)->IsWobbling());
    const int32_t squashed = FirstSquashedFrame(Id::ePowerUp_RainbowBubble, 10);
    EXPECT_GE(squashed, 0);
    // The rest of a plain wobble is at least 2500 ms: 156 frames of 16 ms.
    for (int32_t frame = squashed; frame < 150; ++frame) {
        // Starting at squashed counts the frames already spent. Up to frame 150 about 2400 ms have
        // passed, less than the shortest rest, so the fireball has to be still.
        bottom->UpdateTree();
        EXPECT_FALSE(Squashed(Icon(Id::ePowerUp_Fireball))) << frame;
    }
    // The rest also has an upper bound: within 200 further frames, 3200 ms, the fireball must
    // begin.
    EXPECT_GE(FirstSquashedFrame(Id::ePowerUp_Fireball, 200), 0);

    // Cleared, the rainbow draws a fresh rest; a disabled button stops and stands at its scale.
    section->SetRainbowIdle(false);
    section->DisableBoosts();
    for (const int32_t id : {Id::ePowerUp_RainbowBubble, Id::ePowerUp_Fireball}) {
        EXPECT_FALSE(section->GetController(id)->IsWobbling()) << id;
        // 400 frames are 6400 ms, longer than the whole wait in which the enabled fireball began
        // to wobble above, so a button that was merely resting would show itself.
        EXPECT_EQ(FirstSquashedFrame(id, 400), -1) << id;
    }
    EXPECT_EQ(rand(), first);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
