/*
 * Packs and unpacks byte strings in memory through zlib. Compression sizes its buffer up front and
 * finishes in one call, throwing on failure; inflation grows its output in chunks up to the
 * caller's limit and reports failure through its return value and a text.
 */
#include "zcs/analytics/GzipCodec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace zcs::analytics {

namespace {

constexpr int kWindowBits = 15;
constexpr int kGzipHeader = 16; // added to the window bits: write a gzip wrapper
constexpr int kAutoHeader = 32; // added to the window bits: read gzip or zlib
constexpr int kMemoryLevel = 8;
constexpr std::size_t kChunk = 64 * 1024;

} // namespace

std::string gzipCompress(const std::string& _bytes, int _level)
{
    z_stream stream{};
    if (deflateInit2(&stream, _level, Z_DEFLATED, kWindowBits + kGzipHeader, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: deflate could not start");
    // deflateBound gives the worst-case size for this stream's settings, so it needs the stream
    // initialised, and one deflate call with Z_FINISH can then end the stream. The string is cut
    // to the bytes really written afterwards.
    std::string output(deflateBound(&stream, _bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(_bytes.data()));
    stream.avail_in = static_cast<uInt>(_bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&stream, Z_FINISH);
    output.resize(stream.total_out);
    // Freed before the result is checked, so the throw below does not leave zlib's state behind.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("gzip: deflate did not finish");
    return output;
}

bool inflateStream(const std::string& _input, std::size_t _limit, std::string& _output, std::string& _error)
{
    _output.clear();
    // The limit also bounds the compressed size, and UINT_MAX bounds it because avail_in is a
    // uInt.
    if (_input.size() > std::min<std::size_t>(_limit, UINT_MAX)) {
        _error = "compressed input of " + std::to_string(_input.size()) + " bytes is over the limit";
        return false;
    }
    z_stream stream{};
    if (inflateInit2(&stream, kWindowBits + kAutoHeader) != Z_OK) {
        _error = "inflate could not start";
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(_input.data()));
    stream.avail_in = static_cast<uInt>(_input.size());
    int result = Z_OK;
    while (result == Z_OK) {
        if (_output.size() >= _limit) {
            _error = "inflates past the limit of " + std::to_string(_limit) + " bytes";
            break;
        }
        const std::size_t used = _output.size();
        // With a limit of 100000 the first round offers 65536 bytes and the second 34464; the
        // check above keeps the room above zero.
        const std::size_t room = std::min(kChunk, _limit - used);
        _output.resize(used + room);
        stream.next_out = reinterpret_cast<Bytef*>(_output.data() + used);
        stream.avail_out = static_cast<uInt>(room);
        result = inflate(&stream, Z_NO_FLUSH);
        _output.resize(used + room - stream.avail_out);
        // A cut stream first uses up its input with Z_OK; the next round can make no progress, and
        // zlib answers Z_BUF_ERROR.
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            _error = "the stream is cut short";
        else if (result != Z_OK && result != Z_STREAM_END)
            _error = stream.msg != nullptr ? stream.msg : "the stream is damaged";
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        if (_error.empty())
            _error = "the stream is cut short";
        _output.clear();
        return false;
    }
    return true;
}

} // namespace zcs::analytics
