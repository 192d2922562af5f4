// Buying gold as a player does: the HUD's coin, a tap on the gold shop's offer, the store's
// dialog (answered by script), in the game without a backend, which sells from its shipped catalog.
#include "platform/services/RunLoop.h"
#include "platform/store/Store.h"
#include "platform/ui/AlertView.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/application/tests/ScreenFaults.h"
#include "source/gui/Button.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/maphud/ShopNoticeScreens.h"
#include "source/screens/PurchaseScreen/ProductWidget.h"
#include "source/screens/PurchaseScreen/PurchaseGoldScreen.h"
#include "source/screens/SignInScreen/SignInScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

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

// Opens the gold shop from the HUD's coin once the store is ready over the title (a new player
// without a backend has no map content to go to). The shop, laid out and taking taps.
PurchaseGoldScreen* OpenGoldShop(const std::function<void()>& _frame)
{
    Hud& hud = Hud::GetInstance();
    if (!Until(_frame, [&] {
            return dynamic_cast<SignInScreen*>(hud.GetTopScreen()) != nullptr && hud.CanShowScreen()
                   && hud.CanOpenShop() && hud.GetGoldButton() != nullptr;
        })) {
        ADD_FAILURE() << "no title with a ready store";
        return nullptr;
    }
    hud.GetGoldButton()->m_clickSignal.Emit(hud.GetGoldButton()->GetName());
    PurchaseGoldScreen* shop = nullptr;
    Until(_frame, [&] {
        shop = dynamic_cast<PurchaseGoldScreen*>(hud.GetTopScreen());
        return shop != nullptr && shop->IsLayoutBound() && hud.CanShowScreen();
    });
    EXPECT_NE(shop, nullptr) << "the coin opens the gold shop";
    return shop;
}

// Two answers of the store's dialog, each after a tap on the cheapest offer: a cancelled and a
// failed purchase leave the gold and the store's queue as they were.
void CancelAndFailCheapestPack(const std::function<void()>& _frame)
{
    Platform::AlertView::SetScriptedAnswers("2,1");
    PurchaseGoldScreen* shop = OpenGoldShop(_frame);
    ASSERT_NE(shop, nullptr);
    ProductWidget* pack = shop->GetProductData().at("gold_pack_1")->m_widget;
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
    EXPECT_EQ(Player().GetGold(), gold);
}

class BuyingOfflineTest : public Testing::RunningGameTest {
protected:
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

} // namespace
