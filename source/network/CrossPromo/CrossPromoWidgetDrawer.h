#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"

#include <cstdint>
#include <string>

namespace Kelvane::Engine {
class Texture;
}

namespace Kelvane::Fizzgrove {

class CrossPromoTextureRegion;

// Draws one named region of the cross-promotion sheets over the extents rectangle
// its owner sets (in the node's local units). The region and its texture belong
// to the application's texture manager: the drawer keeps them only for the
// manager's current loading and finds them again after any load or unload, so it
// never draws a texture the manager has freed. A rotated region, or a frame lying
// outside its texture, is refused with a log line and not drawn.
class CrossPromoWidgetDrawer : public Engine::Node {
    KELVANE_CLASS(CrossPromoWidgetDrawer, Node)

public:
    CrossPromoWidgetDrawer();

    void SetRegionName(const std::string& _name);
    const std::string& GetRegionName() const { return m_regionName; }
    // Forgets the region and texture found last.
    void ResetCache();
    void SetExtentsRect(float _left, float _top, float _right, float _bottom);

    void Draw() override;
    // A drawer of the same region, extents and colours.
    Engine::Object* Clone() const override;

    // The texel rectangle and the four corners' UVs (top-left, top-right,
    // bottom-left, bottom-right) of the last region set up.
    const Engine::Vec2* GetUVs() const { return m_uvs; }
    // Whether the last Draw queued its quad.
    bool DrewLastFrame() const { return m_drew; }

private:
    // False when the region cannot be drawn (rotated, outside its texture, no texture).
    bool SetUpRegion(CrossPromoTextureRegion& _region);

    float m_lastAlpha = 1.0f;
    float m_cullLeft = 0.0f;
    float m_cullTop = 0.0f;
    bool m_uvReady = false;
    // The manager's loading the cache belongs to.
    uint32_t m_cacheGeneration = 0;
    CrossPromoTextureRegion* m_cachedRegion = nullptr;
    Engine::Texture* m_cachedTexture = nullptr;
    float m_local[4] = {};
    bool m_localTaken = false;
    Engine::Vec2 m_corners[4];
    int16_t m_texels[4] = {};
    float m_extents[4] = {};
    Engine::Colour m_colours[4] = {Engine::Colour::White(), Engine::Colour::White(), Engine::Colour::White(),
                                   Engine::Colour::White()};
    Engine::Vec2 m_uvs[4];
    std::string m_regionName;
    bool m_drew = false;
    bool m_refusalLogged = false;
};

} // namespace Kelvane::Fizzgrove
