/*
 * Draws one owned texture as a single quad over a local rectangle. The loaders decode bytes and
 * hand the result to SetTexture, which frees the old texture, and FitToTexture may then resize the
 * rectangle to the picture; ShowPixels refills the held texture in place instead. The rectangle is
 * stored beside the node's extents, so a change to one must consider the other: SetExtents sets
 * both alike, while SetSize lets them differ. Draw needs both a texture and extents.
 */
#include "engine/Drawers/TextureDrawerImage.h"

#include "engine/Collections/ByteArray.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/Texture.h"
#include "engine/IO/File.h"

namespace Kelvane::Engine {

namespace {

// The whole texture, top-left, top-right, bottom-left, bottom-right.
const Vec2 kFullTexture[4] = {Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f)};

} // namespace

TextureDrawerImage::TextureDrawerImage(float _x, float _y, float _width, float _height)
    : m_x(_x), m_y(_y), m_width(_width), m_height(_height)
{
    for (Colour& colour : m_colours)
        colour = Colour::White();
    Node::SetExtents(Rect{_x, _y, _x + _width, _y + _height});
}

TextureDrawerImage::TextureDrawerImage(const String& _path, int32_t _type)
{
    for (Colour& colour : m_colours)
        colour = Colour::White();
    if (_type == kFileJPEG || _type == kFilePNG)
        LoadFromFile(_path);
    else if (_type == kFileWebP)
        LoadWebPFile(_path);
}

TextureDrawerImage::~TextureDrawerImage()
{
    delete m_pTexture;
}

void TextureDrawerImage::SetTexture(Texture* _texture)
{
    // Handing back the texture already held must not free it, as the same pointer is stored again
    // below.
    if (_texture != m_pTexture)
        delete m_pTexture;
    m_pTexture = _texture;
}

void TextureDrawerImage::FitToTexture()
{
    // A failed load ends here, so the previous rectangle survives.
    if (m_pTexture == nullptr)
        return;
    m_width = m_pTexture->GetInfo().GetWidth();
    m_height = m_pTexture->GetInfo().GetHeight();
    m_x = -m_width / 2.0f;
    m_y = -m_height / 2.0f;
    Node::SetExtents(GetRect());
}

void TextureDrawerImage::LoadFromFile(const String& _path)
{
    ByteArray* bytes = File(_path).ReadAll();
    if (bytes != nullptr)
        LoadFromData(_path, *bytes, true);
    delete bytes;
}

void TextureDrawerImage::LoadWebPFile(const String& _path)
{
    ByteArray* bytes = File(_path).ReadAll();
    SetTexture(bytes != nullptr ? Texture::FromWebP(_path, *bytes, nullptr, true) : nullptr);
    delete bytes;
    FitToTexture();
}

void TextureDrawerImage::LoadFromData(const String& _name, const ByteArray& _bytes, bool _setSize)
{
    // The old texture goes before the new one is decoded, so the two are never held together and a
    // failed decode leaves none.
    SetTexture(nullptr);
    Texture* texture = Texture::FromJPEG(_name, _bytes, nullptr, true);
    if (texture == nullptr)
        texture = Texture::FromPNG(_name, _bytes, nullptr);
    SetTexture(texture);
    if (_setSize)
        FitToTexture();
}

void TextureDrawerImage::LoadFromBytes(const String& _name, const uint8_t* _bytes, size_t _length, bool _setSize)
{
    SetTexture(nullptr);
    ByteArray bytes;
    bytes.Grow(uint32_t(_length));
    for (size_t i = 0; i < _length; ++i)
        bytes[uint32_t(i)] = _bytes[i];
    Texture* texture = nullptr;
    // The bytes choose the decoder, whatever the name says; data that is neither format leaves the
    // pointer null.
    if (Texture::IsJPEG(bytes.GetItems(), bytes.GetCount()))
        texture = Texture::FromJPEG(_name, bytes, nullptr, true);
    if (texture == nullptr && Texture::IsPNG(bytes.GetItems(), bytes.GetCount()))
        texture = Texture::FromPNG(_name, bytes, nullptr);
    SetTexture(texture);
    if (_setSize)
        FitToTexture();
}

void TextureDrawerImage::ReleaseTexture()
{
    SetTexture(nullptr);
}

void TextureDrawerImage::ShowPixels(int32_t _width, int32_t _height, const uint8_t* _rgba)
{
    if (m_pTexture == nullptr)
        m_pTexture = new Texture();
    m_pTexture->UploadRGBA(_width, _height, _rgba);
}

// The node's extents become the centred box (through SetExtents); the drawn
// rectangle keeps its corner and takes the new size.
void TextureDrawerImage::SetSize(const Vec2& _size)
{
    // Node::SetSize calls back into SetExtents, which overwrites the corner with that of the
    // centred box, so the corner is saved here and put back afterwards.
    const float x = m_x;
    const float y = m_y;
    Node::SetSize(_size);
    m_x = x;
    m_y = y;
    m_width = _size.x;
    m_height = _size.y;
}

void TextureDrawerImage::SetExtents(const Rect& _rect)
{
    Node::SetExtents(_rect);
    m_x = _rect.minX;
    m_y = _rect.minY;
    m_width = _rect.maxX - _rect.minX;
    m_height = _rect.maxY - _rect.minY;
}

void TextureDrawerImage::ScaleToFill(const Vec2& _target)
{
    const float kx = _target.x / m_width;
    const float ky = _target.y / m_height;
    // The larger ratio covers the box on both axes. A 40 x 20 picture at (0, 0) with a 60 x 60
    // target has ratios 1.5 and 3, so it becomes 120 x 60 from (-40, -20) to (80, 40), still
    // centred on (20, 10). Neither side may be zero, as both are divisors.
    const float k = kx > ky ? kx : ky;
    const Vec2 size(m_width, m_height);
    const Vec2 topLeft = Vec2(m_x, m_y) - (size * k - size) / 2.0f;
    const Vec2 bottomRight = topLeft + size * k;
    SetExtents(Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
}

void TextureDrawerImage::Draw()
{
    if (m_pTexture == nullptr)
        return;
    // The remembered alpha starts at -1, so the first draw writes the colours for any alpha from 0
    // to 1. The product is truncated: 0.5 gives 127.
    if (s_drawAlpha != m_renderAlpha) {
        m_renderAlpha = s_drawAlpha;
        for (Colour& colour : m_colours)
            colour.a = uint8_t(int32_t(s_drawAlpha * 255.0f));
    }
    if (GetExtents() == nullptr)
        return;
    const Mtx44& m = GetWorldTransform();
    const Vec2 corners[4] = {m.TransformPoint(Vec2(m_x, m_y)), m.TransformPoint(Vec2(m_x + m_width, m_y)),
                             m.TransformPoint(Vec2(m_x, m_y + m_height)),
                             m.TransformPoint(Vec2(m_x + m_width, m_y + m_height))};
    // A negative scale can swap the two opposite corners, hence the smaller and larger of each
    // pair below.
    const Vec2& a = corners[0];
    const Vec2& b = corners[3];
    const float width = GetScreenWidth();
    const float height = GetScreenHeight();
    if ((a.x < b.x ? a.x : b.x) > width || (a.y < b.y ? a.y : b.y) > height || (a.x > b.x ? a.x : b.x) < 0.0f
        || (a.y > b.y ? a.y : b.y) < 0.0f)
        return;
    DrawCall::AddQuad(m_pTexture->GetMaterial(m_materialIndex), m[11], m_colours, kFullTexture, corners);
}

TextureDrawerImageDelayed::TextureDrawerImageDelayed(float _x, float _y, float _width, float _height)
    : TextureDrawerImage(_x, _y, _width, _height)
{
}

void TextureDrawerImageDelayed::Draw()
{
    // Fired before the visibility and texture tests, so listeners hear of a draw that shows
    // nothing, and a texture set by a listener is used in this same call.
    m_drawn.Fire();
    if (IsVisible())
        TextureDrawerImage::Draw();
}

void TextureDrawerImageDelayed::OnNotify(Object* /*_sender*/)
{
    m_notified.Fire();
}

} // namespace Kelvane::Engine
