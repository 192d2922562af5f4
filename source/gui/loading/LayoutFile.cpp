#include "source/gui/loading/LayoutFile.h"

#include "engine/IO/FileUtils.h"
#include "engine/Serialisation/JsonText.h"
#include "engine/Serialisation/JsonValue.h"

#include <memory>

namespace Kelvane::Fizzgrove {

bool LoadLayoutFile(const std::string& _path, GUIScene& _scene, std::vector<std::string>& _errors,
                    std::vector<std::string>* _unread)
{
    char* text = nullptr;
    size_t size = 0;
    if (!Engine::FileUtils::ReadTextFile(_path, text, size)) {
        _errors.push_back(_path + ": cannot be read");
        return false;
    }
    const bool read = ReadLayoutText(text, size, _path, _scene, _errors, _unread);
    delete[] text;
    return read;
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
    _scene.ReadJson(reader.Root(root.get()));
    for (const std::string& error : reader.GetErrors())
        _errors.push_back(_path + ": " + error);
    if (_unread)
        *_unread = reader.UnreadMembers();
    return reader.GetErrorCount() == 0;
}

} // namespace Kelvane::Fizzgrove
