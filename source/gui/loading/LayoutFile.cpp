/*
 * Turns layout files into scene records and remembers each result by path. LoadLayoutFile reads
 * the file on each call but parses it again only when its text differs from the remembered one;
 * ReadLayoutText does the parsing and collects errors and unread members. Callers get copies, so
 * changing a loaded scene leaves the remembered one intact.
 */
#include "source/gui/loading/LayoutFile.h"

#include "engine/IO/FileUtils.h"
#include "engine/Serialisation/JsonText.h"
#include "engine/Serialisation/JsonValue.h"

#include <map>
#include <memory>
#include <string_view>

namespace Kelvane::Fizzgrove {

namespace {

// A layout file's text and what reading it gave.
struct ReadLayout {
    std::string text;
    GUIScene scene;
    std::vector<std::string> errors;
    std::vector<std::string> unread;
    bool read = false;
};

// Screens load their layout each time they show, and every start of the game loads them
// again: a text read before gives what reading it gave then.
std::map<std::string, ReadLayout>& ReadLayouts()
{
    static std::map<std::string, ReadLayout> s_layouts;
    return s_layouts;
}

} // namespace

bool LoadLayoutFile(const std::string& _path, GUIScene& _scene, std::vector<std::string>& _errors,
                    std::vector<std::string>* _unread)
{
    char* text = nullptr;
    size_t size = 0;
    if (!Engine::FileUtils::ReadTextFile(_path, text, size)) {
        _errors.push_back(_path + ": cannot be read");
        return false;
    }
    const std::string_view textView(text, size);
    auto known = ReadLayouts().find(_path);
    // Comparing the text as well as the path lets an edited file replace its old entry. Failed
    // reads are remembered too, with their errors.
    if (known == ReadLayouts().end() || known->second.text != textView) {
        ReadLayout fresh;
        fresh.text.assign(textView);
        fresh.read = ReadLayoutText(text, size, _path, fresh.scene, fresh.errors, &fresh.unread);
        known = ReadLayouts().insert_or_assign(_path, std::move(fresh)).first;
    }
    // The entry has its own copy of the text, so the buffer can go; textView must not be used
    // after this.
    delete[] text;
    const ReadLayout& layout = known->second;
    _scene = layout.scene;
    // Errors are added to the caller's list, while the unread list below is replaced.
    _errors.insert(_errors.end(), layout.errors.begin(), layout.errors.end());
    if (_unread)
        *_unread = layout.unread;
    return layout.read;
}

bool ReadLayoutText(const char* _text, size_t _size, const std::string& _path, GUIScene& _scene,
                    std::vector<std::string>& _errors, std::vector<std::string>* _unread)
{
    Engine::String parseError;
    std::unique_ptr<Engine::JsonValue> root(Engine::ParseJsonText(_text, _size, parseError));
    if (!root) {
        _errors.push_back(_path + ": not valid JSON: " + parseError.CStr());
        return false;
    }
    LayoutReader reader;
    // Reading goes on past bad members, so one pass gathers all their errors. The tree must
    // outlive the reader, which keeps pointers into it.
    _scene.ReadJson(reader.Root(root.get()));
    for (const std::string& error : reader.GetErrors())
        _errors.push_back(_path + ": " + error);
    if (_unread)
        *_unread = reader.UnreadMembers();
    return reader.GetErrorCount() == 0;
}

} // namespace Kelvane::Fizzgrove
