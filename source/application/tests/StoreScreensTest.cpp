// The store's popups in the offline game: how a purchase that cannot start reaches
// them, and what a headless run of the store connection error shows.
#include "engine/IO/tests/TempFolders.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/GuestBird/PurchaseGuestBirdTicketScreen.h"
#include "source/maphud/ShopNoticeScreens.h"
#include "source/maphud/StoreConnectionErrorScreen.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/screens/PurchaseScreen/OfferWidgets.h"
#include "source/screens/PurchaseScreen/ProductWidget.h"
#include "source/screens/PurchaseScreen/PurchaseGoldScreen.h"
#include "source/screens/PurchaseScreen/PurchaseLivesScreen.h"
#include "source/game/actors/CollectionAnimation.h"
#include "source/Questbook/GameSettings.h"
#include "source/screens/PurchaseScreen/BaseSaleScreen.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/network/InAppPurchase/Shop/GoldPurchaser.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

class StoreScreensTest : public Fizzgrove::Testing::RunningGameTest {
protected:
    const char* Front() const
    {
        Engine::Screen* top = Hud::GetInstance().GetTopScreen();
        return top != nullptr ? top->GetClass()->GetName().CStr() : "";
    }
    // The gold purchaser's purchase of the first pack.
    bool BuyFirstPack()
    {
        auto* purchases = m_app->GetComponent<InAppPurchase>();
        auto* purchaser = m_app->GetComponent<GoldPurchaser>();
        EXPECT_NE(purchases, nullptr);
        EXPECT_NE(purchaser, nullptr);
        ProductInfo* pack = purchases != nullptr ? purchases->FindProduct("gold_pack_1") : nullptr;
        EXPECT_NE(pack, nullptr) << "the shipped catalogue sells it";
        return purchaser != nullptr && purchaser->Purchase(pack, GoldPurchaser::kOriginGoldScreen);
    }

};

TEST_F(StoreScreensTest, APurchaseTheStoreCannotTakeShowsItsErrorWhichOkayCloses)
{
    // Online, but no backend session: the store never becomes ready.
    Start("wifi");
    EXPECT_FALSE(BuyFirstPack());
    auto* screen = dynamic_cast<StoreConnectionErrorScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(screen, nullptr) << Front();
    for (int frame = 0; !screen->IsLayoutBound() && frame < 600; ++frame)
        m_app->Update(16.0f);
    ASSERT_TRUE(screen->IsLayoutBound());
    auto* content = dynamic_cast<Dialog*>(screen->GetLayout()->FindWidget("content"));
    ASSERT_NE(content, nullptr);
    auto* okay = dynamic_cast<Button*>(content->FindWidget("Button_Okay"));
    ASSERT_NE(okay, nullptr);
    Settle();
    okay->m_clickSignal.Emit(okay->GetName());
    Settle();
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen);
}

TEST_F(StoreScreensTest, OfflineAPurchaseShowsTheNoConnectionPopupAndStartsNothingThenTheShopComesBack)
{
    Start("none");
    Hud::GetInstance().ShowScreenByClassName("PurchaseGoldScreen");
    Settle();
    ASSERT_STREQ(Front(), "PurchaseGoldScreen");
    EXPECT_FALSE(BuyFirstPack());
    EXPECT_STREQ(Front(), "NoConnectionScreen");
    Settle();
    Hud::GetInstance().PopScreen(true);
    Settle();
    EXPECT_STREQ(Front(), "PurchaseGoldScreen") << "closing the notice gives the shop back";
}

TEST_F(StoreScreensTest, TheGoldShopStacksAndRanksTheShippedOffersFliesCoinsAtTheCreditStageAndStaysIdleOffline)
{
    Start("none");
    // Offline the HUD's road stops at its shop check; opened by name the shop still lays out.
    Hud::GetInstance().ShowPurchaseGold("normal_hud_button");
    EXPECT_STREQ(Front(), "StoreConnectionErrorScreen") << "the store never became ready";
    Settle();
    Hud::GetInstance().ShowScreenByClassName("PurchaseGoldScreen");
    auto* shop = dynamic_cast<PurchaseGoldScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(shop, nullptr) << Front();
    for (int frame = 0; !shop->IsLayoutBound() && frame < 600; ++frame)
        m_app->Update(16.0f);
    ASSERT_TRUE(shop->IsLayoutBound());
    Settle();

    // The shipped layout: pack 4 in the six-item offer, packs 5 and 6 at the top, 1 to 3 in the
    // standard list; pack 4, which the layout also lists there, is not sold twice.
    const std::map<std::string, int32_t> ranks = {{"gold_pack_1", 0}, {"gold_pack_2", 1}, {"gold_pack_3", 2},
                                                  {"gold_pack_4", 3}, {"gold_pack_5", 4}, {"gold_pack_6", 4}};
    ASSERT_EQ(shop->GetProductData().size(), ranks.size());
    for (const auto& [id, rank] : ranks) {
        const ShopProductData* record = shop->GetProductData().at(id);
        EXPECT_EQ(record->m_sizeRank, rank) << id;
        ASSERT_NE(record->m_widget, nullptr) << id;
        EXPECT_EQ(record->m_widget->GetProductId(), Engine::String(id.c_str()));
    }
    std::vector<std::string> names;
    for (const auto& widget : shop->GetOfferWidgets())
        names.push_back(widget->GetName().CStr());
    EXPECT_EQ(names, (std::vector<std::string>{"six_item_offer", "leftRightContainer", "slotStandard0", "slotStandard1",
                                               "slotStandard2"}));
    EXPECT_EQ(static_cast<Widget*>(shop->GetProductData().at("gold_pack_4")->m_widget), shop->GetOfferWidgets()[0].Get())
        << "pack 4 is the six-item offer's";
    EXPECT_EQ(shop->GetLayout()->FindWidget("error")->IsVisible(), false) << "offers were made";
    // Stacked down the scroll view 10 units apart; the standard offers as large as "button_03".
    float bottom = 0.0f;
    for (const auto& widget : shop->GetOfferWidgets()) {
        Engine::Node* bundle = widget->FindDescendant("bundle_background");
        const float height = float(bundle != nullptr && bundle != widget.Get() ? bundle->GetHeight() : widget->GetHeight());
        const float y = widget->GetLocalMatrix().GetTranslation().y;
        EXPECT_FLOAT_EQ(y - height / 2.0f, bottom) << widget->GetName().CStr();
        bottom = y + height / 2.0f + 10.0f;
    }
    // Each of the two top offers stands on one plate: the pack background is a sale's, hidden without one.
    int topOffers = 0;
    for (Engine::Node* offer = shop->GetOfferWidgets()[1]->GetFirstChild(); offer != nullptr;
         offer = offer->GetNextSibling()) {
        Engine::Node* plate = offer->FindDescendant("bundle_background");
        Engine::Node* saleArt = offer->FindDescendant("image_pack_bg");
        if (plate == nullptr || saleArt == nullptr)
            continue;
        ++topOffers;
        EXPECT_TRUE(plate->IsVisible()) << offer->GetName().CStr();
        EXPECT_FALSE(saleArt->IsVisible()) << offer->GetName().CStr();
    }
    EXPECT_EQ(topOffers, 2);
    const Engine::Rect standard = shop->GetOfferWidgets()[2]->GetContentRect();
    EXPECT_FLOAT_EQ(standard.maxX - standard.minX, 540.0f);
    EXPECT_FLOAT_EQ(standard.maxY - standard.minY, 110.0f);

    // Pack 4's two bonuses fill the six-item offer's slots 02 and 03; the other slots are gone.
    Dialog* six = dynamic_cast<Button&>(*shop->GetOfferWidgets()[0]).GetFace();
    for (const char* slot : {"bonus_item_02", "bonus_item_03", "bonus_item_04", "bonus_item_05", "bonus_item_06"})
        EXPECT_EQ(six->FindDescendant(slot), nullptr) << slot;
    int items = 0;
    for (Engine::Node* child = six->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        items += child->GetName() == "bonus_item_small" ? 1 : 0;
    EXPECT_EQ(items, 2);
    // The gold amount only shows: a tap on it is the offer's.
    auto* gold = dynamic_cast<Button*>(six->FindDescendant("bonus_item_01"));
    ASSERT_NE(gold, nullptr);
    EXPECT_FALSE(gold->IsTouchEnabled());

    ASSERT_NE(shop->GetSpinner(), nullptr);
    EXPECT_FALSE(shop->GetSpinner()->IsRunning());

    // A success at the product's credit stage flies 2 x rank + 3 coins to the HUD; the displayed
    // gold catches up when the last arrives. Another stage plays nothing.
    auto* purchases = m_app->GetComponent<InAppPurchase>();
    auto* purchaser = m_app->GetComponent<GoldPurchaser>();
    ProductInfo* pack3 = purchases->FindProduct("gold_pack_3");
    ASSERT_NE(pack3, nullptr);
    purchaser->GetSucceededSignal().Emit(pack3, pack3->m_creditStage + 1);
    EXPECT_FALSE(shop->AreCoinsRunning());
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    ASSERT_NE(player, nullptr);
    // The purchase credits the stored gold at once; the counter still shows the old amount.
    const int32_t shown = player->GetGoldCurrency().Get();
    player->GetGoldCurrency().Set(shown + 1200);
    player->GetGoldCurrency().SetDisplayed(shown);
    purchaser->GetSucceededSignal().Emit(pack3, pack3->m_creditStage);
    EXPECT_TRUE(shop->AreCoinsRunning());
    EXPECT_EQ(shop->GetCoinCount(), 7u);
    EXPECT_NE(player->GetGoldCurrency().GetDisplayed(), player->GetGoldCurrency().Get());
    const uint32_t pulses = Hud::GetInstance().GetCoinIconPulseCount();
    for (int frame = 0; shop->AreCoinsRunning() && frame < 600; ++frame)
        m_app->Update(16.0f);
    EXPECT_FALSE(shop->AreCoinsRunning());
    EXPECT_EQ(Hud::GetInstance().GetCoinIconPulseCount(), pulses + 7u) << "one pulse per coin";
    EXPECT_TRUE(Hud::GetInstance().IsCoinIconSparkling()) << "as the last lands";
    EXPECT_EQ(player->GetGoldCurrency().GetDisplayed(), player->GetGoldCurrency().Get());

    // Offline the purchase never starts: the no-connection popup takes over and the shop stays idle.
    auto* cheapest = shop->GetProductData().at("gold_pack_1")->m_widget;
    cheapest->m_clickSignal.Emit(cheapest->GetName());
    EXPECT_FALSE(shop->IsPurchaseInProgress());
    EXPECT_STREQ(Front(), "NoConnectionScreen");
}

// A store failure of a catalogue product at its credit stage shows the failed look at once.
TEST_F(StoreScreensTest, AFailedGoldPurchaseShowsTheFailurePopupAtOnce)
{
    Start("none");
    Settle();
    Engine::Screen* before = Hud::GetInstance().GetTopScreen();
    auto* purchases = m_app->GetComponent<InAppPurchase>();
    ProductInfo* pack = purchases->FindProduct("gold_pack_1");
    ASSERT_NE(pack, nullptr);
    bool handled = false;
    purchases->m_onPurchaseFailed.Emit(pack, pack->m_creditStage + 1, 1, &handled);
    EXPECT_FALSE(handled) << "another stage";
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), before);
    purchases->m_onPurchaseFailed.Emit(pack, pack->m_creditStage, 1, &handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(InAppPurchase::s_pendingPurchaseResults.empty()) << "nothing left for the HUD's queue";
    auto* popup = dynamic_cast<SuccessErrorPopUp*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(popup, nullptr) << Front();
    for (int frame = 0; !popup->IsLayoutBound() && frame < 600; ++frame)
        m_app->Update(16.0f);
    Settle();
    EXPECT_EQ(popup->GetResult(), SuccessErrorPopUp::kFailed);
    Engine::Node* failed = popup->GetLayout()->FindDescendant("purchase_failed");
    Engine::Node* success = popup->GetLayout()->FindDescendant("purchase_success");
    ASSERT_NE(failed, nullptr);
    ASSERT_NE(success, nullptr);
    EXPECT_TRUE(failed->IsVisible());
    EXPECT_FALSE(success->IsVisible());
}

// The ticket shop closes when a store purchase fails at its product's own stage, and only then.
TEST_F(StoreScreensTest, TheTicketShopClosesOnAStoreFailureAtTheProductsOwnStage)
{
    Start("none");
    Settle();
    auto* shop = Hud::GetInstance().ShowPopup<PurchaseGuestBirdTicketScreen>();
    ASSERT_NE(shop, nullptr);
    Settle();
    ASSERT_EQ(Hud::GetInstance().GetTopScreen(), shop);
    auto* purchases = m_app->GetComponent<InAppPurchase>();
    ProductInfo* pack = purchases->FindProduct("gold_pack_1");
    ASSERT_NE(pack, nullptr);
    bool handled = false;
    purchases->m_onPurchaseFailed.Emit(pack, pack->m_creditStage + 1, 0, &handled);
    EXPECT_FALSE(handled) << "another stage is not this popup's";
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), shop);
    purchases->m_onPurchaseFailed.Emit(pack, pack->m_creditStage, 0, &handled);
    EXPECT_TRUE(handled);
    Settle();
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), shop);
    EXPECT_EQ(shop->GetResult(), PurchaseGuestBirdTicketScreen::kResultClosed);
    // Closed, it listens no more: the gold purchaser's failure popup stays in front.
    EXPECT_STREQ(Front(), "SuccessErrorPopUp");
    purchases->m_onPurchaseFailed.Emit(pack, pack->m_creditStage, 0, &handled);
    Settle();
    EXPECT_STREQ(Front(), "SuccessErrorPopUp");
}

// The lives popup over the offline game, as the HUD's lives block opens it, with _lives lives.
class LivesShopTest : public StoreScreensTest {
protected:
    PurchaseLivesScreen* Open(int32_t _lives, int32_t _gold)
    {
        Start("none");
        Settle();
        player = ProgressLogic::GetInstance().GetPlayer();
        EXPECT_NE(player, nullptr);
        LivesInventoryComponent& lives = player->GetLivesInventory();
        lives.RefillLives();
        lives.UseLives(PurchaseLivesScreen::kFullLives - _lives);
        player->GetGoldCurrency().Set(_gold);
        Hud::GetInstance().ShowScreenByClassName("PurchaseLivesScreen");
        auto* screen = dynamic_cast<PurchaseLivesScreen*>(Hud::GetInstance().GetTopScreen());
        EXPECT_NE(screen, nullptr) << Front();
        for (int frame = 0; screen != nullptr && !screen->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        Settle();
        return screen;
    }
    static bool Shown(Button* _button, const char* _face)
    {
        Engine::Node* face = _button->FindDescendant(_face);
        return face != nullptr && face->IsVisible();
    }
    void Press(Button* _button) { _button->m_clickSignal.Emit(_button->GetName()); }

    TQNPlayer* player = nullptr;
};

TEST_F(LivesShopTest, ARefillTakesTheGoldOnceGrantsTheLivesAndFliesOneHeartPerLifeThenCloses)
{
    PurchaseLivesScreen* screen = Open(2, 100);
    ASSERT_NE(screen, nullptr);
    const int32_t price = GameSettings::GetLivesPack(0)->cost;
    EXPECT_EQ(screen->GetPackPrice(), price);
    ASSERT_NE(screen->GetPurchaseButton(), nullptr);
    EXPECT_TRUE(screen->GetPurchaseButton()->IsActive());
    EXPECT_TRUE(Shown(screen->GetPurchaseButton(), "green"));
    EXPECT_FALSE(Shown(screen->GetPurchaseButton(), "grey"));
    EXPECT_STREQ(dynamic_cast<TextLabel*>(screen->GetPurchaseButton()->FindWidget("text_price", true))->GetText().CStr(),
                 std::to_string(price).c_str());

    Press(screen->GetPurchaseButton());
    // Both stored at once; the shown copies count towards them.
    LivesInventoryComponent& lives = player->GetLivesInventory();
    EXPECT_EQ(lives.GetLives(), 5);
    EXPECT_EQ(lives.GetLivesCurrency().GetDisplayed(), 2);
    EXPECT_EQ(player->GetGoldCurrency().Get(), 100 - price);
    EXPECT_EQ(player->GetGoldCurrency().GetDisplayed(), 100);
    {
        // Reported as the spend of the price on a life pack.
        std::istringstream lines(Engine::Testing::TempFolders::Get(m_folders.Caches() / ClientSideAnalytics::kEventLogFile));
        std::vector<std::string> uses;
        for (std::string line; std::getline(lines, line);)
            if (line.find("\"name\":\"currency_use\"") != std::string::npos)
                uses.push_back(line);
        ASSERT_EQ(uses.size(), 1u);
        EXPECT_NE(uses[0].find("\"life pack\""), std::string::npos) << uses[0];
        EXPECT_NE(uses[0].find("[\"amount_cur\",\"" + std::to_string(price) + "\"]"), std::string::npos) << uses[0];
    }
    ASSERT_EQ(screen->GetHearts().size(), 3u);
    const Engine::Vec2 c = screen->GetHeartsCentre();
    for (size_t i = 0; i < 3; ++i) {
        const CollectionAnimationSettings& heart = screen->GetHearts()[i]->GetSettings();
        EXPECT_EQ(heart.delay, 300u * i) << i;
        EXPECT_EQ(heart.soundId, 167 + int32_t(i)) << i;
        EXPECT_EQ(heart.type, 30) << i;
        EXPECT_FLOAT_EQ(heart.startPosition.x, c.x + PurchaseLivesScreen::kHeartOffsets[i][0]) << i;
        EXPECT_FLOAT_EQ(heart.startPosition.y, c.y + PurchaseLivesScreen::kHeartOffsets[i][1]) << i;
    }
    for (Button* button : {screen->GetPurchaseButton(), screen->GetBackButton(), screen->GetAskFriendsButton()})
        EXPECT_FALSE(button->IsActive()) << button->GetName().CStr();
    // A second tap during the purchase takes nothing more.
    Press(screen->GetPurchaseButton());
    EXPECT_EQ(player->GetGoldCurrency().Get(), 100 - price);
    EXPECT_EQ(screen->GetHearts().size(), 3u);

    const uint32_t pulses = Hud::GetInstance().GetLivesIconPulseCount();
    for (int frame = 0; screen->AreHeartsRunning() && frame < 600; ++frame)
        m_app->Update(16.0f);
    EXPECT_FALSE(screen->AreHeartsRunning());
    EXPECT_EQ(Hud::GetInstance().GetLivesIconPulseCount(), pulses + 3u) << "one pulse per heart";
    EXPECT_EQ(lives.GetLivesCurrency().GetDisplayed(), 5);
    EXPECT_EQ(player->GetGoldCurrency().GetDisplayed(), 100 - price);
    Settle();
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen) << "closed by itself";
}

TEST_F(LivesShopTest, WithNoLivesFiveHeartsFlyTheLastFromTheRightmostPoint)
{
    PurchaseLivesScreen* screen = Open(0, 100);
    ASSERT_NE(screen, nullptr);
    Press(screen->GetPurchaseButton());
    ASSERT_EQ(screen->GetHearts().size(), 5u);
    const CollectionAnimationSettings& fifth = screen->GetHearts()[4]->GetSettings();
    const Engine::Vec2 c = screen->GetHeartsCentre();
    EXPECT_FLOAT_EQ(fifth.startPosition.x, c.x + 150.0f);
    EXPECT_FLOAT_EQ(fifth.startPosition.y, c.y + 15.0f);
    EXPECT_EQ(fifth.soundId, 171);
    EXPECT_EQ(player->GetLivesInventory().GetLives(), 5);
}

TEST_F(LivesShopTest, ShortOfGoldOpensTheGoldShopAndBuysNothing)
{
    const int32_t price = GameSettings::GetLivesPack(0)->cost;
    PurchaseLivesScreen* screen = Open(1, price - 1);
    ASSERT_NE(screen, nullptr);
    Press(screen->GetPurchaseButton());
    EXPECT_EQ(player->GetLivesInventory().GetLives(), 1);
    EXPECT_EQ(player->GetGoldCurrency().Get(), price - 1);
    EXPECT_TRUE(screen->GetHearts().empty());
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen) << "the gold shop's road took over";
}

TEST_F(LivesShopTest, AStorePurchaseFailingAtItsCreditStageBringsTheButtonsBackAndIsHandled)
{
    PurchaseLivesScreen* screen = Open(2, 100);
    ASSERT_NE(screen, nullptr);
    Press(screen->GetPurchaseButton());
    ASSERT_FALSE(screen->GetBackButton()->IsActive());
    auto* purchases = m_app->GetComponent<InAppPurchase>();
    ProductInfo* pack = purchases->FindProduct("gold_pack_1");
    ASSERT_NE(pack, nullptr);
    bool handled = false;
    purchases->m_onPurchaseFailed.Emit(pack, pack->m_creditStage + 1, 0, &handled);
    EXPECT_FALSE(handled) << "another stage is not this popup's";
    EXPECT_FALSE(screen->GetBackButton()->IsActive());
    purchases->m_onPurchaseFailed.Emit(pack, pack->m_creditStage, 0, &handled);
    EXPECT_TRUE(handled);
    for (Button* button : {screen->GetPurchaseButton(), screen->GetBackButton(), screen->GetAskFriendsButton()})
        EXPECT_TRUE(button->IsActive()) << button->GetName().CStr();
}

TEST_F(LivesShopTest, FullOrRefilledLivesLeaveNothingToBuyAndOfflineAskingFriendsNeedsAConnection)
{
    PurchaseLivesScreen* full = Open(5, 100);
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(full->GetPurchaseButton()->IsActive());
    EXPECT_TRUE(Shown(full->GetPurchaseButton(), "grey"));
    EXPECT_FALSE(Shown(full->GetPurchaseButton(), "green"));
    Press(full->GetPurchaseButton());
    EXPECT_EQ(player->GetGoldCurrency().Get(), 100);
    EXPECT_FALSE(full->GetWatchVideoButton()->IsActive()) << "no free-life video offline";

    ASSERT_TRUE(full->GetAskFriendsButton()->IsVisible());
    Press(full->GetAskFriendsButton());
    Settle();
    EXPECT_STREQ(Front(), "ConnectionNeededScreen");
    // A popup over the shop, which its close brings back: as a screen of its own it left the
    // player a blank map with nothing to close.
    EXPECT_TRUE(Hud::GetInstance().IsPopupOpen());
    Hud::GetInstance().PopScreen(true);
    Settle();
    EXPECT_STREQ(Front(), "PurchaseLivesScreen");
    Hud::GetInstance().PopScreen(true);
    Settle();

    // Refilled by the clock while open: both faces go and the button stays inactive.
    player->GetLivesInventory().UseLives(1);
    Hud::GetInstance().ShowScreenByClassName("PurchaseLivesScreen");
    for (int frame = 0; !full->IsLayoutBound() && frame < 600; ++frame)
        m_app->Update(16.0f);
    Settle();
    ASSERT_EQ(Hud::GetInstance().GetTopScreen(), full);
    EXPECT_TRUE(full->GetPurchaseButton()->IsActive());
    player->GetLivesInventory().RefillLives();
    Frames(2);
    EXPECT_FALSE(full->GetPurchaseButton()->IsActive());
    EXPECT_FALSE(Shown(full->GetPurchaseButton(), "grey"));
    EXPECT_FALSE(Shown(full->GetPurchaseButton(), "green"));
}

TEST(GoldShopCountdown, ShowsDaysHoursMinutesWithADayLeftElseHoursMinutesSeconds)
{
    const struct {
        uint32_t seconds;
        const char* text;
    } cases[] = {{86400 + 3600 + 60 + 1, "01:01:01"}, {3599, "00:59:59"}, {100 * 86400, "100:00:00"},
                 {59, "00:00:59"},  {0, "00:00:00"}, {86399, "23:59:59"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatSaleCountdown(c.seconds), c.text) << c.seconds;
}

TEST(SaleTimer, ShowsDaysAndHoursWithADayLeftElseHoursAndMinutes)
{
    const struct {
        uint32_t seconds;
        const char* text;
    } cases[] = {{90061, "01 Days, 01 Hours"}, {3599, "00 Hours, 59 Mins"}, {59, "00 Hours, 00 Mins"},
                 {100 * 86400 + 3600, "100 Days, 01 Hours"}, {86399, "23 Hours, 59 Mins"}};
    for (const auto& c : cases)
        EXPECT_STREQ(BaseSaleScreen::FormatSaleTimer(c.seconds).CStr(), c.text) << c.seconds;
}

// The picture's pixel as red, green and blue.
struct Rgb {
    int r, g, b;
    int Sum() const { return r + g + b; }
};
Rgb At(const Tools::Image& _image, int _x, int _y)
{
    const uint8_t* p = _image.At(uint32_t(_x), uint32_t(_y));
    return {p[0], p[1], p[2]};
}
TEST(StoreScreensHeadless, ARunOfTheErrorPopupDrawsItsPanelTextAndButton)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen StoreConnectionErrorScreen --frames 120", image));
    // In the 640 x 1040 run: the panel from (60, 310) to (580, 730) over the green title screen,
    // its light inside in a darker rim, the title at y 410, the body at 500, "OK" at 645.
    const Rgb outside = At(image, 30, 800);
    EXPECT_TRUE(Testing::IsPanelPixel(image.At(150u, 560u))) << "the panel's inside";
    EXPECT_LT(Testing::DarkestInRow(image, 560, 54, 68), 500) << "the panel's rim";
    EXPECT_GT(outside.g, outside.r);
    EXPECT_GT(outside.g, outside.b);
    EXPECT_LT(Testing::DarkestInRow(image, 410, 150, 490), 200) << "the title";
    EXPECT_LT(Testing::DarkestInRow(image, 500, 150, 490), 200) << "the body";
    EXPECT_LT(Testing::DarkestInRow(image, 645, 280, 360), 200) << "the button's label";
    EXPECT_GT(At(image, 150, 620).Sum(), 300) << "nothing drawn beside the button";
}

// The brightest pixel of a row's span: a line of white text crosses it.
int BrightestOnRow(const Tools::Image& _image, int _y, int _fromX, int _toX)
{
    int brightest = 0;
    for (int x = _fromX; x < _toX; ++x)
        brightest = std::max(brightest, At(_image, x, _y).Sum());
    return brightest;
}

// Whether the 31 x 31 square around (_x, _y) shows a coin's gold: the violet row behind a
// pack's coins and its white words have none.
bool ShowsGoldNear(const Tools::Image& _image, int _x, int _y)
{
    for (int y = _y - 15; y <= _y + 15; ++y)
        for (int x = _x - 15; x <= _x + 15; ++x) {
            const Rgb p = At(_image, x, y);
            if (p.r > 200 && p.g > 140 && p.g < p.r && p.b < 80)
                return true;
        }
    return false;
}

TEST(StoreScreensHeadless, ARunOfTheGoldShopDrawsItsSixItemOfferTopPairAndStandardPacks)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen PurchaseGoldScreen --frames 120", image));
    // In the 640 x 1040 run: the title at y 125; the six-item offer with its gold item at
    // (140, 257) and the amount below it at y 311; the top pair's gold at 420; then the standard packs
    // from y 580 down, 110 apart, each with its coins around (110, y - 10), the fourth cut by the view.
    EXPECT_LT(Testing::DarkestInRow(image, 125, 270, 370), 200) << "the title";
    const Rgb goldItem = At(image, 160, 270);
    EXPECT_GT(goldItem.r, 200);
    EXPECT_LT(goldItem.b, 120);
    EXPECT_GT(BrightestOnRow(image, 311, 110, 220), 650) << "the six-item offer's gold";
    EXPECT_GT(BrightestOnRow(image, 420, 150, 270), 650) << "the top left pack's gold";
    EXPECT_GT(BrightestOnRow(image, 420, 400, 540), 650) << "the top right pack's gold";
    for (int row = 0; row < 3; ++row) {
        const int y = 635 + 110 * row;
        EXPECT_TRUE(ShowsGoldNear(image, 110, y - 10)) << "the coins of pack " << row;
        EXPECT_GT(BrightestOnRow(image, y - 5, 190, 290), 650) << "the gold of pack " << row;
    }
    const Rgb below = At(image, 320, 1000);
    EXPECT_GT(below.g, below.r) << "nothing is drawn below the shop's panel";
}

TEST(StoreScreensHeadless, ARunOfTheLivesShopDrawsItsTitleHeartAndButtons)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen PurchaseLivesScreen --frames 120", image));
    // In the 640 x 1040 run over the title screen, a fresh profile with full lives: the title
    // at y 290, the heart at (320, 400), then the purchase button greyed at 540, the free-life
    // video greyed offline at 660 and the blue ask-friends button at 780, each with its label.
    EXPECT_LT(Testing::DarkestInRow(image, 290, 220, 420), 200) << "the title";
    // The grey faces: neither the green face nor the red heart.
    for (const int y : {540, 660}) {
        const Rgb face = At(image, 130, y);
        EXPECT_LT(std::abs(face.r - face.b), 40) << y;
        EXPECT_LT(std::abs(face.g - face.b), 40) << y;
    }
    const Rgb heart = At(image, 320, 390);
    EXPECT_GT(heart.r, heart.g + 80) << "the heart";
    const Rgb ask = At(image, 130, 780);
    EXPECT_GT(ask.b, ask.r + 40) << "the ask-friends button";
    EXPECT_GT(BrightestOnRow(image, 780, 250, 390), 650) << "the ask-friends label";
    EXPECT_GT(BrightestOnRow(image, 540, 180, 320), 650) << "the refill label";
    const Rgb outside = At(image, 30, 950);
    EXPECT_GT(outside.g, outside.r) << "the title screen around the popup";
}

} // namespace
