/*
 * Tests web addresses and icon names taken from layouts by their text.
 */
#include "source/gui/loading/LayoutRules.h"

#include "engine/IO/PathNames.h"

#include <cstring>
#include <initializer_list>

namespace Kelvane::Fizzgrove {

bool IsOpenableWebUrl(const Engine::String& _url)
{
    const Engine::String lower = _url.ToLower();
    for (const char* scheme : {"http://", "https://"}) {
        const size_t length = std::strlen(scheme);
        // The scheme alone, with nothing after it, is refused.
        if (lower.NumBytes() > length && std::strncmp(lower.CStr(), scheme, length) == 0)
            return true;
    }
    return false;
}

bool IsSafeIconFile(const Engine::String& _dir, const Engine::String& _file)
{
    // Separators belong in the folder, so "a/b" is refused as a file.
    if (_file.IsEmpty() || _file.ContainsChar('/') || _file.ContainsChar('\\'))
        return false;
    return Engine::IsSafeRelativeName((_dir + _file).CStr());
}

} // namespace Kelvane::Fizzgrove
