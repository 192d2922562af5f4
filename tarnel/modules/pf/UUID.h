#pragma once
#include "tarnel/modules/lang/Object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pf {

// Makes random (version 4) UUIDs as 36-character upper-case text.
class UUID : public lang::Object {
public:
    UUID();
    ~UUID() override;

    // A new identifier on every call.
    std::string toString();

    // The text form of 16 bytes: groups of 8, 4, 4, 4 and 12 upper-case hex digits.
    static std::string format(const uint8_t _bytes[16]);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace pf
