/*
 * Checks layout files and gathers one entry for each problem. CheckFile reads a layout into a
 * fresh scene, collects what the reader reports, then lets CheckScene apply the rules, with
 * tutorials, faces and looks as separate passes. The binding rule needs names from AddSources or
 * AddBoundName and the look rule needs AddFonts, so these calls must come before the CheckFile
 * calls they are meant to affect. CheckFile changes nothing in the object, so one checker can
 * serve many files.
 */
#include "tools/layoutcheck/LayoutCheck.h"

#include "source/gui/loading/LayoutFile.h"
#include "source/gui/loading/LayoutRules.h"
#include "source/gui/loading/Types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace Kelvane::Fizzgrove {

namespace {

// The contents of every "..." literal of a C++ text (escapes kept as written).
void CollectLiterals(const std::string& _text, std::set<std::string>& _into)
{
    for (size_t i = 0; i < _text.size(); ++i) {
        if (_text[i] == '\'' && i + 2 < _text.size()) {
            // Jumps to the closing quote, 2 ahead for 'x' and 3 for an escape such as '\n'.
            // Otherwise '"' would open a literal and swap inside and outside for the rest of the
            // line.
            i += _text[i + 1] == '\\' ? 3 : 2; // a character literal, '"' included
            continue;
        }
        if (_text[i] != '"')
            continue;
        std::string literal;
        for (++i; i < _text.size() && _text[i] != '"' && _text[i] != '\n'; ++i) {
            // The backslash and the character after it are taken together, so an escaped quote
            // does not end the literal.
            if (_text[i] == '\\' && i + 1 < _text.size())
                literal += _text[i++];
            literal += _text[i];
        }
        _into.insert(literal);
    }
}

// The layouts' design width.
constexpr float kLayoutWidth = 640.0f;

// Edges in layout pixels, y growing downwards; a point on an edge counts as inside.
struct Box {
    float left, top, right, bottom;
    bool Contains(float _x, float _y) const { return _x >= left && _x <= right && _y >= top && _y <= bottom; }
};

// The button's x and y are its centre: x 320 with a width of 90 gives edges 275 and 365.
Box ButtonBox(const GUIButton& _button)
{
    const float halfWidth = _button.preferredWidth / 2.0f;
    const float halfHeight = _button.preferredHeight / 2.0f;
    return {_button.x - halfWidth, _button.y - halfHeight, _button.x + halfWidth, _button.y + halfHeight};
}

std::string Hex(uint32_t _value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", _value);
    return text;
}

// Rounds up, so an overflow of 0.2 reads as 1 px and not as 0 px.
std::string Pixels(float _value)
{
    return std::to_string(int(std::ceil(_value))) + " px";
}

} // namespace

bool LayoutCheck::AddFonts(const std::string& _path, std::string& _error)
{
    // The latest call decides: a failed one turns the look check off, a later good one turns it on
    // again.
    m_checkLook = m_fonts.Read(_path, _error);
    return m_checkLook;
}

// Works in three steps for each dialog: fit each label into its box, compare the labels of one box
// with each other, then look for blank buttons. The last two steps use the placed list, so it must
// be complete before they start.
void LayoutCheck::CheckLook(const std::string& _path, GUIScene& _scene, std::vector<std::string>& _findings) const
{
    for (const GUIDialog& dialog : _scene.dialogs) {
        // A face takes its size from the button that wears it; its texts are checked there.
        if (dialog.composite)
            continue;
        struct Placed {
            const GUITextLabel* label;
            const GUIButton* box; // null: the layout's width
            float left, right;
        };
        // Holds pointers into the scene, so its labels and buttons must not move while the list is
        // in use.
        std::vector<Placed> placed;
        for (const GUITextLabel& label : dialog.textLabels) {
            const std::string where = _path + ": text label \"" + label.id.CStr() + "\"";
            if (!m_fonts.Has(uint32_t(label.font))) {
                _findings.push_back(where + " uses font " + Hex(uint32_t(label.font)) + ", which is not baked");
                // Without measures the label stays out of placed: it takes no part in the overlap
                // check and does not count as a caption.
                continue;
            }
            const auto [width, height] = m_fonts.Measure(uint32_t(label.font), label.text.CStr());
            // Any alignment but "left" and "right" is centred: a text 100 wide at x 320 runs from
            // 270 to 370.
            const float left = label.halign == "left"    ? label.x
                               : label.halign == "right" ? label.x - float(width)
                                                         : label.x - float(width) / 2.0f;
            const float right = left + float(width);
            // The caption's box: the smallest button of the dialog under its anchor.
            const GUIButton* box = nullptr;
            for (const GUIButton& button : dialog.buttons) {
                // The anchor decides, not the text's extent, so an overflowing caption still finds
                // its button. Where buttons lie over each other the smaller area wins; on equal
                // areas the first one stays.
                if (ButtonBox(button).Contains(label.x, label.y) &&
                    (box == nullptr || button.preferredWidth * button.preferredHeight <
                                           box->preferredWidth * box->preferredHeight))
                    box = &button;
            }
            const std::string text = " (\"" + std::string(label.text.CStr()) + "\", " + std::to_string(width) + " x " +
                                     std::to_string(height) + " px in font " + Hex(uint32_t(label.font)) + ")";
            if (box != nullptr) {
                const Box edges = ButtonBox(*box);
                // The larger overhang of the two sides counts, not their sum: a text from 270 to
                // 370 on a button from 275 to 365 is 5 over.
                const float over = std::max({edges.left - left, right - edges.right, 0.0f});
                const float tall = float(height) - box->preferredHeight;
                if (over > 0.0f)
                    _findings.push_back(where + text + " overflows button \"" + box->id.CStr() + "\" by " + Pixels(over));
                if (tall > 0.0f)
                    _findings.push_back(where + text + " is taller than button \"" + box->id.CStr() + "\" by " +
                                        Pixels(tall));
            } else {
                // Outside buttons only the width is checked, from 0 to 640: a text 200 wide
                // centred on 560 ends at 660 and is 20 over.
                const float over = std::max({-left, right - kLayoutWidth, 0.0f});
                if (over > 0.0f)
                    _findings.push_back(where + text + " overflows the layout's width by " + Pixels(over));
            }
            placed.push_back({&label, box, left, right});
        }
        // Texts of one box on one line must not run into each other.
        for (size_t i = 0; i < placed.size(); ++i) {
            for (size_t k = i + 1; k < placed.size(); ++k) {
                const Placed& a = placed[i];
                const Placed& b = placed[k];
                // Labels without a button share the null box and are compared with each other too.
                // One line means exactly equal y.
                if (a.box != b.box || a.label->y != b.label->y)
                    continue;
                // Negative for a gap and 0 when the texts just touch, so neither is reported; 280
                // to 320 and 310 to 350 overlap by 10.
                const float overlap = std::min(a.right, b.right) - std::max(a.left, b.left);
                if (overlap > 0.0f)
                    _findings.push_back(_path + ": text labels \"" + a.label->id.CStr() + "\" and \"" +
                                        b.label->id.CStr() + "\" overlap by " + Pixels(overlap));
            }
        }
        for (const GUIButton& button : dialog.buttons) {
            const bool face = !button.upGraphicCompositeId.IsEmpty() && _scene.FindDialog(button.upGraphicCompositeId);
            // Captions are recognised by the button's address, so button must stay a reference in
            // this loop; a copy would match none.
            const bool caption = std::any_of(placed.begin(), placed.end(),
                                             [&button](const Placed& _placed) { return _placed.box == &button; });
            if (button.upImage == 0 && !face && !caption)
                _findings.push_back(_path + ": button \"" + std::string(button.id.CStr()) +
                                    "\" shows nothing: it has no picture, no face and no text label");
        }
    }
}

void LayoutCheck::AddSources(const std::string& _folder)
{
    m_checkBinding = true;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(_folder)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        CollectLiterals(text.str(), m_bound);
    }
}

// An unreadable file is itself a finding, so a caller counts it like the others. The scene is
// checked even after the reader has complained, so one run can report broken records and broken
// rules together.
std::vector<std::string> LayoutCheck::CheckFile(const std::string& _path) const
{
    GUIScene scene;
    std::vector<std::string> findings;
    std::vector<std::string> unread;
    std::ifstream file(_path, std::ios::binary);
    if (!file)
        return {_path + ": cannot be read"};
    std::stringstream text;
    text << file.rdbuf();
    const std::string content = text.str();
    ReadLayoutText(content.data(), content.size(), _path, scene, findings, &unread);
    for (const std::string& member : unread)
        findings.push_back(_path + ": unknown key " + member);
    CheckScene(_path, scene, findings);
    return findings;
}

void LayoutCheck::CheckTutorial(const std::string& _path, const GUIScene& _scene,
                                std::vector<std::string>& _findings) const
{
    const std::string file = std::filesystem::path(_path).filename().string();
    if (file.rfind("tutorial_", 0) != 0)
        return;
    for (const GUIDialog& dialog : _scene.dialogs)
        if (dialog.id == "main")
            for (const GUIButton& button : dialog.buttons)
                if (button.id == "ok_button")
                    return;
    _findings.push_back(_path + ": a tutorial without the button \"ok_button\" in the dialog \"main\" cannot be closed by a tap");
}

void LayoutCheck::CheckScene(const std::string& _path, GUIScene& _scene, std::vector<std::string>& _findings) const
{
    // An empty id is passed over here: a missing one is already among the reader's findings.
    auto unbound = [&](const String& _id, const char* _kind) {
        if (m_checkBinding && !_id.IsEmpty() && !m_bound.count(_id.CStr()))
            _findings.push_back(_path + ": " + _kind + " \"" + _id.CStr() + "\" is bound by no screen");
    };
    for (const GUIDialog& dialog : _scene.dialogs) {
        if (dialog.isWebView && !dialog.weburl.IsEmpty() && !IsOpenableWebUrl(dialog.weburl))
            _findings.push_back(_path + ": dialog \"" + dialog.id.CStr() + "\" opens \"" + dialog.weburl.CStr() +
                                "\", which is not an http or https address");
        if (dialog.scrollable && dialog.scrollaxis != 0 && dialog.scrollaxis != 1)
            _findings.push_back(_path + ": dialog \"" + dialog.id.CStr() + "\" has scroll axis " +
                                std::to_string(dialog.scrollaxis) + " (0 or 1)");
        for (const GUIImageFileIcon& icon : dialog.imageFileIcons) {
            if (!IsSafeIconFile(icon.dir, icon.file))
                _findings.push_back(_path + ": icon \"" + icon.id.CStr() + "\" names the file \"" + icon.dir.CStr() +
                                    icon.file.CStr() + "\" outside the content folders");
        }
        // Stands after the address, axis and icon rules, so faces are held to those but not to the
        // binding rule.
        if (dialog.composite)
            continue; // faces are found by their buttons
        unbound(dialog.id, "dialog");
        for (const GUIButton& button : dialog.buttons)
            unbound(button.id, "button");
        for (const GUITextLabel& label : dialog.textLabels)
            unbound(label.id, "text label");
    }
    CheckTutorial(_path, _scene, _findings);
    CheckFaces(_path, _scene, _findings);
    if (m_checkLook)
        CheckLook(_path, _scene, _findings);
}

// Follows button faces depth first from each dialog and keeps the ids on the current path. Meeting
// one of them again is a loop, and stopping there also keeps the recursion from running forever.
// Starting at each dialog finds loops among faces that no other dialog wears.
void LayoutCheck::CheckFaces(const std::string& _path, GUIScene& _scene, std::vector<std::string>& _findings) const
{
    // Shared by all the walks, so a face worn in several dialogs is reported once. When face_a and
    // face_b name each other, the walk from face_a reports face_a and the walk from face_b reports
    // face_b: two findings for one loop.
    std::set<std::string> reported;
    std::vector<std::string> onTheWay;
    std::function<void(const GUIDialog&)> walk = [&](const GUIDialog& _dialog) {
        onTheWay.push_back(_dialog.id.CStr());
        for (const GUIButton& button : _dialog.buttons) {
            const GUIDialog* face = _scene.FindDialog(button.upGraphicCompositeId);
            if (button.upGraphicCompositeId.IsEmpty() || !face || !face->composite)
                continue;
            const std::string faceId = face->id.CStr();
            if (std::find(onTheWay.begin(), onTheWay.end(), faceId) != onTheWay.end()) {
                if (reported.insert(faceId).second)
                    _findings.push_back(_path + ": composite face \"" + faceId + "\" names itself through button \"" +
                                        button.id.CStr() + "\"");
                continue;
            }
            walk(*face);
        }
        // Off the path again, so two buttons can wear the same face without it looking like a
        // loop.
        onTheWay.pop_back();
    };
    for (const GUIDialog& dialog : _scene.dialogs)
        walk(dialog);
}

} // namespace Kelvane::Fizzgrove
