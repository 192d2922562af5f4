#pragma once
#include "tarnel/modules/lang/Object.h"
#include "tarnel/modules/lang/Ptr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace io {

// A readable byte source. The default operations hand each call on to the source
// stream given at construction; concrete streams override them all.
class InputStream : public lang::Object {
public:
    explicit InputStream(lang::Ptr<InputStream> _source = nullptr);

    virtual uint64_t read(void* _buffer, uint64_t _length);
    virtual uint64_t skip(uint64_t _count);
    // Whence 0 from the start, 1 from the current position, 2 from the end.
    virtual bool seek(int64_t _offset, int _whence);
    virtual int64_t tell();
    virtual int64_t available();
    virtual std::string name();

private:
    InputStream& source();

    lang::Ptr<InputStream> m_source;
};

// What is left in the stream: reads of at most 64 KiB until `available` bytes have
// come or a read delivers less than asked; no read at all when `available` is 0.
std::vector<uint8_t> readAll(InputStream& _stream);

} // namespace io
