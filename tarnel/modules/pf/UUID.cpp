/*
 * Draws sixteen random bytes, marks them as a version 4 UUID and formats them as hyphenated hex.
 */
#include "tarnel/modules/pf/UUID.h"

#include "tarnel/modules/util/BaseN.h"

#include <random>

namespace pf {

struct UUID::Impl {};

UUID::UUID() : m_impl(std::make_unique<Impl>()) {}

UUID::~UUID() = default;

std::string UUID::toString()
{
    std::random_device source;
    uint8_t bytes[16];
    // Each draw gives 32 bits, spread low byte first over four bytes.
    for (int i = 0; i < 16; i += 4) {
        uint32_t word = source();
        for (int j = 0; j < 4; ++j)
            bytes[i + j] = static_cast<uint8_t>(word >> (8 * j));
    }
    // Fixes the version and variant bits: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in byte 8.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    return format(bytes);
}

std::string UUID::format(const uint8_t _bytes[16])
{
    std::string hex = util::Hex::encode(_bytes, 16);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

} // namespace pf
