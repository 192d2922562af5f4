#pragma once
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The career of one bird character: levels won with it and pops its power made.
// The profile holds one per character type 0-18 and announces every change.
class CharacterStats : public ISaveComponent {
public:
    static constexpr int32_t kCharacterCount = 19;

    // The stat ids the profile's stat-changed channel announces for a type.
    static int32_t GetLevelsCompleteStatId(int32_t _characterType);
    static int32_t GetPowerPopsStatId(int32_t _characterType);

    uint32_t GetLevelsComplete() const { return m_levelsComplete; }
    uint32_t GetPopsActivated() const { return m_popsActivated; }
    void AddLevelsComplete(uint32_t _count) { m_levelsComplete += _count; }
    void AddPopsActivated(uint32_t _count) { m_popsActivated += _count; }

    void Reset() override { m_levelsComplete = m_popsActivated = 0; }
    // {"levelsComplete", "popsActivated"}.
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    // The larger of each.
    void MergeJson(const Json::Value& _other) override;

private:
    uint32_t m_levelsComplete = 0;
    uint32_t m_popsActivated = 0;
};

} // namespace Kelvane::Fizzgrove
