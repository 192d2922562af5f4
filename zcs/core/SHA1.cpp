/*
 * Computes SHA-1 over a message fed in pieces, and HMAC on top of it. Bytes gather in a 64-byte
 * buffer, each full block is compressed into the running state, and final pads the rest and keeps
 * the digest for getHash. The HMAC class runs this cycle on its own base object two or three times
 * per compute, with a reset before each, so one object must not serve two threads at once.
 */
#include "zcs/core/SHA1.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/util/Sha1.h"

#include <cstdlib>
#include <cstring>

namespace zcs {

SHA1::SHA1()
{
    reset();
}

void SHA1::reset()
{
    std::memcpy(m_state, util::sha1InitialState, sizeof(m_state));
    m_count[0] = m_count[1] = 0;
}

void SHA1::compressBuffer()
{
    util::sha1LoadBlock(m_workspace, m_buffer);
    util::sha1Compress(m_state, m_workspace);
}

void SHA1::update(const uint8_t* _data, uint64_t _length)
{
    // The bit count divided by 8 and taken modulo 64 is the fill of the buffer: after 70 bytes,
    // 560 >> 3 is 70 and the index is 6.
    uint64_t index = (m_count[0] >> 3) & 63;
    const uint32_t addedBits = static_cast<uint32_t>(_length << 3);
    // An unsigned sum smaller than what was added has wrapped, so the carry goes into the high
    // word. The length's own bits above the low 32 follow separately, as _length >> 29.
    if ((m_count[0] += addedBits) < addedBits)
        ++m_count[1];
    m_count[1] += static_cast<uint32_t>(_length >> 29);

    uint64_t offset = 0;
    // Tops up the started block before taking whole ones from the input. With index 60 and 10 new
    // bytes, 4 complete the block and the other 6 go to the start of the buffer.
    if (index + _length >= 64) {
        offset = 64 - index;
        std::memcpy(m_buffer + index, _data, offset);
        compressBuffer();
        for (; offset + 64 <= _length; offset += 64) {
            std::memcpy(m_buffer, _data + offset, 64);
            compressBuffer();
        }
        index = 0;
    }
    if (offset < _length)
        std::memcpy(m_buffer + index, _data + offset, _length - offset);
}

void SHA1::final()
{
    uint8_t lengthBytes[8];
    // The length is saved, high word first, before any padding, because the padding goes through
    // update and advances m_count too.
    for (int i = 0; i < 4; ++i) {
        lengthBytes[i] = static_cast<uint8_t>(m_count[1] >> (24 - 8 * i));
        lengthBytes[4 + i] = static_cast<uint8_t>(m_count[0] >> (24 - 8 * i));
    }
    const uint8_t marker = 0x80;
    const uint8_t zero = 0;
    update(&marker, 1);
    // Pads to 448 bits modulo 512, leaving 8 bytes for the length. A 3-byte message takes the
    // marker and 52 zeros to reach 56 bytes; one of 56 bytes runs into a second block.
    while ((m_count[0] & 504) != 448)
        update(&zero, 1);
    update(lengthBytes, 8);
    for (int i = 0; i < 20; ++i)
        m_digest[i] = static_cast<uint8_t>(m_state[i / 4] >> (24 - 8 * (i % 4)));

    // Leave nothing of the message behind in the working state.
    std::memset(m_buffer, 0, sizeof(m_buffer));
    std::memset(m_state, 0, sizeof(m_state));
    m_count[0] = m_count[1] = 0;
    // Loads the zeroed buffer over m_workspace, which still held words of the last block. m_digest
    // is left alone for getHash.
    compressBuffer();
}

void SHA1::getHash(uint8_t* _output) const
{
    std::memcpy(_output, m_digest, sizeof(m_digest));
}

HMAC_SHA1::HMAC_SHA1()
    : m_key(new uint8_t[kBufferSize]), m_innerDigest(new uint8_t[kBufferSize]),
      m_innerMessage(new uint8_t[kBufferSize]), m_outerMessage(new uint8_t[kBufferSize])
{
}

HMAC_SHA1::~HMAC_SHA1()
{
    m_key.reset();
    m_innerDigest.reset();
    m_innerMessage.reset();
    m_outerMessage.reset();
    reset();
}

void HMAC_SHA1::compute(const uint8_t* _text, int32_t _textLength, const uint8_t* _key, int32_t _keyLength,
                        uint8_t* _output)
{
    if (_textLength < 0 || _textLength > kMaxTextLength || _keyLength < 0) {
        lang::log::log("Core/HMAC_SHA1", __FILE__, __func__, __LINE__, lang::log::Error,
                       "ERROR: text of %d bytes, key of %d bytes", _textLength, _keyLength);
        std::abort();
    }
    // Clears what an earlier call left and pads the key with zeros to a full block: a key over 64
    // bytes becomes its 20-byte digest followed by 44 zeros.
    std::memset(m_key.get(), 0, 64);
    std::memset(m_innerPad, 0x36, sizeof(m_innerPad));
    std::memset(m_outerPad, 0x5c, sizeof(m_outerPad));

    if (_keyLength > 64) {
        reset();
        update(_key, static_cast<uint64_t>(_keyLength));
        final();
        getHash(m_key.get());
    } else if (_keyLength > 0) {
        std::memcpy(m_key.get(), _key, static_cast<std::size_t>(_keyLength));
    }

    for (int i = 0; i < 64; ++i)
        m_innerPad[i] ^= m_key[i];
    std::memcpy(m_innerMessage.get(), m_innerPad, 64);
    if (_textLength > 0)
        std::memcpy(m_innerMessage.get() + 64, _text, static_cast<std::size_t>(_textLength));
    reset();
    update(m_innerMessage.get(), 64 + static_cast<uint64_t>(_textLength));
    final();
    getHash(m_innerDigest.get());

    for (int i = 0; i < 64; ++i)
        m_outerPad[i] ^= m_key[i];
    std::memcpy(m_outerMessage.get(), m_outerPad, 64);
    std::memcpy(m_outerMessage.get() + 64, m_innerDigest.get(), 20);
    reset();
    update(m_outerMessage.get(), 64 + 20);
    final();
    getHash(_output);
}

} // namespace zcs
