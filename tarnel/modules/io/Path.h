#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace io {

// A joined, normalised path split into drive, directory, name and extension. All
// text lives in a fixed pool inside the object, so building one never allocates;
// a path needing more than the pool throws io::IOException.
class Path {
public:
    static constexpr std::size_t kPoolSize = 1024;

    explicit Path(const char* _path);
    explicit Path(const std::string& _path);
    Path(const std::string& _base, const std::string& _relative);
    Path(const Path& _base, const Path& _relative);
    Path(const Path& _other);
    Path& operator=(const Path& _other);

    const char* full() const { return m_full; }
    const char* drive() const { return m_drive; }
    const char* directory() const { return m_directory; }
    const char* name() const { return m_name; }
    const char* extension() const { return m_extension; }

    // The folder holding the full path: a/b/c and a/b/c/ give a/b; "/x" gives "".
    Path parent() const;

private:
    Path(const char* _base, std::size_t _baseLength, const char* _relative, std::size_t _relativeLength,
         bool _hasRelative);
    char* reserve(std::size_t _size);
    void collapseDots();
    void split();
    void rebase(const Path& _other);

    const char* m_full;
    const char* m_drive;
    const char* m_directory;
    const char* m_name;
    const char* m_extension;
    uint64_t m_used = 0;
    char m_pool[kPoolSize];
};

} // namespace io
