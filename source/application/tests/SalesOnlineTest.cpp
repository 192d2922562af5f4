// The sales of the backend's configuration (with a variant for the player's group)
// on the backend's clock: a store-wide
// window closed by the device clock is current, a targeted sale's run is stamped
// with the backend's time and goes on after a restart without starting again.
#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Time.h"
#include "engine/Drawers/TextureDrawer.h"
#include "platform/store/Store.h"
#include "source/Questbook/GameSettings.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/SignInProfile.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/application/tests/OnlineApplicationFixture.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/network/InAppPurchase/Shop/GoldPurchaser.h"
#include "source/sales/SalesManager.h"
#include "source/sales/SalesSaveData.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/screens/PurchaseScreen/ProductWidget.h"
#include "source/screens/PurchaseScreen/PurchaseGoldScreen.h"
#include "source/screens/PurchaseScreen/SalePopups.h"
#include "source/screens/PurchaseScreen/SaleScreenBundle.h"
#include "source/screens/PurchaseScreen/SaleScreenPromotion.h"
#include "testsupport/LocalBackendServer.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

const char* const kSalesDocumentPath = "/_control/configmaster/app";
// The backend's clock runs 10 days ahead of the device's.
constexpr int64_t kSalesClockSkew = 10 * 86400;

int64_t SalesBackendNow()
{
    return int64_t(uint32_t(Engine::Time::Now())) + kSalesClockSkew;
}

std::string SalesDocument()
{
    const int64_t now = SalesBackendNow();
    return R"({"updatedAt": 2, "toggles": {"GDPR": false}, "SalesData": {"Sales_StoreWide": [
        {"SaleName": "past", "SaleHash": 11, "StartUnixTimeStamp": )" + std::to_string(now - 7200) +
           R"(, "EndUnixTimeStamp": )" + std::to_string(now - 3600) + R"(},
        {"SaleName": "weekend", "SaleHash": 12, "StartUnixTimeStamp": )" + std::to_string(now - 3600) +
           R"(, "EndUnixTimeStamp": )" + std::to_string(now + 3600) + R"(}],
      "Sales_Targeted": [{"SaleName": "welcome", "SaleHash": 21, "TotalSeconds": 86400,
        "Conditions": [{"Condition": "Before Level", "ConditionValue": 1000}]}],
      "Sales_SegmentedOffer": [{"SaleName": "segment", "SaleHash": 31, "DLCPack": "Segment04",
        "SaleItems": [{"Type": 2, "Sale_IAP_ID": "segment_pack"}]}]},
      "__system": {"abJson": {"sampleGroup": 3, "settingsList": [{"SalesData": {"Sales_SegmentedOffer": [
        {"SaleName": "segment b", "SaleHash": 32, "DLCPack": "Segment04",
         "SaleItems": [{"Type": 2, "Sale_IAP_ID": "segment_b_pack"}]}]}}]}}})";
}

// A store-wide sale whose promoted item sells pack 3 with two bonuses, shown as the bundle popup.
std::string BundleSaleDocument()
{
    const int64_t now = SalesBackendNow();
    return R"({"updatedAt": 3, "toggles": {"GDPR": false},
      "shop": {"iaps": [{"id": "gold_pack_1", "gold": 100}, {"id": "gold_pack_3", "gold": 1200}],
               "layout": {"slot_standard": ["gold_pack_1"]}},
      "SalesData": {"Sales_StoreWide": [
        {"SaleName": "summer", "SaleHash": 41, "PromoPopupType": 2, "DLCPack": "Christmas",
         "StartUnixTimeStamp": )" + std::to_string(now - 60) + R"(, "EndUnixTimeStamp": )" +
           std::to_string(now + 2 * 86400 + 5 * 3600 + 1800) + R"(,
         "SaleItems": [{"Type": 2, "Sale_IAP_ID": "gold_pack_3",
           "BonusItems": [{"Type": 0, "duration": 7200}, {"Type": 2, "id": "fireball", "number": 3}]}]}]}})";
}

// A store-wide sale of more gold for pack 1 that never pops up by itself, sold in the promotion
// popup, ending _seconds after the backend's now; the shop's layout names a special offer.
std::string PromotionSaleDocument(int64_t _seconds)
{
    const int64_t now = SalesBackendNow();
    return R"({"updatedAt": 4, "toggles": {"GDPR": false},
      "shop": {"iaps": [{"id": "gold_pack_1", "gold": 100}, {"id": "gold_pack_3", "gold": 1200}],
               "layout": {"slot_special_offer": "gold_pack_3", "slot_standard": ["gold_pack_1"]}},
      "SalesData": {"Sales_StoreWide": [
        {"SaleName": "spring", "SaleHash": 51, "PromoPopupType": 1, "ShowPromoPopup": false, "DLCPack": "Christmas",
         "StartUnixTimeStamp": )" + std::to_string(now - 60) + R"(, "EndUnixTimeStamp": )" +
           std::to_string(now + _seconds) + R"(,
         "SaleItems": [{"Type": 0, "IAP_ID": "gold_pack_1", "IncreasedCoins": 150}]}]}})";
}

// The device's clock stands still while this lives, and with it the backend's time as the game
// reckons it from its last synchronisation: a sale's time left stays what the case set.
struct HeldDeviceClock {
    HeldDeviceClock()
    {
        const uint32_t now = Engine::Time::Now();
        Engine::Time::SetClockSource([now] { return now; });
    }
    ~HeldDeviceClock() { Engine::Time::SetClockSource(nullptr); }
    HeldDeviceClock(const HeldDeviceClock&) = delete;
    HeldDeviceClock& operator=(const HeldDeviceClock&) = delete;
};

// The picture's pixel as red, green and blue, and whether a line of dark text crosses a row's span.
struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const Tools::Image& _image, int _x, int _y)
{
    const uint8_t* p = _image.At(uint32_t(_x), uint32_t(_y));
    return Rgb{p[0], p[1], p[2]};
}

// The sale popups' buy button has a green face of its own (#86d452); where the button is left
// out, the panel behind it shows.
::testing::AssertionResult IsBuyButtonFace(const Rgb& _pixel)
{
    if (_pixel.g > _pixel.r + 40 && _pixel.g > _pixel.b + 80)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << _pixel.r << " " << _pixel.g << " " << _pixel.b
                                         << " is not the buy button's green face";
}

// The game run apart, headless, against a backend of its own over plain HTTP that holds the
// document; its last frame in _image.
::testing::AssertionResult ShootAgainst(const std::string& _document, const std::string& _arguments,
                                        Tools::Image& _image)
{
    testsupport::LocalBackendServer server(testsupport::LocalBackendServer::Transport::Http);
    if (!server.start())
        return ::testing::AssertionFailure() << "the plain-HTTP backend did not start";
    if (!server.client()->Put("/_control/settings", "{\"clockSkew\": " + std::to_string(kSalesClockSkew) + "}",
                              "application/json")
        || !server.client()->Put(kSalesDocumentPath, _document, "application/json"))
        return ::testing::AssertionFailure() << "the backend took no document";
    setenv("KELVANE_SERVER_URL", server.baseUrl().c_str(), 1);
    return Testing::ShootGame(_arguments, _image);
}

class SalesOnlineTest : public Testing::OnlineApplicationTest {
protected:
    void SetUp() override
    {
        Testing::OnlineApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(backend().client()->Put("/_control/settings",
                                            "{\"clockSkew\": " + std::to_string(kSalesClockSkew) + "}", "application/json"));
        ASSERT_TRUE(backend().client()->Put(kSalesDocumentPath, SalesDocument(), "application/json"));
    }
    void TearDown() override
    {
        backend().client()->Put("/_control/settings", "{\"clockSkew\": 0}", "application/json");
        backend().client()->Delete(kSalesDocumentPath);
        Testing::OnlineApplicationTest::TearDown();
    }

    static SalesManager& Sales() { return *SalesManager::Find(); }
    static SalesSaveData& Record() { return ProgressLogic::GetInstance().GetPlayer()->GetSalesSaveData(); }
    static bool TimeSynced()
    {
        auto* time = Crosslane_Legacy::ServiceManager::GetInstance()
                         ->GetService<Crosslane_Legacy::Hivelet::HiveletTimeService>();
        return time != nullptr && time->IsSynced();
    }
    // The store side answers the products request as a device's store would (without that answer
    // the store never becomes ready), until the HUD's shop check passes over the title screen.
    bool StoreReady()
    {
        Kelvane::Store::Store* store = Kelvane::Store::Store::GetShared();
        Hud& hud = Hud::GetInstance();
        return store != nullptr && Frames([&] {
                   store->AnswerProductsRequests();
                   return hud.CanOpenShop() && hud.GetCurrentScreenId() == Hud::kSignInScreenId
                          && hud.CanShowScreen();
               });
    }
    // The store side moves the purchase it holds on, once (Frames asks its condition again at the end).
    bool Complete(Kelvane::Store::TransactionState _state, int _code)
    {
        Kelvane::Store::Store* store = Kelvane::Store::Store::GetShared();
        bool done = false;
        return Frames([&] { return done = done || store->CompletePurchase(_state, _code); });
    }
    // The widget's text in the screen's layout; "<none>" without that label.
    static std::string Text(GUIScreen& _screen, const char* _name)
    {
        auto* label = dynamic_cast<TextLabel*>(_screen.GetLayout()->FindDescendant(_name));
        return label != nullptr ? std::string(label->GetText().CStr()) : std::string("<none>");
    }

    // The backend's settings and clock have arrived, and the game recomputed the sales with them.
    bool SalesArrived()
    {
        return Frames([] { return TimeSynced() && SalesManager::Find() != nullptr && Sales().GetStoreWideSale(); });
    }
    // The backend's clock set to stand _seconds before the store-wide sale's end and read again
    // by the game: the sale's time left is the case's, however long the start took. The skew is
    // the machine's, whose clock runs on while the device's is held.
    bool SaleEndsIn(int64_t _seconds)
    {
        const int64_t skew =
            int64_t(Sales().GetStoreWideSale()->GetEndTime()) - _seconds - int64_t(std::time(nullptr));
        if (!backend().client()->Put("/_control/settings", "{\"clockSkew\": " + std::to_string(skew) + "}",
                                     "application/json"))
            return false;
        auto* time = Crosslane_Legacy::ServiceManager::GetInstance()
                         ->GetService<Crosslane_Legacy::Hivelet::HiveletTimeService>();
        return Frames([&] {
            time->RequestTime();
            // The game's offset is from the device's clock, behind the machine's while held.
            const int64_t held = int64_t(std::time(nullptr)) - int64_t(uint32_t(Engine::Time::Now()));
            return std::abs(time->GetOffset() - skew - held) <= 2;
        });
    }
};

TEST_F(SalesOnlineTest, SalesRunOnTheBackendsClockAndTheTargetedRunSurvivesARestart)
{
    Start();
    ASSERT_TRUE(SalesArrived());
    EXPECT_EQ(Sales().GetStoreWideSale()->GetSaleName(), "weekend");
    const uint32_t left = Sales().GetStoreWideSale()->GetSecondsLeft();
    EXPECT_GT(left, 3000u) << "counted on the backend's clock";
    EXPECT_LE(left, 3600u);
    // This player's group gets the variant's offer in place of the document's.
    ASSERT_NE(Sales().GetSegmentedOffer(), nullptr);
    EXPECT_EQ(Sales().GetSegmentedOffer()->GetSaleName(), "segment b");
    EXPECT_EQ(Sales().GetPromotedSaleItem()->GetSaleIapId(), "segment_b_pack");

    ASSERT_NE(Sales().GetTargetedSale(), nullptr);
    EXPECT_EQ(Record().GetActiveTargetedSale(), 21);
    const int64_t start = Record().GetActiveTargetedSaleStartTimeStamp();
    EXPECT_NEAR(double(start), double(SalesBackendNow()), 120.0) << "stamped with the backend's time";
    EXPECT_EQ(Record().GetTargetedSalesSeen().at(21), uint32_t(start) + 86400u);

    // The segment's art pack: loaded while a reference is held, unloaded with the last.
    constexpr int32_t kSegment04 = 18;
    SaleEvent& segment = *Sales().GetSegmentedOffer();
    ASSERT_TRUE(Frames([] { return GameHelper::IsItemResourcePackLoaded(kSegment04); }));
    EXPECT_EQ(Sales().GetSalePackReferences(kSegment04), 1);
    Sales().AcquireSalePack(segment);
    Sales().ReleaseSalePack(segment);
    EXPECT_TRUE(GameHelper::IsItemResourcePackLoaded(kSegment04)) << "the current offer still holds it";
    Sales().ReleaseSalePack(segment);
    EXPECT_FALSE(GameHelper::IsItemResourcePackLoaded(kSegment04));
    Sales().ReleaseSalePack(segment);
    EXPECT_EQ(Sales().GetSalePackReferences(kSegment04), 0);
    Sales().AcquireSalePack(segment);
    EXPECT_TRUE(Frames([] { return GameHelper::IsItemResourcePackLoaded(kSegment04); }));

    // The next start finds the run in the saved profile and goes on with it.
    ProgressLogic::GetInstance().SavePlayer();
    m_app.reset();
    ProgressLogic::GetInstance().ResetPlayer();
    Start();
    ASSERT_TRUE(SalesArrived());
    ASSERT_NE(Sales().GetTargetedSale(), nullptr);
    EXPECT_EQ(Record().GetActiveTargetedSale(), 21);
    EXPECT_EQ(Record().GetActiveTargetedSaleStartTimeStamp(), start) << "not started again";
    EXPECT_GT(Sales().GetTargetedSale()->GetSecondsLeft(), 86400u - 600u);

    // A sign-in puts the backend player's own profile in place while the sale stays current: its
    // run starts there, so the sale's button counts its time, not zero.
    SignInProfile().SwitchToOnlineProfile("5001", false);
    ASSERT_NE(Sales().GetTargetedSale(), nullptr);
    EXPECT_EQ(Record().GetActiveTargetedSale(), 21);
    EXPECT_GT(Sales().GetTargetedSale()->GetSecondsLeft(), 86400u - 600u);
}

TEST_F(SalesOnlineTest, TheShopAndTheBundlePopupReturnToIdleOnACancelAndTheBundleFliesTenCoinsAfterABuy)
{
    ASSERT_TRUE(backend().client()->Put(kSalesDocumentPath, BundleSaleDocument(), "application/json"));
    Start();
    ASSERT_TRUE(SalesArrived());
    ASSERT_TRUE(StoreReady());
    Hud& hud = Hud::GetInstance();
    const auto settled = [&] { return hud.CanShowScreen(); };
    const auto cancel = [&] {
        return Complete(Kelvane::Store::TransactionState::Failed, Kelvane::Store::kErrorPaymentCancelled);
    };

    // The gold shop: a tapped offer waits on the store with the spinner; a cancel brings it back.
    hud.ShowPurchaseGold("normal_hud_button");
    auto* shop = dynamic_cast<PurchaseGoldScreen*>(hud.GetTopScreen());
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(Frames([&] { return shop->IsLayoutBound() && settled(); }));
    ProductWidget* offer = shop->GetProductData().at("gold_pack_1")->m_widget;
    ASSERT_NE(offer, nullptr);
    offer->m_clickSignal.Emit(offer->GetName());
    ASSERT_TRUE(shop->IsPurchaseInProgress());
    EXPECT_TRUE(shop->GetSpinner()->IsRunning());
    EXPECT_FALSE(offer->IsActive());
    ASSERT_TRUE(cancel());
    ASSERT_TRUE(Frames([&] { return !shop->IsPurchaseInProgress(); }));
    EXPECT_FALSE(shop->GetSpinner()->IsRunning());
    EXPECT_TRUE(offer->IsActive());
    shop->OnBack(Engine::String());
    ASSERT_TRUE(Frames(settled));

    // The bundle popup of the promoted item, marked shown as it opens.
    ASSERT_NE(Sales().GetPromotedSaleItem(), nullptr);
    EXPECT_EQ(CheckSalePopup(), 26);
    hud.ShowSaleBundleScreen();
    auto* bundle = dynamic_cast<SaleScreenBundle*>(hud.GetTopScreen());
    ASSERT_NE(bundle, nullptr);
    ASSERT_TRUE(Frames([&] { return bundle->IsLayoutBound() && settled(); }));
    EXPECT_TRUE(Record().WasPromoScreenShown(41));
    EXPECT_EQ(CheckSalePopup(), 0) << "shown once per profile";
    const auto text = [&](const char* _name) { return Text(*bundle, _name); };
    EXPECT_EQ(text("text_title"), "summer");
    EXPECT_EQ(text("text_gold"), "1200 Gold");
    EXPECT_EQ(text("text_timer"), "02 Days, 05 Hours") << "on the backend's clock, in the language's text";
    EXPECT_EQ(text("text_bonus1"), "Unlimited Lives");
    EXPECT_EQ(text("text_bonus1_count"), "2 Hrs");
    EXPECT_EQ(text("text_bonus2"), "Fireballs");
    EXPECT_EQ(text("text_bonus2_count"), "x3");
    for (const char* name : {"image_bonus3", "text_bonus3", "text_bonus3_count"})
        EXPECT_FALSE(bundle->GetLayout()->FindDescendant(name)->IsVisible()) << name << ": a slot past the item's bonuses";
    ProductInfo* pack3 = m_app->GetComponent<InAppPurchase>()->FindProduct("gold_pack_3");
    ASSERT_EQ(bundle->GetProduct(), pack3);
    EXPECT_EQ(text("text_price"), pack3->m_priceText.CStr());
    EXPECT_EQ(Sales().GetSalePackReferences(3), 3) << "the sale, the map's sale button and the popup";

    Button* buy = bundle->GetBuyButton();
    ASSERT_NE(buy, nullptr);
    buy->m_clickSignal.Emit(buy->GetName());
    ASSERT_TRUE(bundle->IsPurchaseInProgress());
    EXPECT_TRUE(bundle->GetSpinner()->IsRunning());
    EXPECT_FALSE(buy->IsActive());
    ASSERT_TRUE(cancel());
    ASSERT_TRUE(Frames([&] { return !bundle->IsPurchaseInProgress(); }));
    EXPECT_FALSE(bundle->GetSpinner()->IsRunning());
    EXPECT_TRUE(buy->IsActive());

    // Bought: ten coins fly to the gold counter, each pulsing its icon, and the popup closes on the last.
    const uint32_t pulses = hud.GetCoinIconPulseCount();
    buy->m_clickSignal.Emit(buy->GetName());
    ASSERT_TRUE(Complete(Kelvane::Store::TransactionState::Purchased, Kelvane::Store::kErrorUnknown));
    ASSERT_TRUE(Frames([&] { return bundle->GetCoinCount() == 10u; }));
    ASSERT_TRUE(Frames([&] { return hud.GetTopScreen() != bundle && settled(); }));
    EXPECT_EQ(hud.GetCoinIconPulseCount(), pulses + 10u);
    EXPECT_EQ(Sales().GetSalePackReferences(3), 2) << "the popup gave its reference back";
}

TEST_F(SalesOnlineTest, AQuietSaleOnlyOpensFromTheSaleButtonSellsInThePromotionAndItsEndClosesTheShop)
{
    ASSERT_TRUE(backend().client()->Put(kSalesDocumentPath, PromotionSaleDocument(3600), "application/json"));
    Start();
    ASSERT_TRUE(SalesArrived());
    ASSERT_TRUE(StoreReady());
    // The shop applies the sale at its next rebuild, which may come a few frames after the store is ready.
    ProductInfo* pack1 = m_app->GetComponent<InAppPurchase>()->FindProduct("gold_pack_1");
    ASSERT_NE(pack1, nullptr);
    ASSERT_TRUE(Frames([pack1] { return pack1->m_amount == 150; }));
    Hud& hud = Hud::GetInstance();
    const auto settled = [&] { return hud.CanShowScreen(); };
    ASSERT_TRUE(EnterGameFromTitle()) << "the title shows";
    ASSERT_TRUE(Drained([&] { return hud.GetCurrentScreenId() == Hud::kMapScreenId && settled(); })) << "the map shows";

    // "ShowPromoPopup" false: the map never offers it; the sale button still opens it, marked shown.
    EXPECT_EQ(CheckSalePopup(), 0);
    // From here the sale's time left moves only when the case moves the backend's clock: the last
    // minute's fifty seconds stay fifty however long the popup takes to open.
    const HeldDeviceClock held;
    ASSERT_TRUE(SaleEndsIn(50));
    // The map's sale button, pressed: its binding is what opens the promotion.
    auto* saleButton = dynamic_cast<Button*>(hud.GetLayout()->FindDescendant("button_storewide_sale"));
    ASSERT_NE(saleButton, nullptr);
    ASSERT_TRUE(Frames([&] { return saleButton->IsVisible() && settled(); })) << "the running sale shows its button";
    // With its own pictures, whose pack the button holds besides the sale.
    const auto art = [&](const char* _image) {
        auto* image = dynamic_cast<Image*>(saleButton->GetWidget(_image));
        return image != nullptr && image->GetDrawer() != nullptr ? image->GetDrawer()->GetTextureId() : 0u;
    };
    const uint32_t layoutBadge = 0x5A0C0003;
    EXPECT_EQ(art("image_badge"), 0x420F9F7Cu);
    EXPECT_EQ(art("image_popup"), 0x0F69F94Au);
    EXPECT_EQ(Sales().GetSalePackReferences(3), 2);
    saleButton->m_clickSignal.Emit(saleButton->GetName());
    auto* promotion = dynamic_cast<SaleScreenPromotion*>(hud.GetTopScreen());
    ASSERT_NE(promotion, nullptr);
    ASSERT_TRUE(Frames([&] { return promotion->IsLayoutBound() && settled(); }));
    EXPECT_TRUE(Record().WasPromoScreenShown(51));
    EXPECT_FALSE(promotion->GetLayout()->FindDescendant("promo")->IsVisible()) << "popup type 1 sells";
    EXPECT_EQ(Text(*promotion, "text_title"), "spring");
    EXPECT_EQ(Text(*promotion, "text_original"), "100 Gold");
    EXPECT_EQ(Text(*promotion, "text_percent"), "50%");
    EXPECT_EQ(Text(*promotion, "text_coins"), "150 Gold");
    EXPECT_EQ(Text(*promotion, "text_timer"), "00 Hours, 00 Mins");
    ASSERT_TRUE(SaleEndsIn(3600)) << "the sale runs on through the purchases";

    // Bought: ten coins and the popup closes on the last.
    Button* buy = promotion->GetBuyButton();
    ASSERT_NE(buy, nullptr);
    const uint32_t pulses = hud.GetCoinIconPulseCount();
    buy->m_clickSignal.Emit(buy->GetName());
    ASSERT_TRUE(promotion->IsPurchaseInProgress());
    ASSERT_TRUE(Complete(Kelvane::Store::TransactionState::Purchased, Kelvane::Store::kErrorUnknown));
    ASSERT_TRUE(Frames([&] { return hud.GetTopScreen() != promotion && settled(); }));
    EXPECT_EQ(hud.GetCoinIconPulseCount(), pulses + 10u);

    // The shop's special offer has a record but no widget without a shown sale item: taps and a
    // purchase of it pass it by.
    hud.ShowPurchaseGold("normal_hud_button");
    auto* shop = dynamic_cast<PurchaseGoldScreen*>(hud.GetTopScreen());
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(Frames([&] { return shop->IsLayoutBound() && settled(); }));
    ASSERT_EQ(shop->GetProductData().count("gold_pack_3"), 1u);
    EXPECT_EQ(shop->GetProductData().at("gold_pack_3")->m_widget, nullptr);
    ProductWidget* offer = shop->GetProductData().at("gold_pack_1")->m_widget;
    ASSERT_NE(offer, nullptr);
    offer->m_clickSignal.Emit(offer->GetName());
    ASSERT_TRUE(shop->IsPurchaseInProgress());
    ProductInfo* pack3 = m_app->GetComponent<InAppPurchase>()->FindProduct("gold_pack_3");
    m_app->GetComponent<GoldPurchaser>()->GetSucceededSignal().Emit(pack3, pack3->m_creditStage);
    EXPECT_FALSE(shop->IsPurchaseInProgress());
    EXPECT_FALSE(shop->AreCoinsRunning()) << "no widget to fly from";
    EXPECT_TRUE(offer->IsActive());

    // The sale's end closes the open shop on the next frame.
    ASSERT_TRUE(SaleEndsIn(-5));
    GameSettings::UpdatePricesFromRemoteSettings();
    EXPECT_EQ(Sales().GetStoreWideSale(), nullptr);
    m_app->Update(16.0f);
    EXPECT_NE(hud.GetTopScreen(), shop);
    EXPECT_FALSE(saleButton->IsVisible());
    EXPECT_EQ(art("image_badge"), layoutBadge) << "the layout's picture back";
    EXPECT_TRUE(Frames([&] { return Sales().GetSalePackReferences(3) == 0; }))
        << "the button gave its reference back, and the shop once it has gone";
}

TEST_F(SalesOnlineTest, ABundleOfASegmentedOfferStaysOpenWithoutATimerAndWithoutItsProductHidesItsBuyButton)
{
    // The document's segmented offer promotes a pack the catalogue does not sell, and has no end.
    Start();
    ASSERT_TRUE(SalesArrived());
    ASSERT_EQ(Sales().GetPromotedSaleItem()->GetSale(), Sales().GetSegmentedOffer());
    Hud& hud = Hud::GetInstance();
    // Over the title screen, once the start-up has put it up.
    ASSERT_TRUE(Frames([&] { return hud.GetCurrentScreenId() == Hud::kSignInScreenId && hud.CanShowScreen(); }));
    auto* bundle = dynamic_cast<SaleScreenBundle*>(hud.ShowScreenByClassName("SaleScreenBundle"));
    ASSERT_NE(bundle, nullptr);
    ASSERT_TRUE(Frames([&] { return bundle->IsLayoutBound() && hud.CanShowScreen(); }));
    for (int frame = 0; frame < 30; ++frame)
        m_app->Update(16.0f);
    EXPECT_EQ(hud.GetTopScreen(), bundle) << "no end time: it stays";
    EXPECT_EQ(bundle->GetEndTime(), 0u);
    ASSERT_NE(bundle->GetTimerLabel(), nullptr);
    EXPECT_FALSE(bundle->GetTimerLabel()->IsVisible());
    EXPECT_EQ(bundle->GetProduct(), nullptr);
    EXPECT_EQ(bundle->GetBuyButton(), nullptr);
    EXPECT_FALSE(bundle->GetLayout()->FindDescendant("button_buy")->IsVisible());
    EXPECT_EQ(Text(*bundle, "text_title"), "segment b");
}

TEST_F(SalesOnlineTest, AHeadlessRunOfTheBundlePopupDrawsItsPanelArtBonusesAndBuyButton)
{
    Tools::Image image;
    ASSERT_TRUE(ShootAgainst(BundleSaleDocument(), "--screen SaleScreenBundle " + Testing::UntilLogged("Screen: SaleScreenBundle"),
                             image));
    // In the 640 x 1040 run (layout y + 40): the panel from (40, 130) to (600, 910) over the green
    // title screen; the sale's name at y 215 and the countdown at 270; the lives and fireball
    // pictures of the two bonuses at y 630, spread over the row; the buy button at 830.
    const Rgb frame = PixelAt(image, 60, 560), art = PixelAt(image, 100, 450), lives = PixelAt(image, 192, 630),
              fireball = PixelAt(image, 415, 630), buy = PixelAt(image, 320, 830), below = PixelAt(image, 320, 1000);
    EXPECT_TRUE(Testing::IsPanelPixel(image.At(60u, 560u))) << frame.r << " " << frame.g << " " << frame.b;
    EXPECT_GT(art.r, art.g) << art.r << " " << art.g << " " << art.b;
    EXPECT_GT(lives.r, 150);
    EXPECT_LT(lives.g, 100);
    EXPECT_GT(fireball.r, 200);
    EXPECT_GT(fireball.g, 90);
    EXPECT_LT(fireball.b, 90);
    EXPECT_TRUE(IsBuyButtonFace(buy));
    EXPECT_GT(below.g, below.r);
    EXPECT_GT(below.g, below.b);
    EXPECT_LT(Testing::DarkestInRow(image, 215, 240, 400), 200) << "the sale's name";
    EXPECT_LT(Testing::DarkestInRow(image, 270, 150, 490), 200) << "the countdown";
}

TEST_F(SalesOnlineTest, AHeadlessRunOfThePromotionPopupDrawsItsPurchasePanel)
{
    Tools::Image image;
    ASSERT_TRUE(ShootAgainst(PromotionSaleDocument(86400), "--screen SaleScreenPromotion " + Testing::UntilLogged("Screen: SaleScreenPromotion"),
                             image));
    // The purchase panel of a popup type 1 sale: the pack's gold picture at (180, 510) beside the
    // original gold at y 520, the percent at 575, the sale's gold at 640 and the buy button at 830;
    // the information panel's text (centred at y 540, reaching left of the gold) is hidden.
    const Rgb gold = PixelAt(image, 180, 505), buy = PixelAt(image, 320, 830);
    EXPECT_GT(gold.r, 200) << gold.r << " " << gold.g << " " << gold.b;
    EXPECT_GT(gold.g, 140) << "the coin's gold";
    EXPECT_LT(gold.b, 100);
    EXPECT_TRUE(IsBuyButtonFace(buy));
    EXPECT_LT(Testing::DarkestInRow(image, 215, 240, 400), 200) << "the sale's name";
    EXPECT_LT(Testing::DarkestInRow(image, 270, 140, 500), 200) << "the countdown";
    EXPECT_LT(Testing::DarkestInRow(image, 520, 230, 410), 200) << "the original gold";
    EXPECT_LT(Testing::DarkestInRow(image, 575, 270, 370), 200) << "the percent";
    EXPECT_LT(Testing::DarkestInRow(image, 640, 230, 410), 200) << "the sale's gold";
    EXPECT_GE(Testing::DarkestInRow(image, 543, 165, 225), 200) << "the information panel";
}

} // namespace
