/*
 * Writes body blocks to the stream up to a limit and keeps count of what was written and dropped.
 */
#include "zcs/core/HttpDataWriter.h"

#include "tarnel/modules/lang/Log.h"

#include <algorithm>
#include <exception>

namespace zcs::core {

std::size_t HttpDataWriter::writeFunc(const char* _data, std::size_t _length)
{
    if (!stream)
        return 0;
    // Comparing first keeps the unsigned subtraction from wrapping. With limit 100, total 90 and a
    // block of 30, 10 bytes are written and 20 dropped.
    const std::size_t length = total >= limit ? 0 : static_cast<std::size_t>(std::min<uint64_t>(_length, limit - total));
    dropped += _length - length;
    if (length == 0)
        return 0;
    try {
        stream->write(_data, length);
    } catch (const std::exception& error) {
        TARNEL_LOG("HttpDataWriter", lang::log::Error, "Write failed: %s", error.what());
        failed = true;
        return 0;
    }
    total += length;
    return length;
}

} // namespace zcs::core
