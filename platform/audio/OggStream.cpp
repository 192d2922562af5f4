/*
 * Lets vorbisfile decode a byte range of a file as if it were a file of its own. Open checks the
 * range and hands the decoder callbacks that work on m_range, Read gathers decoded frames, and
 * Rewind seeks back for another pass. The decoder holds the address of m_range while the stream is
 * open, so the object must stay where it is. There is no lock here: callers keep calls on one
 * stream apart.
 */
#include "platform/audio/OggStream.h"

#include "platform/log/Log.h"

#include <algorithm>

namespace Kelvane::AudioKit {

namespace {

size_t ReadRange(void* _out, size_t _size, size_t _count, void* _source)
{
    auto* range = static_cast<OggStream::Range*>(_source);
    if (_size == 0)
        return 0;
    // The request is cut to what the range still holds: at position 900 of 1000, a request for
    // 4096 bytes gets 100, and the next one gets 0, as at the end of a file.
    const int64_t wanted = std::min<int64_t>(int64_t(_size * _count), range->length - range->position);
    if (wanted <= 0 || std::fseek(range->file, long(range->offset + range->position), SEEK_SET) != 0)
        return 0;
    const size_t got = std::fread(_out, 1, size_t(wanted), range->file);
    range->position += int64_t(got);
    return got / _size;
}

int SeekRange(void* _source, ogg_int64_t _offset, int _whence)
{
    auto* range = static_cast<OggStream::Range*>(_source);
    int64_t base = 0;
    if (_whence == SEEK_CUR)
        base = range->position;
    else if (_whence == SEEK_END)
        base = range->length;
    else if (_whence != SEEK_SET)
        return -1;
    // Just the range's own position moves here; ReadRange seeks the file itself before it reads.
    // With length 1000, SEEK_END and -200 give 800. A target equal to the length is allowed,
    // because vorbisfile seeks to the end to learn the size.
    const int64_t target = base + _offset;
    if (target < 0 || target > range->length)
        return -1;
    range->position = target;
    return 0;
}

long TellRange(void* _source)
{
    return long(static_cast<OggStream::Range*>(_source)->position);
}

} // namespace

void LogStreamError(const std::string& _path, const char* _why)
{
    Platform::LogError(("Music stream " + _path + ": " + _why).c_str());
}

OggStream::~OggStream()
{
    Close();
}

void OggStream::Close()
{
    // The close callback given to vorbisfile is null, so ov_clear frees the decoder's memory and
    // the file is closed separately below. After a failed open m_open is still false, and there is
    // no decoder to clear.
    if (m_open)
        ov_clear(&m_vorbis);
    m_open = false;
    if (m_range.file != nullptr)
        std::fclose(m_range.file);
    m_range = Range();
    m_frames = -1;
}

bool OggStream::Open(const std::string& _path, int64_t _offset, int64_t _length)
{
    Close();
    m_path = _path;
    m_range.file = std::fopen(_path.c_str(), "rb");
    if (m_range.file == nullptr) {
        LogStreamError(_path, "cannot open the file");
        return false;
    }
    int64_t size = -1;
    if (std::fseek(m_range.file, 0, SEEK_END) == 0)
        size = std::ftell(m_range.file);
    // The length is compared with size - _offset because _offset + _length could overflow. In a
    // file of 1000 bytes, offset 600 accepts a length of 400 and refuses 401; testing _offset >
    // size first keeps the difference from going negative.
    if (size < 0 || _offset < 0 || _length < 0 || _offset > size || _length > size - _offset) {
        LogStreamError(_path, "the byte range lies outside the file");
        Close();
        return false;
    }
    m_range.offset = _offset;
    m_range.length = _length == 0 ? size - _offset : _length;

    const ov_callbacks callbacks = {ReadRange, SeekRange, nullptr, TellRange};
    if (ov_open_callbacks(&m_range, &m_vorbis, nullptr, 0, callbacks) != 0) {
        LogStreamError(_path, "not an Ogg Vorbis stream");
        Close();
        return false;
    }
    m_open = true;
    const vorbis_info* info = ov_info(&m_vorbis, -1);
    if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate <= 0) {
        LogStreamError(_path, "only mono or stereo streams with a sample rate play");
        Close();
        return false;
    }
    m_channels = info->channels;
    m_rate = info->rate;
    m_frames = ov_pcm_total(&m_vorbis, -1);
    return true;
}

long OggStream::Read(int16_t* _out, long _frames)
{
    if (!m_open)
        return -1;
    const long frameBytes = 2L * m_channels;
    long filled = 0;
    while (filled < _frames) {
        int section = 0;
        // One call decodes at most a packet's worth, usually less than asked for, hence the loop.
        // The trailing arguments ask for little-endian, 2-byte, signed samples.
        const long got = ov_read(&m_vorbis, reinterpret_cast<char*>(_out + filled * m_channels),
            int((_frames - filled) * frameBytes), 0, 2, 1, &section);
        if (got == 0)
            break;
        if (got == OV_HOLE)
            continue; // a gap in the data: decoding goes on after it
        if (got < 0) {
            LogStreamError(m_path, "damaged data");
            return -1;
        }
        // A chained stream may change its format; what the buffers were made for cannot.
        const vorbis_info* info = ov_info(&m_vorbis, section);
        if (info == nullptr || info->channels != m_channels || info->rate != m_rate) {
            LogStreamError(m_path, "the format changes within the stream");
            return -1;
        }
        // ov_read counts bytes: 4096 of them in stereo are 1024 frames, so the next call writes
        // from sample 2048 of _out.
        filled += got / frameBytes;
    }
    return filled;
}

bool OggStream::Rewind()
{
    if (!m_open || ov_pcm_seek(&m_vorbis, 0) != 0) {
        LogStreamError(m_path, "cannot go back to the start");
        return false;
    }
    return true;
}

} // namespace Kelvane::AudioKit
