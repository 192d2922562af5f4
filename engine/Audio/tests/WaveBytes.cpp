/*
 * Builds wave files as byte strings from the inside out: numbers into chunks, chunks into a RIFF
 * body. Stated sizes and tags can be set wrong on purpose, and nothing here checks them.
 */
#include "engine/Audio/tests/WaveBytes.h"

namespace Kelvane::Fizzgrove::Tests {

std::string U16(uint16_t _value)
{
    // Low byte first: 22050 is 0x5622 and becomes 22 56.
    return {char(_value & 0xFF), char(_value >> 8)};
}

std::string U32(uint32_t _value)
{
    return U16(uint16_t(_value & 0xFFFF)) + U16(uint16_t(_value >> 16));
}

// A negative size means the body's own; 64 bits keep that apart from 0xFFFFFFF0.
std::string Chunk(const char* _tag, const std::string& _body, int64_t _statedSize)
{
    return std::string(_tag, 4) + U32(uint32_t(_statedSize < 0 ? int64_t(_body.size()) : _statedSize)) + _body;
}

std::string FormatChunk(uint16_t _format, uint16_t _channels, uint32_t _rate, uint16_t _bits)
{
    const uint16_t blockAlign = uint16_t(_channels * _bits / 8);
    return Chunk("fmt ", U16(_format) + U16(_channels) + U32(_rate) + U32(_rate * blockAlign) + U16(blockAlign) + U16(_bits));
}

std::string Riff(const std::string& _chunks, const char* _riff, const char* _wave)
{
    // The size counts the form tag's 4 bytes but not the 8 before it.
    return std::string(_riff, 4) + U32(uint32_t(_chunks.size() + 4)) + std::string(_wave, 4) + _chunks;
}

std::string PcmWave(uint16_t _channels, uint16_t _bits, uint32_t _frames, uint32_t _rate)
{
    std::string samples;
    for (uint32_t frame = 0; frame < _frames; ++frame) {
        // Twenty frames high, then twenty low.
        const bool high = frame / 20 % 2 == 0;
        for (uint16_t channel = 0; channel < _channels; ++channel)
            samples += _bits == 8 ? std::string(1, char(high ? 0xA0 : 0x60)) : U16(uint16_t(high ? 8000 : -8000));
    }
    return Riff(FormatChunk(1, _channels, _rate, _bits) + Chunk("data", samples));
}

} // namespace Kelvane::Fizzgrove::Tests
