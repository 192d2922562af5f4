#include "source/application/tests/ScreenFaults.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/NodeExtents.h"
#include "engine/Scenegraph/Window.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace Kelvane::Fizzgrove::Testing {

namespace {

// Layout pixels a box may pass its bound by: the fonts' own side bearings and rounding.
constexpr float kSlack = 2.0f;
// Pixels of clear space two texts of one screen keep between them side by side, so a player
// reads them apart.
constexpr float kTextGap = 4.0f;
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

bool HasArea(const Box& _box)
{
    return _box.maxX - _box.minX > 0.5f && _box.maxY - _box.minY > 0.5f;
}

bool Inside(const Box& _inner, const Box& _outer)
{
    return _inner.minX >= _outer.minX - kSlack && _inner.maxX <= _outer.maxX + kSlack
           && _inner.minY >= _outer.minY - kSlack && _inner.maxY <= _outer.maxY + kSlack;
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
        Box box{};
        std::vector<Shown>* list = nullptr;
        if (auto* label = dynamic_cast<TextLabel*>(child)) {
            const Engine::Vec2& size = label->GetSize();
            if (!label->GetShownText().IsEmpty()) {
                box = CanvasBox(*label, Engine::Rect{0.0f, 0.0f, size.x, size.y});
                list = &_shown.labels;
            }
        } else if (auto* button = dynamic_cast<Button*>(child)) {
            box = CanvasBox(*button, button->GetContentRect());
            list = &_shown.buttons;
        } else if (auto* image = dynamic_cast<Image*>(child)) {
            box = CanvasBox(*image, image->GetContentRect());
            list = &_shown.pictures;
        }
        // Scrolled out of its pane's view: not seen.
        if (list != nullptr && HasArea(box) && !Overlap(box, _clip))
            continue;
        if (list != nullptr) {
            list->push_back({static_cast<Widget*>(child), box});
            if (list == &_shown.labels && !Inside(box, _clip))
                _shown.cut.push_back({static_cast<Widget*>(child), box});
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
            && (line.find("not loaded") != std::string::npos || line.find("Texture to use is NULL") != std::string::npos))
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
    for (size_t i = 0; i < labels.size(); ++i) {
        const Shown& label = labels[i];
        if (!Inside(label.box, canvas))
            faults.push_back(Named(label.widget) + " at " + Describe(label.box) + " is not wholly on the screen");
        for (size_t j = i + 1; j < labels.size(); ++j) {
            if (Crowded(label.box, labels[j].box) && !Twins(label, labels[j]))
                faults.push_back(Named(label.widget) + " at " + Describe(label.box) + " runs into " + Named(labels[j].widget)
                                 + " at " + Describe(labels[j].box));
        }
        for (const Shown& button : buttons) {
            if (!HasArea(button.box))
                continue;
            // A label beside its button (a count next to its icon) is not on it.
            if (Overlap(label.box, button.box) && !Inside(label.box, button.box))
                faults.push_back(Named(label.widget) + " at " + Describe(label.box) + " runs out of "
                                 + Named(button.widget) + " at " + Describe(button.box));
        }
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
