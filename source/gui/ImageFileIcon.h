#pragma once
#include "engine/Core/Colour.h"
#include "source/gui/Widget.h"

#include <cstdint>

namespace Kelvane::Engine {
class Texture;
}

namespace Kelvane::Fizzgrove {

// A picture read from an image file at run time (WebP or PNG): drawn as one
// quad over its extents, loaded on its first draw on screen and not wholly faded
// out, and able to cover a box while keeping the picture's aspect.
class ImageFileIcon : public Widget {
    KELVANE_CLASS(ImageFileIcon, Widget)

public:
    enum eLoadState : int32_t { kNotLoaded = 0, kTried = 1, kLoadedPNG = 2 };

    explicit ImageFileIcon(const Engine::String& _name = Engine::String());
    ~ImageFileIcon() override;

    // Drops the current picture; the new file loads on the next draw.
    void SetFile(const Engine::String& _path, bool _webP, int32_t _scaleIndex);
    void SetColour(const Engine::Colour& _colour);
    // Covers the box keeping the aspect; waits for the picture when not loaded.
    void FitSize(const Engine::Vec2& _box);
    void SetCulling(bool _cull) { m_cull = _cull; }
    bool Update() override;
    void Draw() override;

    Engine::Texture* GetTexture() const { return m_texture; }
    int32_t GetLoadState() const { return m_loadState; }
    const Engine::String& GetPath() const { return m_path; }
    bool IsWebP() const { return m_webP; }
    int32_t GetScaleIndex() const { return m_scaleIndex; }

private:
    void Load();

    Engine::Texture* m_texture = nullptr;
    float m_lastAlpha = 1.0f;
    Engine::Rect m_screenBox;
    int32_t m_loadState = kNotLoaded;
    bool m_cull = true;
    bool m_sizePending = false;
    Engine::Vec2 m_wantedSize{0.0f, 0.0f};
    Engine::Colour m_colours[4];
    bool m_webP = false;
    int32_t m_scaleIndex = 0;
    Engine::String m_path;
};

} // namespace Kelvane::Fizzgrove
