/*
 * Carries a sale popup from opening to closing. The loaded layout connects the screen to the gold
 * purchaser, and the Bind methods attach the widgets of the layout. A press on the buy button
 * starts a purchase, whose outcome returns through the purchaser's signals; the crediting stage
 * launches coins towards the HUD, and when the last has landed the popup closes through OnBack.
 * UpdateScreen drives the countdown and the coins, and retries a close the HUD could not take.
 * ResetScreen undoes all bindings. m_product has to be set before BindBuyButton.
 */
#include "source/screens/PurchaseScreen/BaseSaleScreen.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/game/actors/CollectionAnimation.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/network/InAppPurchase/Shop/GoldPurchaser.h"
#include "source/sales/ISalesHost.h"
#include "source/sales/SaleItem.h"
#include "source/sales/SalesManager.h"
#include "source/sales/SalesSaveData.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/screens/PurchaseScreen/CoinFlyIn.h"
#include "source/TQNUsers/TQNPlayer.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kBuyPulsePauseMs = 1000;
constexpr float kSpinnerOffsetX = 120.0f;
constexpr int32_t kSalePurchaseSound = 163;

template <typename T>
T* Component()
{
    const Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<T>() : nullptr;
}

Engine::String TimerDigits(uint32_t _value)
{
    // Pads to two digits without cutting: 7 gives "07", 100 stays "100".
    return Engine::String(((_value < 10 ? "0" : "") + std::to_string(_value)).c_str());
}

} // namespace

BaseSaleScreen::BaseSaleScreen(const char* _layoutName, const char* _origin)
    : GUIScreen(_layoutName, kScreenId, 0)
    , m_buyButtonPosition(0.0f, 0.0f, 0.0f)
    , m_origin(_origin)
{
}

BaseSaleScreen::~BaseSaleScreen()
{
    // A virtual call in a destructor reaches this class's version, never an override, so a derived
    // screen has to free its own things itself. After an unload this is a second run, which finds
    // the pointers and flags already cleared.
    ResetScreen();
}

Engine::String BaseSaleScreen::FormatSaleTimer(uint32_t _secondsLeft)
{
    // 90061 seconds are 1 day, 1 hour and 1 minute, shown as "01 Days, 01 Hours"; 86399 give "23
    // Hours, 59 Mins". Seconds are dropped, so the last minute reads as zero hours and zero
    // minutes.
    const uint32_t days = _secondsLeft / 86400;
    const uint32_t hours = (_secondsLeft / 3600) % 24;
    const uint32_t minutes = (_secondsLeft / 60) % 60;
    // In their own order: the localisation's pair helpers hand a loaded language's text the
    // second number first.
    Engine::ObjectArray<Engine::String> numbers;
    numbers.Add(TimerDigits(days > 0 ? days : hours));
    numbers.Add(TimerDigits(days > 0 ? hours : minutes));
    Engine::Array<int32_t> order;
    order.Add(0);
    order.Add(1);
    return Engine::Localization::FormatText(days > 0 ? "%s Days, %s Hours" : "%s Hours, %s Mins", numbers, order);
}

template <typename T>
T* BaseSaleScreen::Find(const char* _name) const
{
    Scene* root = GetLayout();
    // A widget of another type than T counts as missing too: the cast gives null and the same
    // error is logged.
    auto* widget = root != nullptr ? dynamic_cast<T*>(root->FindDescendant(_name)) : nullptr;
    if (widget == nullptr)
        Engine::LogError((std::string(GetClass()->GetName().CStr()) + ": the layout has no \"" + _name + "\"").c_str());
    return widget;
}
// The template's body is in this file, so other files can link only against the types listed here.
// A Find for a further type needs its own line.
template Button* BaseSaleScreen::Find<Button>(const char*) const;
template Dialog* BaseSaleScreen::Find<Dialog>(const char*) const;
template TextLabel* BaseSaleScreen::Find<TextLabel>(const char*) const;
template Engine::Node* BaseSaleScreen::Find<Engine::Node>(const char*) const;

void BaseSaleScreen::OnLayoutLoaded()
{
    // Cleared on each load, so an override that wants the popup to close at once has to set
    // m_closeRequested after calling this.
    m_closeRequested = false;
    m_purchaseInProgress = false;
    if (auto* purchaser = Component<GoldPurchaser>()) {
        purchaser->GetSucceededSignal().Connect({this, &BaseSaleScreen::OnPurchaseSucceeded});
        purchaser->GetFailedSignal().Connect({this, &BaseSaleScreen::OnPurchaseFailed});
        purchaser->GetCancelledSignal().Connect({this, &BaseSaleScreen::OnPurchaseCancelled});
        // Remembers that the signals were connected, so ResetScreen disconnects only what was
        // connected here.
        m_listening = true;
    }
}

void BaseSaleScreen::OnLayoutUnloaded()
{
    ResetScreen();
}

void BaseSaleScreen::ResetScreen()
{
    // Runs on unload and again from the destructor, so each step has to bear being repeated. The
    // widget pointers are only borrowed from the layout and are dropped, not deleted.
    m_timerLabel = nullptr;
    m_endTime = 0;
    m_product = nullptr;
    // Disconnected while the pointer is still known; the delegate has to name the same object and
    // method as the one that was connected.
    if (m_buyButton != nullptr)
        m_buyButton->m_clickSignal.Disconnect({this, &BaseSaleScreen::OnBuyPressed});
    if (m_closeButton != nullptr)
        m_closeButton->m_clickSignal.Disconnect({this, &BaseSaleScreen::OnBack});
    m_buyButton = nullptr;
    m_closeButton = nullptr;
    m_spinner = nullptr;
    if (m_listening) {
        if (auto* purchaser = Component<GoldPurchaser>()) {
            purchaser->GetSucceededSignal().Disconnect({this, &BaseSaleScreen::OnPurchaseSucceeded});
            purchaser->GetFailedSignal().Disconnect({this, &BaseSaleScreen::OnPurchaseFailed});
            purchaser->GetCancelledSignal().Disconnect({this, &BaseSaleScreen::OnPurchaseCancelled});
        }
        m_listening = false;
    }
    // The coins were made with a pointer to the layout, so they must not outlive it.
    ReleaseCoins();
    // Each opening takes a reference on the art pack; closing gives it back.
    if (m_heldSale) {
        if (SalesManager* sales = SalesManager::Find())
            sales->ReleaseSalePack(*m_heldSale);
        m_heldSale = nullptr;
    }
    m_purchaseInProgress = false;
}

void BaseSaleScreen::HoldSalePack(SaleEvent& _sale)
{
    SalesManager* sales = SalesManager::Find();
    // A sale already held is not taken twice: ResetScreen gives back one reference, so one opening
    // may acquire only one. m_heldSale is set after the acquire and thus stands for a reference to
    // return.
    if (sales == nullptr || m_heldSale)
        return;
    sales->AcquireSalePack(_sale);
    m_heldSale = &_sale;
}

ProductInfo* BaseSaleScreen::FindItemProduct(const SaleItem& _item)
{
    auto* purchases = Component<InAppPurchase>();
    if (purchases == nullptr)
        return nullptr;
    return purchases->FindProduct(_item.GetType() == eSaleItemType_Promoted ? _item.GetSaleIapId() : _item.GetIapId());
}

void BaseSaleScreen::SetText(Engine::Node* _label, const Engine::String& _text)
{
    // The layout's font, chosen for the label's room: the style font ran the bonus names together.
    if (auto* label = dynamic_cast<TextLabel*>(_label))
        label->SetText(_text, false);
}

void BaseSaleScreen::MarkShown(const SaleEvent& _sale)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return;
    // Kept under the sale's hash and saved at once, so the mark does not wait for a later save.
    player->GetSalesSaveData().SetPromoScreenShown(_sale.GetSaleHash());
    player->Save();
}

void BaseSaleScreen::BindCloseButton()
{
    m_closeButton = Find<Button>("button_close");
    if (m_closeButton != nullptr)
        m_closeButton->m_clickSignal.Connect({this, &BaseSaleScreen::OnBack});
}

void BaseSaleScreen::BindTimer(TextLabel* _label, const SaleEvent& _sale)
{
    m_timerLabel = _label;
    // 0 stands for no end. UpdateScreen tests for it before both the expiry and the countdown.
    m_endTime = _sale.GetEndTime();
    // A sale without an end (a segmented offer) runs until the sales manager ends it.
    if (m_endTime == 0 && m_timerLabel != nullptr)
        m_timerLabel->SetVisible(false);
}

void BaseSaleScreen::BindBuyButton(Button* _button, Dialog* _parent)
{
    if (_button == nullptr)
        return;
    // Returning here leaves m_buyButton null, so SetBuyButtonEnabled does nothing later and no
    // press reaches OnBuyPressed.
    if (m_product == nullptr) {
        Engine::LogError((std::string(GetClass()->GetName().CStr())
                          + ": the sale's product is not in the store catalogue; no buy button")
                             .c_str());
        _button->SetVisible(false);
        return;
    }
    m_buyButton = _button;
    m_buyButton->m_clickSignal.Connect({this, &BaseSaleScreen::OnBuyPressed});
    Hud::AttachSquashPulse(m_buyButton, kBuyPulsePauseMs);
    SetText(m_buyButton->FindDescendant("text_price"), m_product->m_priceText);
    if (_parent != nullptr)
        CreateSpinner(_parent);
}

void BaseSaleScreen::CreateSpinner(Dialog* _parent)
{
    // Kept for later as well: the coins of a successful purchase start from here.
    m_buyButtonPosition = m_buyButton->GetLocalMatrix().GetTranslation();
    m_spinner = new SpinnerGraphics();
    m_spinner->SetPosition(Engine::Vec2(m_buyButtonPosition.x + kSpinnerOffsetX, m_buyButtonPosition.y));
    _parent->AddChild(m_spinner);
    // Added in the stopped state; OnBuyPressed starts it once the purchaser has accepted the
    // request.
    m_spinner->Stop();
}

void BaseSaleScreen::SetBuyButtonEnabled(bool _enabled)
{
    if (m_buyButton != nullptr)
        m_buyButton->SetActive(_enabled);
}

void BaseSaleScreen::OnBuyPressed(const Engine::String& /*_button*/)
{
    if (m_purchaseInProgress || m_product == nullptr)
        return;
    // Disabled before the purchaser is called, so the button takes no further press while the
    // request is made. It is enabled again below only when the purchase did not start.
    SetBuyButtonEnabled(false);
    auto* purchaser = Component<GoldPurchaser>();
    if (purchaser != nullptr && purchaser->Purchase(m_product, m_origin)) {
        m_purchaseInProgress = true;
        if (m_spinner != nullptr)
            m_spinner->Start();
        return;
    }
    // The purchaser has shown its own error screen.
    SetBuyButtonEnabled(true);
}

void BaseSaleScreen::OnPurchaseSucceeded(ProductInfo* _product, int32_t _stage)
{
    // Success can be signalled for other stages too; only the product's credit stage ends the
    // purchase and sends the coins. The button stays disabled, as the popup closes once they have
    // landed.
    if (_product != nullptr && _stage == _product->m_creditStage) {
        m_purchaseInProgress = false;
        if (m_spinner != nullptr)
            m_spinner->Stop();
        StartCoinFlyIn(Engine::Vec2(m_buyButtonPosition.x, m_buyButtonPosition.y), kFlyInCoins, kFlyInStepMs);
    }
    // Outside the stage test, so each success signal saves the player and asks for a cloud sync.
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer()) {
        player->Save();
        player->RequestCloudSync();
    }
}

void BaseSaleScreen::OnPurchaseFailed(ProductInfo* /*_product*/, int32_t /*_stage*/, int32_t /*_code*/)
{
    // The spinner stays until the layout is reloaded.
    m_purchaseInProgress = false;
    SetBuyButtonEnabled(true);
}

void BaseSaleScreen::OnPurchaseCancelled()
{
    ReturnToIdle();
}

void BaseSaleScreen::ReturnToIdle()
{
    // Unlike a failure, a cancel also stops the spinner, leaving the popup ready for another
    // press.
    m_purchaseInProgress = false;
    if (m_spinner != nullptr)
        m_spinner->Stop();
    SetBuyButtonEnabled(true);
}

void BaseSaleScreen::StartCoinFlyIn(const Engine::Vec2& _start, int32_t _count, uint32_t _stepMs)
{
    // Coins still in flight from an earlier call are dropped, so the end of the fly-in belongs to
    // this one alone.
    ReleaseCoins();
    if (GUIScreen::s_playSound != nullptr)
        GUIScreen::s_playSound(kSalePurchaseSound);
    Scene* root = GetLayout();
    Engine::Vec2 icon;
    if (root == nullptr || !Hud::GetInstance().GetCoinIconPosition(icon)) {
        // No counter to fly to: the gold shows at once and the popup is done.
        if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
            player->GetGoldCurrency().SyncDisplayed();
        // Not closed from here: the next UpdateScreen picks up the flag and calls OnBack.
        m_closeRequested = true;
        return;
    }
    // The icon's position is in world space, while the coins move in the layout's own. For an
    // unscaled layout at (100, 50), an icon at (700, 60) becomes (600, 10).
    const Engine::Vec2 target = root->GetWorldTransform().GetInverse().TransformPoint(icon);
    LaunchCoins(m_coins, root, _start, target, _count, _stepMs);
}

void BaseSaleScreen::UpdateCoins(uint32_t _frameTime)
{
    // Empty on entry means no fly-in is running. Only a step that lands the last coin gets past
    // the second test, so the closing work below is done once for a fly-in.
    if (m_coins.empty())
        return;
    StepCoins(m_coins, _frameTime);
    if (!m_coins.empty())
        return;
    Hud::GetInstance().SparkleCoinIcon();
    // The displayed gold is brought up to date before the counter is refreshed.
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->GetGoldCurrency().SyncDisplayed();
    Hud::GetInstance().RefreshCoinCounter();
    OnBack(Engine::String());
}

void BaseSaleScreen::ReleaseCoins()
{
    m_coins.clear();
}

void BaseSaleScreen::UpdateScreen(uint32_t _frameTime)
{
    if (m_closeRequested) {
        // Cleared before the call because OnBack sets it again when the HUD is busy. Clearing it
        // afterwards would lose the request.
        m_closeRequested = false;
        OnBack(Engine::String());
        return;
    }
    ISalesHost* host = ISalesHost::Get();
    const uint32_t now = host != nullptr ? host->GetNow() : 0;
    if (m_endTime != 0 && now >= m_endTime) {
        // The sale is over, also in the middle of a fly-in.
        OnBack(Engine::String());
        return;
    }
    // The expiry test above has returned for now >= m_endTime, so this unsigned subtraction cannot
    // wrap: an end of 100 at 40 leaves 60.
    if (m_endTime != 0 && m_timerLabel != nullptr)
        m_timerLabel->SetText(FormatSaleTimer(m_endTime - now), true);
    UpdateCoins(_frameTime);
}

void BaseSaleScreen::OnBack(const Engine::String& /*_source*/)
{
    // While a screen moves the HUD closes nothing: the close waits for the next frame.
    if (!Hud::GetInstance().CanShowScreen()) {
        m_closeRequested = true;
        return;
    }
    // Closing may cut a fly-in short, so the displayed gold is synced here too and does not depend
    // on the last coin landing.
    ReleaseCoins();
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->GetGoldCurrency().SyncDisplayed();
    // Comes last, so nothing here touches the screen after the HUD has been told to take it away.
    Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
