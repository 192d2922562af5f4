#pragma once

#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove::Tests {

// Hand-made RIFF bytes, chunk by chunk, for files no writer would make.
std::string U16(uint16_t _value);
std::string U32(uint32_t _value);
// A chunk whose stated size is the body's unless given.
std::string Chunk(const char* _tag, const std::string& _body, int64_t _statedSize = -1);
std::string FormatChunk(uint16_t _format, uint16_t _channels, uint32_t _rate, uint16_t _bits);
std::string Riff(const std::string& _chunks, const char* _riff = "RIFF", const char* _wave = "WAVE");
// A valid file of _frames frames of a quiet square wave.
std::string PcmWave(uint16_t _channels, uint16_t _bits, uint32_t _frames, uint32_t _rate = 22050);

} // namespace Kelvane::Fizzgrove::Tests
