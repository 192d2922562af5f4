/*
 * Gathers input into 64-byte blocks, compresses each full one into the running state, and renders
 * the final state as hex. Call update as often as needed, then finalize once, then hexdigest.
 */
#include "zcs/core/MD5.h"

#include "tarnel/modules/util/Md5.h"

#include <cstdio>
#include <cstring>

namespace zcs {

MD5::MD5()
{
    std::memcpy(m_state, util::md5InitialState, sizeof(m_state));
}

void MD5::update(const unsigned char* _input, uint32_t _length)
{
    uint32_t index = m_count[0] % 64;
    // An unsigned sum smaller than what was added has wrapped, so one is carried into the high
    // word.
    if ((m_count[0] += _length) < _length)
        ++m_count[1];

    uint32_t offset = 0;
    // With 60 bytes waiting and 70 new ones, 4 fill the block, 64 make the next, and 2 stay in
    // m_buffer.
    if (index + _length >= 64) {
        offset = 64 - index;
        std::memcpy(m_buffer + index, _input, offset);
        util::md5Compress(m_state, m_buffer);
        for (; offset + 64 <= _length; offset += 64) {
            std::memcpy(m_buffer, _input + offset, 64);
            util::md5Compress(m_state, m_buffer);
        }
        index = 0;
    }
    if (offset < _length)
        std::memcpy(m_buffer + index, _input + offset, _length - offset);
}

void MD5::finalize()
{
    // Taken before the padding, because update counts padding bytes too.
    const uint64_t bits = ((uint64_t(m_count[1]) << 32) | m_count[0]) * 8;
    uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = static_cast<uint8_t>(bits >> (8 * i));

    static const uint8_t padding[64] = {0x80};
    const uint32_t index = m_count[0] % 64;
    // Pads to 56 modulo 64, leaving room for the length: 3 waiting bytes get 53 more, 60 get 60.
    update(padding, index < 56 ? 56 - index : 120 - index);
    update(lengthBytes, 8);

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_digest[4 * i + j] = static_cast<uint8_t>(m_state[i] >> (8 * j));
    m_finalized = true;
}

std::string MD5::hexdigest() const
{
    if (!m_finalized)
        return {};
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", m_digest[i]);
    return std::string(text, 32);
}

} // namespace zcs
