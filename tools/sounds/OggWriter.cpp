/*
 * Encodes samples to an Ogg Vorbis file piece by piece, without holding the encoded stream in
 * memory. WriteOgg opens the file and runs Start, which sets up the libraries and writes the
 * header pages, then Encode, which feeds in blocks of samples and writes pages as they fill.
 * Encode uses the library states without checking them, so it may run only after Start has
 * succeeded.
 */
#include "tools/sounds/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace Kelvane::Tools {

namespace {

constexpr size_t kBlockFrames = 1024;

// The encoder's four stages, torn down in reverse on every path.
class VorbisEncoder {
public:
    // Done here rather than in Start, so that the destructor can clear m_info even if Start fails
    // or is never called.
    VorbisEncoder() { vorbis_info_init(&m_info); }
    ~VorbisEncoder()
    {
        if (m_streamReady)
            ogg_stream_clear(&m_stream);
        if (m_blockReady)
            vorbis_block_clear(&m_block);
        if (m_dspReady)
            vorbis_dsp_clear(&m_dsp);
        vorbis_info_clear(&m_info);
    }

    bool Start(const Pcm& _pcm, float _quality, std::FILE* _out)
    {
        // Returning here needs no clean-up, as the comment below is not yet initialised.
        if (vorbis_encode_init_vbr(&m_info, long(_pcm.channels), long(_pcm.rate), _quality) != 0)
            return false;
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        // Each stage is tried only if the one before succeeded, and its flag tells the destructor
        // whether there is anything to clear.
        m_dspReady = vorbis_analysis_init(&m_dsp, &m_info) == 0;
        m_blockReady = m_dspReady && vorbis_block_init(&m_dsp, &m_block) == 0;
        // A fixed serial number keeps the output the same from run to run.
        m_streamReady = m_blockReady && ogg_stream_init(&m_stream, 0x4B4C5631) == 0;
        bool ok = m_streamReady;
        if (ok) {
            ogg_packet header, commentPacket, codebooks;
            vorbis_analysis_headerout(&m_dsp, &comment, &header, &commentPacket, &codebooks);
            // Vorbis requires these three packets first and in this order.
            ogg_stream_packetin(&m_stream, &header);
            ogg_stream_packetin(&m_stream, &commentPacket);
            ogg_stream_packetin(&m_stream, &codebooks);
            ogg_page page;
            // Flushing forces out pages that are not yet full, so the audio begins on a fresh
            // page, as Ogg Vorbis requires.
            while (ok && ogg_stream_flush(&m_stream, &page) != 0)
                ok = WritePage(page, _out);
        }
        vorbis_comment_clear(&comment);
        return ok;
    }

    bool Encode(const Pcm& _pcm, std::FILE* _out)
    {
        const size_t frames = _pcm.GetFrameCount();
        for (size_t first = 0; first < frames; first += kBlockFrames) {
            // The last block may be short: 2500 frames go in as 1024, 1024 and 452.
            const size_t count = std::min(kBlockFrames, frames - first);
            float** buffer = vorbis_analysis_buffer(&m_dsp, int(count));
            for (size_t i = 0; i < count; ++i)
                for (uint32_t c = 0; c < _pcm.channels; ++c)
                    buffer[c][i] = _pcm.samples[(first + i) * _pcm.channels + c];
            vorbis_analysis_wrote(&m_dsp, int(count));
            if (!Drain(_out))
                return false;
        }
        // Without this the encoder would keep back its last samples and the stream would have no
        // end mark.
        vorbis_analysis_wrote(&m_dsp, 0); // end of stream
        return Drain(_out);
    }

private:
    static bool WritePage(const ogg_page& _page, std::FILE* _out)
    {
        return std::fwrite(_page.header, 1, size_t(_page.header_len), _out) == size_t(_page.header_len)
            && std::fwrite(_page.body, 1, size_t(_page.body_len), _out) == size_t(_page.body_len);
    }

    // Moves whatever is ready from blocks to packets to pages. The libraries buffer at each stage,
    // so a call may well write nothing.
    bool Drain(std::FILE* _out)
    {
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            // No packet is asked for here, because the bitrate manager takes the block and hands
            // out the packets.
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) == 1) {
                ogg_stream_packetin(&m_stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&m_stream, &page) != 0)
                    if (!WritePage(page, _out))
                        return false;
            }
        }
        return true;
    }

    vorbis_info m_info;
    vorbis_dsp_state m_dsp;
    vorbis_block m_block;
    ogg_stream_state m_stream;
    bool m_dspReady = false;
    bool m_blockReady = false;
    bool m_streamReady = false;
};

} // namespace

bool WriteOgg(const std::string& _path, const Pcm& _pcm, float _quality)
{
    std::FILE* out = std::fopen(_path.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "%s: cannot create the file\n", _path.c_str());
        return false;
    }
    VorbisEncoder encoder;
    bool ok = encoder.Start(_pcm, _quality, out) && encoder.Encode(_pcm, out);
    // fclose stands first so that it runs even after a failure, and its result counts because
    // buffered data may only reach the disk now.
    ok = std::fclose(out) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "%s: cannot encode or write the Ogg Vorbis stream\n", _path.c_str());
    return ok;
}

} // namespace Kelvane::Tools
