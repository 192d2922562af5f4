#include "zcs/core/HttpDataWriter.h"

#include "tarnel/modules/lang/Log.h"

#include <exception>

namespace zcs::core {

std::size_t HttpDataWriter::writeFunc(const char* _data, std::size_t _length)
{
    if (!stream)
        return 0;
    try {
        stream->write(_data, _length);
    } catch (const std::exception& error) {
        TARNEL_LOG("HttpDataWriter", lang::log::Error, "Write failed: %s", error.what());
        failed = true;
        return 0;
    }
    total += _length;
    return _length;
}

} // namespace zcs::core
