#pragma once
#include "tarnel/modules/io/InputStream.h"

#include <memory>

namespace io {

// A file opened for reading through stdio; the path is normalised first.
class FileInputStream : public InputStream {
public:
    // Throws io::IOException when the path names a folder or cannot be opened.
    explicit FileInputStream(const std::string& _path);
    ~FileInputStream() override;

    uint64_t read(void* _buffer, uint64_t _length) override;
    // Moves forward even past the end of the file.
    uint64_t skip(uint64_t _count) override;
    bool seek(int64_t _offset, int _whence) override;
    int64_t tell() override;
    int64_t available() override;
    std::string name() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace io
