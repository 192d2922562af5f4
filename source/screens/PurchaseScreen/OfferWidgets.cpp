/*
 * Fills the offer cards of the gold shop from product data. The constructors look up the pieces of
 * the card's face, SetProductData writes price, badges or sale text into them, and AddBonusItems
 * adds the bonuses and the percent label. The special offer also keeps its sale's end time, which
 * Update turns into a running countdown. The item slot offer swaps its layout's placeholders for
 * item dialogs built from the purchase catalogue.
 */
#include "source/screens/PurchaseScreen/OfferWidgets.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeExtents.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/gui/TimerWidget.h"
#include "source/network/InAppPurchase/Bonus/PurchaseBonus.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseData.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseHelper.h"
#include "source/sales/SaleEvent.h"
#include "source/sales/SaleItem.h"
#include "source/screens/PurchaseScreen/PurchaseGoldScreen.h"

#include <cstdio>
#include <memory>

namespace Kelvane::Fizzgrove {

namespace {

const Engine::Vec2 kUnlimitedLivesImageSize(60.0f, 50.0f);

std::string TwoDigits(uint32_t _value)
{
    char text[16];
    // Two is the least width, not the greatest: 5 gives "05" and 123 stays "123". The buffer has
    // room for the ten digits of the largest 32-bit value.
    std::snprintf(text, sizeof(text), "%02u", _value);
    return text;
}

// Shown only when there is a saving: "0%" tells the player nothing.
void ShowPercent(TextLabel* _label, int32_t _percent)
{
    if (_label == nullptr)
        return;
    _label->SetText(Engine::String((std::to_string(_percent) + "%").c_str()), true);
    _label->SetVisible(_percent > 0);
}

uint32_t NowSeconds()
{
    // The server's clock is used when its function is installed, otherwise the local one.
    return TimerWidget::s_serverTime != nullptr ? TimerWidget::s_serverTime() : uint32_t(Engine::Time::Now());
}

} // namespace

std::string FormatSaleCountdown(uint32_t _seconds)
{
    // With a day or more left the three pairs are days, hours and minutes, below that hours,
    // minutes and seconds: 93784 gives "01:02:03" and 7384 gives "02:03:04".
    const uint32_t days = _seconds / 86400;
    const uint32_t hours = (_seconds / 3600) % 24;
    const uint32_t minutes = (_seconds / 60) % 60;
    if (days > 0)
        return TwoDigits(days) + ":" + TwoDigits(hours) + ":" + TwoDigits(minutes);
    return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(_seconds % 60);
}

SpecialOfferWidget::SpecialOfferWidget(const Engine::String& _name, const Engine::Vec2& _position,
                                       const Engine::Vec2& _size, Dialog* _face)
    : ProductWidget(_name, _position, _size, _face)
{
    m_bundleTitleLabel = FindLabel("text_bundle_title");
    // The only optional piece: without it the countdown is not refreshed.
    if (GetFace() != nullptr)
        m_endsInLabel = dynamic_cast<TextLabel*>(GetFace()->FindDescendant("text_ends_in"));
    m_saleTimerLabel = FindLabel("text_bundle_sale_timer");
}

void SpecialOfferWidget::SetProductData(const ShopProductData& _data)
{
    // The base fills the card first. When no sale item is shown, or it has no sale, that content
    // stands and the sale's own pieces are left alone.
    ProductWidget::SetProductData(_data);
    // The title and end time come from the sale item the gold screen is showing, the percent from
    // _data, so both have to describe the same offer.
    const SaleItem* item = PurchaseGoldScreen::GetShownSaleItem();
    if (item == nullptr || item->GetSale() == nullptr)
        return;
    const SaleEvent* sale = item->GetSale();
    m_saleEndTime = sale->GetEndTime();
    SetLabel(m_bundleTitleLabel, Engine::Localization::GetText(sale->GetSaleName()));
    ShowPercent(FindLabel("text_percent"), _data.m_salePercent);
    SetLabel(m_saleTimerLabel, Engine::String(FormatSaleCountdown(sale->GetSecondsLeft()).c_str()));
}

bool SpecialOfferWidget::Update()
{
    if (m_saleTimerLabel == nullptr || m_endsInLabel == nullptr)
        return true;
    const uint32_t now = NowSeconds();
    // Once the end is reached the last text stays. The test also keeps the unsigned subtraction
    // from wrapping, and a sale without an end time (0) keeps the text it was given at first.
    if (m_saleEndTime > now)
        SetLabel(m_saleTimerLabel, Engine::String(FormatSaleCountdown(m_saleEndTime - now).c_str()));
    return true;
}

SingleOfferWidget::SingleOfferWidget(const Engine::String& _name, const Engine::Vec2& _position,
                                     const Engine::Vec2& _size, Dialog* _face)
    : ProductWidget(_name, _position, _size, _face)
{
    // A face may lack these badges, so SetProductData tests each before showing or hiding it.
    m_imagePopular = FindPiece("image_popular");
    m_imageBestValue = FindPiece("image_best_value");
    m_imageSale = FindPiece("image_sale");
}

void SingleOfferWidget::SetProductData(const ShopProductData& _data)
{
    ProductWidget::SetProductData(_data);
    if (m_imagePopular != nullptr)
        m_imagePopular->SetVisible(_data.m_isPopular);
    if (m_imageBestValue != nullptr)
        m_imageBestValue->SetVisible(_data.m_isBestValue);
    if (m_imageSale != nullptr)
        m_imageSale->SetVisible(_data.m_onSale);
}

void SingleOfferWidget::AddBonusItems(const ShopProductData& _data, Scene* _root, bool* _unlimitedLivesShown)
{
    ProductWidget::AddBonusItems(_data, _root, _unlimitedLivesShown);
    // Set here and not in SetProductData, so the percent is written only when the bonuses are
    // added.
    ShowPercent(FindLabel("text_percent"), _data.m_salePercent);
}

ItemSlotOfferWidget::ItemSlotOfferWidget(const Engine::String& _name, const Engine::Vec2& _position,
                                         const Engine::Vec2& _size, Dialog* _face, int32_t _slotCount,
                                         const char* _itemDialog)
    : ProductWidget(_name, _position, _size, _face)
    , m_slotCount(_slotCount)
    , m_itemDialog(_itemDialog)
{
    m_imageSale = FindPiece("image_sale");
    // The gold amount is laid out as a button but only shows: a tap on it goes to the offer.
    if (auto* gold = dynamic_cast<Button*>(FindPiece("bonus_item_01")))
        gold->SetTouchEnabled(false);
}

void ItemSlotOfferWidget::SetProductData(const ShopProductData& _data)
{
    // The base version is not called; the card copies the fields it needs itself. A field the base
    // version sets is missing here unless it is copied too.
    m_productId = _data.m_productId;
    SetLabel(m_costLabel, _data.m_priceText);
    m_amountChanged = _data.m_amountChanged;
    m_onSale = _data.m_onSale;
    // Slot 01 holds the gold amount; the bonuses begin at slot 02.
    if (Widget* gold = FindPiece("bonus_item_01")) {
        if (auto* text = dynamic_cast<TextLabel*>(gold->FindDescendant("text")))
            SetLabel(text, Engine::String(std::to_string(_data.m_amount).c_str()));
        if (auto* image = dynamic_cast<Image*>(gold->FindDescendant("image")))
            image->SetTexture(kGoldItemImage, false);
    }
    if (m_imageSale != nullptr)
        m_imageSale->SetVisible(_data.m_onSale);
}

void ItemSlotOfferWidget::AddBonusItems(const ShopProductData& _data, Scene* _root, bool* _unlimitedLivesShown)
{
    const Engine::Application* application = Engine::Application::s_current;
    const auto* catalogue = application != nullptr ? application->GetComponent<InAppPurchaseHelper>() : nullptr;
    // Null without a catalogue or without bonuses for the product. The loop still runs then, to
    // clear the placeholders.
    const InAppPurchaseData* entry = catalogue != nullptr && catalogue->HasBonuses(_data.m_productId)
                                         ? catalogue->FindData(_data.m_productId)
                                         : nullptr;
    for (int32_t i = 0; i < m_slotCount; ++i) {
        // Slot 01 is the gold, so i = 0 looks for "bonus_item_02". The fixed zero in the name fits
        // slots up to 09, that is, at most eight bonus slots.
        const std::string name = "bonus_item_0" + std::to_string(i + 2);
        Widget* placeholder = FindPiece(name.c_str());
        if (placeholder == nullptr)
            continue;
        const Engine::Rect* box = Engine::RectOf(placeholder->GetExtents());
        // A placeholder without a rectangle counts as a box of no size, which puts the item
        // exactly at the placeholder's point.
        const Engine::Rect extents = box != nullptr ? *box : Engine::Rect{0.0f, 0.0f, 0.0f, 0.0f};
        const Engine::Vec3 at = placeholder->GetLocalMatrix().GetTranslation();
        // Goes from the box's centre to its corner: a 60 by 40 placeholder at (100, 80) puts the
        // item at (70, 60).
        const Engine::Vec2 position(at.x - (extents.maxX - extents.minX) / 2.0f,
                                    at.y - (extents.maxY - extents.minY) / 2.0f);
        // Read before the removal, which detaches the placeholder; the new item goes under the
        // same parent.
        Engine::Node* parent = placeholder->GetParent();
        // Keeps the placeholder alive until its removal is complete, as its own name is handed to
        // RemoveWidget.
        Engine::SharedPtr<Widget> hold(placeholder);
        if (auto* dialog = dynamic_cast<Dialog*>(parent))
            dialog->RemoveWidget(placeholder->GetName());
        else
            placeholder->RemoveFromParent();
        // Tested after the removal, so a slot without a bonus vanishes instead of showing its
        // placeholder. With three slots and two bonuses, 02 and 03 are filled and 04 is left
        // empty.
        if (entry == nullptr || size_t(i) >= entry->GetBonuses().size() || _root == nullptr)
            continue;
        const PurchaseBonus* bonus = entry->GetBonuses()[size_t(i)].get();
        Dialog* item = _root->CreateDialog(m_itemDialog);
        if (item == nullptr)
            continue;
        item->SetPosition(position);
        item->SetExtents(extents);
        // Mirrors the removal: a dialog takes widgets through its own call, another node as a
        // plain child.
        if (auto* dialog = dynamic_cast<Dialog*>(parent))
            dialog->AddWidget(item);
        else if (parent != nullptr)
            parent->AddChild(item);
        SetupPurchaseBonusView(item, bonus);
        const bool unlimitedLives = bonus->GetClass()->IsA(PurchaseBonusUnlimitedLives::StaticClass());
        *_unlimitedLivesShown = unlimitedLives;
        if (unlimitedLives) {
            if (auto* image = dynamic_cast<Image*>(item->FindDescendant("image"))) {
                // Done after SetupPurchaseBonusView, so this picture and size replace what that
                // call may have put there.
                image->SetTexture(kUnlimitedLivesImage, false);
                image->SetSize(kUnlimitedLivesImageSize);
            }
        }
    }
    ShowPercent(FindLabel("text_percent"), _data.m_salePercent);
}

} // namespace Kelvane::Fizzgrove
