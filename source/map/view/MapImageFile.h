#pragma once
#include "engine/Core/Colour.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>

namespace Kelvane::Engine {
class Texture;
}

namespace Kelvane::Fizzgrove {

class TileManager;

// The background picture of one world-map tile, drawn from the tile streamer's
// texture as one quad over the node's extents. Blank while the texture is not
// loaded; skipped while wholly off screen.
class MapImageFile : public Engine::Node, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(MapImageFile, Engine::Node)

public:
    // _streamer is not owned and must outlive the node.
    explicit MapImageFile(TileManager* _streamer);
    ~MapImageFile() override;

    // The streamer's tile number (tile index + 1); -1 for none.
    void SetTileNumber(int32_t _tileNumber);
    void ClearTile();
    int32_t GetTileNumber() const { return m_tileNumber; }
    void SetCullingEnabled(bool _enabled) { m_cullingEnabled = _enabled; }
    const Engine::Colour& GetVertexColour(int _corner) const { return m_vertexColours[_corner]; }

    void Draw() override;

private:
    void OnTextureReleased(int32_t _tileNumber);

    Engine::Texture* m_texture = nullptr;
    float m_cachedAlpha = 1.0f;
    float m_screenRect[4];
    bool m_cullingEnabled = true;
    TileManager* m_streamer;
    Engine::Colour m_vertexColours[4];
    int32_t m_tileNumber = -1;
};

} // namespace Kelvane::Fizzgrove
