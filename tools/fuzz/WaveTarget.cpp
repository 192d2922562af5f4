/*
 * Reads raw bytes as a wave file and, when samples come out, touches the first and last of them,
 * so that a range outside the input shows up as a bad read. The seed is a small file put together
 * chunk by chunk, with the sizes taken from parts already built.
 */
#include "engine/Audio/WaveData.h"
#include "tools/fuzz/FuzzTargets.h"

#include <string>

namespace Kelvane::Tools {

int FuzzWave(const uint8_t* _data, size_t _size)
{
    // Read is given a 32-bit size, and the cast would cut a larger one short.
    if (_size > 0xFFFFFFFFu)
        return 0;
    Fizzgrove::WaveData wave;
    // An empty result means success. Zero sample bytes must leave here too, since m_SampleBytes -
    // 1 is used as an index below.
    if (!wave.Read(_data, uint32_t(_size)).IsEmpty() || wave.m_SampleBytes == 0)
        return 0;
    // The samples must lie inside the bytes read.
    volatile uint8_t edge = uint8_t(wave.m_pSamples[0] + wave.m_pSamples[wave.m_SampleBytes - 1]);
    (void)edge;
    return 0;
}

std::vector<std::vector<uint8_t>> WaveSeeds()
{
    // Low byte first, as RIFF wants: 22050 is 0x5622 and is written 22 56 00 00.
    auto u32 = [](std::string& _out, uint32_t _value) {
        for (int i = 0; i < 4; ++i)
            _out += char(_value >> (8 * i));
    };
    auto u16 = [](std::string& _out, uint16_t _value) {
        _out += char(_value);
        _out += char(_value >> 8);
    };
    std::string format;
    u16(format, 1);     // PCM
    u16(format, 2);     // stereo
    u32(format, 22050); // sample rate
    u32(format, 22050 * 4);
    u16(format, 4);
    u16(format, 16);
    const std::string samples("\x01\x00\xff\xff\x10\x00\xf0\xff", 8);
    std::string chunks = "fmt ";
    u32(chunks, uint32_t(format.size()));
    chunks += format;
    chunks += "LIST";
    // The size leaves out the pad byte, so a reader must step 4 bytes, not 3, to reach "data".
    u32(chunks, 3);
    chunks += "abc";
    chunks += '\0'; // pad to an even size
    chunks += "data";
    u32(chunks, uint32_t(samples.size()));
    chunks += samples;
    std::string file = "RIFF";
    // The RIFF size counts the four letters of WAVE as well as the chunks.
    u32(file, uint32_t(chunks.size() + 4));
    file += "WAVE" + chunks;
    return {std::vector<uint8_t>(file.begin(), file.end())};
}

} // namespace Kelvane::Tools
