/*
 * Fills the promotion popup for one sale in one of two forms. OnLayoutLoaded picks the sale and
 * the form: BuildPurchaseLayout offers the sale's first item with its bonuses, while
 * BuildInformationLayout wires up an okay button that opens the gold shop. Title, close button,
 * art and timer are handled the same way for both. The okay button is kept in m_okayButton so that
 * ResetScreen can disconnect it before the base class resets.
 */
#include "source/screens/PurchaseScreen/SaleScreenPromotion.h"

#include "engine/Application/Application.h"
#include "engine/Localization/Localization.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseData.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseHelper.h"
#include "source/sales/SaleItem.h"
#include "source/sales/SalesManager.h"
#include "source/screens/PurchaseScreen/PurchaseGoldScreen.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SaleScreenPromotion);

namespace {

constexpr int32_t kPurchasePopupType = 1;
constexpr uint32_t kOkayPulsePauseMs = 1000;
constexpr float kExtraItemStep = 50.0f;

Engine::String PromoNumber(int64_t _value)
{
    return Engine::String(std::to_string(_value).c_str());
}

// Only the word is localized and the number stands before it, so Gold(500) reads "500 Gold" in
// English.
Engine::String Gold(int32_t _amount)
{
    return PromoNumber(_amount) + " " + Engine::Localization::GetText("Gold");
}

} // namespace

SaleScreenPromotion::SaleScreenPromotion()
    : BaseSaleScreen(kLayoutName, kOrigin)
{
}

void SaleScreenPromotion::OnLayoutLoaded()
{
    BaseSaleScreen::OnLayoutLoaded();
    SalesManager* sales = SalesManager::Find();
    SaleEvent* sale = sales != nullptr ? static_cast<SaleEvent*>(sales->GetStoreWideSale()) : nullptr;
    if (sale == nullptr && sales != nullptr)
        sale = sales->GetTargetedSale();
    Dialog* main = Find<Dialog>("main");
    if (sale == nullptr || main == nullptr) {
        m_closeRequested = true;
        return;
    }
    MarkShown(*sale);
    SetText(main->FindDescendant("text_title"), Engine::Localization::GetText(sale->GetSaleName()));
    BindCloseButton();
    // A type 2 sale also lands in the information form, when CheckSalePopup chose this popup
    // because there was no promoted item.
    if (sale->GetPromoPopupType() == kPurchasePopupType)
        BuildPurchaseLayout(*sale);
    else
        BuildInformationLayout(*sale);
    // This and the timer also run when the purchase form has just asked to close, since that
    // request only sets a flag.
    ApplySaleArt(*sale);
    BindTimer(dynamic_cast<TextLabel*>(main->FindDescendant("text_timer")), *sale);
}

void SaleScreenPromotion::ApplySaleArt(SaleEvent& _sale)
{
    HoldSalePack(_sale);
    const SalesManager* sales = SalesManager::Find();
    if (auto* image = dynamic_cast<Image*>(Find<Engine::Node>("image_sale")))
        image->SetTexture(sales != nullptr ? sales->GetSaleAssets(_sale).saleScreenImage : 0, true);
}

void SaleScreenPromotion::BuildPurchaseLayout(const SaleEvent& _sale)
{
    if (Engine::Node* promo = Find<Engine::Node>("promo"))
        promo->SetVisible(false);
    auto* panel = Find<Dialog>("promo_purchase");
    // The test for an empty list guards the front() below. A purchase form without an item or a
    // panel has nothing to sell, so the popup closes.
    if (panel == nullptr || _sale.GetSaleItems().empty()) {
        m_closeRequested = true;
        return;
    }
    const SaleItem& item = *_sale.GetSaleItems().front();
    m_product = FindItemProduct(item);
    // The button is bound before the product is tested, so it is dealt with even when no product
    // was found. In that case the texts below keep what the layout holds.
    BindBuyButton(dynamic_cast<Button*>(panel->FindDescendant("button_buy")), panel);
    if (m_product == nullptr)
        return;
    // The percentage comes from the sale item here, whereas the bundle popup takes it from the
    // product.
    const Engine::String percent = PromoNumber(item.GetPercent()) + "%";
    switch (item.GetType()) {
    case eSaleItemType_Coins:
        SetText(panel->FindDescendant("text_original"), Gold(m_product->m_baseAmount));
        SetText(panel->FindDescendant("text_percent"), percent);
        SetText(panel->FindDescendant("text_coins"), Gold(m_product->m_amount));
        break;
    case eSaleItemType_Replacement: {
        // A product without a linked sale product stands in for itself, so linked is not null
        // below.
        const ProductInfo* linked = m_product->m_saleProduct != nullptr ? m_product->m_saleProduct : m_product;
        SetText(panel->FindDescendant("text_original"), linked->m_originalText);
        SetText(panel->FindDescendant("text_percent"), percent);
        SetText(panel->FindDescendant("text_coins"), Gold(linked->m_amount));
        break;
    }
    // This type shows no original amount to compare with, so both the text and its picture are
    // hidden.
    case eSaleItemType_Promoted:
        for (const char* hidden : {"image_original", "text_original"}) {
            if (Engine::Node* node = panel->FindDescendant(hidden))
                node->SetVisible(false);
        }
        SetText(panel->FindDescendant("text_percent"), percent);
        SetText(panel->FindDescendant("text_coins"), Gold(m_product->m_amount));
        break;
    // Other item types leave the texts alone but still get their bonuses below.
    default: break;
    }

    Engine::Node* placeholder = panel->FindDescendant("extra_item");
    if (placeholder == nullptr)
        return;
    // The placeholder marks where the first bonus goes. Its place in the panel is its own offset
    // plus that of its parent: (20, 10) inside a parent at (100, 50) gives (120, 60). A
    // placeholder directly in the panel adds nothing. Only one level is added up, so deeper
    // nesting would put the views in the wrong place.
    const Engine::Vec3 own = placeholder->GetLocalMatrix().GetTranslation();
    const Engine::Vec3 parent = placeholder->GetParent() != nullptr && placeholder->GetParent() != panel
                                    ? placeholder->GetParent()->GetLocalMatrix().GetTranslation()
                                    : Engine::Vec3(0.0f, 0.0f, 0.0f);
    Engine::Vec2 at(own.x + parent.x, own.y + parent.y);
    // Removed only after its position and parent were read, and before the lookups that may return
    // early, so it does not stay on screen when there are no bonuses.
    placeholder->RemoveFromParent();
    const Engine::Application* application = Engine::Application::s_current;
    const auto* catalogue = application != nullptr ? application->GetComponent<InAppPurchaseHelper>() : nullptr;
    const InAppPurchaseData* data = catalogue != nullptr ? catalogue->FindData(m_product->m_storeId) : nullptr;
    if (data == nullptr)
        return;
    for (const auto& bonus : data->GetBonuses()) {
        Dialog* view = GetLayout()->CreateDialog("extra_item_composite");
        // All the views come from the same template, so if one cannot be made there is no point in
        // trying the rest.
        if (view == nullptr)
            return;
        view->SetPosition(at);
        panel->AddWidget(view);
        SetupPurchaseBonusView(view, bonus.get());
        // The bonuses run to the right from the placeholder: starting at 120 they stand at 120,
        // 170, 220 and so on.
        at.x += kExtraItemStep;
    }
}

void SaleScreenPromotion::BuildInformationLayout(const SaleEvent& _sale)
{
    if (Engine::Node* panel = Find<Engine::Node>("promo_purchase")) {
        panel->SetVisible(false);
        SetText(panel->FindDescendant("text_percent"), PromoNumber(_sale.GetTextPercent()) + "%");
    }
    m_okayButton = Find<Button>("button_okay");
    if (m_okayButton == nullptr)
        return;
    m_okayButton->m_clickSignal.Connect({this, &SaleScreenPromotion::OnOkayPressed});
    Hud::AttachSquashPulse(m_okayButton, kOkayPulsePauseMs);
}

// m_okayButton is a plain pointer to a widget of the layout, so it is used and cleared before the
// base class resets. Clearing it also makes a second reset skip the disconnect.
void SaleScreenPromotion::ResetScreen()
{
    if (m_okayButton != nullptr)
        m_okayButton->m_clickSignal.Disconnect({this, &SaleScreenPromotion::OnOkayPressed});
    m_okayButton = nullptr;
    BaseSaleScreen::ResetScreen();
}

void SaleScreenPromotion::OnOkayPressed(const Engine::String& /*_button*/)
{
    Hud::GetInstance().ShowPurchaseGold(kOrigin);
}

} // namespace Kelvane::Fizzgrove
