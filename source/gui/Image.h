#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/gui/Widget.h"

#include <cstdint>

namespace Kelvane::Engine {
class TextureDrawer;
class ValueF32;
}

namespace Kelvane::Fizzgrove {

// Shows one texture region of the packs through a drawer child: scaled,
// mirrored, stretched to a size.
class Image : public Widget {
    KELVANE_CLASS(Image, Widget)

public:
    // Unnamed, the region's own size.
    explicit Image(uint32_t _textureId);
    // As a layout makes it. A size of (0, 0) keeps the region's own size (times
    // the scale); stretching draws with a nine-slice drawer.
    Image(const Engine::String& _name, const Engine::Vec2& _position, const Engine::Vec2& _scale, uint32_t _textureId,
          const Engine::Vec2& _size, bool _flipV, bool _flipH, bool _stretch);

    void SetSize(const Engine::Vec2& _size) override;
    Engine::Rect GetContentRect() override { return m_rect; }

    void SetRect(const Engine::Rect& _rect);
    void SetTexture(uint32_t _textureId, bool _resize);
    Engine::TextureDrawer* GetDrawer() const { return m_drawer; }
    // A cropper under the drawer with its four insets, all 0.
    void EnableCropping();
    // The image loses that many region pixels at its right edge (its bottom edge
    // for a region stored turned); fill bars show a fraction this way.
    void SetCropRight(float _pixels);
    bool IsCropping() const { return m_cropMaxX.Get() != nullptr; }

private:
    void SetRectAndExtents(const Engine::Rect& _rect);

    Engine::SharedPtr<Engine::ValueF32> m_cropMinX;
    Engine::SharedPtr<Engine::ValueF32> m_cropMinY;
    Engine::SharedPtr<Engine::ValueF32> m_cropMaxX;
    Engine::SharedPtr<Engine::ValueF32> m_cropMaxY;
    Engine::TextureDrawer* m_drawer;
    Engine::Rect m_rect{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace Kelvane::Fizzgrove
