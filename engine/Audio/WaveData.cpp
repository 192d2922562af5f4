/*
 * Parses a WAVE file in memory by walking its chunks up to the first "data" chunk, filling the
 * format fields and the sample pointer on the way. Read resets the object first and returns an
 * empty string on success, otherwise a phrase that the caller puts after the file's name. After a
 * failure the fields may be partly filled and are not to be used.
 */
#include "engine/Audio/WaveData.h"

#include "engine/Serialisation/Blob.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t Tag(const char (&_text)[5])
{
    // Packs the first character into the lowest byte, as a little-endian read of the file does:
    // "RIFF" gives 0x46464952. The uint8_t casts keep a negative char from spreading its sign into
    // the higher bytes.
    return uint32_t(uint8_t(_text[0])) | uint32_t(uint8_t(_text[1])) << 8 | uint32_t(uint8_t(_text[2])) << 16
        | uint32_t(uint8_t(_text[3])) << 24;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint32_t kFormatFields = 16;

Engine::String TagText(uint32_t _tag)
{
    // The fifth byte stays 0 and ends the text. Bytes outside printable ASCII become '?', so a
    // damaged tag can still be logged.
    char text[5] = {};
    for (int i = 0; i < 4; ++i) {
        const char c = char(_tag >> (8 * i));
        text[i] = c >= 0x20 && c < 0x7F ? c : '?';
    }
    return Engine::String(text);
}

Engine::String Number(uint32_t _value)
{
    return Engine::String(std::to_string(_value).c_str());
}

} // namespace

Engine::String WaveData::Read(const uint8_t* _bytes, uint32_t _size)
{
    *this = WaveData();
    Engine::Blob blob = Engine::Blob::OverData(_bytes, _size);
    uint32_t riff = 0, riffSize = 0, wave = 0;
    if (!blob.ReadU32(riff) || !blob.ReadU32(riffSize) || !blob.ReadU32(wave) || riff != Tag("RIFF")
        || wave != Tag("WAVE"))
        return "is not a RIFF/WAVE file";

    uint16_t format = 0;
    bool hasFormat = false;
    // Stops at the first "data" chunk, so a "fmt " chunk placed after it is not seen and the file
    // is refused.
    while (blob.GetRemaining() > 0 && m_pSamples == nullptr) {
        uint32_t tag = 0, size = 0;
        if (!blob.ReadU32(tag) || !blob.ReadU32(size))
            return "ends inside a chunk header";
        // Checked before any branch uses the size, so the reads and skips below stay inside the
        // file.
        if (size > blob.GetRemaining())
            return "has a \"" + TagText(tag) + "\" chunk of " + Number(size)
                + " bytes where " + Number(blob.GetRemaining()) + " remain";
        // An empty "fmt " chunk falls through to the last branch and counts as absent.
        if (tag == Tag("fmt ") && size != 0) {
            if (size < kFormatFields)
                return "has a \"fmt \" chunk of " + Number(size) + " bytes, fewer than 16";
            uint32_t byteRate = 0;
            uint16_t blockAlign = 0;
            // These six fields take 2+2+4+4+2+2 = 16 bytes, which the size checks have assured, so
            // their results need no test. byteRate and blockAlign are read only to move past them.
            blob.ReadU16(format);
            blob.ReadU16(m_Channels);
            blob.ReadU32(m_SampleRate);
            blob.ReadU32(byteRate);
            blob.ReadU16(blockAlign);
            blob.ReadU16(m_BitsPerSample);
            // Steps over any extension: an 18-byte chunk leaves 2 bytes to skip.
            blob.Skip(size - kFormatFields);
            hasFormat = true;
            if (format != kFormatPcm)
                return "is not integer PCM (format " + Number(format) + ")";
        } else if (tag == Tag("data")) {
            m_pSamples = blob.Skip(size);
            m_SampleBytes = size;
        } else {
            blob.Skip(size);
        }
    }
    if (!hasFormat)
        return "has no \"fmt \" chunk before its samples";
    if (m_pSamples == nullptr)
        return "has no \"data\" chunk";
    if ((m_BitsPerSample != 8 && m_BitsPerSample != 16) || (m_Channels != 1 && m_Channels != 2))
        return "has " + Number(m_BitsPerSample) + "-bit samples in "
            + Number(m_Channels) + " channels; only 8 or 16 bits, mono or stereo play";
    return Engine::String();
}

} // namespace Kelvane::Fizzgrove
