#pragma once
#include "engine/Core/Colour.h"
#include "engine/Graphics/DrawCall.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kelvane::Engine::Platform {

// Pixels from x0, y0 up to but not including x1, y1, y down the screen.
struct PixelRect {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;

    bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
    int64_t Area() const { return IsEmpty() ? 0 : int64_t(x1 - x0) * int64_t(y1 - y0); }
    PixelRect Within(const PixelRect& _other) const
    {
        return {x0 > _other.x0 ? x0 : _other.x0, y0 > _other.y0 ? y0 : _other.y0, x1 < _other.x1 ? x1 : _other.x1,
                y1 < _other.y1 ? y1 : _other.y1};
    }
    bool Overlaps(const PixelRect& _other) const
    {
        return x0 < _other.x1 && _other.x0 < x1 && y0 < _other.y1 && _other.y0 < y1;
    }
};

// The box round _count positions (at least one); false when a corner is not finite.
bool BoxOf(const Vec2* _positions, uint32_t _count, float& _x0, float& _y0, float& _x1, float& _y1);
// Whether _count vertices of _call from _first leave the frame as it was: every colour clear, or
// transparent under a blend that scales by alpha (_scalesByAlpha). Faded-out layers still queue
// their quads, and a software rasteriser pays for each covered pixel.
bool Invisible(const DrawCall& _call, uint32_t _first, uint32_t _count, bool _scalesByAlpha);

// What the renderer knows of a run's material when it is held: the texture's GL name and the
// stamp of its last upload (0 for shapes), its mode, and for shapes the blend function the last
// textured draw left (shapes draw with it).
struct HeldState {
    uint32_t texture;
    uint32_t stamp;
    int32_t mode;
    uint32_t premultiplied;
    uint32_t blendSource;
    uint32_t blendDestination;
};

// A frame's draws held until the frame is presented, copied with their vertices, so that a
// draw's pointers need not outlive the queue that made it. Each quad, triangle call and clear
// is also kept as an item (its state, scissor and vertices as bytes, with the pixels it may
// touch), so that the next frame can be compared with this one item by item: the pixels where
// they differ are the only ones the next frame must draw again.
class HeldFrame {
public:
    enum class Kind : uint8_t { Clear, Scissor, Quads, Triangles };

    struct Command {
        Kind kind;
        uint64_t value;     // Clear: the colour packed; Scissor: the rectangle packed
        uint64_t scissor; // the scissor it clears or draws under
        uint32_t firstCall; // Quads, Triangles: the held calls
        uint32_t callCount;
        PixelRect covers; // Quads: pixels it surely covers, unblended in opaque colours
    };

    // Empties the frame for a view _width by _height pixels.
    void Reset(int32_t _width, int32_t _height);
    void AddClear(const Colour& _colour, uint64_t _scissor);
    void AddScissor(uint64_t _packed);
    // Copies _count calls of one run (quads or one indexed-triangle call) under _scissor. A quad
    // that draws nothing under the run's blend (_scalesByAlpha) is no item: it cannot differ.
    void AddCalls(Kind _kind, DrawCall* const* _calls, uint32_t _count, const HeldState& _state, uint64_t _scissor,
                  bool _scalesByAlpha);

    // The last command added covers _box (within its scissor) with opaque pixels.
    void SetLastCovers(PixelRect _box);
    // The last command that covers all of _rect, whose pixels no command before it can show
    // there; 0 when none does.
    uint32_t FirstShownIn(const PixelRect& _rect) const;

    uint32_t GetCommandCount() const { return uint32_t(m_commands.size()); }
    const Command& GetCommand(uint32_t _index) const { return m_commands[_index]; }
    // The held calls, their pointers aimed at the frame's copies; valid until the next Add.
    DrawCall* const* ResolveCalls();

    // Where this frame differs from _before, as at most a few rectangles covering every item
    // either has and the other lacks at its place in the order, but for one that a later
    // command of its own frame covers with opaque pixels (a button under a panel): its pixels
    // cannot show. Items are joined into one rectangle where its box adds fewer pixels than
    // another pass costs; rectangles share pixels only where the frame clears the whole view.
    std::vector<PixelRect> DamageSince(const HeldFrame& _before) const;

private:
    struct HeldCall {
        DrawCall call;
        uint32_t positions; // offsets into the copies; kNone for a null pointer
        uint32_t uvs;
        uint32_t colours;
        uint32_t indices;
    };
    struct Item {
        uint32_t offset;
        uint32_t size;
        uint64_t hash;
        PixelRect box;
        uint32_t command; // the command it belongs to
    };
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // The item made of the bytes from _offset to the end of the held bytes.
    void AddItem(size_t _offset, PixelRect _box, uint64_t _scissor);
    PixelRect Bounds(const Vec2* _positions, uint32_t _count) const;
    bool SameItem(const Item& _mine, const HeldFrame& _other, const Item& _theirs) const;
    // Whether a command after _item's covers all its pixels.
    bool Hidden(const Item& _item, const std::vector<uint32_t>& _covering) const;
    std::vector<uint32_t> CoveringCommands() const;
    // Whether a clear of no scissor draws every pixel anew.
    bool ClearsWholeView() const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<Command> m_commands;
    std::vector<HeldCall> m_calls;
    std::vector<DrawCall*> m_resolved;
    std::vector<Vec2> m_positions;
    std::vector<Vec2> m_uvs;
    std::vector<Colour> m_colours;
    std::vector<uint16_t> m_indices;
    std::vector<Item> m_items;
    std::vector<uint8_t> m_bytes;
};

} // namespace Kelvane::Engine::Platform
