#pragma once
#include <string>
#include <string_view>

namespace Kelvane::Engine {

// Whether a name that comes from data (an archive part, a pack or download name)
// may be joined to a folder: not empty, not absolute, no ".." piece, no ":" (so no
// scheme text and no drive). Inline so that the content tools apply the same rule.
inline bool IsSafeRelativeName(const char* _name)
{
    if (!_name || _name[0] == '\0' || _name[0] == '/' || _name[0] == '\\')
        return false;
    const char* segment = _name;
    for (const char* cursor = _name;; ++cursor) {
        if (*cursor == ':')
            return false;
        if (*cursor == '/' || *cursor == '\\' || *cursor == '\0') {
            if (cursor - segment == 2 && segment[0] == '.' && segment[1] == '.')
                return false;
            if (*cursor == '\0')
                return true;
            segment = cursor + 1;
        }
    }
}

// Whether a name from data names one entry of a folder: safe as above, not ".",
// and no separator or NUL in it (a text may carry one past its C string).
inline bool IsPlainName(std::string_view _name)
{
    return _name != "." && _name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos
        && IsSafeRelativeName(std::string(_name).c_str());
}

// A name from data as a log line may show it: control characters, NUL among
// them, would cut or garble the line and become "?".
inline std::string LoggableName(std::string_view _name)
{
    std::string shown(_name);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    }
    return shown;
}

} // namespace Kelvane::Engine
