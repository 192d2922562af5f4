/*
 * Runs the gold shop: turns the catalogue's layout into product records, builds an offer widget
 * per record, stacks them in the scroll view and follows a purchase from tap to coin animation.
 * OnLayoutLoaded must build the records before the widgets, and the widgets before the sale art,
 * because each step looks up what the one before it made. A tap locks the offers through
 * m_purchaseInProgress until a purchaser signal brings ReturnToIdle. Coins and a requested close
 * are then worked off in UpdateScreen. OnLayoutUnloaded undoes the connections, the held sale pack
 * and the records.
 */
#include "source/screens/PurchaseScreen/PurchaseGoldScreen.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/game/actors/CollectionAnimation.h"
#include "source/game/base/GameHelper.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/ShopNoticeScreens.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/network/InAppPurchase/Bonus/PurchaseBonus.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/network/InAppPurchase/Shop/GoldPurchaser.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseHelper.h"
#include "source/sales/SaleEvent.h"
#include "source/sales/SaleItem.h"
#include "source/sales/SalesManager.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/screens/PurchaseScreen/BaseSaleScreen.h"
#include "source/screens/PurchaseScreen/CoinFlyIn.h"
#include "source/screens/PurchaseScreen/OfferWidgets.h"
#include "source/screens/PurchaseScreen/ProductWidget.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/tutorials/Tutorials.h"

#include <algorithm>
#include <functional>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(PurchaseGoldScreen);

namespace {

// Added between the edges of two neighbours, not between their centres; see LayoutOfferWidgets.
constexpr float kOfferGap = 10.0f;        // between stacked offers
constexpr float kSpinnerInset = 10.0f;    // the spinner sits this far inside the offer's corner
// Ranks run from 0 to this value, and bigger packs all share the last one.
constexpr int32_t kLastSizeRank = 4;
constexpr int32_t kUnlimitedLivesTutorial = 53;
constexpr int32_t kPurchaseSound = 163;
constexpr uint32_t kCoinStepMs = 100;
const Engine::Vec2 kBonusIconSize(60.0f, 60.0f);
const Engine::Vec2 kLivesIconSize(48.0f, 40.0f);

// The placeholders' order in m_placeholders.
enum ePlaceholder { ePlaceholder_TopLeft, ePlaceholder_TopRight, ePlaceholder_Standard, ePlaceholder_Special };
// Indexed by ePlaceholder, so the two must keep the same order. Offers made from a placeholder
// take over its name, which is how ApplySaleArt finds them again.
constexpr const char* kPlaceholderNames[] = {"button_01", "button_02", "button_03", "button_06"};

using OfferFactory = std::function<ProductWidget*(const Engine::String&, const Engine::Vec2&, const Engine::Vec2&,
                                                  Dialog*)>;
// Ties a slot name to the composite dialog used as the face and to the widget class that drives
// it.
struct OfferSlot {
    const char* slot;
    const char* composite;
    OfferFactory factory;
};

// Wraps a constructor in a function, so that the table can hold different widget classes under one
// type. The caller takes over the new widget.
template <typename T>
OfferFactory Factory()
{
    return [](const Engine::String& _name, const Engine::Vec2& _position, const Engine::Vec2& _size, Dialog* _face) {
        return new T(_name, _position, _size, _face);
    };
}

// Built on the first call and kept from then on. A slot name without an entry here makes
// CreateOfferWidget return null, so a new kind of offer needs a row.
const std::vector<OfferSlot>& OfferSlots()
{
    static const std::vector<OfferSlot> slots = {
        {"slot_standard", "composite_scroll", Factory<StandardOfferWidget>()},
        {"slot_top_left", "composite_top", Factory<HighlightedOfferWidget>()},
        {"slot_top_right", "composite_top2", Factory<HighlightedOfferWidget>()},
        {"slot_special_offer", "sale_bundle_comp", Factory<SpecialOfferWidget>()},
        {"slot_four_item_offer", "four_item_offer", Factory<FourItemOfferWidget>()},
        {"slot_six_item_offer", "six_item_offer", Factory<SixItemOfferWidget>()},
        {"slot_single_offer", "single_offer", Factory<SingleOfferWidget>()},
        {"slot_new_sale_offer", "sale_item_offer", Factory<NewSaleOfferWidget>()},
    };
    return slots;
}

struct PowerupIcon {
    uint32_t kind;
    uint32_t asset;
};
constexpr PowerupIcon kPowerupIcons[] = {{5, 0x9BB1E2FF}, {6, 0x2A5BA01C}, {7, 0x8811099C}, {8, 0xF0E56036}};

// Null both without a running application and without the component, so callers need a single
// check.
template <typename T>
T* GetComponent()
{
    const Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<T>() : nullptr;
}

// A missing node counts as 0 wide, which lets layout sums go on without a check.
float Width(Engine::Node* _node)
{
    return _node != nullptr ? float(_node->GetWidth()) : 0.0f;
}

float Height(Engine::Node* _node)
{
    return _node != nullptr ? float(_node->GetHeight()) : 0.0f;
}

// _node's world origin in _space's coordinates.
Engine::Vec2 PositionIn(Engine::Node* _node, Engine::Node* _space)
{
    const Engine::Vec3 world = _node->GetWorldTransform().GetTranslation();
    const Engine::Vec2 local = _space->GetWorldTransform().GetInverse().TransformPoint(Engine::Vec2(world.x, world.y));
    return local;
}

} // namespace

// An item counts only if it wants to be on this screen and its assets are loaded. The record and
// the widget of the special offer are both made from this answer, asked for separately; without a
// record, no widget is bound.
const SaleItem* PurchaseGoldScreen::GetShownSaleItem()
{
    const SalesManager* sales = SalesManager::Find();
    const SaleItem* item = sales != nullptr ? sales->GetPromotedSaleItem() : nullptr;
    if (item == nullptr || !item->ShowOnGoldPurchaseScreen() || !sales->AreSaleAssetsLoaded())
        return nullptr;
    return item;
}

// Turns a bonus into a picture and a short text. A bonus that is null or of another kind fails
// both casts and leaves the view as the layout has it.
void SetupPurchaseBonusView(Dialog* _view, const PurchaseBonus* _bonus)
{
    auto* image = dynamic_cast<Image*>(_view->FindDescendant("image"));
    auto* text = dynamic_cast<TextLabel*>(_view->FindDescendant("text"));
    std::string label;
    if (const auto* lives = dynamic_cast<const PurchaseBonusUnlimitedLives*>(_bonus)) {
        // Whole hours, rounded down: 7200 seconds read "+2h", 5400 read "+1h".
        label = "+" + std::to_string(lives->GetDuration() / 3600) + "h";
        // The hours are of unlimited lives, not gold: the view's own picture is a coin.
        if (image != nullptr) {
            image->SetTexture(ItemSlotOfferWidget::kUnlimitedLivesImage, false);
            image->SetSize(kLivesIconSize);
        }
    } else if (const auto* powerup = dynamic_cast<const PurchaseBonusPowerup*>(_bonus)) {
        label = "x" + std::to_string(powerup->GetNumber());
        // A kind that is not in the table keeps the picture of the layout but still gets its "x3"
        // style count.
        for (const PowerupIcon& icon : kPowerupIcons) {
            if (icon.kind == powerup->GetPowerupKind() && image != nullptr) {
                image->SetTexture(icon.asset, true);
                image->SetSize(kBonusIconSize);
            }
        }
    } else {
        return;
    }
    if (image != nullptr)
        image->SetVisible(true);
    if (text != nullptr) {
        text->SetVisible(true);
        // The layout's font, sized for its slot: the style's larger one runs into the next slot.
        text->SetText(Engine::String(label.c_str()), false);
    }
}

PurchaseGoldScreen::PurchaseGoldScreen()
    : GUIScreen(kLayoutName, kScreenId, 0)
{
}

PurchaseGoldScreen::~PurchaseGoldScreen()
{
    // Finds an empty map if the layout was unloaded before, as DeleteProductData clears it.
    DeleteProductData();
}

void PurchaseGoldScreen::SetSource(const char* _source)
{
    m_source = _source;
}

void PurchaseGoldScreen::OnLayoutLoaded()
{
    // The source is reported once and then emptied, so loading the layout again without a new
    // SetSource does not report a second opening.
    if (!m_source.IsEmpty()) {
        ClientSideAnalytics::GetInstance().ShopOpen(m_source);
        m_source = Engine::String();
    }
    // The same screen object can load its layout more than once, so the state of an earlier
    // showing is reset first.
    m_unlimitedLivesOfferShown = false;
    m_closeRequested = false;
    m_purchaseInProgress = false;
    Scene* root = GetLayout();
    auto* main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
    m_spinnerLayer = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("spinner_layer")) : nullptr;
    m_scrollView = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("scroll_view")) : nullptr;
    m_backButton = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("button_back")) : nullptr;
    // Without these three the rest cannot work. Returning here leaves m_listening unset, so
    // unloading does not disconnect signals that were not connected.
    if (m_spinnerLayer == nullptr || m_scrollView == nullptr || m_backButton == nullptr) {
        Engine::LogError((std::string(kLayoutName)
                          + ": needs the dialogs \"main\" (with \"button_back\"), \"spinner_layer\" and \"scroll_view\"")
                             .c_str());
        return;
    }
    m_backButton->m_clickSignal.Connect({this, &PurchaseGoldScreen::OnBack});

    // Records first: CreateOfferWidgets leaves out an offer whose record it cannot find.
    BuildProductData();
    if (CreateOfferWidgets()) {
        // The error text is hidden only when at least one offer was made; otherwise it stays as
        // the layout has it. The root is not null here, since the dialogs above were found through
        // it.
        if (Widget* error = root->FindWidget("error"))
            error->SetVisible(false);
    }
    // Goes into its own layer instead of the scroll view, whose children the layout pass replaces.
    m_spinner = new SpinnerGraphics();
    m_spinnerLayer->AddChild(m_spinner);
    if (auto* pane = dynamic_cast<ScrollPane*>(m_scrollView))
        pane->FitContent();
    // Comes after the offers exist and are in the scroll view, because it looks them up there by
    // name.
    ApplySaleArt();

    if (auto* purchaser = GetComponent<GoldPurchaser>()) {
        purchaser->GetSucceededSignal().Connect({this, &PurchaseGoldScreen::OnPurchaseSucceeded});
        purchaser->GetFailedSignal().Connect({this, &PurchaseGoldScreen::OnPurchaseFailed});
        purchaser->GetCancelledSignal().Connect({this, &PurchaseGoldScreen::OnPurchaseCancelled});
    }
    if (auto* purchases = GetComponent<InAppPurchase>())
        purchases->m_onProductUpdated.Connect({this, &PurchaseGoldScreen::OnPurchaseWaiting});
    if (auto* sales = GetComponent<SalesManager>())
        sales->GetSaleEndedSignal().Connect({this, &PurchaseGoldScreen::OnSaleEnded});
    // Set once everything is connected; OnLayoutUnloaded uses it to disconnect the same set of
    // signals.
    m_listening = true;
}

// The caller owns the new record. Its rank is filled in later, when all records are known, and its
// widget when one is bound.
ShopProductData* PurchaseGoldScreen::MakeProductData(const ProductInfo& _product) const
{
    auto* record = new ShopProductData();
    record->m_productId = _product.m_storeId;
    record->m_priceText = _product.m_priceText;
    record->m_basePriceText = _product.m_priceText;
    record->m_amount = _product.m_amount;
    record->m_baseAmount = _product.m_baseAmount;
    record->m_amountChanged = _product.m_amount != _product.m_baseAmount;
    record->m_onSale = !_product.m_saleName.IsEmpty();
    record->m_salePercent = _product.m_salePercent;
    // A sale product replaces the id, the price and the amount, while m_basePriceText keeps the
    // regular price so that the offer can show it beside the new one.
    if (const ProductInfo* sale = _product.m_saleProduct) {
        record->m_productId = sale->m_storeId;
        record->m_priceText = sale->m_priceText;
        record->m_amount = sale->m_amount;
        record->m_onSale = true;
        record->m_hasSaleProduct = true;
    }
    return record;
}

// Skips an empty id, one that already has a record and one for which no product is found. The
// duplicate check matters because the map holds plain pointers: overwriting an entry would leak
// the earlier record. A missing record later means that the offer is not shown.
void PurchaseGoldScreen::AddRecord(const std::string& _id)
{
    auto* purchases = GetComponent<InAppPurchase>();
    if (_id.empty() || purchases == nullptr || m_productData.count(_id) != 0)
        return;
    if (const ProductInfo* product = purchases->FindProduct(Engine::String(_id.c_str())))
        m_productData[_id] = MakeProductData(*product);
}

void PurchaseGoldScreen::BuildProductData()
{
    const auto* catalogue = GetComponent<InAppPurchaseHelper>();
    if (catalogue == nullptr)
        return;
    const ShopLayout& layout = catalogue->GetShopLayout();
    // The promoted item may sell a pack that the layout does not name, so it gets its record
    // separately.
    if (const SaleItem* item = GetShownSaleItem())
        AddRecord(item->GetSaleIapId().CStr());
    for (const std::string* id : {&layout.m_specialOffer, &layout.m_topLeft, &layout.m_topRight,
                                  &layout.m_singleOffer, &layout.m_newSaleOffer, &layout.m_fourItemOffer,
                                  &layout.m_sixItemOffer})
        AddRecord(*id);
    for (const std::string& id : layout.m_standard)
        AddRecord(id);

    // Ranks span all records, featured packs included, so a pack's picture depends on everything
    // on offer and not just on the standard list.
    std::vector<ShopProductData*> byAmount;
    for (auto& [id, record] : m_productData)
        byAmount.push_back(record);
    // Stable, so packs with equal amounts keep the order in which the map gives them. The unsigned
    // comparison puts a negative amount last.
    std::stable_sort(byAmount.begin(), byAmount.end(), [](const ShopProductData* _a, const ShopProductData* _b) {
        return uint32_t(_a->m_amount) < uint32_t(_b->m_amount);
    });
    // Amounts 100, 500, 500, 1000, 2500 and 6000 get ranks 0, 1, 2, 3, 4 and 4: equal amounts
    // still take separate ranks, and the cap keeps the picture id and the coin count in range.
    for (size_t rank = 0; rank < byAmount.size(); ++rank)
        byAmount[rank]->m_sizeRank = std::min(int32_t(rank), kLastSizeRank);
}

// Returns a widget that nobody owns yet, or null for an unknown slot or a composite that is not in
// the layout. The caller must give it an owner.
Widget* PurchaseGoldScreen::CreateOfferWidget(const char* _slot, const Engine::String& _name,
                                              const Engine::Vec2& _position, const Engine::Vec2& _size)
{
    const auto& slots = OfferSlots();
    // Compares the text, not the pointers: equal literals need not share an address.
    const auto slot = std::find_if(slots.begin(), slots.end(),
                                   [_slot](const OfferSlot& _entry) { return std::string(_entry.slot) == _slot; });
    if (slot == slots.end())
        return nullptr;
    Dialog* face = GetLayout()->CreateDialog(slot->composite);
    if (face == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no composite \"" + slot->composite + "\"").c_str());
        return nullptr;
    }
    return slot->factory(_name, _position, _size, face);
}

// Makes the offers in the order they appear from top to bottom: special offer, item offers, the
// top pair, then the standard list. Returns true if at least one was made.
bool PurchaseGoldScreen::CreateOfferWidgets()
{
    // The placeholders leave the scroll view but stay reachable through m_placeholders, since
    // their names, places and sizes are read below. One that is missing or is not a widget becomes
    // null.
    for (int32_t i = 0; i < 4; ++i) {
        Engine::Node* node = m_scrollView->FindDescendant(kPlaceholderNames[i]);
        m_placeholders[i] = dynamic_cast<Widget*>(node);
        if (node != nullptr)
            node->RemoveFromParent();
    }
    m_offerWidgets.clear();
    const ShopLayout& layout = GetComponent<InAppPurchaseHelper>()->GetShopLayout();
    bool made = false;

    // Binds a made widget to its record; false when none was made.
    const auto bind = [this](Widget* _widget, const std::string& _id) {
        auto* offer = dynamic_cast<ProductWidget*>(_widget);
        ShopProductData* record = FindRecord(_id);
        if (offer == nullptr || record == nullptr)
            return false;
        // The record is copied into the widget's pieces here; a later change to the record does
        // not show until SetProductData is called again.
        offer->SetProductData(*record);
        offer->AddBonusItems(*record, GetLayout(), &m_unlimitedLivesOfferShown);
        // A plain back pointer for the spinner, the coins and the enabling of taps. It does not
        // keep the widget alive and is cleared when the layout is unloaded.
        record->m_widget = offer;
        offer->m_onProductClicked.Connect({this, &PurchaseGoldScreen::OnOfferClicked});
        return true;
    };

    // Made at its placeholder's place; the layout pass moves it.
    const SaleItem* promoted = GetShownSaleItem();
    Widget* special = m_placeholders[ePlaceholder_Special].Get();
    // An item of type Either gets no widget here even though it has a record, which is why other
    // code checks m_widget for null.
    if (promoted != nullptr && promoted->GetType() != eSaleItemType_Either && special != nullptr) {
        const std::string id = promoted->GetSaleIapId().CStr();
        const Engine::Vec3 at = special->GetLocalMatrix().GetTranslation();
        Widget* widget = CreateOfferWidget("slot_special_offer", special->GetName(), Engine::Vec2(at.x, at.y),
                                           Engine::Vec2(0.0f, 0.0f));
        if (widget != nullptr && bind(widget, id)) {
            m_offerWidgets.push_back(Engine::SharedPtr<Widget>(widget));
            made = true;
        } else {
            // A widget that could not be bound has no owner, so a short-lived shared pointer takes
            // it and lets it go.
            Engine::SharedPtr<Widget> drop(widget);
        }
    }
    const struct {
        const std::string& id;
        const char* slot;
        const char* name;
    } itemSlots[] = {{layout.m_singleOffer, "slot_single_offer", "single_item"},
                     {layout.m_newSaleOffer, "slot_new_sale_offer", "new_sale"},
                     {layout.m_fourItemOffer, "slot_four_item_offer", "four_item_offer"},
                     {layout.m_sixItemOffer, "slot_six_item_offer", "six_item_offer"}};
    // Item offers have no placeholder: they start at (0, 0) with their face's own size and get
    // their place from the layout pass.
    for (const auto& slot : itemSlots) {
        if (slot.id.empty() || FindRecord(slot.id) == nullptr)
            continue;
        Widget* widget =
            CreateOfferWidget(slot.slot, slot.name, Engine::Vec2(0.0f, 0.0f), Engine::Vec2(0.0f, 0.0f));
        if (widget != nullptr && bind(widget, slot.id)) {
            m_offerWidgets.push_back(Engine::SharedPtr<Widget>(widget));
            made = true;
        } else {
            Engine::SharedPtr<Widget> drop(widget);
        }
    }

    // The two top packs share one container, so the vertical stacking treats them as a single row.
    // The shared pointer holds it from the start, and an unused container goes away with it.
    auto* pair = new Widget("leftRightContainer");
    Engine::SharedPtr<Widget> pairHold(pair);
    bool pairMade = false;
    const struct {
        const std::string& id;
        const char* slot;
        int32_t placeholder;
        float side;
    } topSlots[] = {{layout.m_topLeft, "slot_top_left", ePlaceholder_TopLeft, -0.5f},
                    {layout.m_topRight, "slot_top_right", ePlaceholder_TopRight, 0.5f}};
    for (const auto& top : topSlots) {
        Widget* placeholder = m_placeholders[top.placeholder].Get();
        if (top.id.empty() || FindRecord(top.id) == nullptr || placeholder == nullptr)
            continue;
        // The packs stand half a width to either side of the container's middle: with 300 wide
        // placeholders their centres are at -150 and 150 and their edges meet at 0.
        const float width = Width(placeholder);
        Widget* widget = CreateOfferWidget(top.slot, placeholder->GetName(), Engine::Vec2(top.side * width, 0.0f),
                                           Engine::Vec2(0.0f, 0.0f));
        if (widget != nullptr && bind(widget, top.id)) {
            pair->AddChild(widget);
            pairMade = true;
        }
    }
    if (pairMade) {
        // The container has no size of its own, so it takes the view's width and the height of the
        // left placeholder.
        pair->SetSize(Engine::Vec2(Width(m_scrollView), Height(m_placeholders[ePlaceholder_TopLeft].Get())));
        m_offerWidgets.push_back(pairHold);
        made = true;
    }

    Widget* standard = m_placeholders[ePlaceholder_Standard].Get();
    // Standard packs take the size of their placeholder. Without one the size is (0, 0), which
    // keeps the face's own.
    const Engine::Rect content =
        standard != nullptr ? standard->GetContentRect() : Engine::Rect{0.0f, 0.0f, 0.0f, 0.0f};
    const Engine::Vec2 standardSize(content.maxX - content.minX, content.maxY - content.minY);
    // A pack the layout features above is not listed again below: the shop would sell it twice.
    const std::string featured[] = {layout.m_specialOffer, layout.m_topLeft, layout.m_topRight, layout.m_singleOffer,
                                    layout.m_newSaleOffer, layout.m_fourItemOffer, layout.m_sixItemOffer};
    for (size_t i = 0; i < layout.m_standard.size(); ++i) {
        const std::string& id = layout.m_standard[i];
        if (FindRecord(id) == nullptr || std::find(std::begin(featured), std::end(featured), id) != std::end(featured))
            continue;
        // Numbered by the place in the layout's list, so a skipped entry leaves a gap: with the
        // second left out, the names are slotStandard0 and slotStandard2.
        Widget* widget = CreateOfferWidget("slot_standard", Engine::String(("slotStandard" + std::to_string(i)).c_str()),
                                           Engine::Vec2(0.0f, 0.0f), standardSize);
        if (widget != nullptr && bind(widget, id)) {
            m_offerWidgets.push_back(Engine::SharedPtr<Widget>(widget));
            made = true;
        } else {
            Engine::SharedPtr<Widget> drop(widget);
        }
    }
    LayoutOfferWidgets();
    return made;
}

// Rebuilds the scroll view's children from m_offerWidgets, stacked by centre. m_offerWidgets must
// already hold the offers, because the view is emptied first.
void PurchaseGoldScreen::LayoutOfferWidgets()
{
    m_scrollView->RemoveAllChildren();
    const float x = Width(m_scrollView) / 2.0f;
    float y = 0.0f;
    float previousHeight = 0.0f;
    bool first = true;
    for (const Engine::SharedPtr<Widget>& widget : m_offerWidgets) {
        // The background gives the visible height of an offer where it has one; otherwise the
        // widget's own height counts.
        Engine::Node* bundle = widget->FindDescendant("bundle_background");
        const float height = bundle != nullptr && bundle != widget.Get() ? Height(bundle) : Height(widget.Get());
        // Half of each neighbour plus the gap separates two centres. Heights of 100, 60 and 80
        // give y = 50, then 50 + 50 + 10 + 30 = 140, then 140 + 30 + 10 + 40 = 220.
        y = first ? height / 2.0f : y + previousHeight / 2.0f + kOfferGap + height / 2.0f;
        first = false;
        previousHeight = height;
        m_scrollView->AddWidget(widget.Get());
        widget->SetPosition(Engine::Vec2(x, y));
    }
}

// The map keeps ownership of the record; callers must not delete it or hold it past
// DeleteProductData.
ShopProductData* PurchaseGoldScreen::FindRecord(const std::string& _id) const
{
    const auto found = m_productData.find(_id);
    return found != m_productData.end() ? found->second : nullptr;
}

void PurchaseGoldScreen::OnOfferClicked(const Engine::String& _productId)
{
    if (m_purchaseInProgress)
        return;
    ShopProductData* record = FindRecord(_productId.CStr());
    if (record == nullptr)
        return;
    // Raised before the start because SetOffersEnabled, called from StartPurchase, reads it to
    // lock the offers. If nothing was started, the result lowers it again.
    m_purchaseInProgress = true;
    m_purchaseInProgress = StartPurchase(*record);
}

// Locks the offers and shows the spinner only after the purchaser has accepted the product, so a
// refused start leaves the screen as it was.
bool PurchaseGoldScreen::StartPurchase(ShopProductData& _record)
{
    auto* purchases = GetComponent<InAppPurchase>();
    auto* purchaser = GetComponent<GoldPurchaser>();
    ProductInfo* product = purchases != nullptr ? purchases->FindProduct(_record.m_productId) : nullptr;
    if (purchaser == nullptr || product == nullptr || !purchaser->Purchase(product, kOrigin))
        return false;
    SetOffersEnabled();
    ShowSpinnerOnOffer(_record);
    return true;
}

// Applies m_purchaseInProgress to the offers, so the flag has to be set before the call.
void PurchaseGoldScreen::SetOffersEnabled()
{
    for (auto& [id, record] : m_productData) {
        // The special offer's record of a sale shown elsewhere has no widget.
        if (record->m_widget != nullptr)
            record->m_widget->SetActive(!m_purchaseInProgress);
    }
}

void PurchaseGoldScreen::ShowSpinnerOnOffer(const ShopProductData& _record)
{
    if (m_spinner == nullptr || _record.m_widget == nullptr || m_spinner->GetParent() == nullptr)
        return;
    const Engine::Rect content = _record.m_widget->GetContentRect();
    // Measured from the offer's middle to its upper left corner, then inwards. A 200 by 100 offer
    // gives (10 - 100, 10 - 50) = (-90, -40).
    const Engine::Vec2 corner(kSpinnerInset - (content.maxX - content.minX) / 2.0f,
                              kSpinnerInset - (content.maxY - content.minY) / 2.0f);
    // The offer and the spinner hang under different parents, so the offer's place is converted
    // before the corner is added.
    m_spinner->SetPosition(PositionIn(_record.m_widget, m_spinner->GetParent()) + corner);
    m_spinner->Start();
}

// The common end of a purchase. The flag is cleared first, since SetOffersEnabled derives the
// offers' state from it.
void PurchaseGoldScreen::ReturnToIdle()
{
    m_purchaseInProgress = false;
    if (m_spinner != nullptr)
        m_spinner->Stop();
    SetOffersEnabled();
}

void PurchaseGoldScreen::OnPurchaseSucceeded(ProductInfo* _product, int32_t _stage)
{
    // Reacts only to the stage at which the product is credited; a signal for another stage leaves
    // the offers locked and the spinner running.
    if (_product == nullptr || _stage != _product->m_creditStage)
        return;
    // The coins need a record to start from, but the screen returns to idle without one too.
    if (const ShopProductData* record = FindRecord(_product->m_storeId.CStr()))
        PlayPurchaseCoins(*record);
    ReturnToIdle();
}

void PurchaseGoldScreen::PlayPurchaseCoins(const ShopProductData& _record)
{
    if (GetLayout() == nullptr || m_spinner == nullptr || _record.m_widget == nullptr)
        return;
    // Bigger packs throw more coins: rank 0 gives 3, rank 2 gives 7 and the top rank 4 gives 11.
    SpawnCoins(PositionIn(_record.m_widget, m_spinnerLayer), 2 * _record.m_sizeRank + 3, kCoinStepMs);
}

// Starts a new flight in place of one still under way, so there is a single set of coins at a
// time.
void PurchaseGoldScreen::SpawnCoins(const Engine::Vec2& _start, int32_t _count, uint32_t _stepMs)
{
    ReleaseCoins();
    if (GUIScreen::s_playSound != nullptr)
        GUIScreen::s_playSound(kPurchaseSound);
    Button* goldButton = Hud::GetInstance().GetGoldButton();
    Engine::Node* icon = goldButton != nullptr ? goldButton->FindDescendant("icon") : nullptr;
    if (icon == nullptr) {
        // No counter to fly to: the gold shows at once.
        SyncDisplayedGold();
        return;
    }
    const Engine::Vec2 target = PositionIn(icon, GetLayout());
    LaunchCoins(m_coins, GetLayout(), _start, target, _count, _stepMs);
    // Hands control to UpdateScreen, which steps the coins each time it runs and holds back a
    // requested close while this is set.
    m_coinsRunning = true;
}

void PurchaseGoldScreen::UpdateCoins(uint32_t _frameTime)
{
    StepCoins(m_coins, _frameTime);
    // The displayed gold catches up only when the last coin is gone, so the counter changes with
    // the arrival; it is refreshed after the sync so that it shows the new value.
    if (m_coins.empty()) {
        Hud::GetInstance().SparkleCoinIcon();
        SyncDisplayedGold();
        Hud::GetInstance().RefreshCoinCounter();
        m_coinsRunning = false;
    }
}

// Ends a flight without bringing the displayed gold up to date; a caller that cuts one short has
// to sync it, as OnBack does.
void PurchaseGoldScreen::ReleaseCoins()
{
    m_coins.clear();
    m_coinsRunning = false;
}

void PurchaseGoldScreen::OnPurchaseFailed(ProductInfo* /*_product*/, int32_t /*_stage*/, int32_t _code)
{
    // Only these two codes end the wait here; with another code the offers stay locked.
    if (_code == 1 || _code == 3)
        ReturnToIdle();
}

void PurchaseGoldScreen::OnPurchaseCancelled()
{
    // A cancelled purchase ends like a failed one: the offers take taps again.
    ReturnToIdle();
}

void PurchaseGoldScreen::OnPurchaseWaiting(ProductInfo* /*_product*/)
{
    // The signal is not tied to a purchase made here, so an update that arrives while none is
    // running must not bring up the pop-up.
    if (!m_purchaseInProgress)
        return;
    ReturnToIdle();
    if (auto* popup = Hud::GetInstance().ShowPopup<SuccessErrorPopUp>(1, false, true, true, false))
        popup->SetResult(SuccessErrorPopUp::kWaiting);
}

// Just leaves a request. UpdateScreen closes the screen later, after the coins of a purchase have
// landed.
void PurchaseGoldScreen::OnSaleEnded(SaleEvent* /*_sale*/)
{
    m_closeRequested = true;
}

// Dresses the offers in the art of a running sale. A targeted sale goes before a store-wide one,
// and that before a segmented offer.
void PurchaseGoldScreen::ApplySaleArt()
{
    SalesManager* sales = SalesManager::Find();
    if (sales == nullptr)
        return;
    SaleEvent* sale = sales->GetTargetedSale();
    if (sale == nullptr)
        sale = sales->GetStoreWideSale();
    if (sale == nullptr)
        sale = sales->GetSegmentedOffer();
    // Without a loaded pack there are no pictures to set, so the offers keep the look of their
    // layout.
    if (sale == nullptr || !GameHelper::IsItemResourcePackLoaded(sale->GetSalePack()))
        return;
    // Remembered so that OnLayoutUnloaded releases the pack of this very sale, even if another one
    // is current by then.
    m_heldSale = sale;
    sales->AcquireSalePack(*sale);
    const SalesManager::SaleAssets& art = sales->GetSaleAssets(*sale);
    // Sets the texture of _image inside the offer _offer, keeping the image's size.
    const auto paint = [this](const char* _offer, const char* _image, uint32_t _texture) {
        // A texture of 0 means that the sale brings no picture for this place, and the offer keeps
        // its own.
        Engine::Node* offer = _texture != 0 ? m_scrollView->FindDescendant(_offer) : nullptr;
        if (auto* image = offer != nullptr ? dynamic_cast<Image*>(offer->FindDescendant(_image)) : nullptr) {
            image->SetTexture(_texture, false);
            image->SetVisible(true);
        }
    };
    paint(kPlaceholderNames[ePlaceholder_TopLeft], "image_pack_bg", art.shopPackBackground1);
    paint(kPlaceholderNames[ePlaceholder_TopRight], "image_pack_bg", art.shopPackBackground2);
    paint(kPlaceholderNames[ePlaceholder_Special], "bundle_background", art.shopBundleBackground);
    // Only the first of these offers that is present gets the art, in this order: a single item
    // goes before a six-item offer, and that before a four-item one.
    for (const char* offer : {"single_item", "new_sale", "six_item_offer", "four_item_offer"}) {
        if (m_scrollView->FindDescendant(offer) != nullptr) {
            paint(offer, "bundle_background", art.offerBundleBackground);
            break;
        }
    }
}

void PurchaseGoldScreen::UpdateScreen(uint32_t _frameTime)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // The tutorial waits until a screen can be shown, needs an unlimited-lives offer on display
    // and stays away while the game screen exists. Marking it as seen right after showing keeps
    // the next update from starting it again.
    if (Hud::GetInstance().CanShowScreen() && m_unlimitedLivesOfferShown && player != nullptr
        && !player->IsOneTimeTutorialSeen(kUnlimitedLivesTutorial)
        && Hud::GetInstance().FindScreen(Hud::kGameScreenId) == nullptr) {
        ShowTutorial(kUnlimitedLivesTutorial);
        player->MarkOneTimeTutorialSeen(kUnlimitedLivesTutorial);
    }
    if (m_coinsRunning) {
        // The close waits behind the coins, so a sale that ends during the flight does not cut it
        // off. The request is cleared before OnBack so that it is acted on once.
        UpdateCoins(_frameTime);
    } else if (m_closeRequested) {
        m_closeRequested = false;
        OnBack(Engine::String());
    }
}

void PurchaseGoldScreen::SyncDisplayedGold()
{
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->GetGoldCurrency().SyncDisplayed();
}

// Leaving may cut off a coin flight, whose end would have updated the displayed gold, so that is
// done here before the screen is popped.
void PurchaseGoldScreen::OnBack(const Engine::String& /*_source*/)
{
    ReleaseCoins();
    SyncDisplayedGold();
    Hud::GetInstance().PopScreen(true);
}

// From here on the null checks in ReturnToIdle, ShowSpinnerOnOffer and PlayPurchaseCoins make a
// late purchase signal pass over the spinner and the coins.
void PurchaseGoldScreen::OnTransitionOutStarted()
{
    m_spinner = nullptr;
}

// The map owns its records through plain pointers, so they are deleted by hand. Clearing it
// afterwards lets both the unload and the destructor call this.
void PurchaseGoldScreen::DeleteProductData()
{
    for (auto& [id, record] : m_productData)
        delete record;
    m_productData.clear();
}

void PurchaseGoldScreen::OnLayoutUnloaded()
{
    Hud::GetInstance().SetNewsPending(false);
    // The components can outlive this layout, so each connection made in OnLayoutLoaded is undone
    // with the same handler; a new signal there needs its counterpart here.
    if (m_listening) {
        if (auto* purchaser = GetComponent<GoldPurchaser>()) {
            purchaser->GetSucceededSignal().Disconnect({this, &PurchaseGoldScreen::OnPurchaseSucceeded});
            purchaser->GetFailedSignal().Disconnect({this, &PurchaseGoldScreen::OnPurchaseFailed});
            purchaser->GetCancelledSignal().Disconnect({this, &PurchaseGoldScreen::OnPurchaseCancelled});
        }
        if (auto* purchases = GetComponent<InAppPurchase>())
            purchases->m_onProductUpdated.Disconnect({this, &PurchaseGoldScreen::OnPurchaseWaiting});
        if (auto* sales = GetComponent<SalesManager>())
            sales->GetSaleEndedSignal().Disconnect({this, &PurchaseGoldScreen::OnSaleEnded});
        m_listening = false;
    }
    ReleaseCoins();
    // Balances the AcquireSalePack of ApplySaleArt, and only if one took place.
    if (m_heldSale) {
        if (SalesManager* sales = SalesManager::Find())
            sales->ReleaseSalePack(*m_heldSale);
        m_heldSale = nullptr;
    }
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Disconnect({this, &PurchaseGoldScreen::OnBack});
    // These point into the layout that is going away, so they are cleared for the null checks
    // elsewhere to hold.
    m_backButton = nullptr;
    m_spinner = nullptr;
    m_scrollView = nullptr;
    m_spinnerLayer = nullptr;
    for (auto& [id, record] : m_productData)
        record->m_widget = nullptr;
    DeleteProductData();
}

} // namespace Kelvane::Fizzgrove
