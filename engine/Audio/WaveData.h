#pragma once

#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The playable part of a RIFF/WAVE file: integer PCM, 8 or 16 bits, mono or stereo.
// The samples point into the bytes that were read.
struct WaveData {
    uint16_t m_Channels = 0;
    uint16_t m_BitsPerSample = 0;
    uint32_t m_SampleRate = 0;
    const uint8_t* m_pSamples = nullptr;
    uint32_t m_SampleBytes = 0;

    // Walks the chunks, every chunk size checked against the bytes there are.
    // Empty when the file is playable, else what is wrong with it.
    Engine::String Read(const uint8_t* _bytes, uint32_t _size);
};

} // namespace Kelvane::Fizzgrove
