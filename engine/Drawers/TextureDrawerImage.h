#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/String.h"
#include "engine/Scenegraph/Node.h"

#include <cstddef>
#include <cstdint>

namespace Kelvane::Engine {

class ByteArray;
class Texture;

// Shows one whole texture that it owns, made at run time from an image file or
// from JPEG, PNG or WebP bytes (downloaded pictures, icons, avatars).
class TextureDrawerImage : public Node {
    KELVANE_CLASS(TextureDrawerImage, Node)

public:
    enum eFileType : int32_t { kFileJPEG = 0, kFilePNG = 1, kFileWebP = 2 };

    TextureDrawerImage(float _x, float _y, float _width, float _height);
    // Types 0 and 1 try JPEG then PNG; 2 reads WebP; others load nothing.
    TextureDrawerImage(const String& _path, int32_t _type);
    ~TextureDrawerImage() override;

    // Each replaces the texture; on success the rectangle is the picture's size
    // centred on the origin. Bytes that decode to nothing leave no texture and
    // the rectangle as it was.
    void LoadFromFile(const String& _path);
    void LoadWebPFile(const String& _path);
    void LoadFromData(const String& _name, const ByteArray& _bytes, bool _setSize);
    void LoadFromBytes(const String& _name, const uint8_t* _bytes, size_t _length, bool _setSize);
    void ReleaseTexture();
    // Shows RGBA pixels (a movie's picture) in the texture, made or re-uploaded; the rectangle stays.
    void ShowPixels(int32_t _width, int32_t _height, const uint8_t* _rgba);

    void SetSize(const Vec2& _size) override;
    void SetExtents(const Rect& _rect) override;
    // Grows the picture about its centre until it covers the target box.
    void ScaleToFill(const Vec2& _target);
    void Draw() override;

    Texture* GetTexture() const { return m_pTexture; }
    Rect GetRect() const { return Rect{m_x, m_y, m_x + m_width, m_y + m_height}; }

private:
    void SetTexture(Texture* _texture);
    void FitToTexture();

    Texture* m_pTexture = nullptr;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_renderAlpha = -1.0f;
    uint32_t m_materialIndex = 1;
    Colour m_colours[4];
};

// An image drawer for pictures fetched only once they come on screen: the owner
// listens to drawn, fetches the picture and fills the drawer.
class TextureDrawerImageDelayed : public TextureDrawerImage {
    KELVANE_CLASS(TextureDrawerImageDelayed, TextureDrawerImage)

public:
    TextureDrawerImageDelayed(float _x, float _y, float _width, float _height);
    void Draw() override;
    // Fires notified.
    void OnNotify(Object* _sender) override;

    EventChannel m_drawn;
    EventChannel m_notified;
};

} // namespace Kelvane::Engine
