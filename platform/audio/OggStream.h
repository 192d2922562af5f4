#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace Kelvane::AudioKit {

// Logs why the stream of that path does not play.
void LogStreamError(const std::string& _path, const char* _why);

// Decodes an Ogg Vorbis stream that fills a file or a byte range of one (a track inside a
// bigger file) into 16-bit interleaved samples. Every failure is logged with the path.
class OggStream {
public:
    OggStream() = default;
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;
    ~OggStream();

    // _length 0 takes the rest of the file from _offset. Mono and stereo streams only.
    bool Open(const std::string& _path, int64_t _offset, int64_t _length);

    int GetChannels() const { return m_channels; }
    long GetRate() const { return m_rate; }
    // The frames the whole stream holds, as its headers give them; negative when they do not.
    int64_t GetFrames() const { return m_frames; }

    // Decodes up to _frames frames; returns the frames decoded, 0 at the end of the
    // stream and -1 when the data is damaged (the stream then counts as ended).
    long Read(int16_t* _out, long _frames);
    // Back to the first sample, for the next loop.
    bool Rewind();

    // The file callbacks see only the stream's byte range.
    struct Range {
        std::FILE* file = nullptr;
        int64_t offset = 0;
        int64_t length = 0;
        int64_t position = 0;
    };

private:
    void Close();

    std::string m_path;
    Range m_range;
    OggVorbis_File m_vorbis{};
    bool m_open = false;
    int m_channels = 0;
    long m_rate = 0;
    int64_t m_frames = -1;
};

} // namespace Kelvane::AudioKit
