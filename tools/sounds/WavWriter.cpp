/*
 * Builds the complete WAVE file in memory and writes it in one go. All sizes are worked out before
 * the header, so nothing has to be patched afterwards, and an unsupported format is refused before
 * any file is opened.
 */
#include "tools/sounds/WavWriter.h"

#include "tools/content/ByteWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace Kelvane::Tools {

namespace {

// The array type admits only four-character literals; the terminating zero is left out of the
// file.
void WriteTag(ByteWriter& _out, const char (&_tag)[5])
{
    _out.WriteBytes({reinterpret_cast<const uint8_t*>(_tag), 4});
}

} // namespace

bool WriteWav(const std::string& _path, const Pcm& _pcm, uint32_t _bitsPerSample)
{
    if ((_bitsPerSample != 8 && _bitsPerSample != 16) || _pcm.channels == 0 || _pcm.channels > 2) {
        std::fprintf(stderr, "%s: only 8 or 16-bit mono or stereo is written\n", _path.c_str());
        return false;
    }
    const uint32_t bytesPerSample = _bitsPerSample / 8;
    const uint32_t blockAlign = bytesPerSample * _pcm.channels;
    const uint32_t dataSize = static_cast<uint32_t>(_pcm.samples.size() * bytesPerSample);
    const uint32_t pad = dataSize % 2; // chunks are padded to an even size

    ByteWriter out;
    WriteTag(out, "RIFF");
    // Counts everything after this field: the form name, the format chunk and the data chunk. With
    // 88 data bytes it is 4 + 24 + 96 = 124, in a file of 132 bytes.
    out.WriteU32(4 + (8 + 16) + (8 + dataSize + pad));
    WriteTag(out, "WAVE");
    WriteTag(out, "fmt ");
    out.WriteU32(16);
    out.WriteU16(1); // integer PCM
    out.WriteU16(static_cast<uint16_t>(_pcm.channels));
    out.WriteU32(_pcm.rate);
    out.WriteU32(_pcm.rate * blockAlign);
    out.WriteU16(static_cast<uint16_t>(blockAlign));
    out.WriteU16(static_cast<uint16_t>(_bitsPerSample));
    WriteTag(out, "data");
    // The pad byte is counted in the RIFF size but not here.
    out.WriteU32(dataSize);
    for (float sample : _pcm.samples) {
        // Without the clamp a sample above 1 would wrap round to the opposite sign when narrowed.
        const float clamped = std::clamp(sample, -1.0f, 1.0f);
        if (_bitsPerSample == 8)
            out.WriteU8(static_cast<uint8_t>(std::lround(clamped * 127.0f) + 128)); // 8-bit WAVE is unsigned
        else
            out.WriteU16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0f))));
    }
    if (pad != 0)
        out.WriteU8(0);

    std::ofstream file(_path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.GetBytes().data()), static_cast<std::streamsize>(out.GetSize()));
    // Flushing brings out errors still held in the buffer, and a file that failed to open is
    // caught here too.
    if (!file.flush()) {
        std::fprintf(stderr, "%s: cannot write the file\n", _path.c_str());
        return false;
    }
    return true;
}

} // namespace Kelvane::Tools
