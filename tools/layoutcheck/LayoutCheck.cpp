#include "tools/layoutcheck/LayoutCheck.h"

#include "source/gui/loading/LayoutFile.h"
#include "source/gui/loading/LayoutRules.h"
#include "source/gui/loading/Types.h"

#include <algorithm>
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
            i += _text[i + 1] == '\\' ? 3 : 2; // a character literal, '"' included
            continue;
        }
        if (_text[i] != '"')
            continue;
        std::string literal;
        for (++i; i < _text.size() && _text[i] != '"' && _text[i] != '\n'; ++i) {
            if (_text[i] == '\\' && i + 1 < _text.size())
                literal += _text[i++];
            literal += _text[i];
        }
        _into.insert(literal);
    }
}

} // namespace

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

void LayoutCheck::CheckScene(const std::string& _path, GUIScene& _scene, std::vector<std::string>& _findings) const
{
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
        if (dialog.composite)
            continue; // faces are found by their buttons
        unbound(dialog.id, "dialog");
        for (const GUIButton& button : dialog.buttons)
            unbound(button.id, "button");
        for (const GUITextLabel& label : dialog.textLabels)
            unbound(label.id, "text label");
    }
    CheckFaces(_path, _scene, _findings);
}

void LayoutCheck::CheckFaces(const std::string& _path, GUIScene& _scene, std::vector<std::string>& _findings) const
{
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
        onTheWay.pop_back();
    };
    for (const GUIDialog& dialog : _scene.dialogs)
        walk(dialog);
}

} // namespace Kelvane::Fizzgrove
