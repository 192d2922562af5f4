#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Fizzgrove {

// An extra reward of a shop product on top of its gold, read from a "bonus" object
// of the catalogue and granted once per purchase to the current player. A bonus read
// from bad data is not valid and grants nothing. Bonuses are never written.
class PurchaseBonus : public Engine::Object, public ISerialisable {
    KELVANE_CLASS(PurchaseBonus, Object)

public:
    // True when something was granted.
    virtual bool Grant(const Engine::String& _source) = 0;
    virtual bool IsValid() const = 0;

    const Engine::String& GetId() const { return m_id; }

    // One bonus of a sale item by its integer "Type": 0 unlimited lives, 1 to 4 a
    // power-up; null for other types and for a bonus that reads as not valid.
    static std::shared_ptr<PurchaseBonus> ReadSaleBonus(const Json::Value& _element);

protected:
    // "id" when it is a text, else empty.
    void ReadId(const Json::Value& _json);

    Engine::String m_id;
};

// A number of power-ups of one kind: "colourCrush" 5, "fireball" 6, "rainbowBubble" 7,
// "eagleEye" 8, names matched exactly; valid with a known name and a number above 0.
class PurchaseBonusPowerup : public PurchaseBonus {
    KELVANE_CLASS(PurchaseBonusPowerup, PurchaseBonus)

public:
    bool Grant(const Engine::String& _source) override;
    bool IsValid() const override { return m_valid; }
    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;

    uint32_t GetPowerupKind() const { return m_kind; }
    int32_t GetNumber() const { return m_number; }

private:
    uint32_t m_kind = 0;
    int32_t m_number = 0;
    bool m_valid = false;
};

// A period of unlimited lives, "duration" whole seconds; valid only with an integer duration.
class PurchaseBonusUnlimitedLives : public PurchaseBonus {
    KELVANE_CLASS(PurchaseBonusUnlimitedLives, PurchaseBonus)

public:
    static constexpr const char* kId = "unlimitedLives";

    bool Grant(const Engine::String& _source) override;
    bool IsValid() const override { return m_valid; }
    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;

    int32_t GetDuration() const { return m_duration; }

private:
    int32_t m_duration = 0;
    bool m_valid = false;
};

} // namespace Kelvane::Fizzgrove
