/*
 * Fills the shop's offer buttons: finds named pieces in a face dialog, writes a product's price
 * and amount into them and hangs its bonus views below. The constructors gather the pieces once,
 * and later calls go through Show and SetLabel, which skip a piece that is missing. SetProductData
 * also stores the product id, which a click then emits through m_onProductClicked for the listener
 * to act on. The standard and highlighted offers share ShowBadgeAndSale for badges and base
 * values, then settle for themselves whether the old price is visible.
 */
#include "source/screens/PurchaseScreen/ProductWidget.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/network/InAppPurchase/Bonus/PurchaseBonus.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseData.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseHelper.h"
#include "source/screens/PurchaseScreen/PurchaseGoldScreen.h"

#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kBonusDrop = 8.0f;      // the first bonus view sits this far above the placeholder's corner
constexpr float kBonusStep = 73.0f;     // between bonus views of a column
constexpr float kBonusStepAcross = 125.0f; // between bonus views side by side
constexpr float kStandardBundleY = 55.0f;

// Accepts null because a face may lack a piece, and because the base class leaves the members null
// that its own constructor does not look up.
void Show(Engine::Node* _node, bool _visible)
{
    if (_node != nullptr)
        _node->SetVisible(_visible);
}

Engine::String Decimal(int32_t _value)
{
    return Engine::String(std::to_string(_value).c_str());
}

} // namespace

ProductWidget::ProductWidget(const Engine::String& _name, const Engine::Vec2& _position, const Engine::Vec2& _size,
                             Dialog* _face)
    : Button(_name, _position, _face, _size, 0)
{
    m_costLabel = FindLabel("text_cost");
    // The item-slot offers show their gold in an item instead.
    m_goldLabel = _face != nullptr ? dynamic_cast<TextLabel*>(_face->FindDescendant("text_gold")) : nullptr;
    m_clickSignal.Connect({this, &ProductWidget::OnClicked});
}

// The cast turns both a missing node and a node of another type into null, so either case is
// logged with the offer's name and the caller gets null to handle.
Widget* ProductWidget::FindPiece(const char* _name) const
{
    Dialog* face = GetFace();
    Engine::Node* node = face != nullptr ? face->FindDescendant(_name) : nullptr;
    auto* widget = dynamic_cast<Widget*>(node);
    if (widget == nullptr)
        Engine::LogError((std::string("offer ") + GetName().CStr() + ": no piece \"" + _name + "\" in its face").c_str());
    return widget;
}

TextLabel* ProductWidget::FindLabel(const char* _name) const
{
    return dynamic_cast<TextLabel*>(FindPiece(_name));
}

void ProductWidget::SetLabel(TextLabel* _label, const Engine::String& _text)
{
    if (_label != nullptr)
        _label->SetText(_text, true);
}

void ProductWidget::SetProductData(const ShopProductData& _data)
{
    m_productId = _data.m_productId;
    SetLabel(m_costLabel, _data.m_priceText);
    SetLabel(m_goldLabel, Decimal(_data.m_amount));
    m_amountChanged = _data.m_amountChanged;
    m_onSale = _data.m_onSale;
}

void ProductWidget::AddBonusItems(const ShopProductData& _data, Scene* _root, bool* _unlimitedLivesShown)
{
    Widget* placeholder = FindPiece("extra_item");
    if (placeholder == nullptr)
        return;
    // The place is read while the placeholder is still attached; after its removal below it is not
    // touched again.
    Engine::Vec2 position(placeholder->GetLocalMatrix().GetTranslation().x,
                          placeholder->GetLocalMatrix().GetTranslation().y);
    // A composite button can carry its face at an offset, and the views belong where the face is.
    // A button at (20, 100) with its face at (5, 10) gives (25, 110).
    if (auto* button = dynamic_cast<Button*>(placeholder); button != nullptr && button->GetFace() != nullptr) {
        const Engine::Vec3 face = button->GetFace()->GetLocalMatrix().GetTranslation();
        position = position + Engine::Vec2(face.x, face.y);
    }
    // Y grows downwards. From 110 the first view goes to 102, and with the column step the next
    // two go to 175 and 248.
    position.y -= kBonusDrop;
    // Removed before the catalogue is asked, so that an offer without bonuses does not show an
    // empty placeholder either.
    placeholder->RemoveFromParent();
    const Engine::Application* application = Engine::Application::s_current;
    const auto* catalogue = application != nullptr ? application->GetComponent<InAppPurchaseHelper>() : nullptr;
    if (catalogue == nullptr || !catalogue->HasBonuses(_data.m_productId) || _root == nullptr)
        return;
    const InAppPurchaseData* entry = catalogue->FindData(_data.m_productId);
    for (const std::unique_ptr<PurchaseBonus>& bonus : entry->GetBonuses()) {
        const bool unlimitedLives = bonus->GetClass()->IsA(PurchaseBonusUnlimitedLives::StaticClass());
        Dialog* view = _root->CreateDialog(unlimitedLives ? "extra_item_comp" : "extra_item2_comp");
        // A view that cannot be made is skipped without moving the position on, so the next one
        // takes its place and no hole is left.
        if (view == nullptr)
            continue;
        view->SetPosition(position);
        // There is a face here: FindPiece found the placeholder in it.
        GetFace()->AddWidget(view);
        SetupPurchaseBonusView(view, bonus.get());
        *_unlimitedLivesShown = unlimitedLives;
        position = position + BonusStep();
    }
}

Engine::Vec2 ProductWidget::BonusStep() const
{
    return Engine::Vec2(0.0f, kBonusStep);
}

// Steps along x only, so views starting at x = 40 stand at 40, 165 and 290 on the same height.
Engine::Vec2 HighlightedOfferWidget::BonusStep() const
{
    return Engine::Vec2(kBonusStepAcross, 0.0f);
}

// Works on members that the derived constructors look up. The popular, best-value and sale marks
// each follow their own flag, while the dash and the base gold depend on whether the amount
// differs from the base amount.
void ProductWidget::ShowBadgeAndSale(const ShopProductData& _data)
{
    Show(m_imagePopular, _data.m_isPopular);
    Show(m_imageBestValue, _data.m_isBestValue);
    Show(m_imageSale, _data.m_onSale);
    Show(m_saleDash, _data.m_amountChanged);
    if (_data.m_amountChanged) {
        // A percent of 25 reads "25%".
        SetLabel(m_valuePercentLabel, Decimal(_data.m_salePercent) + "%");
        SetLabel(m_valueExtraLabel, Engine::Localization::GetText("Extra"));
    } else {
        Show(m_valueBadge, false);
        Show(m_valueExtraLabel, false);
        Show(m_valuePercentLabel, false);
    }
    SetLabel(m_saleCostLabel, _data.m_basePriceText);
    SetLabel(m_saleGoldLabel, Decimal(_data.m_baseAmount));
    Show(m_saleGoldLabel, _data.m_amountChanged);
}

void ProductWidget::OnClicked(const Engine::String& /*_name*/)
{
    m_onProductClicked.Emit(m_productId);
}

StandardOfferWidget::StandardOfferWidget(const Engine::String& _name, const Engine::Vec2& _position,
                                         const Engine::Vec2& _size, Dialog* _face)
    : ProductWidget(_name, _position, _size, _face)
{
    m_saleGoldLabel = FindLabel("text_sale_gold");
    m_saleCostLabel = FindLabel("text_sale_cost");
    m_valueExtraLabel = FindLabel("text_value_extra");
    m_valuePercentLabel = FindLabel("text_value_percent");
    m_valueBadge = FindPiece("Image_value_badge");
    m_imagePopular = FindPiece("image_popular");
    m_imageBestValue = FindPiece("image_best_value");
    m_imageSale = FindPiece("image_sale");
    m_saleDash = FindPiece("sale_dash");
    m_packImage = FindPiece("image_gold");
    m_saleDashCost = FindPiece("sale_dash_cost");
    // Only the height is overridden; x stays as the layout has it.
    if (Widget* bundle = FindPiece("bundle_background")) {
        const Engine::Vec3 at = bundle->GetLocalMatrix().GetTranslation();
        bundle->SetPosition(Engine::Vec2(at.x, kStandardBundleY));
    }
}

void StandardOfferWidget::SetProductData(const ShopProductData& _data)
{
    ProductWidget::SetProductData(_data);
    // The rank is added to the first picture's id, so rank 3 takes kPackImageRank0 + 3. This needs
    // consecutive ids and a rank that stays within the pictures; the screen caps it at 4.
    if (auto* image = dynamic_cast<Image*>(m_packImage))
        image->SetTexture(kPackImageRank0 + uint32_t(_data.m_sizeRank), true);
    ShowBadgeAndSale(_data);
    Show(m_saleCostLabel, _data.m_hasSaleProduct);
    Show(m_saleDashCost, _data.m_hasSaleProduct);
}

HighlightedOfferWidget::HighlightedOfferWidget(const Engine::String& _name, const Engine::Vec2& _position,
                                               const Engine::Vec2& _size, Dialog* _face)
    : ProductWidget(_name, _position, _size, _face)
{
    m_saleGoldLabel = FindLabel("text_sale_gold");
    m_saleCostLabel = FindLabel("text_sale_cost");
    m_valueExtraLabel = FindLabel("text_value_extra");
    m_valuePercentLabel = FindLabel("text_value_percent");
    m_valueBadge = FindPiece("Image_value_badge");
    m_imagePopular = FindPiece("image_popular");
    m_imageBestValue = FindPiece("image_best_value");
    m_imageSale = FindPiece("image_sale");
    m_saleDash = FindPiece("sale_dash");
    m_saleDashCost = FindPiece("image_sale_dash_cost");
    m_saleCostBackground = FindPiece("image_sale_cost_bg");
    // The offer's plate is its bundle background: this second one only carries a sale's art,
    // which shows it (PurchaseGoldScreen::ApplySaleArt).
    Show(FindPiece("image_pack_bg"), false);
}

void HighlightedOfferWidget::SetProductData(const ShopProductData& _data)
{
    ProductWidget::SetProductData(_data);
    ShowBadgeAndSale(_data);
    // This offer does not show an old price, whatever the data says, so the label, its dash and
    // its background are all hidden after the shared part has run.
    Show(m_saleCostLabel, false);
    Show(m_saleDashCost, false);
    Show(m_saleCostBackground, false);
}

} // namespace Kelvane::Fizzgrove
