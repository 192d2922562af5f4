#include "source/application/tests/ScreenFaults.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Graphics/Font.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/Graphics/GlyphBuffer.h"
#include "engine/Graphics/TextLayout.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Scenegraph/NodeExtents.h"
#include "engine/Scenegraph/Window.h"
#include "source/game/Characters/CharacterFlashPlayerNode.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/gui/spine/SpineText.h"
#include "source/state/SignInFlow.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <regex>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace Kelvane::Fizzgrove::Testing {

namespace {

// Layout pixels a box may pass its bound by: the fonts' own side bearings and rounding.
constexpr float kSlack = 2.0f;
// Pixels a text's drawn glyphs may pass the edge of the plate they stand on: the glyphs are
// measured by their own bitmaps, so only a placement's rounding is left.
constexpr float kInkSlack = 0.5f;
// Pixels of a nine-slice frame's edge its outline takes (the dark line our frames' art draws
// round a tile or a panel): a text on the frame keeps inside it.
constexpr float kFrameOutline = 2.0f;
// Pixels of clear space two texts of one screen keep between them side by side, so a player
// reads them apart.
constexpr float kTextGap = 4.0f;
// Pixels a text's middle may lie from its button's middle, up or down, before it reads as off
// centre.
constexpr float kCentreSlack = 3.0f;
// The largest side of an icon: a picture larger than that with nothing on it is an empty frame.
constexpr float kIconSize = 64.0f;
// Frames a close may take to slide its screen out before it counts as not closing.
constexpr int kCloseFrames = 600;
constexpr const char* kCloseNames[] = {"button_close", "close_button", "button_back", "back_button", "backButton",
                                       "BackButton"};

struct Box {
    float minX, minY, maxX, maxY;
};

struct Shown {
    Widget* widget;
    Box box;

    struct List {
        std::vector<Shown> labels;
        std::vector<Shown> buttons;
        std::vector<Shown> pictures;
        // Labels only partly inside the view of the scroll pane they are in.
        std::vector<Shown> cut;
        // Labels of a skeleton's text slot that run out of the slot's frame, with the frame.
        std::vector<std::pair<Shown, Box>> unframed;
        // Characters (a bird on a popup) by the pictures their layers draw.
        std::vector<std::pair<Engine::Node*, Box>> characters;
    };
};

std::string Describe(const Box& _box)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%.0f, %.0f)-(%.0f, %.0f)", _box.minX, _box.minY, _box.maxX, _box.maxY);
    return text;
}

std::string Named(Widget* _widget)
{
    if (auto* label = dynamic_cast<TextLabel*>(_widget))
        return "label " + std::string(_widget->GetName().CStr()) + " \"" + label->GetShownText().CStr() + "\"";
    return std::string(_widget->GetClass()->GetName().CStr()) + " " + _widget->GetName().CStr();
}

// _rect of _node in canvas pixels (the bounding box of its transformed corners).
Box CanvasBox(Engine::Node& _node, const Engine::Rect& _rect)
{
    const Engine::Mtx44& world = _node.GetWorldTransform();
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Engine::Vec2& corner : {Engine::Vec2(_rect.minX, _rect.minY), Engine::Vec2(_rect.maxX, _rect.minY),
                                       Engine::Vec2(_rect.minX, _rect.maxY), Engine::Vec2(_rect.maxX, _rect.maxY)}) {
        const Engine::Vec2 p = world.TransformPoint(corner);
        box = Box{std::min(box.minX, p.x), std::min(box.minY, p.y), std::max(box.maxX, p.x), std::max(box.maxY, p.y)};
    }
    return box;
}

// The drawn glyphs of _label in canvas pixels, descenders and all; its measured size where it
// has no geometry.
Box InkBox(TextLabel& _label)
{
    const Engine::GlyphBuffer* glyphs = _label.GetTextGeometry();
    Engine::Rect ink{1e9f, 1e9f, -1e9f, -1e9f};
    for (uint32_t i = 0; glyphs != nullptr && i + 4 <= glyphs->GetDrawCount(); i += 4) {
        const Engine::Vec2& topLeft = glyphs->GetPositions()[i];
        const Engine::Vec2& bottomRight = glyphs->GetPositions()[i + 3];
        // A space draws nothing.
        if (bottomRight.x <= topLeft.x || bottomRight.y <= topLeft.y)
            continue;
        ink = Engine::Rect{std::min(ink.minX, topLeft.x), std::min(ink.minY, topLeft.y), std::max(ink.maxX, bottomRight.x),
                           std::max(ink.maxY, bottomRight.y)};
    }
    if (ink.maxX < ink.minX)
        ink = Engine::Rect{0.0f, 0.0f, _label.GetSize().x, _label.GetSize().y};
    return CanvasBox(_label, ink);
}

// The middle of _label's lines from the top of its tallest letter to its last baseline, in
// canvas pixels: what a reader takes for a text's middle, descenders left out.
float TextMiddleY(TextLabel& _label)
{
    const Engine::Font* font = Engine::FindFont(_label.GetFontId());
    const Engine::GlyphBuffer* glyphs = _label.GetTextGeometry();
    const Engine::Glyph* zero = font != nullptr ? font->GetGlyph('0') : nullptr;
    if (zero == nullptr || glyphs == nullptr) {
        const Box box = InkBox(_label);
        return (box.minY + box.maxY) / 2.0f;
    }
    float top = 1e9f;
    for (uint32_t i = 0; i + 4 <= glyphs->GetDrawCount(); i += 4) {
        if (glyphs->GetPositions()[i + 3].y > glyphs->GetPositions()[i].y)
            top = std::min(top, glyphs->GetPositions()[i].y);
    }
    const std::string shown = _label.GetShownText().CStr();
    const float breaks = float(std::count(shown.begin(), shown.end(), '\n'));
    const float baseline = breaks * float(Engine::LineAdvance(*font)) + float(zero->yOffset + zero->height);
    const Engine::Mtx44& world = _label.GetWorldTransform();
    return (world.TransformPoint(Engine::Vec2(0.0f, top)).y + world.TransformPoint(Engine::Vec2(0.0f, baseline)).y) / 2.0f;
}

bool HasArea(const Box& _box)
{
    return _box.maxX - _box.minX > 0.5f && _box.maxY - _box.minY > 0.5f;
}

bool Inside(const Box& _inner, const Box& _outer, float _slack = kSlack)
{
    return _inner.minX >= _outer.minX - _slack && _inner.maxX <= _outer.maxX + _slack
           && _inner.minY >= _outer.minY - _slack && _inner.maxY <= _outer.maxY + _slack;
}

float Area(const Box& _box)
{
    return std::max(_box.maxX - _box.minX, 0.0f) * std::max(_box.maxY - _box.minY, 0.0f);
}

bool Overlap(const Box& _a, const Box& _b)
{
    return std::min(_a.maxX, _b.maxX) - std::max(_a.minX, _b.minX) > kSlack
           && std::min(_a.maxY, _b.maxY) - std::max(_a.minY, _b.minY) > kSlack;
}

// Two texts that run together: they overlap, or stand on one line closer than the gap.
bool Crowded(const Box& _a, const Box& _b)
{
    const float across = std::max(_a.minX, _b.minX) - std::min(_a.maxX, _b.maxX);
    const float down = std::min(_a.maxY, _b.maxY) - std::max(_a.minY, _b.minY);
    return Overlap(_a, _b) || (down > kSlack && across < kTextGap);
}

// _node is _ancestor or lies under it: a button's own text beside its face is the button's.
bool IsUnder(const Engine::Node& _node, const Engine::Node& _ancestor)
{
    for (const Engine::Node* walk = &_node; walk != nullptr; walk = walk->GetParent())
        if (walk == &_ancestor)
            return true;
    return false;
}

// _a overlaps _b or comes closer to it than the gap.
bool Near(const Box& _a, const Box& _b)
{
    const float across = std::max(_a.minX, _b.minX) - std::min(_a.maxX, _b.maxX);
    const float down = std::max(_a.minY, _b.minY) - std::min(_a.maxY, _b.maxY);
    return across < kTextGap && down < kTextGap;
}

// One text drawn exactly over the same text (a page's close under its menu's) reads as one.
bool Twins(const Shown& _a, const Shown& _b)
{
    const auto* a = dynamic_cast<TextLabel*>(_a.widget);
    const auto* b = dynamic_cast<TextLabel*>(_b.widget);
    return a != nullptr && b != nullptr && a->GetShownText() == b->GetShownText()
           && std::abs(_a.box.minX - _b.box.minX) < 1.0f && std::abs(_a.box.minY - _b.box.minY) < 1.0f
           && std::abs(_a.box.maxX - _b.box.maxX) < 1.0f && std::abs(_a.box.maxY - _b.box.maxY) < 1.0f;
}

// A picture the widget draws: a loaded texture under it.
bool DrawsPicture(Engine::Node& _node)
{
    if (auto* drawer = dynamic_cast<Engine::TextureDrawer*>(&_node); drawer != nullptr && drawer->GetTextureId() != 0)
        return true;
    for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (child->IsVisible() && DrawsPicture(*child))
            return true;
    }
    return false;
}

bool ShowsText(Engine::Node& _node)
{
    if (auto* label = dynamic_cast<TextLabel*>(&_node); label != nullptr && !label->GetShownText().IsEmpty())
        return true;
    for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (child->IsVisible() && ShowsText(*child))
            return true;
    }
    return false;
}

// The part of _box inside _clip.
Box Within(const Box& _box, const Box& _clip)
{
    return Box{std::max(_box.minX, _clip.minX), std::max(_box.minY, _clip.minY), std::min(_box.maxX, _clip.maxX),
               std::min(_box.maxY, _clip.maxY)};
}

// Grows _box over the pictures drawn under _node: a character's layers as they stand this frame.
void AddDrawnPictures(Engine::Node& _node, Box& _box)
{
    if (!_node.IsVisible() || _node.GetAlpha() <= 0.0f)
        return;
    if (auto* sprite = dynamic_cast<Engine::TextureDrawer*>(&_node);
        sprite != nullptr && sprite->GetTextureId() != 0 && sprite->GetCornerColour(0).a > 0) {
        const Box drawn = CanvasBox(*sprite, sprite->GetRect());
        _box = Box{std::min(_box.minX, drawn.minX), std::min(_box.minY, drawn.minY), std::max(_box.maxX, drawn.maxX),
                   std::max(_box.maxY, drawn.maxY)};
    }
    for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        AddDrawnPictures(*child, _box);
}

// A nine-slice frame (a tile, a panel) draws its outline inside its box.
bool IsFrame(Engine::Node& _picture)
{
    if (auto* drawer = dynamic_cast<Engine::TextureDrawer*>(&_picture); drawer != nullptr && drawer->GetTextureId() != 0) {
        const Engine::TextureRegion* region = drawer->GetRegion();
        return region != nullptr && region->HasBorders();
    }
    for (Engine::Node* child = _picture.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (child->IsVisible() && IsFrame(*child))
            return true;
    }
    return false;
}

// _label stands on _plate (a picture that is its parent or its sibling) when most of its
// glyphs do: it then belongs wholly on it.
bool StandsOn(const Shown& _label, const Shown& _plate)
{
    const Engine::Node* parent = _label.widget->GetParent();
    return (_plate.widget == parent || (parent != nullptr && _plate.widget->GetParent() == parent))
           && Area(Within(_label.box, _plate.box)) * 2.0f > Area(_label.box);
}

// The visible labels, buttons and pictures under _node. A scroll pane shows its rows through its
// view: a row scrolled out of it is not seen, and a label the view's edge cuts is a fault.
void Collect(Engine::Node& _node, const Box& _clip, Shown::List& _shown)
{
    for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (!child->IsVisible() || child->GetAlpha() <= 0.0f)
            continue;
        if (auto* pane = dynamic_cast<ScrollPane*>(child)) {
            if (const Engine::Rect* view = Engine::RectOf(pane->GetExtents()))
                Collect(*pane, CanvasBox(*pane, *view), _shown);
            continue;
        }
        if (auto* character = dynamic_cast<CharacterFlashPlayerNode*>(child)) {
            Box drawn{1e9f, 1e9f, -1e9f, -1e9f};
            AddDrawnPictures(*character, drawn);
            if (HasArea(drawn) && Overlap(drawn, _clip))
                _shown.characters.push_back({character, Within(drawn, _clip)});
            continue;
        }
        // A skeleton's text slot frames its lines: one that leaves it stands over what the
        // skeleton draws around the slot (a title off its ribbon). The fit sizes a line by its
        // measured height, which leaves descenders out.
        if (auto* text = dynamic_cast<SpineText*>(child)) {
            if (const Engine::Rect* frame = Engine::RectOf(text->GetExtents())) {
                const Box box = CanvasBox(*text, *frame);
                for (TextLabel* line : text->GetLines()) {
                    const Box measured = CanvasBox(*line, Engine::Rect{0.0f, 0.0f, line->GetSize().x, line->GetSize().y});
                    if (line->IsVisible() && !line->GetShownText().IsEmpty() && !Inside(measured, box))
                        _shown.unframed.push_back({{line, measured}, box});
                }
            }
        }
        Box box{};
        std::vector<Shown>* list = nullptr;
        if (auto* label = dynamic_cast<TextLabel*>(child)) {
            if (!label->GetShownText().IsEmpty()) {
                box = InkBox(*label);
                list = &_shown.labels;
            }
        } else if (auto* button = dynamic_cast<Button*>(child)) {
            box = CanvasBox(*button, button->GetContentRect());
            list = &_shown.buttons;
        } else if (auto* image = dynamic_cast<Image*>(child); image != nullptr && DrawsPicture(*image)) {
            box = CanvasBox(*image, image->GetContentRect());
            list = &_shown.pictures;
        } else if (auto* icon = dynamic_cast<ImageFileIcon*>(child); icon != nullptr && icon->GetTexture() != nullptr) {
            // A picture read from a file (a character on a summary) is one like any other.
            if (const Engine::Rect* extents = Engine::RectOf(icon->GetExtents())) {
                box = CanvasBox(*icon, *extents);
                list = &_shown.pictures;
            }
        }
        // Scrolled out of its pane's view: not seen.
        if (list != nullptr && HasArea(box) && !Overlap(box, _clip))
            continue;
        if (list != nullptr) {
            const bool cut = list == &_shown.labels && !Inside(box, _clip);
            if (cut)
                _shown.cut.push_back({static_cast<Widget*>(child), box});
            // The rest of the screen meets only the part its view shows.
            list->push_back({static_cast<Widget*>(child), cut ? Within(box, _clip) : box});
        }
        Collect(*child, _clip, _shown);
    }
}

// The capture in progress, for the abort handler: the log's own descriptor and the file.
int s_savedLog = -1;
int s_captureFile = -1;

void CopyCaptureBack(int _signal)
{
    if (s_captureFile >= 0 && s_savedLog >= 0) {
        char buffer[4096];
        lseek(s_captureFile, 0, SEEK_SET);
        for (ssize_t n; (n = read(s_captureFile, buffer, sizeof(buffer))) > 0;)
            if (write(s_savedLog, buffer, size_t(n)) < 0)
                break;
        dup2(s_savedLog, STDERR_FILENO);
    }
    std::signal(_signal, SIG_DFL);
    std::raise(_signal);
}

// The fault of a button whose one text stands higher or lower than its face's middle; empty
// when it has no text or more than one, or an icon beside the text.
std::string OffCentre(const Shown& _button, const std::vector<Shown>& _labels, const std::vector<Shown>& _pictures)
{
    if (!HasArea(_button.box))
        return std::string();
    const Shown* only = nullptr;
    for (const Shown& label : _labels) {
        if (!Inside(label.box, _button.box))
            continue;
        if (only != nullptr)
            return std::string();
        only = &label;
    }
    const auto isIcon = [&](const Shown& _picture) {
        return Inside(_picture.box, _button.box) && !Inside(_button.box, _picture.box);
    };
    if (only == nullptr || std::any_of(_pictures.begin(), _pictures.end(), isIcon))
        return std::string();
    const float middle = TextMiddleY(*static_cast<TextLabel*>(only->widget));
    const float faceMiddle = (_button.box.minY + _button.box.maxY) / 2.0f;
    if (std::abs(middle - faceMiddle) <= kCentreSlack)
        return std::string();
    char off[64];
    std::snprintf(off, sizeof(off), " stands %.0f px %s the middle of ", std::abs(middle - faceMiddle),
                  middle > faceMiddle ? "below" : "above");
    return Named(only->widget) + off + Named(_button.widget) + " at " + Describe(_button.box);
}

} // namespace

LogCapture::LogCapture()
{
    // One capture at a time: a second would take the first's file and leave the log in it.
    assert(s_captureFile < 0);
    std::fflush(stderr);
    char path[] = "/tmp/sweep-log-XXXXXX";
    s_captureFile = mkstemp(path);
    if (s_captureFile < 0)
        return;
    unlink(path);
    s_savedLog = dup(STDERR_FILENO);
    dup2(s_captureFile, STDERR_FILENO);
    std::signal(SIGABRT, &CopyCaptureBack);
    m_capturing = true;
}

LogCapture::~LogCapture()
{
    Stop();
}

std::string LogCapture::Stop()
{
    if (!m_capturing)
        return std::string();
    m_capturing = false;
    std::fflush(stderr);
    std::signal(SIGABRT, SIG_DFL);
    dup2(s_savedLog, STDERR_FILENO);
    close(s_savedLog);
    std::string text;
    char buffer[4096];
    lseek(s_captureFile, 0, SEEK_SET);
    for (ssize_t n; (n = read(s_captureFile, buffer, sizeof(buffer))) > 0;)
        text.append(buffer, size_t(n));
    close(s_captureFile);
    s_savedLog = s_captureFile = -1;
    return text;
}

std::string MissingPictures(const std::string& _log)
{
    std::istringstream lines(_log);
    std::string line;
    std::string missing;
    while (std::getline(lines, line)) {
        if (line.rfind("ERROR: ", 0) == 0
            && (line.find("not loaded") != std::string::npos || line.find("no art") != std::string::npos
                || line.find("Texture to use is NULL") != std::string::npos))
            missing += line + "\n";
    }
    return missing;
}

std::vector<std::string> LayoutFaults(Engine::Node& _root, const std::vector<std::string>& _touchAreas)
{
    const Box canvas{0.0f, 0.0f, float(kCanvasWidth), float(kCanvasHeight)};
    Shown::List shown;
    Collect(_root, canvas, shown);
    const std::vector<Shown>& labels = shown.labels;
    const std::vector<Shown>& buttons = shown.buttons;
    const std::vector<Shown>& pictures = shown.pictures;
    std::vector<std::string> faults;
    for (const Shown& label : shown.cut) {
        if (Inside(label.box, canvas))
            faults.push_back(Named(label.widget) + " at " + Describe(label.box) + " is cut by the edge of its list");
    }
    for (const auto& [label, frame] : shown.unframed)
        faults.push_back(Named(label.widget) + " at " + Describe(label.box) + " runs out of its text frame at "
                         + Describe(frame));
    for (size_t i = 0; i < labels.size(); ++i) {
        const Shown& label = labels[i];
        if (!Inside(label.box, canvas))
            faults.push_back(Named(label.widget) + " at " + Describe(label.box) + " is not wholly on the screen");
        for (size_t j = i + 1; j < labels.size(); ++j) {
            if (Crowded(label.box, labels[j].box) && !Twins(label, labels[j]))
                faults.push_back(Named(label.widget) + " at " + Describe(label.box) + " runs into " + Named(labels[j].widget)
                                 + " at " + Describe(labels[j].box));
        }
        // A text on a button or a picture lies wholly on it; one beside it keeps clear of its edge.
        for (const std::vector<Shown>* faces : {&buttons, &pictures}) {
            for (const Shown& face : *faces) {
                if (HasArea(face.box) && !Inside(label.box, face.box) && Near(label.box, face.box)
                    && (Overlap(label.box, face.box) || !IsUnder(*label.widget, *face.widget)))
                    faults.push_back(Named(label.widget) + " at " + Describe(label.box)
                                     + (Overlap(label.box, face.box) ? " runs out of " : " touches ")
                                     + Named(face.widget) + " at " + Describe(face.box));
            }
        }
        // A count on its tile crosses no pixel of the tile's edge, nor of a frame's outline.
        for (const Shown& plate : pictures) {
            if (!Inside(label.box, plate.box) || !StandsOn(label, plate))
                continue;
            if (!Inside(label.box, plate.box, kInkSlack))
                faults.push_back(Named(label.widget) + " at " + Describe(label.box) + " crosses the edge of "
                                 + Named(plate.widget) + " at " + Describe(plate.box));
            else if (!Inside(label.box, plate.box, -kFrameOutline) && IsFrame(*plate.widget))
                faults.push_back(Named(label.widget) + " at " + Describe(label.box) + " runs onto the outline of "
                                 + Named(plate.widget) + " at " + Describe(plate.box));
        }
        // A popup's panel is often a dialog of its own under the texts': they stay off its
        // outline too.
        for (const Shown& panel : pictures) {
            if (Inside(label.box, panel.box) && !StandsOn(label, panel) && IsFrame(*panel.widget)
                && !Inside(label.box, panel.box, -kFrameOutline))
                faults.push_back(Named(label.widget) + " at " + Describe(label.box)
                                 + " runs onto the outline of the panel " + Named(panel.widget) + " at "
                                 + Describe(panel.box));
        }
        // A text keeps off a character: it would run through the bird.
        for (const auto& [character, drawn] : shown.characters) {
            if (Overlap(label.box, drawn))
                faults.push_back(Named(label.widget) + " at " + Describe(label.box) + " runs through the character "
                                 + std::string(character->GetClass()->GetName().CStr()) + " at " + Describe(drawn));
        }
    }
    for (const Shown& button : buttons) {
        const std::string offCentre = OffCentre(button, labels, pictures);
        if (!offCentre.empty())
            faults.push_back(offCentre);
    }
    // One corner close: a second beside the first is a screen drawn over another's. A close
    // that says so in words (a menu's "Close" row) is not one of them.
    std::string closes;
    int closeCount = 0;
    for (const Shown& button : buttons) {
        const char* name = button.widget->GetName().CStr();
        if (HasArea(button.box) && !ShowsText(*button.widget)
            && std::any_of(std::begin(kCloseNames), std::end(kCloseNames),
                           [name](const char* _close) { return std::string(name) == _close; })) {
            closes += (closeCount++ > 0 ? ", " : "") + Named(button.widget) + " at " + Describe(button.box);
        }
    }
    if (closeCount > 1)
        faults.push_back("shows " + std::to_string(closeCount) + " closes: " + closes);
    for (const Shown& button : buttons) {
        if (HasArea(button.box) && !Inside(button.box, canvas))
            faults.push_back(Named(button.widget) + " at " + Describe(button.box) + " is not wholly on the screen");
        const bool touchArea = std::find(_touchAreas.begin(), _touchAreas.end(), button.widget->GetName().CStr())
                               != _touchAreas.end();
        if (!touchArea && !ShowsText(*button.widget) && !DrawsPicture(*button.widget))
            faults.push_back(Named(button.widget) + " shows neither a text nor a picture");
    }
    for (const Shown& picture : pictures) {
        if (HasArea(picture.box) && !Overlap(picture.box, canvas))
            faults.push_back(Named(picture.widget) + " at " + Describe(picture.box) + " is off the screen");
    }
    return faults;
}

namespace {

void CollectTextFaults(Engine::Node& _node, const std::string& _reward, std::vector<std::string>& _faults)
{
    // A number led by a zero, a snake_case or hexadecimal name: how ids look, never a player's text.
    static const std::regex kIdLike(R"((^|\s)(0[0-9]{2,}|[a-z][a-z0-9]*(_[a-z0-9]+)+|0x[0-9A-Fa-f]{4,})($|\s))");
    static const std::regex kMoney(R"([0-9]+[.,][0-9]{2}($|[^0-9]))");
    static const std::regex kCurrency(R"([$€£¥]|USD|EUR|GBP)");
    for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (!child->IsVisible() || child->GetAlpha() <= 0.0f)
            continue;
        if (auto* label = dynamic_cast<TextLabel*>(child); label != nullptr && !label->GetShownText().IsEmpty()) {
            const std::string text = label->GetShownText().CStr();
            const std::string name = label->GetName().CStr();
            if (std::regex_search(text, kIdLike))
                _faults.push_back(name + " shows the id-like text \"" + text + "\"");
            if (std::regex_search(text, kMoney) && !std::regex_search(text, kCurrency))
                _faults.push_back(name + " shows the price \"" + text + "\" without its currency");
            if (text == "X")
                _faults.push_back(name + " draws a close as the letter X, where popups close with the round X button");
            if (name == "incentive_amount" && text != _reward && text != "+" + _reward)
                _faults.push_back(name + " offers \"" + text + "\" for signing in, which grants " + _reward);
        }
        CollectTextFaults(*child, _reward, _faults);
    }
}

} // namespace

std::vector<std::string> TextFaults(Engine::Node& _root)
{
    std::vector<std::string> faults;
    CollectTextFaults(_root, std::to_string(SignInFlow::GetSignInGoldAmount()), faults);
    return faults;
}

std::vector<std::string> OutsideFaults(Engine::Node& _root, Widget& _panel)
{
    const Box panel = CanvasBox(_panel, _panel.GetContentRect());
    Shown::List shown;
    Collect(_root, Box{0.0f, 0.0f, float(kCanvasWidth), float(kCanvasHeight)}, shown);
    std::vector<std::string> faults;
    if (!Inside(panel, Box{0.0f, 0.0f, float(kCanvasWidth), float(kCanvasHeight)}))
        faults.push_back("the panel at " + Describe(panel) + " is not wholly on the screen");
    for (const std::vector<Shown>* list : {&shown.labels, &shown.buttons, &shown.pictures}) {
        for (const Shown& widget : *list) {
            if (HasArea(widget.box) && !Inside(widget.box, panel))
                faults.push_back(Named(widget.widget) + " at " + Describe(widget.box) + " is not on the panel at "
                                 + Describe(panel));
        }
    }
    return faults;
}

std::vector<std::string> EmptyFramesOf(Engine::Node& _root, const std::function<bool(Widget&)>& _isFrame)
{
    const Box canvas{0.0f, 0.0f, float(kCanvasWidth), float(kCanvasHeight)};
    Shown::List shown;
    Collect(_root, canvas, shown);
    std::vector<std::string> faults;
    for (const Shown& frame : shown.pictures) {
        if (frame.box.maxX - frame.box.minX <= kIconSize || frame.box.maxY - frame.box.minY <= kIconSize
            || !_isFrame(*frame.widget))
            continue;
        // The button a frame is the face of is not on it.
        const auto onIt = [&](const Shown& _other) {
            return _other.widget != frame.widget && !IsUnder(*frame.widget, *_other.widget) && HasArea(_other.box)
                   && Inside(_other.box, frame.box);
        };
        if (std::none_of(shown.labels.begin(), shown.labels.end(), onIt)
            && std::none_of(shown.buttons.begin(), shown.buttons.end(), onIt)
            && std::none_of(shown.pictures.begin(), shown.pictures.end(), onIt))
            faults.push_back(Named(frame.widget) + " at " + Describe(frame.box) + " frames nothing");
    }
    return faults;
}

std::vector<std::string> EmptyFrames(Engine::Node& _root, const std::vector<const Engine::Node*>& _bars)
{
    return EmptyFramesOf(_root, [&](Widget& _frame) { return std::find(_bars.begin(), _bars.end(), &_frame) == _bars.end(); });
}

std::vector<std::string> CoveredButtons(Engine::Node& _front)
{
    const Box canvas{0.0f, 0.0f, float(kCanvasWidth), float(kCanvasHeight)};
    Shown::List shown;
    Collect(Engine::Window::s_instance->GetRoot(), canvas, shown);
    const auto isFront = [&](const Engine::Node* _node) { return IsUnder(*_node, _front); };
    // A bare touch area draws nothing to be covered or to cover with.
    const auto seen = [](const Shown& _button) {
        return HasArea(_button.box) && (ShowsText(*_button.widget) || DrawsPicture(*_button.widget));
    };
    std::vector<std::string> faults;
    for (const Shown& front : shown.buttons) {
        if (!isFront(front.widget) || !seen(front))
            continue;
        for (const Shown& behind : shown.buttons) {
            if (!isFront(behind.widget) && seen(behind) && Overlap(front.box, behind.box))
                faults.push_back(Named(front.widget) + " at " + Describe(front.box) + " lies over "
                                 + Named(behind.widget) + " at " + Describe(behind.box) + " of the screen behind");
        }
    }
    return faults;
}

std::string TextAcrossDisc(TextLabel& _label, const Engine::Vec2& _centre, float _radius)
{
    const Box ink = InkBox(_label);
    const float x = std::clamp(_centre.x, ink.minX, ink.maxX);
    const float y = std::clamp(_centre.y, ink.minY, ink.maxY);
    if ((x - _centre.x) * (x - _centre.x) + (y - _centre.y) * (y - _centre.y) >= _radius * _radius)
        return "";
    return Named(&_label) + " at " + Describe(ink) + " is written across the disc at (" + std::to_string(int(_centre.x))
        + ", " + std::to_string(int(_centre.y)) + ")";
}

std::vector<std::string> SmallCharacters(Engine::Node& _root, float _minHeight)
{
    std::vector<std::string> faults;
    for (Engine::Node* child = _root.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (!child->IsVisible() || child->GetAlpha() <= 0.0f)
            continue;
        if (auto* character = dynamic_cast<CharacterFlashPlayerNode*>(child)) {
            Box drawn{1e9f, 1e9f, -1e9f, -1e9f};
            AddDrawnPictures(*character, drawn);
            if (HasArea(drawn) && drawn.maxY - drawn.minY < _minHeight)
                faults.push_back("the character at " + Describe(drawn) + " is drawn "
                                 + std::to_string(int(drawn.maxY - drawn.minY)) + " px tall, under "
                                 + std::to_string(int(_minHeight)));
            continue;
        }
        const std::vector<std::string> under = SmallCharacters(*child, _minHeight);
        faults.insert(faults.end(), under.begin(), under.end());
    }
    return faults;
}

std::vector<std::string> CoveredTexts(Engine::Node& _behind, Engine::Node& _front)
{
    const Box canvas{0.0f, 0.0f, float(kCanvasWidth), float(kCanvasHeight)};
    Shown::List behind;
    Collect(_behind, canvas, behind);
    Shown::List front;
    Collect(_front, canvas, front);
    std::vector<std::string> faults;
    for (const Shown& label : behind.labels) {
        for (const std::vector<Shown>* covers : {&front.pictures, &front.buttons})
            for (const Shown& cover : *covers)
                if (HasArea(cover.box) && DrawsPicture(*cover.widget) && Overlap(label.box, cover.box))
                    faults.push_back(Named(label.widget) + " at " + Describe(label.box) + " lies under "
                                     + Named(cover.widget) + " at " + Describe(cover.box));
    }
    return faults;
}

namespace {

// The width and height _rect of _node is drawn at on the canvas.
Engine::Vec2 DrawnSize(Engine::Node& _node, const Engine::Rect& _rect)
{
    const Engine::Mtx44& world = _node.GetWorldTransform();
    const Engine::Vec2 origin = world.TransformPoint(Engine::Vec2(_rect.minX, _rect.minY));
    const Engine::Vec2 across = world.TransformPoint(Engine::Vec2(_rect.maxX, _rect.minY)) - origin;
    const Engine::Vec2 down = world.TransformPoint(Engine::Vec2(_rect.minX, _rect.maxY)) - origin;
    return Engine::Vec2(std::hypot(across.x, across.y), std::hypot(down.x, down.y));
}

void CollectStretchedFiles(Engine::Node& _node, std::vector<std::string>& _faults)
{
    if (!_node.IsVisible() || _node.GetAlpha() <= 0.0f)
        return;
    const Engine::Texture* texture = nullptr;
    Engine::Rect rect{};
    if (auto* icon = dynamic_cast<ImageFileIcon*>(&_node); icon != nullptr && icon->GetTexture() != nullptr) {
        if (const Engine::Rect* extents = Engine::RectOf(icon->GetExtents())) {
            texture = icon->GetTexture();
            rect = *extents;
        }
    } else if (auto* image = dynamic_cast<Engine::TextureDrawerImage*>(&_node); image != nullptr && image->GetTexture() != nullptr) {
        texture = image->GetTexture();
        rect = image->GetRect();
    }
    const float width = texture != nullptr ? float(texture->GetInfo().GetWidth()) : 0.0f;
    const float height = texture != nullptr ? float(texture->GetInfo().GetHeight()) : 0.0f;
    if (width > 0.0f && height > 0.0f) {
        const Engine::Vec2 drawn = DrawnSize(_node, rect);
        if (drawn.x >= 1.0f && drawn.y >= 1.0f && !KeepsShape(drawn.x, drawn.y, width, height)) {
            char size[96];
            std::snprintf(size, sizeof(size), " at %.0fx%.0f, a picture of %.0fx%.0f", drawn.x, drawn.y, width, height);
            _faults.push_back(std::string(_node.GetClass()->GetName().CStr()) + " " + _node.GetName().CStr() + " draws "
                              + texture->GetName().CStr() + size);
        }
    }
    for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        CollectStretchedFiles(*child, _faults);
}

} // namespace

bool KeepsShape(float _width, float _height, float _ownWidth, float _ownHeight)
{
    // A picture read from a file has no borders to stretch by, and a player sees a tenth.
    constexpr float kLimit = 1.1f;
    const float shape = _width / _height / (_ownWidth / _ownHeight);
    return shape <= kLimit && shape * kLimit >= 1.0f;
}

std::vector<std::string> StretchedFiles(Engine::Node& _root)
{
    std::vector<std::string> faults;
    CollectStretchedFiles(_root, faults);
    return faults;
}

std::string Tap(Button& _button, const std::function<void()>& _frame)
{
    const Engine::Rect face = _button.GetContentRect();
    const Engine::Vec2 at = _button.GetWorldTransform().TransformPoint(
        Engine::Vec2((face.minX + face.maxX) / 2.0f, (face.minY + face.maxY) / 2.0f));
    // A finger's tap counts only while the window takes input (none does while a screen moves)
    // and the button is active (a screen may hold it while its panel is revealed).
    Engine::Window* window = Engine::Window::s_instance;
    const auto ready = [&] { return window->CanHandleInput() && _button.IsActive(); };
    for (int frame = 0; frame < kCloseFrames && !ready(); ++frame)
        _frame();
    if (!ready())
        return "never takes a tap";
    window->OnTouchBegan(at);
    const Engine::Node* owner = window->GetTouchOwner();
    const std::string took = owner == nullptr ? std::string("nothing")
                                              : std::string(owner->GetClass()->GetName().CStr()) + " " + owner->GetName().CStr();
    window->OnTouchEnded(at);
    return took;
}

std::string Close(GUIScreen& _screen, const std::function<void()>& _frame, const std::function<bool()>& _closed)
{
    Button* close = nullptr;
    for (const char* name : kCloseNames) {
        auto* found = dynamic_cast<Button*>(_screen.FindDescendant(name));
        if (found != nullptr && found->IsVisible()) {
            close = found;
            break;
        }
    }
    if (close == nullptr)
        return std::string();
    // The button may go with the screen's layout while the frames run.
    const std::string name = close->GetName().CStr();
    const std::string took = Tap(*close, _frame);
    for (int frame = 0; frame < kCloseFrames && !_closed(); ++frame)
        _frame();
    return _closed() ? std::string() : "its " + name + " does not close it (" + took + " took the tap)";
}

} // namespace Kelvane::Fizzgrove::Testing
