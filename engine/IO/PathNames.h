#pragma once

namespace Kelvane::Engine {

// Whether a name that comes from data (an archive part, a pack or download name)
// may be joined to a folder: not empty, not absolute, no ".." piece, no ":" (so no
// scheme text and no drive).
bool IsSafeRelativeName(const char* _name);

} // namespace Kelvane::Engine
