#pragma once
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "engine/Scenegraph/NodeExtents.h"

#include <cstdint>

namespace Kelvane::Engine {

class AssetManager;
class FlashAnimationLayer;
class Texture;
class TextureRegion;
class WidgetDrawer;

// Shows one picture of an atlas: the region (by asset id) is fitted into the
// rectangle, undoing the packer's trimming and rotation; texture coordinates are
// computed when the region or rectangle changes, and each frame queues one quad
// unless the picture lies outside the cull rectangle.
class TextureDrawer : public ColouredQuad {
    KELVANE_CLASS(TextureDrawer, ColouredQuad)

public:
    TextureDrawer(uint32_t _regionId, const Rect& _rect, int16_t _edgeInsetX, int16_t _edgeInsetY, float _cullX,
                  float _cullY, float _cullWidth, float _cullHeight);

    // Resolved through the application's asset manager and cached; null while
    // the id is not loaded.
    TextureRegion* GetRegion();
    void SetTextureId(uint32_t _regionId);
    uint32_t GetTextureId() const { return m_regionId; }

    void SetRect(const Rect& _rect);
    void SetExtents(const Rect& _rect) override;
    void SetDrawSize(const Vec2& _size) { SetSize(_size); }
    // Recomputes the texture coordinates unless they are valid and not forced.
    void UpdateUVs(bool _force);
    // Extra inward shifts of the left/top and right/bottom edges, 1/4,096 of the atlas.
    void SetUVInsetMin(const Vec2& _inset) { m_uvInsetMin = _inset; }
    void SetUVInsetMax(const Vec2& _inset) { m_uvInsetMax = _inset; }
    void Draw() override;

    const Vec2* GetUVs() const { return m_uvs; }
    const Vec2* GetCorners() const { return m_corners; }
    int16_t GetEdgeInsetX() const { return m_edgeInsetX; }
    int16_t GetEdgeInsetY() const { return m_edgeInsetY; }
    // The trimmed picture's part of the rectangle: left, right, top, bottom.
    const float* GetQuad() const { return m_quad; }

    // Sprite helpers. A nine-slice-capable drawer of the region's size.
    static WidgetDrawer* Create(uint32_t _regionId);
    // Sized for the pack scale: reference scale 4 for the scaled packs, 2 for
    // the unscaled animation packs. A negative _edgeInsetY takes _edgeInsetX.
    static TextureDrawer* Create(uint32_t _regionId, float _referenceScale, int16_t _edgeInsetX,
                                 int16_t _edgeInsetY, bool _unused);
    // The same at reference scale _referenceScale with no insets, except that a nine-slice
    // region gets a WidgetDrawer, so a layout's panel or button face stretches by its borders.
    static TextureDrawer* CreateFitted(uint32_t _regionId, float _referenceScale);
    static void SetScaledTexture(TextureDrawer* _drawer, uint32_t _regionId, float _referenceScale);
    // Centred on the origin, the region's source size over the pixels per unit.
    static Rect GetLocalRect(TextureDrawer* _drawer);
    static Rect GetRegionRect(uint32_t _regionId);
    // The same with the region's kept size.
    static Rect GetTrimmedRegionRect(uint32_t _regionId);
    // 29 over half the width of the reference bubble picture; computed once.
    static float GetUIScale();

    // 1 until the game sets it: asset scale / 2.
    static void SetPixelsPerUnit(float _pixelsPerUnit);
    static float GetPixelsPerUnit();
    // Where regions are looked up; null takes the running application's manager.
    static void SetAssetManager(AssetManager* _manager);
    static AssetManager* GetAssetManager();

    // The stored picture in atlas pixels; game code may narrow texelRight and
    // then call UpdateUVs (true).
    uint16_t m_texelLeft = 0;
    uint16_t m_texelTop = 0;
    uint16_t m_texelRight = 0;
    uint16_t m_texelBottom = 0;

protected:
    // The texture of a resolved region whose picture lies inside it; a region
    // whose id is loaded but whose texture is missing stops the program.
    Texture* GetDrawTexture();
    void ComputeTrimmedQuad();
    // Queues the four corners with the drawer's colours and coordinates.
    void QueueQuad(Texture* _texture);
    bool HasArea() const { return m_x1 - m_x0 > 0.0f && m_y1 - m_y0 > 0.0f; }

    TextureRegion* m_pRegion = nullptr;
    uint32_t m_regionId;
    float m_cullRight;
    float m_cullBottom;
    float m_cullLeft;
    float m_cullTop;
    float m_quad[4] = {};
    int16_t m_edgeInsetX;
    int16_t m_edgeInsetY;
    bool m_uvValid = false;
    bool m_trimValid = false;
    Vec2 m_uvInsetMax{0.0f, 0.0f};
    Vec2 m_uvInsetMin{0.0f, 0.0f};
    Vec2 m_corners[4];
    Vec2 m_uvs[4];
};

// A sprite for a timeline layer's graphic (unscaled animation packs), sized to
// the layer's width and height when it has them.
TextureDrawer* CreateFlashLayerSprite(const FlashAnimationLayer& _layer);

} // namespace Kelvane::Engine
