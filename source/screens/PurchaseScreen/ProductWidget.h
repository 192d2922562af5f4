#pragma once
#include "engine/Signals/Signal.h"
#include "source/gui/Button.h"
#include "source/screens/PurchaseScreen/ShopProductData.h"

namespace Kelvane::Fizzgrove {

class Image;
class Scene;
class TextLabel;

// An offer button of the gold shop: a composite button whose face comes from the
// shop's layout, showing one product. A tap only reports the product id; the shop
// starts the purchase. Pieces are found by name in the face and never owned.
class ProductWidget : public Button {
    KELVANE_CLASS(ProductWidget, Button)

public:
    // A size of (0, 0) keeps the face's own size.
    ProductWidget(const Engine::String& _name, const Engine::Vec2& _position, const Engine::Vec2& _size,
                  Dialog* _face);

    virtual void SetProductData(const ShopProductData& _data);
    // Adds a view per catalogue bonus of the product below the "extra_item" placeholder,
    // made from _root's item dialogs; *_unlimitedLivesShown tells whether the last one
    // shown is an unlimited-lives bonus.
    virtual void AddBonusItems(const ShopProductData& _data, Scene* _root, bool* _unlimitedLivesShown);

    const Engine::String& GetProductId() const { return m_productId; }

    Crosslane_Legacy::Signal1<const Engine::String&> m_onProductClicked;

protected:
    Widget* FindPiece(const char* _name) const;
    TextLabel* FindLabel(const char* _name) const;
    void SetLabel(TextLabel* _label, const Engine::String& _text);
    // The value badge, its texts and the struck-through base values.
    void ShowBadgeAndSale(const ShopProductData& _data);
    // From one bonus view to the next: down a column, unless the offer is too short for that.
    virtual Engine::Vec2 BonusStep() const;

    Widget* m_imageBestValue = nullptr;
    Widget* m_imagePopular = nullptr;
    Widget* m_imageSale = nullptr;
    Widget* m_valueBadge = nullptr;
    TextLabel* m_goldLabel = nullptr;
    TextLabel* m_costLabel = nullptr;
    TextLabel* m_saleGoldLabel = nullptr;
    TextLabel* m_saleCostLabel = nullptr;
    TextLabel* m_valueExtraLabel = nullptr;
    TextLabel* m_valuePercentLabel = nullptr;
    Widget* m_saleDash = nullptr;
    bool m_amountChanged = false;
    bool m_onSale = false;
    Engine::String m_productId;

private:
    void OnClicked(const Engine::String& _name);
};

// A pack of the standard list: its picture grows with the pack's size rank.
class StandardOfferWidget : public ProductWidget {
    KELVANE_CLASS(StandardOfferWidget, ProductWidget)

public:
    static constexpr uint32_t kPackImageRank0 = 0xAC74D72B;

    StandardOfferWidget(const Engine::String& _name, const Engine::Vec2& _position, const Engine::Vec2& _size,
                        Dialog* _face);
    void SetProductData(const ShopProductData& _data) override;

private:
    Widget* m_packImage = nullptr;
    Widget* m_saleDashCost = nullptr;
};

// One of the two large packs side by side at the top of the shop.
class HighlightedOfferWidget : public ProductWidget {
    KELVANE_CLASS(HighlightedOfferWidget, ProductWidget)

public:
    HighlightedOfferWidget(const Engine::String& _name, const Engine::Vec2& _position, const Engine::Vec2& _size,
                           Dialog* _face);
    void SetProductData(const ShopProductData& _data) override;

protected:
    // Side by side: a second bonus down the column would run over the price and the edge.
    Engine::Vec2 BonusStep() const override;

private:
    Widget* m_saleDashCost = nullptr;
    Widget* m_saleCostBackground = nullptr;
};

} // namespace Kelvane::Fizzgrove
