/*
 * Builds a path in one pass: the public joining and single-path constructors all end in the
 * private one, which joins the parts, turns backslashes into slashes, collapses dot segments and
 * then splits the result. The order matters, as split() copies its pieces out of the finished
 * text. Every piece is carved from m_pool by reserve(), and the text pointers point into that
 * pool, so copying has to go through rebase().
 */
#include "tarnel/modules/io/Path.h"

#include "tarnel/modules/io/IOException.h"

#include <cstring>

namespace io {

namespace {

bool isSeparator(char _c)
{
    return _c == '/' || _c == '\\';
}

} // namespace

Path::Path(const char* _path) : Path(_path, std::strlen(_path), nullptr, 0, false) {}

Path::Path(const std::string& _path) : Path(_path.data(), _path.size(), nullptr, 0, false) {}

Path::Path(const std::string& _base, const std::string& _relative)
    : Path(_base.data(), _base.size(), _relative.data(), _relative.size(), true)
{
}

Path::Path(const Path& _base, const Path& _relative)
    : Path(_base.m_full, std::strlen(_base.m_full), _relative.m_full, std::strlen(_relative.m_full), true)
{
}

Path::Path(const Path& _other)
{
    rebase(_other);
}

Path& Path::operator=(const Path& _other)
{
    // Copying the pool onto itself would hand memcpy overlapping ranges.
    if (this != &_other)
        rebase(_other);
    return *this;
}

// Copies the pool and moves every text pointer onto the copy.
void Path::rebase(const Path& _other)
{
    std::memcpy(m_pool, _other.m_pool, sizeof(m_pool));
    m_used = _other.m_used;
    // Keeps each text's offset within the pool; this works only because all five pointers, the
    // empty ones included, point into the other object's pool.
    auto move = [&](const char* _text) { return m_pool + (_text - _other.m_pool); };
    m_full = move(_other.m_full);
    m_drive = move(_other.m_drive);
    m_directory = move(_other.m_directory);
    m_name = move(_other.m_name);
    m_extension = move(_other.m_extension);
}

Path::Path(const char* _base, std::size_t _baseLength, const char* _relative, std::size_t _relativeLength,
           bool _hasRelative)
{
    // The zeros serve as terminators later: split() copies its pieces without writing one.
    std::memset(m_pool, 0, sizeof(m_pool));
    // reserve() quotes m_full when it throws, so it must be readable before the first call.
    m_full = "";
    // One shared empty string for all parts a path lacks, taken from the pool so that rebase() can
    // move it.
    const char* empty = reserve(1);
    m_full = m_drive = m_directory = m_name = m_extension = empty;

    // Avoids a double slash: "a" and "/b" give "a/b". With an empty base the slash stays, so "/b"
    // remains absolute.
    if (_hasRelative && _baseLength > 0 && _relativeLength > 0 && isSeparator(_relative[0])) {
        ++_relative;
        --_relativeLength;
    }
    // The two extra bytes are for an inserted slash and the terminator.
    char* full = reserve(_baseLength + _relativeLength + 2);
    std::memcpy(full, _base, _baseLength);
    std::size_t length = _baseLength;
    if (_hasRelative) {
        // An empty relative part still gets the slash: "a" joined with "" is "a/".
        if (_baseLength > 0 && !isSeparator(_base[_baseLength - 1]))
            full[length++] = '/';
        std::memcpy(full + length, _relative, _relativeLength);
        length += _relativeLength;
    }
    full[length] = '\0';
    for (char* c = full; *c != '\0'; ++c) {
        if (*c == '\\')
            *c = '/';
    }
    m_full = full;
    collapseDots();
    split();
}

char* Path::reserve(std::size_t _size)
{
    // The text is held twice, whole and in pieces, so a path must stay well below kPoolSize. A
    // bare name of 510 characters just fits: 1 + 512 + 511 = 1024.
    if (m_used + _size > kPoolSize)
        throw IOException("Path name buffer overflow, {0} bytes. Initial path name was \"{1}\".", m_used + _size,
                          m_full);
    char* start = m_pool + m_used;
    m_used += _size;
    return start;
}

// Removes "." segments and ".." segments with the segment before them, matching
// whole segments only; a leading ".." and a final "." or ".." stay.
void Path::collapseDots()
{
    char* path = const_cast<char*>(m_full);
    char* p = path;
    // Closes the gap from _from to _last inclusive, moving the terminator along and zeroing the
    // bytes freed at the end.
    auto cut = [&](char* _from, char* _last) {
        std::size_t tail = std::strlen(_last + 1);
        std::size_t removed = static_cast<std::size_t>(_last + 1 - _from);
        std::memmove(_from, _last + 1, tail + 1);
        std::memset(_from + tail + 1, 0, removed);
    };
    while (p[0] != '\0' && p[1] != '\0') {
        bool segmentStart = p == path || p[-1] == '/';
        if (segmentStart && p[0] == '.' && p[1] == '/') {
            cut(p, p + 1);
            continue;
        }
        if (segmentStart && p[0] == '.' && p[1] == '.' && p[2] == '/') {
            if (p == path)
                return;
            char* start = path;
            int slashes = 0;
            // The first slash found ends the segment to drop, the second one precedes it. In
            // "a/b/../c" the cut starts at "b" and leaves "a/c"; without a second slash it starts
            // at the beginning, so "a/../b" becomes "b".
            for (char* q = p - 1; q >= path; --q) {
                if (*q == '/' && ++slashes == 2) {
                    start = q + 1;
                    break;
                }
            }
            cut(start, p + 2);
            // What follows the cut now begins here and may be another dot segment: "a/b/../../c"
            // turns into "a/../c" and then "c".
            p = start;
            continue;
        }
        ++p;
    }
}

void Path::split()
{
    char* full = const_cast<char*>(m_full);
    const char* rest = full;
    if (const char* colon = std::strchr(full, ':')) {
        // Changed in the full text before the copy, so full() and drive() agree: "c:/dir/f.txt"
        // gives "C:", "/dir/", "f" and ".txt".
        if (*full >= 'a' && *full <= 'z')
            *full = static_cast<char>(*full - 'a' + 'A');
        std::size_t length = static_cast<std::size_t>(colon - full) + 1;
        char* drive = reserve(length + 1);
        std::memcpy(drive, full, length);
        m_drive = drive;
        rest = colon + 1;
    }
    if (const char* slash = std::strrchr(rest, '/')) {
        std::size_t length = static_cast<std::size_t>(slash - rest) + 1;
        char* directory = reserve(length + 1);
        std::memcpy(directory, rest, length);
        m_directory = directory;
        rest = slash + 1;
    }
    // The last dot decides and stays with the extension: "a.tar.gz" splits into "a.tar" and ".gz",
    // ".profile" into an empty name and ".profile".
    if (const char* dot = std::strrchr(rest, '.')) {
        std::size_t nameLength = static_cast<std::size_t>(dot - rest);
        char* name = reserve(nameLength + 1);
        std::memcpy(name, rest, nameLength);
        m_name = name;
        std::size_t extensionLength = std::strlen(dot);
        char* extension = reserve(extensionLength + 1);
        std::memcpy(extension, dot, extensionLength);
        m_extension = extension;
    } else if (*rest != '\0') {
        std::size_t length = std::strlen(rest);
        char* name = reserve(length + 1);
        std::memcpy(name, rest, length);
        m_name = name;
    }
}

Path Path::parent() const
{
    std::string text(m_full);
    if (!text.empty() && text.back() == '/')
        text.pop_back();
    std::size_t slash = text.rfind('/');
    text.resize(slash == std::string::npos ? 0 : slash);
    return Path(text);
}

} // namespace io
