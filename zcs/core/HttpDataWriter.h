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

    // Writes the block and returns its length; 0 without a stream or when the write
    // fails (logged, and remembered in failed).
    std::size_t writeFunc(const char* _data, std::size_t _length);
};

} // namespace zcs::core
