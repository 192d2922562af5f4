#pragma once
#include "engine/Core/Colour.h"
#include "engine/Scenegraph/Node.h"

#include <string>

namespace Kelvane::Engine {
class ColouredQuad;
class TextureDrawerImage;
} // namespace Kelvane::Engine

namespace zcs::ads {

// A frame in points.
struct Frame {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool operator==(const Frame&) const = default;
    bool contains(double _x, double _y) const { return _x >= x && _x < x + width && _y >= y && _y < y + height; }
};

// One named picture of the ads' controls (a row of the asset registry under images/x<scale>/ads/),
// drawn into a rectangle of screen pixels; a plain face of the fallback colour stands in while the
// picture cannot be read.
class OverlayImage : public Kelvane::Engine::Node {
    KELVANE_CLASS(OverlayImage, Kelvane::Engine::Node)

public:
    explicit OverlayImage(const Kelvane::Engine::Colour& _fallback);

    // Loads the picture when the name changes.
    void setImage(const std::string& _name);
    const std::string& getImage() const { return m_name; }
    void setRect(const Kelvane::Engine::Rect& _pixels);

    // The bundle path of a named picture: the largest scale present, else the x2 path.
    static std::string picturePath(const std::string& _name);

private:
    std::string m_name;
    Kelvane::Engine::TextureDrawerImage* m_picture;
    Kelvane::Engine::ColouredQuad* m_face;
};

// A label of the ads: its text kept here, drawn by a text node of the game's toolkit (made through
// AdsUtils' label hooks when there are any) centred where it is placed.
class OverlayText : public Kelvane::Engine::Node {
    KELVANE_CLASS(OverlayText, Kelvane::Engine::Node)

public:
    // _size: 0 (small) to 3 (large).
    explicit OverlayText(int32_t _size) : m_size(_size) {}

    void setText(const std::string& _text);
    const std::string& getText() const { return m_text; }
    // The centre in screen pixels.
    void setCentre(const Kelvane::Engine::Vec2& _pixels);
    // The toolkit's node, null until a text was set with the hooks in place.
    Kelvane::Engine::Node* getLabel() const { return m_label; }

private:
    int32_t m_size;
    std::string m_text;
    Kelvane::Engine::Node* m_label = nullptr;
};

} // namespace zcs::ads
