#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

class MapDescriptionLevel;

// What a map area asks before it opens: a gate of stars or gold, and a level
// that must be completed first.
class AreaUnlockRequirement {
public:
    void Clear()
    {
        m_stars = 0;
        m_gold = 0;
        m_requiredLevel = nullptr;
    }
    void Set(uint32_t _stars, uint32_t _gold)
    {
        m_stars = _stars;
        m_gold = _gold;
    }
    void SetRequiredLevel(MapDescriptionLevel* _level) { m_requiredLevel = _level; }

    bool IsGate() const { return m_stars != 0 || m_gold != 0; }
    uint32_t GetStars() const { return m_stars; }
    uint32_t GetGold() const { return m_gold; }
    // Null when no level must be completed.
    MapDescriptionLevel* GetRequiredLevel() const { return m_requiredLevel; }

private:
    uint32_t m_stars = 0;
    uint32_t m_gold = 0;
    MapDescriptionLevel* m_requiredLevel = nullptr;
};

} // namespace Kelvane::Fizzgrove
