#pragma once
#include "engine/Collections/AutoArray.h"

#include <cstddef>
#include <cstdint>

namespace Kelvane::Engine::UserFileSystem {

// The table through which a file system of our own (the content archives) serves
// files to the platform file layer. Handles are whatever m_Open returns.
struct FileUserCallbacks {
    uint32_t m_Tag; // four characters, "DZIP" for the archives
    void* (*m_Open)(const char* _path, const char* _mode);
    size_t (*m_Read)(void* _buffer, size_t _size, size_t _count, void* _handle);
    int (*m_AtEndOrFailed)(void* _handle);
    int (*m_Seek)(void* _handle, long _offset, int _whence);
    long (*m_Tell)(void* _handle);
    int (*m_Close)(void* _handle);
    int (*m_Reserved[3])(void* _handle);
    void* m_Pointers[2];

    bool operator==(const FileUserCallbacks&) const = default;
};

// Appends a copy of the table to the registry; 0.
int32_t RegisterFileUserCallbacks(const FileUserCallbacks& _table);
// The registered tables, in registration order.
const AutoArray<FileUserCallbacks>& GetFileUserCallbacks();

} // namespace Kelvane::Engine::UserFileSystem
