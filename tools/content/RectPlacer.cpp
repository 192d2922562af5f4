/*
 * Places boxes in a fixed area by keeping a list of free rectangles, which may overlap one
 * another. Insert picks the best free rectangle under the chosen rule and puts the box at its x
 * and y; Split then cuts the box out of every free rectangle it overlaps. Boxes keep the
 * orientation they are given in.
 */
#include "tools/content/RectPlacer.h"

#include <algorithm>
#include <limits>

namespace Kelvane::Tools {

RectPlacer::RectPlacer(uint32_t _width, uint32_t _height, eRule _rule) : m_rule(_rule)
{
    if (_width > 0 && _height > 0)
        m_free.push_back({0, 0, _width, _height});
}

bool RectPlacer::Contains(const Rect& _outer, const Rect& _inner)
{
    // Shared edges count as inside, so two equal rectangles contain each other.
    return _inner.x >= _outer.x && _inner.y >= _outer.y && _inner.Right() <= _outer.Right()
        && _inner.Bottom() <= _outer.Bottom();
}

bool RectPlacer::Insert(uint32_t _width, uint32_t _height, uint32_t& _x, uint32_t& _y)
{
    constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
    uint64_t best = kNone;
    uint64_t bestTie = kNone;
    const Rect* chosen = nullptr;
    for (const Rect& free : m_free) {
        if (free.width < _width || free.height < _height)
            continue;
        uint64_t score = 0;
        uint64_t tie = 0;
        if (m_rule == eRule::BottomLeft) {
            // The smallest resulting bottom edge wins, then the smallest x.
            score = free.y + _height;
            tie = free.x;
        } else {
            const uint32_t leftX = free.width - _width;
            const uint32_t leftY = free.height - _height;
            // The tighter side decides: a 30x20 box leaves 70 and 5 in 100x25 but 2 and 40 in
            // 32x60, so the second wins with 2 against 5.
            score = std::min(leftX, leftY);
            tie = std::max(leftX, leftY);
        }
        if (score < best || (score == best && tie < bestTie)) {
            best = score;
            bestTie = tie;
            chosen = &free;
        }
    }
    if (chosen == nullptr)
        return false;
    // Copied before Split, which reorders m_free and would leave chosen pointing at something
    // else.
    const Rect placed{chosen->x, chosen->y, _width, _height};
    Split(placed);
    _x = placed.x;
    _y = placed.y;
    m_usedHeight = std::max(m_usedHeight, placed.Bottom());
    return true;
}

// Every free rectangle the box overlaps gives way to the up to four parts of it beside the box;
// parts inside another free rectangle add nothing and are dropped.
void RectPlacer::Split(const Rect& _placed)
{
    std::vector<Rect> parts;
    for (size_t i = 0; i < m_free.size();) {
        const Rect free = m_free[i];
        if (_placed.x >= free.Right() || _placed.Right() <= free.x || _placed.y >= free.Bottom()
            || _placed.Bottom() <= free.y) {
            ++i;
            continue;
        }
        // Side parts keep the full height and the other two the full width, so parts overlap at
        // corners: a 30x20 box at the origin of 100x100 leaves 70x100 and 100x80.
        if (_placed.x > free.x)
            parts.push_back({free.x, free.y, _placed.x - free.x, free.height});
        if (_placed.Right() < free.Right())
            parts.push_back({_placed.Right(), free.y, free.Right() - _placed.Right(), free.height});
        if (_placed.y > free.y)
            parts.push_back({free.x, free.y, free.width, _placed.y - free.y});
        if (_placed.Bottom() < free.Bottom())
            parts.push_back({free.x, _placed.Bottom(), free.width, free.Bottom() - _placed.Bottom()});
        // The last entry fills the gap, so i stays put to examine it next.
        m_free[i] = m_free.back();
        m_free.pop_back();
    }
    // The untouched rectangles hold no part of another, so only the new parts are compared.
    const size_t kept = m_free.size();
    for (size_t i = 0; i < parts.size(); ++i) {
        bool inside = false;
        // Of equal parts only the earliest is kept; without the last condition they would drop one
        // another.
        for (size_t j = 0; j < parts.size() && !inside; ++j)
            inside = j != i && Contains(parts[j], parts[i]) && (!Contains(parts[i], parts[j]) || j < i);
        for (size_t j = 0; j < kept && !inside; ++j)
            inside = Contains(m_free[j], parts[i]);
        if (!inside)
            m_free.push_back(parts[i]);
    }
}

} // namespace Kelvane::Tools
