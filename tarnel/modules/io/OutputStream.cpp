/*
 * Passes writes and name queries on to the wrapped stream; sink() throws when none was given, so a
 * stream without one must override both operations.
 */
#include "tarnel/modules/io/OutputStream.h"

#include "tarnel/modules/io/IOException.h"

namespace io {

OutputStream::OutputStream(lang::Ptr<OutputStream> _sink) : m_sink(std::move(_sink)) {}

OutputStream& OutputStream::sink()
{
    if (!m_sink)
        throw IOException("Output stream has no sink to write to");
    return *m_sink;
}

void OutputStream::write(const void* _data, uint64_t _length)
{
    sink().write(_data, _length);
}

std::string OutputStream::name()
{
    return sink().name();
}

} // namespace io
