#include "engine/Graphics/HeldFrame.h"

#include "engine/Graphics/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kelvane::Engine::Platform {

namespace {

// A pass over a rectangle of damage replays the frame's draws that reach it, which costs about
// as much as drawing this many pixels more: two rectangles whose box adds fewer are drawn as one.
constexpr int64_t kPassPixels = 1024;
// At most this many rectangles a frame; more are joined where joining adds the fewest pixels.
constexpr size_t kMaxRects = 16;
// How far ahead the comparison looks for a draw that moved in the order (a particle added or
// a quad removed before it).
constexpr uint32_t kLookAhead = 64;

struct ItemKey {
    uint32_t kind;
    uint32_t textured;
    HeldState state;
    uint64_t scissor;
};

uint8_t* Put(uint8_t* _out, const void* _data, size_t _size)
{
    std::memcpy(_out, _data, _size);
    return _out + _size;
}

uint64_t Hash(const uint8_t* _bytes, uint32_t _size)
{
    uint64_t hash = 0x243F6A8885A308D3ull ^ _size;
    uint32_t i = 0;
    for (; i + 8 <= _size; i += 8) {
        uint64_t word;
        std::memcpy(&word, _bytes + i, 8);
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    for (; i < _size; ++i)
        hash = (hash ^ _bytes[i]) * 0x100000001B3ull;
    return hash;
}

PixelRect Union(const PixelRect& _a, const PixelRect& _b)
{
    return {std::min(_a.x0, _b.x0), std::min(_a.y0, _b.y0), std::max(_a.x1, _b.x1), std::max(_a.y1, _b.y1)};
}

bool Contains(const PixelRect& _outer, const PixelRect& _inner)
{
    return _outer.x0 <= _inner.x0 && _outer.y0 <= _inner.y0 && _outer.x1 >= _inner.x1 && _outer.y1 >= _inner.y1;
}

// The pixels the box round _a and _b holds that neither of them does.
int64_t AddedPixels(const PixelRect& _a, const PixelRect& _b)
{
    return Union(_a, _b).Area() - _a.Area() - _b.Area() + _a.Within(_b).Area();
}

// Joins into _rects[_at] every other rectangle that shares pixels with it.
void JoinOverlapping(std::vector<PixelRect>& _rects, size_t _at)
{
    for (size_t k = 0; k < _rects.size();) {
        if (k != _at && _rects[k].Overlaps(_rects[_at])) {
            _rects[_at] = Union(_rects[_at], _rects[k]);
            _rects.erase(_rects.begin() + std::ptrdiff_t(k));
            if (k < _at)
                --_at;
            k = 0;
        } else {
            ++k;
        }
    }
}

// Adds _rect to the damage. Unless passes may share pixels (_mayOverlap), no two rectangles do.
void AddDamage(std::vector<PixelRect>& _rects, PixelRect _rect, bool _mayOverlap)
{
    if (_rect.IsEmpty())
        return;
    for (size_t k = 0; k < _rects.size();) {
        if (Contains(_rects[k], _rect))
            return;
        if (AddedPixels(_rects[k], _rect) <= kPassPixels || (!_mayOverlap && _rects[k].Overlaps(_rect))) {
            _rect = Union(_rect, _rects[k]);
            _rects.erase(_rects.begin() + std::ptrdiff_t(k));
            k = 0;
        } else {
            ++k;
        }
    }
    _rects.push_back(_rect);
    while (_rects.size() > kMaxRects) {
        size_t bestA = 0, bestB = 1;
        int64_t bestGrowth = -1;
        for (size_t a = 0; a < _rects.size(); ++a) {
            for (size_t b = a + 1; b < _rects.size(); ++b) {
                const int64_t growth = AddedPixels(_rects[a], _rects[b]);
                if (bestGrowth < 0 || growth < bestGrowth) {
                    bestGrowth = growth;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        _rects[bestA] = Union(_rects[bestA], _rects[bestB]);
        _rects.erase(_rects.begin() + std::ptrdiff_t(bestB));
        if (!_mayOverlap)
            JoinOverlapping(_rects, bestA);
    }
}

PixelRect ScissorRect(uint64_t _packed)
{
    return {int16_t(_packed), int16_t(_packed >> 16), int16_t(_packed >> 32), int16_t(_packed >> 48)};
}

} // namespace

bool BoxOf(const Vec2* _positions, uint32_t _count, float& _x0, float& _y0, float& _x1, float& _y1)
{
    _x0 = _x1 = _positions[0].x;
    _y0 = _y1 = _positions[0].y;
    for (uint32_t i = 1; i < _count; ++i) {
        _x0 = std::min(_x0, _positions[i].x);
        _y0 = std::min(_y0, _positions[i].y);
        _x1 = std::max(_x1, _positions[i].x);
        _y1 = std::max(_y1, _positions[i].y);
    }
    return std::isfinite(_x0) && std::isfinite(_y0) && std::isfinite(_x1) && std::isfinite(_y1);
}

bool Invisible(const DrawCall& _call, uint32_t _first, uint32_t _count, bool _scalesByAlpha)
{
    if (_call.colours == nullptr)
        return false;
    for (uint32_t i = _first; i < _first + _count; ++i) {
        const Colour& colour = _call.colours[i];
        if (colour.a != 0 || (!_scalesByAlpha && (colour.r != 0 || colour.g != 0 || colour.b != 0)))
            return false;
    }
    return true;
}

void HeldFrame::Reset(int32_t _width, int32_t _height)
{
    m_width = _width;
    m_height = _height;
    m_commands.clear();
    m_calls.clear();
    m_resolved.clear();
    m_positions.clear();
    m_uvs.clear();
    m_colours.clear();
    m_indices.clear();
    m_items.clear();
    m_bytes.clear();
}

void HeldFrame::AddClear(const Colour& _colour, uint64_t _scissor)
{
    m_commands.push_back({Kind::Clear, _colour.GetPacked(), _scissor, 0, 0, {}});
    const ItemKey key{uint32_t(Kind::Clear), _colour.GetPacked(), HeldState{}, _scissor};
    const size_t offset = m_bytes.size();
    m_bytes.resize(offset + sizeof(key));
    Put(m_bytes.data() + offset, &key, sizeof(key));
    AddItem(offset, PixelRect{0, 0, m_width, m_height}, _scissor);
}

void HeldFrame::AddScissor(uint64_t _packed)
{
    m_commands.push_back({Kind::Scissor, _packed, 0, 0, 0, {}});
}

void HeldFrame::AddCalls(Kind _kind, DrawCall* const* _calls, uint32_t _count, const HeldState& _state,
                         uint64_t _scissor, bool _scalesByAlpha)
{
    m_commands.push_back({_kind, 0, _scissor, uint32_t(m_calls.size()), _count, {}});
    const Colour white(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));
    for (uint32_t c = 0; c < _count; ++c) {
        const DrawCall& call = *_calls[c];
        const uint32_t n = call.vertexCount;
        const bool textured = IsTextured(call);
        HeldCall held{call, kNone, kNone, kNone, kNone};
        held.positions = uint32_t(m_positions.size());
        m_positions.insert(m_positions.end(), call.positions, call.positions + n);
        if (call.uvs != nullptr) {
            held.uvs = uint32_t(m_uvs.size());
            m_uvs.insert(m_uvs.end(), call.uvs, call.uvs + n);
        }
        if (call.colours != nullptr) {
            held.colours = uint32_t(m_colours.size());
            m_colours.insert(m_colours.end(), call.colours, call.colours + n);
        }
        const bool indexed = _kind == Kind::Triangles && call.indices != nullptr;
        if (indexed) {
            held.indices = uint32_t(m_indices.size());
            m_indices.insert(m_indices.end(), call.indices, call.indices + call.indexCount);
        }
        m_calls.push_back(held);

        // One item per quad, or the whole call for triangles.
        const ItemKey key{uint32_t(_kind), textured ? 1u : 0u, _state, _scissor};
        const auto addItem = [&](uint32_t _first, uint32_t _vertices) {
            // A clear quad draws nothing; as an item its state, which follows the draws before
            // it, would count it changed over all it covers whenever they change.
            if (Invisible(call, _first, _vertices, _scalesByAlpha))
                return;
            // Written in place, sized once: appending field by field was most of holding a frame.
            const size_t stride = sizeof(Vec2) + (textured ? sizeof(Vec2) : 0) + sizeof(Colour);
            const size_t indexBytes = indexed ? sizeof(uint16_t) * call.indexCount : 0;
            const size_t offset = m_bytes.size();
            m_bytes.resize(offset + sizeof(key) + _vertices * stride + indexBytes);
            uint8_t* out = Put(m_bytes.data() + offset, &key, sizeof(key));
            for (uint32_t v = _first; v < _first + _vertices; ++v) {
                out = Put(out, &call.positions[v], sizeof(Vec2));
                if (textured)
                    out = Put(out, &call.uvs[v], sizeof(Vec2));
                out = Put(out, call.colours != nullptr ? &call.colours[v] : &white, sizeof(Colour));
            }
            if (indexed)
                Put(out, call.indices, indexBytes);
            AddItem(offset, Bounds(call.positions + _first, _vertices), _scissor);
        };
        if (_kind == Kind::Quads) {
            for (uint32_t q = 0; q < n / 4; ++q)
                addItem(q * 4, 4);
        } else {
            addItem(0, n);
        }
    }
}

void HeldFrame::AddItem(size_t _offset, PixelRect _box, uint64_t _scissor)
{
    if (_scissor != 0)
        _box = _box.Within(ScissorRect(_scissor));
    const auto size = uint32_t(m_bytes.size() - _offset);
    m_items.push_back(
        {uint32_t(_offset), size, Hash(m_bytes.data() + _offset, size), _box, uint32_t(m_commands.size() - 1)});
}

PixelRect HeldFrame::Bounds(const Vec2* _positions, uint32_t _count) const
{
    const PixelRect screen{0, 0, m_width, m_height};
    if (_count == 0)
        return {0, 0, 0, 0};
    float x0, y0, x1, y1;
    if (!BoxOf(_positions, _count, x0, y0, x1, y1))
        return screen;
    // A pixel's centre decides whether it is drawn; one more on each side keeps rounding out.
    const auto clamp = [](float _v, int32_t _high) {
        return int32_t(std::clamp(_v, 0.0f, float(_high)));
    };
    return {clamp(std::floor(x0) - 1.0f, m_width), clamp(std::floor(y0) - 1.0f, m_height),
            clamp(std::ceil(x1) + 1.0f, m_width), clamp(std::ceil(y1) + 1.0f, m_height)};
}

void HeldFrame::SetLastCovers(PixelRect _box)
{
    Command& command = m_commands.back();
    if (command.scissor != 0)
        _box = _box.Within(ScissorRect(command.scissor));
    command.covers = _box;
}

uint32_t HeldFrame::FirstShownIn(const PixelRect& _rect) const
{
    for (uint32_t i = uint32_t(m_commands.size()); i-- > 0;) {
        const PixelRect& covers = m_commands[i].covers;
        if (!covers.IsEmpty() && covers.x0 <= _rect.x0 && covers.y0 <= _rect.y0 && covers.x1 >= _rect.x1
            && covers.y1 >= _rect.y1)
            return i;
    }
    return 0;
}

DrawCall* const* HeldFrame::ResolveCalls()
{
    m_resolved.resize(m_calls.size());
    for (size_t i = 0; i < m_calls.size(); ++i) {
        HeldCall& held = m_calls[i];
        held.call.positions = m_positions.data() + held.positions;
        held.call.uvs = held.uvs != kNone ? m_uvs.data() + held.uvs : nullptr;
        held.call.colours = held.colours != kNone ? m_colours.data() + held.colours : nullptr;
        if (held.indices != kNone)
            held.call.indices = m_indices.data() + held.indices;
        m_resolved[i] = &held.call;
    }
    return m_resolved.data();
}

bool HeldFrame::SameItem(const Item& _mine, const HeldFrame& _other, const Item& _theirs) const
{
    return _mine.hash == _theirs.hash && _mine.size == _theirs.size
           && std::memcmp(m_bytes.data() + _mine.offset, _other.m_bytes.data() + _theirs.offset, _mine.size) == 0;
}

bool HeldFrame::ClearsWholeView() const
{
    for (const Command& command : m_commands)
        if (command.kind == Kind::Clear && command.scissor == 0)
            return true;
    return false;
}

std::vector<uint32_t> HeldFrame::CoveringCommands() const
{
    std::vector<uint32_t> covering;
    for (uint32_t i = 0; i < uint32_t(m_commands.size()); ++i)
        if (!m_commands[i].covers.IsEmpty())
            covering.push_back(i);
    return covering;
}

bool HeldFrame::Hidden(const Item& _item, const std::vector<uint32_t>& _covering) const
{
    for (auto i = _covering.rbegin(); i != _covering.rend() && *i > _item.command; ++i) {
        const PixelRect& covers = m_commands[*i].covers;
        if (covers.x0 <= _item.box.x0 && covers.y0 <= _item.box.y0 && covers.x1 >= _item.box.x1
            && covers.y1 >= _item.box.y1)
            return true;
    }
    return false;
}

std::vector<PixelRect> HeldFrame::DamageSince(const HeldFrame& _before) const
{
    const PixelRect screen{0, 0, m_width, m_height};
    if (_before.m_width != m_width || _before.m_height != m_height)
        return {screen};
    std::vector<PixelRect> rects;
    const std::vector<Item>& old = _before.m_items;
    const std::vector<Item>& now = m_items;
    // A changed item hidden in its own frame changes no pixel: where a pixel's last opaque cover
    // is the same in both frames, only what follows it shows, and a cover that changed is damage
    // over all of it.
    const std::vector<uint32_t> oldCovering = _before.CoveringCommands();
    const std::vector<uint32_t> nowCovering = CoveringCommands();
    // Where this frame clears the whole view, a pass draws each pixel of its rectangle anew, so
    // two passes may share pixels; else a pass draws over what the view shows, and a pixel drawn
    // by two would be blended twice.
    const bool mayOverlap = ClearsWholeView();
    const auto addOld = [&](size_t _index) {
        if (!_before.Hidden(old[_index], oldCovering))
            AddDamage(rects, old[_index].box, mayOverlap);
    };
    const auto addNow = [&](size_t _index) {
        if (!Hidden(now[_index], nowCovering))
            AddDamage(rects, now[_index].box, mayOverlap);
    };
    size_t i = 0, j = 0;
    // Items kept in both frames in the same order need no drawing: every pixel outside the
    // damage is covered by the same draws, in the same order, with the same vertices.
    while (i < old.size() && j < now.size()) {
        if (SameItem(now[j], _before, old[i])) {
            ++i;
            ++j;
            continue;
        }
        size_t skipOld = 0, skipNew = 0;
        for (size_t k = 1; k <= kLookAhead && i + k < old.size() && skipOld == 0; ++k)
            if (SameItem(now[j], _before, old[i + k]))
                skipOld = k;
        for (size_t k = 1; k <= kLookAhead && j + k < now.size() && skipNew == 0; ++k)
            if (SameItem(now[j + k], _before, old[i]))
                skipNew = k;
        if (skipOld != 0 && (skipNew == 0 || skipOld <= skipNew)) {
            for (size_t k = 0; k < skipOld; ++k)
                addOld(i + k);
            i += skipOld;
        } else if (skipNew != 0) {
            for (size_t k = 0; k < skipNew; ++k)
                addNow(j + k);
            j += skipNew;
        } else {
            addOld(i++);
            addNow(j++);
        }
    }
    for (; i < old.size(); ++i)
        addOld(i);
    for (; j < now.size(); ++j)
        addNow(j);
    return rects;
}

} // namespace Kelvane::Engine::Platform
