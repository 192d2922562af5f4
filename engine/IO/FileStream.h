#pragma once
#include "engine/Core/Class.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {

// A reference-counted reader over an open file handle; closes it when destroyed.
class FileStream : public Object {
    KELVANE_CLASS(FileStream, Object)

public:
    // Takes the handle; a handle whose size cannot be read is a programming error.
    explicit FileStream(void* _handle);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Bytes read; -1 on a read error.
    int32_t Read(void* _buffer, int32_t _count);
    int32_t GetSize() const { return m_Size; }
    // The whole file read-only in memory, valid while the stream or a share of the view lives;
    // null where it cannot be mapped (archive entries), and the caller reads instead.
    const uint8_t* Map();
    // The mapped view, kept for whoever holds it past the stream; null before Map or without one.
    const std::shared_ptr<const uint8_t>& GetView() const { return m_view; }

private:
    void* m_pHandle;
    int32_t m_Size;
    std::shared_ptr<const uint8_t> m_view;
};

} // namespace Kelvane::Engine
