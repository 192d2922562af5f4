/*
 * Fills the bundle popup from the promoted sale item and spreads its bonuses over a row.
 * OnLayoutLoaded finds the item, its sale and its product, writes the texts, binds the timer and
 * buttons, and then has the art and the bonuses shown. ShowBonusItems fills the layout's slots in
 * order and hands the number used to LayOutBonusRow, which moves them. That last step starts from
 * the positions the layout gave the pictures, so it is meant to run once for each loaded layout.
 */
#include "source/screens/PurchaseScreen/SaleScreenBundle.h"

#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/network/InAppPurchase/Bonus/PurchaseBonus.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/sales/ISalesHost.h"
#include "source/sales/SaleItem.h"
#include "source/sales/SalesManager.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SaleScreenBundle);

namespace {

constexpr uint32_t kUnlimitedLivesImage = 0xA5EAFF9E;
const Engine::Vec2 kUnlimitedLivesSize(92.0f, 80.0f);
const Engine::Vec2 kPowerupSize(95.0f, 95.0f);
// The least room between two bonus names side by side.
constexpr float kNameGap = 12.0f;

// Ties a power-up kind, as the bonus reports it, to the text key given to localization and to the
// id of its picture. A kind that is not in the table gets an empty name and picture 0 in
// ShowBonusItems.
struct PowerupArt {
    uint32_t kind;
    const char* name;
    uint32_t image;
};
constexpr PowerupArt kPowerups[] = {{5, "Crushers", 0x9BB1E2FF},
                                    {6, "Fireballs", 0x2A5BA01C},
                                    {7, "Rainbow Bubbles", 0x8811099C},
                                    {8, "Talonar Eyes", 0xF0E56036}};

// The layout's bonus slots in order: picture, name and count.
struct BonusSlot {
    const char* image;
    const char* text;
    const char* count;
};
// Bonus n goes into slot n, so the order here is the order on screen. LayOutBonusRow takes its
// step from the first and last entries and divides by their number less one, so at least two
// entries are needed.
constexpr BonusSlot kBonusSlots[] = {{"image_bonus1", "text_bonus1", "text_bonus1_count"},
                                     {"image_bonus2", "text_bonus2", "text_bonus2_count"},
                                     {"image_bonus3", "text_bonus3", "text_bonus3_count"}};

// Moves a widget of the layout sideways by _dx.
void ShiftX(Engine::Node* _node, float _dx)
{
    // A label's new position is worked out from its anchor and not from its transform, so labels
    // must be tested for before the general case. A missing node, or one without a transform, is
    // left alone.
    if (auto* label = dynamic_cast<TextLabel*>(_node))
        label->SetPosition(Engine::Vec2(label->GetAnchor().x + _dx, label->GetAnchor().y));
    else if (_node != nullptr && _node->GetTransform() != nullptr)
        _node->SetPositionX(_node->GetTransform()->GetPosition().x + _dx);
}

Engine::String BundleNumber(int64_t _value)
{
    return Engine::String(std::to_string(_value).c_str());
}

// A name on two lines, broken at the space nearest its middle.
Engine::String OnTwoLines(const Engine::String& _name)
{
    std::string text(_name.CStr());
    // With "One Two Six" the length is 11 and the middle 5. The spaces at 3 and 7 are both 2 away,
    // and as only a strictly nearer space replaces the best one, the first wins: "One" stands
    // above "Two Six".
    const size_t middle = text.size() / 2;
    size_t best = std::string::npos;
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
        // The distance is taken as larger minus smaller because size_t has no negative values: 3 -
        // 5 would wrap to a huge number.
        const size_t off = at > middle ? at - middle : middle - at;
        if (best == std::string::npos || off < (best > middle ? best - middle : middle - best))
            best = at;
    }
    // A name without a space stays on one line, however wide it is.
    if (best != std::string::npos)
        text[best] = '\n';
    return Engine::String(text.c_str());
}

} // namespace

SaleScreenBundle::SaleScreenBundle()
    : BaseSaleScreen(kLayoutName, "")
{
}

void SaleScreenBundle::OnLayoutLoaded()
{
    BaseSaleScreen::OnLayoutLoaded();
    SalesManager* sales = SalesManager::Find();
    SaleItem* item = sales != nullptr ? sales->GetPromotedSaleItem() : nullptr;
    auto* sale = item != nullptr ? const_cast<SaleEvent*>(item->GetSale()) : nullptr;
    Dialog* main = Find<Dialog>("main");
    // Leaving here keeps MarkShown from being reached, so a popup that had nothing to show does
    // not count as shown.
    if (sale == nullptr || main == nullptr) {
        m_closeRequested = true;
        return;
    }
    MarkShown(*sale);
    // The product may be null. The percent and gold texts are guarded against that, while the
    // timer, the buttons, the art and the bonuses are set up either way.
    m_product = FindItemProduct(*item);

    SetText(main->FindDescendant("text_title"), Engine::Localization::GetText(sale->GetSaleName()));
    // A product with no reduction has no percent to boast of: "0%", or its rosette empty, reads
    // as a fault.
    const bool reduced = m_product != nullptr && m_product->m_salePercent > 0;
    if (reduced)
        SetText(main->FindDescendant("text_percent"), BundleNumber(m_product->m_salePercent) + "%");
    if (Engine::Node* rosette = main->FindDescendant("image_percent"))
        rosette->SetVisible(reduced);
    if (m_product != nullptr)
        SetText(main->FindDescendant("text_gold"), Engine::Localization::GetText("%s Gold", BundleNumber(m_product->m_amount)));
    BindTimer(dynamic_cast<TextLabel*>(main->FindDescendant("text_timer")), *sale);
    BindCloseButton();
    BindBuyButton(Find<Button>("button_buy"), main);
    ApplySaleArt(*sale);
    ShowBonusItems(*item);
}

void SaleScreenBundle::ApplySaleArt(SaleEvent& _sale)
{
    HoldSalePack(_sale);
    const SalesManager* sales = SalesManager::Find();
    // A sale's picture lives in its pack: before the pack is in, its id draws nothing.
    ISalesHost* host = ISalesHost::Get();
    const bool loaded = host != nullptr && host->IsSalePackLoaded(_sale.GetSalePack());
    // Art 0 means there is no picture to draw: no sales manager, no host, a pack that is not
    // loaded yet and a sale without an image all end up here, and the banner is then left as it
    // is.
    const uint32_t art = sales != nullptr && loaded ? sales->GetSaleAssets(_sale).saleScreenImage : 0;
    auto* image = dynamic_cast<Image*>(Find<Engine::Node>("image_sale"));
    if (image == nullptr)
        return;
    // Our own banner stands in for a sale without art; the sale's own takes its place.
    if (art == 0) {
        image->SetVisible(false);
        return;
    }
    image->SetTexture(art, true);
    if (Engine::Node* banner = Find<Engine::Node>("image_sale_banner"))
        banner->SetVisible(false);
}

// Works in two passes: slots beyond the item's bonuses are hidden, then the others are filled
// according to the class of each bonus, found by dynamic_cast.
void SaleScreenBundle::ShowBonusItems(const SaleItem& _item)
{
    Scene* root = GetLayout();
    const auto& bonuses = _item.GetBonusItems();
    // Bonuses past the slots are not shown. A slot past the item's bonuses shows nothing: the
    // layout's picture there would stand for a bonus the item does not give.
    for (size_t n = bonuses.size(); n < std::size(kBonusSlots); ++n) {
        for (const char* name : {kBonusSlots[n].image, kBonusSlots[n].text, kBonusSlots[n].count})
            if (Engine::Node* node = root->FindDescendant(name))
                node->SetVisible(false);
    }
    for (size_t n = 0; n < bonuses.size() && n < std::size(kBonusSlots); ++n) {
        const PurchaseBonus* bonus = bonuses[n].get();
        auto* image = dynamic_cast<Image*>(root->FindDescendant(kBonusSlots[n].image));
        Engine::Node* text = root->FindDescendant(kBonusSlots[n].text);
        Engine::Node* count = root->FindDescendant(kBonusSlots[n].count);
        uint32_t picture = 0;
        Engine::Vec2 size = kPowerupSize;
        if (const auto* lives = dynamic_cast<const PurchaseBonusUnlimitedLives*>(bonus)) {
            picture = kUnlimitedLivesImage;
            size = kUnlimitedLivesSize;
            SetText(text, Engine::Localization::GetText("Unlimited Lives"));
            // The duration is in seconds and only whole hours are shown: 7200 gives 2 and 5400
            // gives 1.
            SetText(count, Engine::Localization::GetText("%s Hrs", BundleNumber(lives->GetDuration() / 3600)));
        } else if (const auto* powerup = dynamic_cast<const PurchaseBonusPowerup*>(bonus)) {
            Engine::String name;
            for (const PowerupArt& art : kPowerups) {
                if (art.kind == powerup->GetPowerupKind()) {
                    name = Engine::Localization::GetText(art.name);
                    picture = art.image;
                }
            }
            SetText(text, name);
            SetText(count, Engine::String("x") + BundleNumber(powerup->GetNumber()));
        } else {
            continue;
        }
        // The size is set together with the texture because it depends on the bonus and not on the
        // slot: 92 by 80 for unlimited lives, 95 by 95 for a power-up.
        if (image != nullptr) {
            image->SetTexture(picture, false);
            image->SetSize(size);
        }
    }
    // This must come after the filling, since the row measures the names just written to decide
    // which need two lines. The number is capped at the slots, as bonuses beyond them have no
    // widgets to move.
    LayOutBonusRow(std::min(bonuses.size(), std::size(kBonusSlots)));
}

void SaleScreenBundle::LayOutBonusRow(size_t _shown)
{
    // The row spans the layout's slots and half a slot's step either side.
    Scene* root = GetLayout();
    // Every position is read before anything moves, because the step depends on the first and the
    // last slot. If one picture is missing, the whole row stays as the layout has it.
    float slotX[std::size(kBonusSlots)];
    for (size_t n = 0; n < std::size(kBonusSlots); ++n) {
        const Engine::Node* image = root->FindDescendant(kBonusSlots[n].image);
        if (image == nullptr || image->GetTransform() == nullptr)
            return;
        slotX[n] = image->GetTransform()->GetPosition().x;
    }
    // With nothing shown there is nothing to move, and the share below divides by _shown.
    if (_shown == 0)
        return;
    // Take slots at 100, 200 and 300: the step is 100, the row starts at 50 and is 300 wide. Two
    // bonuses get a share of 150 each, with centres at 125 and 275, so they shift by 25 and 75.
    // Three get 100 each and stay where they are.
    const float step = (slotX[std::size(kBonusSlots) - 1] - slotX[0]) / float(std::size(kBonusSlots) - 1);
    const float left = slotX[0] - step / 2.0f;
    const float share = step * float(std::size(kBonusSlots)) / float(_shown);
    for (size_t n = 0; n < _shown; ++n) {
        // Picture, name and count of a slot take the same shift, which keeps their places relative
        // to each other.
        const float shift = left + share * (float(n) + 0.5f) - slotX[n];
        for (const char* name : {kBonusSlots[n].image, kBonusSlots[n].text, kBonusSlots[n].count})
            ShiftX(root->FindDescendant(name), shift);
        // Two long names side by side ("Unlimited Lives", "Rainbow Bubbles") ran together.
        auto* text = dynamic_cast<TextLabel*>(root->FindDescendant(kBonusSlots[n].text));
        // The limit shrinks as more bonuses are shown: with a step of 100, two bonuses leave a
        // name 138 before it is broken, three leave it 88.
        if (text != nullptr && text->MeasureText().x > share - kNameGap)
            text->SetText(OnTwoLines(text->GetText()), false);
    }
}

} // namespace Kelvane::Fizzgrove
