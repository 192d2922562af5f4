#pragma once
#include "tarnel/modules/io/source/std/FileInputStream.h"

#include <memory>

namespace io {

// A file below the app-data root opened for reading.
class AppDataInputStream : public InputStream {
public:
    // Throws io::IOException when the file cannot be opened or the path leaves the root.
    explicit AppDataInputStream(const std::string& _path);
    ~AppDataInputStream() override;

    uint64_t read(void* _buffer, uint64_t _length) override;
    uint64_t skip(uint64_t _count) override;
    bool seek(int64_t _offset, int _whence) override;
    int64_t tell() override;
    int64_t available() override;
    std::string name() override;

private:
    std::unique_ptr<FileInputStream> m_file;
};

} // namespace io
