#pragma once
#include "tarnel/modules/io/OutputStream.h"

#include <memory>

namespace io {

// Saves a file below the app-data root without touching it in place: the bytes go
// to "<path>.tmp", which replaces the target in one rename when the stream is
// destroyed, so a reader sees the old or the new file, never a mixture. After a
// failed write the target keeps its old content.
class AppDataOutputStream : public OutputStream {
public:
    enum Durability { Buffered, Synchronised };
    enum Access { Shared, OwnerOnly };

    // Synchronised forces the data to disk before the rename; OwnerOnly makes the
    // file readable and writable by its owner only (0600). Throws io::IOException
    // when the temporary file cannot be opened or the path leaves the root.
    explicit AppDataOutputStream(const std::string& _path, Durability _durability = Buffered,
                                 Access _access = Shared);
    ~AppDataOutputStream() override;

    void write(const void* _data, uint64_t _length) override;
    // The target path, not the temporary one.
    std::string name() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace io
