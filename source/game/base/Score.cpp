/*
 * Keeps a level's points masked in memory and rates them against four thresholds. Add unmasks the
 * total, adds to it and masks it again; the star and feather checks go through GetScore, so they
 * compare plain values.
 */
#include "source/game/base/Score.h"

#include "source/game/base/MaskedValue.h"

#include <limits>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kUnreachable = std::numeric_limits<uint32_t>::max();

} // namespace

Score::Score()
    : m_scoreMasked(MaskValue(0))
    , m_bronze(kUnreachable)
    , m_silver(kUnreachable)
    , m_gold(kUnreachable)
    , m_feather(kUnreachable)
{
}

void Score::Update(uint32_t) {}

void Score::Add(uint32_t _points, int32_t _multiplier)
{
    if (m_frozen)
        return;
    const uint32_t added = _points * static_cast<uint32_t>(_multiplier);
    m_scoreMasked = MaskValue(GetScore() + added);
}

void Score::SetThresholds(uint32_t _bronze, uint32_t _silver, uint32_t _gold, uint32_t _feather)
{
    m_bronze = _bronze;
    m_silver = _silver;
    m_gold = _gold;
    m_feather = _feather;
}

int32_t Score::GetStars() const
{
    const uint32_t score = GetScore();
    if (score >= m_gold)
        return 3;
    if (score >= m_silver)
        return 2;
    if (score >= m_bronze)
        return 1;
    return 0;
}

bool Score::HasFeatherScore() const { return GetScore() >= m_feather; }

void Score::Reset()
{
    m_scoreMasked = MaskValue(0);
    m_consecutiveMatches = 0;
    m_consecutiveMisses = 0;
    m_frozen = false;
    // Zero thresholds make GetStars return 3 even at score 0, so SetThresholds has to follow
    // before the rating means anything.
    SetThresholds(0, 0, 0, 0);
}

// Masking a second time gives back the plain value, so MaskValue must stay its own inverse.
uint32_t Score::GetScore() const { return MaskValue(m_scoreMasked); }

} // namespace Kelvane::Fizzgrove
