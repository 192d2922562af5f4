#pragma once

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

} // namespace Kelvane::Engine
