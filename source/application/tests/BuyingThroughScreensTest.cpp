// Buying as a player does: on the map (reached with taps on the title's Play and, without a
// backend, on the content popup's button), a tap on the HUD's coin, a tap on the gold shop's offer, the store's dialog
// answered by script. Without a backend the game sells from its shipped catalog and the purchase
// waits paid in the store; against the local backend the signed receipt is proved there and the
// gold arrives through the wallet, also for a purchase that waited. Gold in hand buys a lives
// refill from the HUD's lives and a boost pack from a level's boost bar, with and without one.
#include "engine/Core/Platform.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Scenegraph/Window.h"
#include "platform/services/RunLoop.h"
#include "platform/store/Store.h"
#include "platform/ui/AlertView.h"
#include "source/Questbook/GameSettings.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/common/GameProgressHelper.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/InGamePurchaseScreen.h"
#include "source/game/hud/LevelHud.h"
#include "source/application/tests/OnlineApplicationFixture.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/application/tests/ShippedBackend.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/gui/TouchInputManager.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/maphud/LiveshudSection.h"
#include "source/map/view/MapLevelGraphicsNode.h"
#include "source/map/view/WorldRenderView.h"
#include "source/screens/Map/MapViewController.h"
#include "source/maphud/ShopNoticeScreens.h"
#include "source/maphud/StoreConnectionErrorScreen.h"
#include "source/screens/PurchaseScreen/ProductWidget.h"
#include "source/screens/PurchaseScreen/PurchaseGoldScreen.h"
#include "source/screens/PurchaseScreen/PurchaseLivesScreen.h"
#include "source/screens/LevelInfo/LevelInfoScreen.h"
#include "source/screens/Map/MapScreen.h"
#include "source/sales/BoostBundle.h"
#include "source/sales/PurchaseBoostButtonController.h"
#include "source/screens/ContentScreens/NoConnectionPopup.h"
#include "source/screens/SignInScreen/SignInScreen.h"
#include "source/screens/Alert/AlertPopup.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// Ends the game in _app and readies the next one at the level screen's size. An ended game shut
// the graphics down, and the next one's window starting them afresh would take the offscreen
// view's own size (64 x 48), where its screens are a twentieth of their size and no tap finds a
// button; other tests draw whole frames at that size.
void EndGameForTheNext(std::unique_ptr<FGApplication>& _app)
{
    _app.reset();
    Engine::Platform::InitialiseGraphics();
    Engine::SetScreenSize(640, 960);
}

// Runs _frame until _done holds; false on a hang.
bool Until(const std::function<void()>& _frame, const std::function<bool()>& _done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!_done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        _frame();
    }
    return true;
}

TQNPlayer& Player()
{
    return *ProgressLogic::GetInstance().GetPlayer();
}

// A button of _screen's layout, found through its dialogs; null when it is not there.
Button* LayoutButton(GUIScreen* _screen, const char* _dialog, const char* _button)
{
    auto* dialog = _screen != nullptr && _screen->IsLayoutBound()
        ? dynamic_cast<Dialog*>(_screen->GetLayout()->FindWidget(_dialog))
        : nullptr;
    return dialog != nullptr ? dynamic_cast<Button*>(dialog->FindWidget(_button)) : nullptr;
}

// From the title to the map with taps: Play, and the content failure popup's button where the
// map's later areas cannot come. A tap that lands while the title still settles is taken by
// nothing: the player taps again.
::testing::AssertionResult TapToTheMap(const std::function<void()>& _frame)
{
    Hud& hud = Hud::GetInstance();
    std::string took = "no tap";
    if (!Until(_frame, [&] {
            Button* next = LayoutButton(dynamic_cast<SignInScreen*>(hud.GetTopScreen()), "button_play", "play_button");
            if (next == nullptr)
                next = LayoutButton(dynamic_cast<NoConnectionPopup*>(hud.GetTopScreen()), "main", "button_update");
            if (next != nullptr && next->IsVisible() && hud.CanShowScreen())
                took = Testing::Tap(*next, _frame);
            return hud.GetCurrentScreenId() == Hud::kMapScreenId && hud.CanShowScreen();
        }))
        return ::testing::AssertionFailure() << "the taps never reached the map (" << took << " took the last); in front "
                                             << hud.GetShownNames().back().CStr();
    return ::testing::AssertionSuccess();
}

// Opens the gold shop with a tap on the HUD's coin on the map, once the store is ready. The shop,
// laid out and taking taps.
PurchaseGoldScreen* OpenGoldShop(const std::function<void()>& _frame)
{
    Hud& hud = Hud::GetInstance();
    if (hud.GetCurrentScreenId() != Hud::kMapScreenId) {
        const ::testing::AssertionResult map = TapToTheMap(_frame);
        EXPECT_TRUE(map);
        if (!map)
            return nullptr;
    }
    if (!Until(_frame, [&] { return hud.CanShowScreen() && hud.CanOpenShop() && hud.GetGoldButton() != nullptr; })) {
        ADD_FAILURE() << "the store never became ready; in front " << hud.GetShownNames().back().CStr();
        return nullptr;
    }
    const std::string took = Testing::Tap(*hud.GetGoldButton(), _frame);
    PurchaseGoldScreen* shop = nullptr;
    Until(_frame, [&] {
        shop = dynamic_cast<PurchaseGoldScreen*>(hud.GetTopScreen());
        return shop != nullptr && shop->IsLayoutBound() && hud.CanShowScreen();
    });
    EXPECT_NE(shop, nullptr) << "the coin opens the gold shop; " << took << " took the tap";
    return shop;
}

// The shop's offer of the cheapest pack; null, named as a failure, when it shows none.
ProductWidget* CheapestPack(const PurchaseGoldScreen& _shop)
{
    const auto& offers = _shop.GetProductData();
    const auto found = offers.find("gold_pack_1");
    ProductWidget* pack = found != offers.end() ? found->second->m_widget : nullptr;
    if (pack == nullptr) {
        std::string shown;
        for (const auto& [id, data] : offers)
            shown += " " + id;
        ADD_FAILURE() << "no offer of the cheapest pack; the shop offers" << shown;
    }
    return pack;
}

// The cheapest pack bought with a tap and the dialog's Buy; the store's queue afterwards.
std::vector<Store::Transaction> BuyCheapestPack(const std::function<void()>& _frame)
{
    Platform::AlertView::SetScriptedAnswers("0");
    PurchaseGoldScreen* shop = OpenGoldShop(_frame);
    if (shop == nullptr)
        return {};
    ProductWidget* pack = CheapestPack(*shop);
    if (pack == nullptr)
        return {};
    Store::Store& store = *Store::Store::GetShared();
    Testing::Tap(*pack, _frame);
    // The store answered, and the purchase either ended in the shop or waits paid for its
    // validation (the shop waits with it).
    EXPECT_TRUE(Until(_frame, [&] {
        const std::vector<Store::Transaction> queue = store.GetTransactions();
        const bool answered = std::none_of(queue.begin(), queue.end(), [](const Store::Transaction& _transaction) {
            return _transaction.state == Store::TransactionState::Purchasing;
        });
        return answered && (!queue.empty() || !shop->IsPurchaseInProgress());
    })) << "the store answers";
    return store.GetTransactions();
}

// The HUD's lives tapped on the map, the lives shop's refill tapped, and its hearts flown home:
// the shop closed by itself. The gold before.
int32_t BuyLivesRefill(const std::function<void()>& _frame)
{
    Hud& hud = Hud::GetInstance();
    if (hud.GetCurrentScreenId() != Hud::kMapScreenId)
        EXPECT_TRUE(TapToTheMap(_frame));
    const int32_t gold = Player().GetGold();
    Button* lives = hud.GetLivesSection() != nullptr ? hud.GetLivesSection()->GetLivesButton() : nullptr;
    if (lives == nullptr) {
        ADD_FAILURE() << "the HUD shows no lives";
        return gold;
    }
    const std::string took = Testing::Tap(*lives, _frame);
    PurchaseLivesScreen* shop = nullptr;
    if (!Until(_frame, [&] {
            shop = dynamic_cast<PurchaseLivesScreen*>(hud.GetTopScreen());
            return shop != nullptr && shop->IsLayoutBound() && hud.CanShowScreen();
        })) {
        ADD_FAILURE() << "the lives open the lives shop; " << took << " took the tap";
        return gold;
    }
    Testing::Tap(*shop->GetPurchaseButton(), _frame);
    EXPECT_TRUE(Until(_frame, [&] { return hud.GetTopScreen() != shop && hud.CanShowScreen(); }))
        << "the lives shop closes once its hearts are home";
    return gold;
}

// Level 1 entered from the map with a tap on its marker and one on its Play; the level's game
// once it waits for a shot.
Game* EnterLevelOne(const std::function<void()>& _frame)
{
    Hud& hud = Hud::GetInstance();
    if (hud.GetCurrentScreenId() != Hud::kMapScreenId && !TapToTheMap(_frame)) {
        ADD_FAILURE() << "the taps never reached the map";
        return nullptr;
    }
    MapScreen* map = nullptr;
    MapLevelGraphicsNode* marker = nullptr;
    if (!Until(_frame, [&] {
            map = dynamic_cast<MapScreen*>(hud.GetTopScreen());
            marker = map != nullptr && map->GetMapManager() != nullptr && !map->IsStartingUp() && hud.CanShowScreen()
                ? map->GetMapManager()->GetController().GetView().GetLevelGraphicsNode(1)
                : nullptr;
            return marker != nullptr;
        })) {
        ADD_FAILURE() << "level 1's marker never shows; in front " << hud.GetShownNames().back().CStr();
        return nullptr;
    }
    const Engine::Vec2 at = marker->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f));
    map->GetMapManager()->GetTouchInput()->OnTouchBegin(at, at);
    map->GetMapManager()->GetTouchInput()->OnTouchEnd(at, at, false);
    LevelInfoScreen* info = nullptr;
    if (!Until(_frame, [&] {
            info = dynamic_cast<LevelInfoScreen*>(hud.GetTopScreen());
            return info != nullptr && info->IsLayoutBound() && info->GetPlayButton() != nullptr && hud.CanShowScreen();
        })) {
        ADD_FAILURE() << "level 1's marker opens its information; in front " << hud.GetShownNames().back().CStr();
        return nullptr;
    }
    Testing::Tap(*info->GetPlayButton(), _frame);
    Game* game = nullptr;
    if (!Until(_frame, [&] {
            auto* screen = dynamic_cast<GameScreen*>(hud.FindScreen(Hud::kGameScreenId));
            game = screen != nullptr ? screen->GetGame() : nullptr;
            return hud.IsGameScreenSettled() && game != nullptr && game->GetCurrentStateId() == Game::kStatePlaying
                && hud.CanShowScreen();
        })) {
        ADD_FAILURE() << "level 1 never waits for a shot; in front " << hud.GetShownNames().back().CStr();
        return nullptr;
    }
    return game;
}

// A boost the profile holds none of, tapped on the boost bar of _game; its purchase popup's
// first pack tapped and the popup gone. The boost's id and the pack; id 0 when that failed.
std::pair<int32_t, BoostBundle> BuyBoostPack(Game& _game, const std::function<void()>& _frame)
{
    Hud& hud = Hud::GetInstance();
    GameBottomHudSection* bar = _game.GetHud() != nullptr ? _game.GetHud()->GetBottomSection() : nullptr;
    PurchaseBoostButtonController* boost = nullptr;
    for (int32_t id = GameProgressHelper::ePowerUp_ColourCrush; bar != nullptr && id <= GameProgressHelper::ePowerUp_EagleEye;
         ++id) {
        PurchaseBoostButtonController* controller = bar->GetController(id);
        if (controller != nullptr && controller->IsUnlocked() && Player().GetPowerups().GetPowerupCount(id) == 0) {
            boost = controller;
            break;
        }
    }
    if (boost == nullptr || boost->GetButton() == nullptr) {
        ADD_FAILURE() << "the boost bar shows no unlocked boost the player has none of";
        return {0, {}};
    }
    // The bar takes a tap once the bird sits in the launcher; a tap before that is taken by
    // nothing, and the player taps again.
    std::string took = "no tap";
    InGamePurchaseScreen* popup = nullptr;
    if (!Until(_frame, [&] {
            popup = dynamic_cast<InGamePurchaseScreen*>(hud.GetTopScreen());
            if (popup == nullptr && _game.CanUseBoost() && hud.GetTopScreen() == hud.FindScreen(Hud::kGameScreenId))
                took = Testing::Tap(*boost->GetButton(), _frame);
            return popup != nullptr && popup->IsLayoutBound() && hud.CanShowScreen();
        })) {
        ADD_FAILURE() << "a boost the player has none of opens its purchase popup; " << took << " took the tap";
        return {0, {}};
    }
    const BoostBundle pack = popup->GetBundle(0);
    Testing::Tap(*popup->GetBundleButton(0), _frame);
    EXPECT_TRUE(Until(_frame, [&] { return hud.GetTopScreen() != popup && hud.CanShowScreen(); }))
        << "the purchase popup closes once the gold has counted down";
    return {boost->GetPowerUpId(), pack};
}

// The gold on the HUD's counter, without the counter's thousands separators.
std::string HudGold()
{
    const TextLabel* amount = Hud::GetInstance().GetGoldAmount();
    std::string text = amount != nullptr ? amount->GetText().CStr() : std::string();
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return text;
}

// The reason the failure popup gives under its title.
std::string FailureReason(SuccessErrorPopUp& _popup)
{
    Engine::Node* panel = _popup.GetLayout()->FindDescendant("purchase_failed");
    auto* body = panel != nullptr ? dynamic_cast<TextLabel*>(panel->FindDescendant("text_body")) : nullptr;
    return body != nullptr && body->IsVisible() ? body->GetText().CStr() : "(no reason shown)";
}

// Two answers of the store's dialog, each after a tap on the cheapest offer: a cancelled and a
// failed purchase leave the gold and the store's queue as they were.
void CancelAndFailCheapestPack(const std::function<void()>& _frame)
{
    Platform::AlertView::SetScriptedAnswers("2,1");
    PurchaseGoldScreen* shop = OpenGoldShop(_frame);
    ASSERT_NE(shop, nullptr);
    ProductWidget* pack = CheapestPack(*shop);
    ASSERT_NE(pack, nullptr);
    Store::Store& store = *Store::Store::GetShared();
    const int32_t gold = Player().GetGold();
    const auto state = [&] {
        std::string text = shop->IsPurchaseInProgress() ? "in progress;" : "idle;";
        for (const Store::Transaction& transaction : store.GetTransactions())
            text += " " + transaction.payment.productIdentifier + "=" + std::to_string(int(transaction.state));
        return text + "; " + std::to_string(Player().GetGold()) + " gold";
    };
    const auto purchaseEnds = [&] { return !shop->IsPurchaseInProgress() && store.GetTransactions().empty(); };

    const std::string took = Testing::Tap(*pack, _frame);
    ASSERT_TRUE(Until(_frame, purchaseEnds)) << "cancelled: " << took << ", " << state();
    EXPECT_EQ(Player().GetGold(), gold);

    Testing::Tap(*pack, _frame);
    SuccessErrorPopUp* failure = nullptr;
    ASSERT_TRUE(Until(_frame, [&] {
        failure = dynamic_cast<SuccessErrorPopUp*>(Hud::GetInstance().GetTopScreen());
        return failure != nullptr && failure->IsLayoutBound() && purchaseEnds();
    })) << "a failed payment shows the failure popup: " << state();
    EXPECT_EQ(failure->GetResult(), SuccessErrorPopUp::kFailed);
    EXPECT_EQ(FailureReason(*failure), "The store did not\ncomplete the payment.");
    EXPECT_EQ(Testing::LayoutFaults(*failure), std::vector<std::string>());
    EXPECT_EQ(Player().GetGold(), gold);
}

class BuyingOfflineTest : public Testing::RunningGameTest {
protected:
    void Start(const char* _reachability)
    {
        EndGameForTheNext(m_app);
        RunningGameTest::Start(_reachability);
    }
    // The store's dialog answers through the main run loop, as the host drains it each frame.
    void Frame()
    {
        m_app->Update(16.0f);
        Platform::RunLoop::Main().Drain();
    }
};

TEST_F(BuyingOfflineTest, ACancelledAndAFailedGoldPurchaseLeaveTheGoldAndTheStoreAsTheyWere)
{
    unsetenv("KELVANE_SERVER_URL");
    Start("wifi");
    CancelAndFailCheapestPack([this] { Frame(); });
}

// Bought without a backend, the pack waits paid in the store: nothing can prove it or deliver it.
// The shop tells the player so and takes taps again rather than spinning on.
TEST_F(BuyingOfflineTest, AGoldPurchaseWaitsInTheStoreForTheBackendAndTheShopSaysSo)
{
    unsetenv("KELVANE_SERVER_URL");
    Start("wifi");
    const int32_t gold = Player().GetGold();
    const std::vector<Store::Transaction> queue = BuyCheapestPack([this] { Frame(); });
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].state, Store::TransactionState::Purchased);
    SuccessErrorPopUp* notice = nullptr;
    EXPECT_TRUE(Until([this] { Frame(); }, [&] {
        notice = dynamic_cast<SuccessErrorPopUp*>(Hud::GetInstance().GetTopScreen());
        return notice != nullptr && notice->IsLayoutBound() && Hud::GetInstance().CanShowScreen();
    })) << "in front " << Hud::GetInstance().GetShownNames().back().CStr();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetResult(), SuccessErrorPopUp::kWaiting);
    auto* panel = dynamic_cast<Widget*>(notice->GetLayout()->FindDescendant("scroll_bg"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Testing::OutsideFaults(*notice->GetLayout(), *panel), std::vector<std::string>());
    auto* shop = dynamic_cast<PurchaseGoldScreen*>(Hud::GetInstance().FindCachedScreen("PurchaseGoldScreen"));
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->IsPurchaseInProgress());
    EXPECT_EQ(Player().GetGold(), gold);
    EXPECT_EQ(Store::Store::GetShared()->GetTransactions().size(), 1u) << "the store keeps it for the backend";
}

// Without a scripted answer the store asks in the game's own popup, while the game runs on: its Buy
// pays, and the back key is its Cancel, which leaves the gold and the store as they were.
TEST_F(BuyingOfflineTest, TheStoresConfirmationIsTheGamesPopupAndTheBackKeyCancelsIt)
{
    unsetenv("KELVANE_SERVER_URL");
    Start("wifi");
    Platform::AlertView::ClearScriptedAnswers();
    const auto frame = [this] { Frame(); };
    PurchaseGoldScreen* shop = OpenGoldShop(frame);
    ASSERT_NE(shop, nullptr);
    Store::Store& store = *Store::Store::GetShared();
    const auto confirmation = [&](AlertPopup*& _popup) {
        return Until(frame, [&] {
            _popup = dynamic_cast<AlertPopup*>(Hud::GetInstance().GetTopScreen());
            return _popup != nullptr && _popup->GetAlert() != nullptr && Hud::GetInstance().CanShowScreen();
        });
    };

    ProductWidget* pack = CheapestPack(*shop);
    ASSERT_NE(pack, nullptr);
    Testing::Tap(*pack, frame);
    AlertPopup* popup = nullptr;
    ASSERT_TRUE(confirmation(popup)) << "in front " << Hud::GetInstance().GetShownNames().back().CStr();
    EXPECT_EQ(popup->GetAlert()->GetTitle(), "Confirm your purchase");
    Engine::Window::s_instance->OnBack();
    ASSERT_TRUE(Until(frame, [&] { return store.GetTransactions().empty() && !shop->IsPurchaseInProgress(); }))
        << "the back key cancels the payment";
    EXPECT_EQ(Player().GetGold(), 0);

    ASSERT_TRUE(Until(frame, [&] { return Hud::GetInstance().GetTopScreen() == shop && Hud::GetInstance().CanShowScreen(); }))
        << "the shop comes back; in front " << Hud::GetInstance().GetShownNames().back().CStr();
    Testing::Tap(*CheapestPack(*shop), frame);
    ASSERT_TRUE(confirmation(popup));
    ASSERT_NE(popup->GetButton(0), nullptr);
    Testing::Tap(*popup->GetButton(0), frame);
    ASSERT_TRUE(Until(frame, [&] {
        const std::vector<Store::Transaction> queue = store.GetTransactions();
        return queue.size() == 1 && queue[0].state == Store::TransactionState::Purchased;
    })) << "Buy pays";
    SuccessErrorPopUp* notice = nullptr;
    EXPECT_TRUE(Until(frame, [&] {
        notice = dynamic_cast<SuccessErrorPopUp*>(Hud::GetInstance().GetTopScreen());
        return notice != nullptr && notice->IsLayoutBound() && Hud::GetInstance().CanShowScreen();
    })) << "the shop says the purchase waits; in front " << Hud::GetInstance().GetShownNames().back().CStr();
    if (notice != nullptr)
        EXPECT_EQ(notice->GetResult(), SuccessErrorPopUp::kWaiting);
    EXPECT_FALSE(Platform::AlertView::IsAnyVisible());
}

// With two lives and gold in hand, a refill tapped in the lives shop takes its price once and
// fills the lives; both are on the HUD and in the profile the next start reads.
TEST_F(BuyingOfflineTest, ALivesRefillBoughtWithGoldStaysAfterARestart)
{
    unsetenv("KELVANE_SERVER_URL");
    Start("wifi");
    Player().GetGoldCurrency().Set(500);
    Player().GetLivesInventory().UseLives(3);
    const int32_t gold = BuyLivesRefill([this] { Frame(); });
    const int32_t price = GameSettings::GetLivesPack(0)->cost;
    ASSERT_EQ(gold, 500);
    EXPECT_EQ(Player().GetGold(), gold - price);
    EXPECT_EQ(Player().GetLivesInventory().GetLives(), 5);
    EXPECT_TRUE(Until([this] { Frame(); }, [&] { return HudGold() == std::to_string(gold - price); }))
        << "the HUD shows " << HudGold();

    m_app.reset();
    ProgressLogic::GetInstance().ResetPlayer();
    Start("wifi");
    EXPECT_EQ(Player().GetGold(), gold - price);
    EXPECT_EQ(Player().GetLivesInventory().GetLives(), 5);
}

// In level 1, a boost the player has none of is bought from its popup's first pack with gold in
// hand; the pack is the profile's, and the gold gone, after a restart.
TEST_F(BuyingOfflineTest, ABoostPackBoughtInALevelStaysAfterARestart)
{
    unsetenv("KELVANE_SERVER_URL");
    Start("wifi");
    Player().GetGoldCurrency().Set(5000);
    Game* game = EnterLevelOne([this] { Frame(); });
    ASSERT_NE(game, nullptr);
    const auto [boost, pack] = BuyBoostPack(*game, [this] { Frame(); });
    ASSERT_NE(boost, 0);
    ASSERT_GT(pack.m_cost, 0);
    const uint32_t amount = pack.m_powerups.at(boost).GetAmount();
    EXPECT_EQ(Player().GetGold(), 5000 - pack.m_cost);
    EXPECT_EQ(Player().GetPowerups().GetPowerupCount(boost), amount);

    m_app.reset();
    ProgressLogic::GetInstance().ResetPlayer();
    Start("wifi");
    EXPECT_EQ(Player().GetGold(), 5000 - pack.m_cost);
    EXPECT_EQ(Player().GetPowerups().GetPowerupCount(boost), amount);
}

// Short of gold with the shop out of reach (no network), the player is told so, every word of it
// inside the popup's panel.
TEST_F(BuyingOfflineTest, NotEnoughGoldWithTheShopOutOfReachFitsItsPanel)
{
    unsetenv("KELVANE_SERVER_URL");
    Start("none");
    ASSERT_TRUE(TapToTheMap([this] { Frame(); }));
    Hud& hud = Hud::GetInstance();
    hud.ShowNotEnoughGold(12, "ContinueGameScreen");
    StoreConnectionErrorScreen* popup = nullptr;
    ASSERT_TRUE(Until([this] { Frame(); }, [&] {
        popup = dynamic_cast<StoreConnectionErrorScreen*>(hud.GetTopScreen());
        return popup != nullptr && popup->IsLayoutBound() && hud.CanShowScreen();
    })) << "in front " << hud.GetShownNames().back().CStr();
    auto* panel = dynamic_cast<Widget*>(popup->GetLayout()->FindDescendant("popup_panel"));
    ASSERT_NE(panel, nullptr);
    auto* body = dynamic_cast<TextLabel*>(popup->GetLayout()->FindDescendant("text_body"));
    ASSERT_NE(body, nullptr);
    EXPECT_NE(std::string(body->GetText().CStr()).find("12 Gold"), std::string::npos) << body->GetText().CStr();
    EXPECT_EQ(Testing::OutsideFaults(*popup->GetLayout(), *panel), std::vector<std::string>());
    EXPECT_EQ(Testing::LayoutFaults(*popup), std::vector<std::string>());
}

class BuyingOnlineTest : public Testing::OnlineApplicationTest {
protected:
    void Start()
    {
        EndGameForTheNext(m_app);
        OnlineApplicationTest::Start();
    }
    void Frame()
    {
        m_app->Update(16.0f);
        Platform::RunLoop::Main().Drain();
    }
    // The backend as shipped (the content release, whose map areas Play waits for, and the
    // configuration, which replaces the game's own and so must carry the shop), with the terms
    // and the guest birds switched off so the title leads straight on to the map: the guest birds'
    // introduction would stand over it.
    void ServeTheShippedConfigurationWithoutTerms()
    {
        ASSERT_TRUE(Testing::ServeAsShipped(backend()));
        std::ifstream shipped(KELVANE_BACKEND_DIR "configuration.json");
        const std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
        Json::Value document;
        std::string error;
        ASSERT_TRUE(Engine::FileUtils::ParseJson(text.data(), text.size(), false, document, error)) << error;
        document["toggles"]["GDPR"] = false;
        document["toggles"]["localGuestBirds"] = false;
        Json::StreamWriterBuilder writer;
        const auto put =
            backend().client()->Put("/_control/configmaster/app", Json::writeString(writer, document), "application/json");
        ASSERT_TRUE(put && put->status / 100 == 2);
    }
    // Started against the backend and entered from the title with a tap on Play, on the map.
    void StartOnTheMap()
    {
        Start();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(TapToTheMap([this] { Frame(); }));
    }
    // The gold arrived in the profile and on the HUD, and the store's purchase is finished.
    bool GoldArrived(int32_t _gold)
    {
        return Until([this] { Frame(); }, [&] {
            return Player().GetGold() == _gold && HudGold() == std::to_string(_gold)
                   && Store::Store::GetShared()->GetTransactions().empty();
        });
    }
};

// The backend proves the store's signed receipt and credits the pack through the wallet; the
// gold is the profile's after a restart.
TEST_F(BuyingOnlineTest, GoldBoughtThroughTheShopArrivesOnTheHudAndStaysAfterARestart)
{
    ServeTheShippedConfigurationWithoutTerms();
    StartOnTheMap();
    ASSERT_FALSE(HasFatalFailure());
    const int32_t gold = Player().GetGold();
    BuyCheapestPack([this] { Frame(); });
    ASSERT_TRUE(GoldArrived(gold + 100)) << Player().GetGold() << " gold, the HUD shows " << HudGold();

    // The profile read afresh from its file.
    ProgressLogic::GetInstance().ResetPlayer();
    StartOnTheMap();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(GoldArrived(gold + 100)) << Player().GetGold() << " gold, the HUD shows " << HudGold();
}

// The backend refuses the store's paid purchase: the failure popup tells the player the server
// refused it, the gold stays as it was and the store's transaction is finished.
TEST_F(BuyingOnlineTest, APaidPurchaseTheBackendRefusesTellsThePlayerWhy)
{
    ServeTheShippedConfigurationWithoutTerms();
    const auto refuse
        = backend().client()->Put("/_control/broker", R"({"receiptStatuses":["Failed"]})", "application/json");
    ASSERT_TRUE(refuse && refuse->status / 100 == 2);
    StartOnTheMap();
    ASSERT_FALSE(HasFatalFailure());
    const int32_t gold = Player().GetGold();
    BuyCheapestPack([this] { Frame(); });
    SuccessErrorPopUp* failure = nullptr;
    ASSERT_TRUE(Until([this] { Frame(); },
                      [&] {
                          failure = dynamic_cast<SuccessErrorPopUp*>(Hud::GetInstance().GetTopScreen());
                          return failure != nullptr && failure->IsLayoutBound()
                              && Store::Store::GetShared()->GetTransactions().empty();
                      }))
        << "the refusal's popup";
    EXPECT_EQ(failure->GetResult(), SuccessErrorPopUp::kFailed);
    EXPECT_EQ(FailureReason(*failure), "Refused by the server:\nnothing was added.");
    EXPECT_EQ(Testing::LayoutFaults(*failure), std::vector<std::string>());
    EXPECT_EQ(Player().GetGold(), gold);
}

// A pack bought without a backend is proved and credited at the first start against it.
TEST_F(BuyingOnlineTest, GoldBoughtWithoutABackendArrivesAtTheNextStartAgainstIt)
{
    ServeTheShippedConfigurationWithoutTerms();
    const std::string server = std::getenv("KELVANE_SERVER_URL");
    unsetenv("KELVANE_SERVER_URL");
    EndGameForTheNext(m_app);
    m_app = std::make_unique<FGApplication>();
    m_app->Initialise();
    const int32_t gold = Player().GetGold();
    const std::vector<Store::Transaction> queue = BuyCheapestPack([this] { Frame(); });
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(Player().GetGold(), gold);

    setenv("KELVANE_SERVER_URL", server.c_str(), 1);
    StartOnTheMap();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(GoldArrived(gold + 100)) << Player().GetGold() << " gold, the HUD shows " << HudGold();
}

// Against the backend, gold in hand buys a lives refill on the map and a boost pack in level 1;
// the next start against it reads both from the profile.
TEST_F(BuyingOnlineTest, ALivesRefillAndABoostPackBoughtWithGoldStayAfterARestart)
{
    ServeTheShippedConfigurationWithoutTerms();
    StartOnTheMap();
    ASSERT_FALSE(HasFatalFailure());
    Player().GetGoldCurrency().Set(5000);
    Player().GetLivesInventory().UseLives(3);
    BuyLivesRefill([this] { Frame(); });
    const int32_t refill = GameSettings::GetLivesPack(0)->cost;
    EXPECT_EQ(Player().GetLivesInventory().GetLives(), 5);
    EXPECT_TRUE(Until([this] { Frame(); }, [&] { return HudGold() == std::to_string(5000 - refill); }))
        << "the HUD shows " << HudGold();
    Game* game = EnterLevelOne([this] { Frame(); });
    ASSERT_NE(game, nullptr);
    const auto [boost, pack] = BuyBoostPack(*game, [this] { Frame(); });
    ASSERT_NE(boost, 0);
    const int32_t gold = 5000 - refill - pack.m_cost;
    const uint32_t amount = pack.m_powerups.at(boost).GetAmount();
    EXPECT_EQ(Player().GetGold(), gold);
    EXPECT_EQ(Player().GetPowerups().GetPowerupCount(boost), amount);

    m_app.reset();
    ProgressLogic::GetInstance().ResetPlayer();
    StartOnTheMap();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Player().GetGold(), gold);
    EXPECT_TRUE(Until([this] { Frame(); }, [&] { return HudGold() == std::to_string(gold); }))
        << "the HUD shows " << HudGold();
    EXPECT_EQ(Player().GetPowerups().GetPowerupCount(boost), amount);
}

} // namespace
