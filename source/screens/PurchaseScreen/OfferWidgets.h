#pragma once
#include "source/screens/PurchaseScreen/ProductWidget.h"

#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

// A countdown: "DD:HH:MM" with at least a day left, else "HH:MM:SS"; each part two
// digits at least.
std::string FormatSaleCountdown(uint32_t _seconds);

// The bundle of the promoted sale item, with the sale's title and a countdown to its end.
class SpecialOfferWidget : public ProductWidget {
    KELVANE_CLASS(SpecialOfferWidget, ProductWidget)

public:
    SpecialOfferWidget(const Engine::String& _name, const Engine::Vec2& _position, const Engine::Vec2& _size,
                       Dialog* _face);
    void SetProductData(const ShopProductData& _data) override;
    // Refreshes the countdown while the sale runs; after its end the text stays.
    bool Update() override;

    uint32_t GetSaleEndTime() const { return m_saleEndTime; }

private:
    TextLabel* m_bundleTitleLabel = nullptr;
    TextLabel* m_endsInLabel = nullptr;
    TextLabel* m_saleTimerLabel = nullptr;
    uint32_t m_saleEndTime = 0;
};

// One pack shown alone, its bonuses in a column and the sale's percent.
class SingleOfferWidget : public ProductWidget {
    KELVANE_CLASS(SingleOfferWidget, ProductWidget)

public:
    SingleOfferWidget(const Engine::String& _name, const Engine::Vec2& _position, const Engine::Vec2& _size,
                      Dialog* _face);
    void SetProductData(const ShopProductData& _data) override;
    void AddBonusItems(const ShopProductData& _data, Scene* _root, bool* _unlimitedLivesShown) override;
};

// A pack whose gold and bonuses fill numbered item slots: "bonus_item_01" shows the gold,
// "bonus_item_02" onwards the catalogue's bonuses. The three kinds differ in their slot
// count and item dialog; each has its own class descriptor under ProductWidget.
class ItemSlotOfferWidget : public ProductWidget {
public:
    static constexpr uint32_t kGoldItemImage = 0x8F625470;
    static constexpr uint32_t kUnlimitedLivesImage = 0xA5EAFF9E;

    ItemSlotOfferWidget(const Engine::String& _name, const Engine::Vec2& _position, const Engine::Vec2& _size,
                        Dialog* _face, int32_t _slotCount, const char* _itemDialog);
    void SetProductData(const ShopProductData& _data) override;
    void AddBonusItems(const ShopProductData& _data, Scene* _root, bool* _unlimitedLivesShown) override;

private:
    int32_t m_slotCount;
    const char* m_itemDialog;
};

class SixItemOfferWidget : public ItemSlotOfferWidget {
    KELVANE_CLASS(SixItemOfferWidget, ProductWidget)

public:
    SixItemOfferWidget(const Engine::String& _name, const Engine::Vec2& _position, const Engine::Vec2& _size,
                       Dialog* _face)
        : ItemSlotOfferWidget(_name, _position, _size, _face, 5, "bonus_item_small")
    {
    }
};

class FourItemOfferWidget : public ItemSlotOfferWidget {
    KELVANE_CLASS(FourItemOfferWidget, ProductWidget)

public:
    FourItemOfferWidget(const Engine::String& _name, const Engine::Vec2& _position, const Engine::Vec2& _size,
                        Dialog* _face)
        : ItemSlotOfferWidget(_name, _position, _size, _face, 3, "bonus_item_big")
    {
    }
};

class NewSaleOfferWidget : public ItemSlotOfferWidget {
    KELVANE_CLASS(NewSaleOfferWidget, ProductWidget)

public:
    NewSaleOfferWidget(const Engine::String& _name, const Engine::Vec2& _position, const Engine::Vec2& _size,
                       Dialog* _face)
        : ItemSlotOfferWidget(_name, _position, _size, _face, 2, "bonus_item_big")
    {
    }
};

} // namespace Kelvane::Fizzgrove
