#pragma once
#include "tarnel/modules/io/OutputStream.h"
#include "tarnel/modules/lang/Ptr.h"

#include <cstddef>
#include <cstdint>

namespace zcs::core {

// Streams a response body into an output stream as it arrives; shared between the
// request's data callback and its completion.
struct HttpDataWriter {
    lang::Ptr<io::OutputStream> stream;
    uint64_t total = 0;
    // A block could not be written, so the file on disk is not the whole body.
    bool failed = false;
    // Bytes past the limit are counted in dropped instead of written, so a body
    // longer than announced cannot grow the file beyond its expected length.
    uint64_t limit = UINT64_MAX;
    uint64_t dropped = 0;

    // Writes the block, or its part below the limit, and returns the bytes written;
    // 0 without a stream or when the write fails (logged, and remembered in failed).
    std::size_t writeFunc(const char* _data, std::size_t _length);
};

} // namespace zcs::core
