#pragma once
#include <cstdint>
#include <vector>

namespace Kelvane::Tools {

// Places boxes one at a time in a page of fixed size, keeping every free rectangle left between
// them (maximal rectangles, which may overlap one another), so that a box can go into any gap the
// earlier ones left, not only at the end of a shelf. A box takes the free place its rule scores
// best; boxes never overlap and never leave the page.
class RectPlacer {
public:
    enum class eRule : uint8_t {
        BottomLeft,    // the box's bottom edge as high as it can go, then leftmost
        BestShortSide, // the least room left beside the box on its tighter side
    };

    RectPlacer(uint32_t _width, uint32_t _height, eRule _rule);

    // False when no free place holds a _width x _height box; the page is then unchanged.
    bool Insert(uint32_t _width, uint32_t _height, uint32_t& _x, uint32_t& _y);
    // The lowest row any box reaches: the rows a page of these boxes needs.
    uint32_t GetUsedHeight() const { return m_usedHeight; }

private:
    struct Rect {
        uint32_t x;
        uint32_t y;
        uint32_t width;
        uint32_t height;
        uint32_t Right() const { return x + width; }
        uint32_t Bottom() const { return y + height; }
    };
    static bool Contains(const Rect& _outer, const Rect& _inner);
    void Split(const Rect& _placed);

    std::vector<Rect> m_free;
    eRule m_rule;
    uint32_t m_usedHeight = 0;
};

} // namespace Kelvane::Tools
