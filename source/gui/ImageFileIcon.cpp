/*
 * Draws a picture read from a file of its own, loading it as late as it can. SetFile only records
 * the path; Draw reads the picture once the icon has visible alpha, an area and a place on the
 * screen. FitSize may come before that: the wanted box is then kept, and the first Update after
 * the load applies it.
 */
#include "source/gui/ImageFileIcon.h"

#include "engine/Collections/ByteArray.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/Texture.h"
#include "engine/IO/File.h"
#include "engine/Scenegraph/NodeExtents.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

using Engine::Rect;
using Engine::Vec2;

namespace {

// The whole texture at the corners: top-left, top-right, bottom-left, bottom-right.
const Vec2 kUnitUVs[4] = {Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f)};
constexpr uint32_t kIconMaterial = 1;

} // namespace

ImageFileIcon::ImageFileIcon(const Engine::String& _name)
    : Widget(_name),
      m_screenBox{0.0f, 0.0f, float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight())}
{
    SetColour(Engine::Colour(uint32_t(0xFFFFFFFF)));
}

ImageFileIcon::~ImageFileIcon()
{
    delete m_texture;
}

void ImageFileIcon::SetFile(const Engine::String& _path, bool _webP, int32_t _scaleIndex)
{
    m_path = _path;
    m_webP = _webP;
    // The old picture goes at once, and the null pointer is what makes a later Draw load the new
    // file.
    delete m_texture;
    m_texture = nullptr;
    m_loadState = kNotLoaded;
    m_scaleIndex = _scaleIndex;
}

void ImageFileIcon::SetColour(const Engine::Colour& _colour)
{
    for (Engine::Colour& colour : m_colours)
        colour = _colour;
}

// Takes the larger factor, so the picture covers the box and keeps its shape: 200 x 100 in a box
// of 100 x 100 has factors 0.5 and 1 and stays 200 x 100, wider than the box.
void ImageFileIcon::FitSize(const Vec2& _box)
{
    m_wantedSize = _box;
    if (!m_texture) {
        m_sizePending = true;
        return;
    }
    const float width = float(m_texture->GetInfo().GetWidth());
    const float height = float(m_texture->GetInfo().GetHeight());
    const float factor = std::max(_box.x / width, _box.y / height);
    SetSize(Vec2(width * factor, height * factor));
}

bool ImageFileIcon::Update()
{
    // Draw loads the texture but does not resize, so a waiting fit is done here, once.
    if (m_texture && m_sizePending) {
        m_sizePending = false;
        FitSize(m_wantedSize);
    }
    return true;
}

void ImageFileIcon::Load()
{
    m_loadState = kTried;
    // The bytes belong to this method and are deleted after decoding, whether or not that gave a
    // texture.
    Engine::ByteArray* bytes = Engine::File(m_path).ReadAll();
    if (!bytes)
        return;
    m_texture = m_webP ? Engine::Texture::FromWebP(m_path, *bytes, nullptr, true)
                       : Engine::Texture::FromPNG(m_path, *bytes, nullptr);
    delete bytes;
    if (m_texture && !m_webP)
        m_loadState = kLoadedPNG;
}

void ImageFileIcon::Draw()
{
    // Written only when the draw alpha changes, and to all four corners alike, so the test of the
    // first one below speaks for the whole quad. An alpha of 0.5 becomes 127.
    if (s_drawAlpha != m_lastAlpha) {
        m_lastAlpha = s_drawAlpha;
        for (Engine::Colour& colour : m_colours)
            colour.a = uint8_t(int32_t(s_drawAlpha * 255.0f));
    }
    // Wholly faded out it would change no pixel: a screen fading in draws its first frame so,
    // and the picture is read when it begins to show. A fit waiting for the picture still
    // loads it, so that the first frame it shows in has its size.
    if (m_colours[0].a == 0 && !m_sizePending)
        return;
    const Rect* rect = Engine::RectOf(GetExtents());
    if (!rect)
        return;
    const Rect& box = *rect;
    if (box.maxX - box.minX <= 0.0f || box.maxY - box.minY <= 0.0f)
        return;
    const Engine::Mtx44& world = GetWorldTransform();
    // Same corner order as kUnitUVs, which pairs each corner with its texture coordinate by index.
    const Vec2 corners[4] = {world.TransformPoint(Vec2(box.minX, box.minY)),
                             world.TransformPoint(Vec2(box.maxX, box.minY)),
                             world.TransformPoint(Vec2(box.minX, box.maxY)),
                             world.TransformPoint(Vec2(box.maxX, box.maxY))};
    if (m_cull) {
        // Opposite corners may come in either order when the icon is mirrored, hence the min and
        // max.
        const Vec2& a = corners[0];
        const Vec2& b = corners[3];
        if (std::min(a.x, b.x) > m_screenBox.maxX || std::max(a.x, b.x) < m_screenBox.minX ||
            std::min(a.y, b.y) > m_screenBox.maxY || std::max(a.y, b.y) < m_screenBox.minY)
            return;
    }
    // Comes after the culling test, so with culling on, an icon off the screen costs no file read.
    if (!m_texture)
        Load();
    if (!m_texture)
        return; // the next draw tries again
    Engine::DrawCall::AddQuad(m_texture->GetMaterial(kIconMaterial), world[11], m_colours, kUnitUVs, corners);
}

} // namespace Kelvane::Fizzgrove
