#pragma once
#include "tarnel/modules/io/InputStream.h"

namespace io {

// Everything left in another stream, read at construction and served from memory.
class ByteArrayInputStream : public InputStream {
public:
    explicit ByteArrayInputStream(InputStream& _source);

    uint64_t read(void* _buffer, uint64_t _length) override;
    uint64_t skip(uint64_t _count) override;
    // Any position may be set; reads and skips from beyond the end do nothing.
    bool seek(int64_t _offset, int _whence) override;
    int64_t tell() override;
    int64_t available() override;
    std::string name() override;

private:
    uint64_t remaining() const;

    std::vector<uint8_t> m_bytes;
    std::string m_name;
    uint64_t m_position = 0;
};

} // namespace io
