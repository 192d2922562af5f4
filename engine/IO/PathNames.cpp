/*
 * Walks the name once, piece by piece between slashes or backslashes, and stops at the first colon
 * or ".." piece: "a/../b" fails at its second slash, while "a..b" passes.
 */
#include "engine/IO/PathNames.h"

namespace Kelvane::Engine {

bool IsSafeRelativeName(const char* _name)
{
    if (!_name || _name[0] == '\0' || _name[0] == '/' || _name[0] == '\\')
        return false;
    const char* piece = _name;
    for (const char* cursor = _name;; ++cursor) {
        if (*cursor == ':')
            return false;
        if (*cursor == '/' || *cursor == '\\' || *cursor == '\0') {
            if (cursor - piece == 2 && piece[0] == '.' && piece[1] == '.')
                return false;
            if (*cursor == '\0')
                return true;
            piece = cursor + 1;
        }
    }
}

} // namespace Kelvane::Engine
