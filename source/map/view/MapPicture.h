#pragma once
#include "engine/Scenegraph/Node.h"

#include <cstdint>

namespace Kelvane::Engine {
class FlashAnimationData;
}

namespace Kelvane::Fizzgrove {

// The loaded timeline of that id, or null with one log line per id: the map has many
// markers and would repeat it for each.
Engine::FlashAnimationData* FindMapTimeline(uint32_t _animationId);

// A node that shows one picture by asset id, fitted to a rectangle. A picture that is
// not among the loaded assets shows nothing (logged once per id) rather than failing
// or showing another picture.
class MapPicture : public Engine::Node {
    KELVANE_CLASS(MapPicture, Engine::Node)

public:
    MapPicture(uint32_t _pictureId, const Engine::Rect& _rect);

    void SetPicture(uint32_t _pictureId);
    // Fits the picture to _rect; an empty rect keeps the picture's own size, centred.
    void SetRect(const Engine::Rect& _rect);
    uint32_t GetPictureId() const { return m_pictureId; }
    // The picture is loaded and drawn.
    bool HasPicture() const { return GetFirstChild() != nullptr; }
    // The picture's own size in units; zero when it is not loaded.
    Engine::Vec2 GetRegionSize() const;

    static bool IsLoaded(uint32_t _pictureId);

private:
    void Rebuild();

    uint32_t m_pictureId;
    Engine::Rect m_rect;
};

} // namespace Kelvane::Fizzgrove
