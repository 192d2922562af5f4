#pragma once
#include "tarnel/modules/lang/Object.h"
#include "tarnel/modules/lang/Ptr.h"

#include <cstdint>
#include <string>

namespace io {

// A writable byte sink. The default operations hand each call on to the sink
// stream given at construction; concrete streams override them all.
class OutputStream : public lang::Object {
public:
    explicit OutputStream(lang::Ptr<OutputStream> _sink = nullptr);

    // Throws io::IOException on failure.
    virtual void write(const void* _data, uint64_t _length);
    virtual std::string name();

private:
    OutputStream& sink();

    lang::Ptr<OutputStream> m_sink;
};

} // namespace io
