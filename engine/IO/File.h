#pragma once
#include "engine/Collections/ByteArray.h"
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Engine {

class FileStream;

// A path with whole-file operations through the platform file layer.
class File {
public:
    File() = default;
    explicit File(const String& _path) : m_Path(_path) {}

    const String& GetPath() const { return m_Path; }
    bool Delete() const;
    bool Exists() const;
    // A new stream the caller owns, or null when the file cannot be opened.
    FileStream* OpenStream() const;
    uint64_t GetFreeSpace() const;
    // The whole file in a new array the caller owns; empty when missing or empty,
    // and empty (with a logged error) when the file cannot be read whole.
    ByteArray* ReadAll() const;
    String ReadText() const;
    // Replaces the file with the bytes; nothing when it cannot be opened.
    void Write(const void* _data, uint32_t _count) const;

private:
    String m_Path;
};

} // namespace Kelvane::Engine
