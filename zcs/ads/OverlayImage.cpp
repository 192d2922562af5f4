/*
 * Draws an overlay picture with a coloured face to stand in for it, and a text label made through
 * the AdsUtils hooks. setImage leaves just one of picture and face visible, and setRect sizes
 * both, so a swap needs no new layout. The label exists only after setText has made it, and
 * setCentre keeps no position for later, so the text has to come first.
 */
#include "zcs/ads/OverlayImage.h"

#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/IO/FileUtils.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "zcs/ads/AdsUtils.h"

namespace zcs::ads {

OverlayImage::OverlayImage(const Kelvane::Engine::Colour& _fallback)
    : m_picture(new Kelvane::Engine::TextureDrawerImage(0.0f, 0.0f, 1.0f, 1.0f)),
      m_face(new Kelvane::Engine::ColouredQuad(_fallback))
{
    AddChild(m_picture);
    AddChild(m_face);
    m_picture->SetVisible(false);
}

std::string OverlayImage::picturePath(const std::string& _name)
{
    for (const char* scale : {"4", "2"}) {
        const std::string path = std::string("images/x") + scale + "/ads/" + _name + ".webp";
        if (Kelvane::Engine::FileUtils::FileExists(path))
            return path;
    }
    // Returned even though the file is missing; setImage then finds nothing there and shows the
    // face.
    return "images/x2/ads/" + _name + ".webp";
}

void OverlayImage::setImage(const std::string& _name)
{
    if (_name == m_name)
        return;
    m_name = _name;
    const std::string path = picturePath(_name);
    if (Kelvane::Engine::FileUtils::FileExists(path))
        m_picture->LoadWebPFile(Kelvane::Engine::String(path.c_str()));
    else
        m_picture->ReleaseTexture();
    // The texture decides, not the file's existence.
    const bool loaded = m_picture->GetTexture() != nullptr;
    m_picture->SetVisible(loaded);
    m_face->SetVisible(!loaded);
}

void OverlayImage::setRect(const Kelvane::Engine::Rect& _pixels)
{
    m_picture->SetExtents(_pixels);
    m_face->SetRect(_pixels.minX, _pixels.minY, _pixels.maxX, _pixels.maxY);
}

void OverlayText::setText(const std::string& _text)
{
    // A text that is not empty is tried again while there is no label, so it appears once the
    // hooks are set.
    if (_text == m_text && (m_label != nullptr || _text.empty()))
        return;
    m_text = _text;
    const AdsUtils::LabelHooks& hooks = AdsUtils::getLabelHooks();
    if (m_label == nullptr && hooks.make) {
        m_label = hooks.make(_text, m_size);
        AddChild(m_label);
    } else if (m_label != nullptr && hooks.setText) {
        hooks.setText(m_label, _text);
    }
}

void OverlayText::setCentre(const Kelvane::Engine::Vec2& _pixels)
{
    if (m_label != nullptr)
        m_label->SetPosition(_pixels);
}

} // namespace zcs::ads
