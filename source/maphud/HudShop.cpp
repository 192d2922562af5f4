// The HUD's side of the shop: whether it can sell, the sale popups and button, and the gold
// counter's icon that bought coins fly to.
#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/HiveletPaymentService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Localization/Localization.h"
#include "source/gui/Button.h"
#include "source/gui/HudSection.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/LiveshudSection.h"
#include "source/maphud/LocalEventHudButton.h"
#include "source/maphud/ShopNoticeScreens.h"
#include "source/maphud/StoreConnectionErrorScreen.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/sales/ISalesHost.h"
#include "source/sales/SaleEvent.h"
#include "source/sales/SaleItem.h"
#include "source/sales/SalesManager.h"
#include "source/state/ConnectionManager.h"

#include <array>
#include <cmath>
#include <iterator>

namespace Kelvane::Fizzgrove {

namespace {

// Length of one pulse. UpdateCoinIcon divides by it to get the progress, so it must stay above
// zero.
constexpr uint32_t kCoinPulseMs = 200;
constexpr float kCoinPulsePeak = 1.3f;
constexpr uint32_t kCoinSparkleMs = 100;
// A shine picture of the general pack, laid over the icon while it sparkles.
constexpr uint32_t kCoinSparkleTexture = 0x5A1E0C02;
// The one popup type that leads to the bundle screen; OnSaleButtonPressed sends every other
// nonzero type to the promotion screen.
constexpr int32_t kBundlePopupType = 2;
constexpr const char* kSaleButtonSource = "sale_offer_hud_button";

// Looked up afresh on each call, not cached. Null while there is no application or when it has no
// such component, so callers must check.
const InAppPurchase* Purchases()
{
    const Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<InAppPurchase>() : nullptr;
}

bool IsStoreReady()
{
    const InAppPurchase* purchases = Purchases();
    return purchases != nullptr && purchases->IsStoreReady();
}

} // namespace

// Asks each condition anew at the moment of the call, so the answer can change between two presses
// and callers should not keep it.
bool Hud::CanOpenShop() const
{
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    auto* payment = services->GetService<Crosslane_Legacy::Hivelet::HiveletPaymentService>();
    const auto* connectivity = services->GetService<Crosslane_Legacy::ConnectivityService>();
    // Without a backend the shop sells from the shipped catalog: there is no token to wait for.
    const ConnectionManager& connection = ConnectionManager::GetInstance();
    // The null checks stand before the calls they guard, so the order matters. The token counts
    // only when a backend is configured. s_isShopReady is a hook set from elsewhere: until it is
    // set, the answer is no.
    return payment != nullptr && payment->IsPaymentEnabled() && connectivity != nullptr && connectivity->IsConnected()
           && (!connection.IsBackendConfigured() || connection.HasAccessToken()) && IsStoreReady()
           && s_isShopReady != nullptr && s_isShopReady();
}

// Takes the player straight to the gold purchase if the shop can open. Otherwise a popup names the
// cost, so a cost of 50 reads "You need 50 Gold." _source is used only on the first path.
void Hud::ShowNotEnoughGold(int32_t _cost, const char* _source)
{
    if (CanOpenShop()) {
        ShowPurchaseGold(_source);
        return;
    }
    // Set aside, not closed, as for the shop's own error: the offer comes back when it closes.
    auto* popup = ShowPopup<StoreConnectionErrorScreen>(1, false, true, true, false);
    if (popup != nullptr)
        popup->SetMessage(Engine::Localization::GetText("Not enough gold"),
                          // Three lines: the popup's body does not wrap, and a longer line runs
                          // out of its panel.
                          Engine::Localization::GetText("You need %s Gold.\nThe gold shop cannot\nbe reached now.",
                                                        Engine::String::FromInt(_cost)));
}

// Picks the error by what failed. A store that is ready means the obstacle lies elsewhere, such as
// the connection or the token, and the connection screen shows. A store that is not ready gets the
// store's own error, even if the connection is down too.
void Hud::ShowShopUnavailable(int32_t _queueMode)
{
    // Set aside by default, not closed: the popup that asked for the shop (a continue offer
    // waiting for its answer) comes back when the error closes.
    if (IsStoreReady())
        ShowScreenByClassName("NoConnectionScreen", _queueMode);
    else
        ShowPopup<StoreConnectionErrorScreen>(_queueMode, false, true, true, false);
}

void Hud::ShowSaleBundleScreen()
{
    if (CanOpenShop())
        ShowScreenByClassName("SaleScreenBundle", 1);
    else
        ShowShopUnavailable();
}

void Hud::ShowSalePromotionScreen()
{
    // The promotion replaces whatever is open, and so does its error.
    if (CanOpenShop())
        ShowScreenByClassName("SaleScreenPromotion");
    else
        ShowShopUnavailable(0);
}

// Chooses a screen from the promoted item first and the store-wide sale second. Type 2 opens the
// bundle and type 1 the promotion. Type 0 opens the promotion only if a store-wide sale runs, and
// otherwise the plain gold purchase.
void Hud::OnSaleButtonPressed()
{
    const SalesManager* sales = SalesManager::Find();
    const SaleItem* promoted = sales != nullptr ? sales->GetPromotedSaleItem() : nullptr;
    // A missing item and an item without a sale both become 0, the same as a sale with no popup
    // type, so the branches below need no further null checks on it.
    const int32_t type = promoted != nullptr && promoted->GetSale() != nullptr ? promoted->GetSale()->GetPromoPopupType() : 0;
    if (type == kBundlePopupType)
        ShowSaleBundleScreen();
    else if (type != 0 || (sales != nullptr && sales->GetStoreWideSale() != nullptr))
        ShowSalePromotionScreen();
    else
        ShowPurchaseGold(kSaleButtonSource);
}

// On false _world keeps its old value, so callers must test the result before they use the
// position.
bool Hud::GetCoinIconPosition(Engine::Vec2& _world) const
{
    Engine::Node* icon = m_goldButton != nullptr ? m_goldButton->FindDescendant("icon") : nullptr;
    if (icon == nullptr)
        return false;
    const Engine::Vec3 world = icon->GetWorldTransform().GetTranslation();
    _world = Engine::Vec2(world.x, world.y);
    return true;
}

// Restarts the pulse instead of adding to it: a coin that lands with 80 ms left sets the time back
// to 200. The scale itself changes in UpdateCoinIcon.
void Hud::PulseCoinIcon()
{
    ++m_coinPulses;
    m_coinPulseMs = kCoinPulseMs;
}

// Makes the shine on first use and keeps it for later calls, hidden in between by UpdateCoinIcon.
// A call during a sparkle just starts its time again.
void Hud::SparkleCoinIcon()
{
    Engine::Node* icon = m_goldButton != nullptr ? m_goldButton->FindDescendant("icon") : nullptr;
    if (icon == nullptr)
        return;
    if (!m_coinSparkle) {
        auto* sparkle = new Image(kCoinSparkleTexture);
        sparkle->SetName("icon_sparkle");
        m_coinSparkle = Engine::SharedPtr<Engine::Node>(sparkle);
    }
    // The icon found now may be another node than last time, so the shine moves to it.
    // m_coinSparkle's own reference keeps the picture alive between leaving one parent and joining
    // the next.
    if (m_coinSparkle->GetParent() != icon) {
        if (m_coinSparkle->GetParent() != nullptr)
            m_coinSparkle->RemoveFromParent();
        icon->AddChild(m_coinSparkle.Get());
    }
    m_coinSparkle->SetVisible(true);
    m_coinSparkleMs = kCoinSparkleMs;
}

bool Hud::GetLivesIconPosition(Engine::Vec2& _world) const
{
    if (!m_LivesSection || m_LivesSection->GetIcon() == nullptr)
        return false;
    const Engine::Vec3 world = m_LivesSection->GetIconPosition();
    _world = Engine::Vec2(world.x, world.y);
    return true;
}

// Gives (0, 0) when there is no icon, which cannot be told from an icon at the node's origin.
// Callers that need to know should ask GetLivesIconPosition.
Engine::Vec2 Hud::GetLivesIconPositionIn(Engine::Node& _node) const
{
    Engine::Vec2 world;
    if (!GetLivesIconPosition(world))
        return Engine::Vec2(0.0f, 0.0f);
    // The inverse of the node's world transform takes a world point into the node's own space, so
    // its position, scale and parents are all accounted for.
    const Engine::Vec3 local = _node.GetWorldTransform().GetInverse().TransformPoint(Engine::Vec3(world.x, world.y, 0.0f));
    return Engine::Vec2(local.x, local.y);
}

// The count goes up even without a lives section; only the visible pulse needs one.
void Hud::PulseLivesIcon()
{
    ++m_livesPulses;
    if (m_LivesSection)
        m_LivesSection->PulseIcon();
}

void Hud::PlayLivesParticles()
{
    if (m_LivesSection)
        m_LivesSection->PlayParticles();
}

// The timer's text is refreshed only while the top section shows, but the heart pulses and bursts
// in either case.
void Hud::RefreshLives()
{
    if (!m_LivesSection)
        return;
    const HudSection* top = GetSection(eSection_Top);
    if (top != nullptr && top->IsShowing())
        m_LivesSection->RefreshTimer();
    m_LivesSection->PulseHeart();
    m_LivesSection->BurstHeartParticles();
}

// Runs the two countdowns, which are independent of each other. It has to be called with each
// frame's time, since the pulse and sparkle calls only set the clocks.
void Hud::UpdateCoinIcon(uint32_t _frameTime)
{
    if (m_coinPulseMs > 0) {
        Engine::Node* icon = m_goldButton != nullptr ? m_goldButton->FindDescendant("icon") : nullptr;
        // The times are unsigned, so a frame longer than the rest must end at 0; a plain
        // subtraction would wrap to a huge value.
        m_coinPulseMs = _frameTime < m_coinPulseMs ? m_coinPulseMs - _frameTime : 0;
        // Up and back down within the pulse's time.
        const float t = 1.0f - float(m_coinPulseMs) / float(kCoinPulseMs);
        // Half a sine wave. With 100 of 200 ms left t is 0.5, the sine is 1 and the scale is the
        // peak of 1.3; with 200 or 0 left it is back at about 1.
        const float scale = 1.0f + (kCoinPulsePeak - 1.0f) * std::sin(t * 3.14159265f);
        // The last step sets exactly 1, since the sine of the rounded pi is not quite zero and
        // would leave the icon slightly off its size.
        if (icon != nullptr)
            icon->SetScale(m_coinPulseMs > 0 ? scale : 1.0f);
    }
    if (m_coinSparkleMs > 0) {
        m_coinSparkleMs = _frameTime < m_coinSparkleMs ? m_coinSparkleMs - _frameTime : 0;
        if (m_coinSparkleMs == 0 && m_coinSparkle)
            m_coinSparkle->SetVisible(false);
    }
}

} // namespace Kelvane::Fizzgrove

namespace Kelvane::Fizzgrove {

namespace {

// In the order of Hud::m_saleButtons.
constexpr const char* kSaleButtonNames[2] = {"button_storewide_sale", "button_targeted_sale"};
// The sale's two pictures on its button, in the order of Hud::m_saleButtonArt's rows.
constexpr const char* kSaleArtWidgets[2] = {"image_badge", "image_popup"};

// Null when the button has no such widget or it is not an image, so callers check before they draw
// on it.
Image* SaleArtImage(Button& _button, size_t _widget)
{
    return dynamic_cast<Image*>(_button.GetWidget(kSaleArtWidgets[_widget]));
}

// The current sales in the order of the buttons; a segmented offer has no button.
std::array<SaleEvent*, 2> CurrentSales(const SalesManager& _sales)
{
    return {_sales.GetStoreWideSale(), _sales.GetTargetedSale()};
}

// Its art loaded, or a pack that can never come: the sale shows now, with the layout's art then.
bool IsSaleArtSettled(const SaleEvent& _sale)
{
    // Without a host there is no pack to wait for, so the sale counts as settled at once.
    ISalesHost* host = ISalesHost::Get();
    return host == nullptr || host->IsSalePackLoaded(_sale.GetSalePack())
        || !host->IsSalePackAvailable(_sale.GetSalePack());
}

} // namespace

// Finds the buttons, hides them until a sale is ready, and listens for sales starting and ending.
// A button missing from the layout stays null, and the other methods skip it. UnbindSaleButtons is
// its counterpart.
void Hud::BindSaleButtons()
{
    for (size_t i = 0; i < m_saleButtons.size(); ++i) {
        m_saleButtons[i] = dynamic_cast<Button*>(FindInLayout(kSaleButtonNames[i]));
        if (m_saleButtons[i] == nullptr)
            continue;
        m_saleButtons[i]->SetVisible(false);
        m_saleButtons[i]->m_clickSignal.Connect({this, &Hud::OnSaleButtonClicked});
        // Remembers the layout's own pictures before a sale replaces them, so that DropSale can
        // put them back. 0 stands for no picture and is not restored.
        for (size_t art = 0; art < std::size(kSaleArtWidgets); ++art) {
            const Image* image = SaleArtImage(*m_saleButtons[i], art);
            m_saleButtonArt[i][art]
                = image != nullptr && image->GetDrawer() != nullptr ? image->GetDrawer()->GetTextureId() : 0;
        }
        if (Widget* badge = m_saleButtons[i]->GetWidget("image_badge"))
            AttachSquashPulse(badge, 1000);
    }
    SalesManager* sales = SalesManager::Find();
    if (sales == nullptr)
        return;
    sales->GetSaleAssetsReadySignal().Connect({this, &Hud::OnSaleAssetsReady});
    sales->GetSaleEndedSignal().Connect({this, &Hud::OnSaleEnded});
    // A sale whose art settled before the signals were connected would not be announced again, so
    // it is shown from here.
    for (SaleEvent* sale : CurrentSales(*sales))
        if (sale != nullptr && IsSaleArtSettled(*sale))
            OnSaleAssetsReady(sale);
}

// The sales go first: DropSale needs the button pointers to restore the art, and it gives back
// each pack that was acquired. Only then are the signals cut and the pointers cleared.
void Hud::UnbindSaleButtons()
{
    for (size_t i = 0; i < m_shownSales.size(); ++i)
        DropSale(i);
    if (SalesManager* sales = SalesManager::Find()) {
        sales->GetSaleAssetsReadySignal().Disconnect({this, &Hud::OnSaleAssetsReady});
        sales->GetSaleEndedSignal().Disconnect({this, &Hud::OnSaleEnded});
    }
    for (Button*& button : m_saleButtons) {
        if (button != nullptr)
            button->m_clickSignal.Disconnect({this, &Hud::OnSaleButtonClicked});
        button = nullptr;
    }
}

// Puts a sale on the button whose slot it holds now. It can be called repeatedly: a sale that is
// already shown is skipped, so its pack is acquired once per showing. A sale in neither slot
// changes nothing.
void Hud::OnSaleAssetsReady(SaleEvent* _sale)
{
    SalesManager* sales = SalesManager::Find();
    if (sales == nullptr || _sale == nullptr)
        return;
    const std::array<SaleEvent*, 2> current = CurrentSales(*sales);
    for (size_t i = 0; i < current.size(); ++i) {
        Button* button = m_saleButtons[i];
        if (current[i] != _sale || button == nullptr || m_shownSales[i].Get() == _sale)
            continue;
        // Dropping the slot's former sale also restores the layout's art. Otherwise a new sale
        // that lacks a picture would keep the former sale's one.
        DropSale(i);
        const SalesManager::SaleAssets& art = sales->GetSaleAssets(*_sale);
        // Same order as kSaleArtWidgets, badge first. A texture of 0 leaves the layout's picture
        // in place.
        const uint32_t textures[2] = {art.hudBadge, art.hudIcon};
        for (size_t widget = 0; widget < std::size(kSaleArtWidgets); ++widget)
            if (Image* image = SaleArtImage(*button, widget); image != nullptr && textures[widget] != 0)
                image->SetTexture(textures[widget], false);
        // Paired with ReleaseSalePack in DropSale; an entry in m_shownSales means that this pack
        // is held.
        sales->AcquireSalePack(*_sale);
        m_shownSales[i] = _sale;
        button->SetVisible(true);
    }
}

void Hud::OnSaleEnded(SaleEvent* _sale)
{
    for (size_t i = 0; i < m_shownSales.size(); ++i)
        if (m_shownSales[i].Get() == _sale)
            DropSale(i);
}

// Undoes what OnSaleAssetsReady did for one slot. An empty slot returns early, so a second call
// does not release the pack twice.
void Hud::DropSale(size_t _button)
{
    // A copy of the shared pointer, not a reference: it keeps the sale alive after the slot is
    // cleared, until its pack is released below.
    const Engine::SharedPtr<SaleEvent> sale = m_shownSales[_button];
    if (!sale)
        return;
    m_shownSales[_button] = nullptr;
    if (Button* button = m_saleButtons[_button]) {
        button->SetVisible(false);
        for (size_t widget = 0; widget < std::size(kSaleArtWidgets); ++widget)
            if (Image* image = SaleArtImage(*button, widget); image != nullptr && m_saleButtonArt[_button][widget] != 0)
                image->SetTexture(m_saleButtonArt[_button][widget], false);
    }
    // Last, so that the button has its own textures back before the pack they replaced is let go.
    if (SalesManager* sales = SalesManager::Find())
        sales->ReleaseSalePack(*sale);
}

void Hud::OnSaleButtonClicked(const Engine::String& /*_button*/)
{
    OnSaleButtonPressed();
}

// Brings the buttons in line with the manager's sales, then writes the time left. It works only on
// the map with no popup over it; elsewhere the buttons wait for the next call there.
void Hud::UpdateSaleTimers()
{
    if (m_currentScreenId != kMapScreenId || IsCurrentScreenPopup())
        return;
    SalesManager* sales = SalesManager::Find();
    const std::array<SaleEvent*, 2> running
        = sales != nullptr ? CurrentSales(*sales) : std::array<SaleEvent*, 2>{nullptr, nullptr};
    for (size_t i = 0; i < m_saleButtons.size(); ++i) {
        Button* button = m_saleButtons[i];
        if (button == nullptr)
            continue;
        // A settings reload drops a sale without an end: its button goes, and its art with it.
        if (m_shownSales[i] && m_shownSales[i].Get() != running[i])
            DropSale(i);
        // Art that came in by another road than the manager's signal.
        if (!button->IsVisible() && running[i] != nullptr && IsSaleArtSettled(*running[i]))
            OnSaleAssetsReady(running[i]);
        // Checked after the two corrections above, which can both change whether the button is
        // visible.
        if (!button->IsVisible() || running[i] == nullptr)
            continue;
        const uint32_t secondsLeft = running[i]->GetSecondsLeft();
        if (TextLabel* time = button->GetTextLabel("text_time"))
            time->SetText(FormatSaleTime(secondsLeft), false);
        // The manager ends the sale, and may drop both sales, when it looks at the clock.
        if (secondsLeft == 0) {
            // The raw pointers in running were read before this call and may be stale after it, so
            // the loop stops. The other button is handled on the next call.
            sales->UpdateCurrentSales();
            return;
        }
    }
}

// Shows one stored purchase result per call, oldest first. Results stay queued until the map is
// open with no popup and a screen may be shown.
void Hud::ShowPendingPurchaseResult()
{
    std::vector<PendingPurchaseResult>& results = InAppPurchase::s_pendingPurchaseResults;
    if (results.empty() || m_currentScreenId != kMapScreenId || IsCurrentScreenPopup() || !CanShowScreen())
        return;
    // Copied, because the erase below destroys the stored entry while its fields are still needed.
    const PendingPurchaseResult result = results.front();
    auto* popup = ShowPopup<SuccessErrorPopUp>(1, false, true, true, false);
    if (popup == nullptr)
        return;
    // Removed only once the popup exists, so a popup that could not be made leaves the result for
    // a later try.
    results.erase(results.begin());
    // The donation flag is tested first, so a donation shows as one whatever m_succeeded says.
    popup->SetResult(result.m_donation    ? SuccessErrorPopUp::kDonation
                     : result.m_succeeded ? SuccessErrorPopUp::kSucceeded
                                          : SuccessErrorPopUp::kFailed);
    popup->SetRefusedByBackend(result.m_refusedByBackend);
}

} // namespace Kelvane::Fizzgrove
