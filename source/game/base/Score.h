#pragma once
#include "source/gui/IGameComponent.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The level's running score and its four thresholds (one, two and three stars,
// and the feather). The score is a value players would like to change in
// memory, so it is only ever stored masked; every reader unmasks it.
class Score : public IGameComponent {
public:
    // Score 0; thresholds all bits set, so out of reach.
    Score();

    void Update(uint32_t _dtMs) override;

    // Adds points × multiplier with 32-bit wrap-around; nothing once frozen.
    void Add(uint32_t _points, int32_t _multiplier);
    // The level's result has been taken: points that still land (a bubble falling into a
    // bucket under the summary) no longer count, so every screen shows the recorded score.
    void Freeze() { m_frozen = true; }
    bool IsFrozen() const { return m_frozen; }
    void SetThresholds(uint32_t _bronze, uint32_t _silver, uint32_t _gold, uint32_t _feather);
    // 3, 2, 1 or 0, tested gold first, so unordered thresholds give the first reached.
    int32_t GetStars() const;
    bool HasFeatherScore() const;
    // Score and counters 0, thresholds 0 (reached by any score) until SetThresholds; no
    // longer frozen.
    void Reset();

    uint32_t GetScore() const;
    uint32_t GetBronze() const { return m_bronze; }
    uint32_t GetSilver() const { return m_silver; }
    uint32_t GetGold() const { return m_gold; }
    uint32_t GetFeather() const { return m_feather; }
    // The word as held, for tests that check it is not the plain score.
    uint32_t GetStoredWord() const { return m_scoreMasked; }

    uint32_t m_consecutiveMatches = 0;
    uint32_t m_consecutiveMisses = 0;

private:
    uint32_t m_scoreMasked;
    uint32_t m_bronze;
    uint32_t m_silver;
    uint32_t m_gold;
    uint32_t m_feather;
    bool m_frozen = false;
};

} // namespace Kelvane::Fizzgrove
