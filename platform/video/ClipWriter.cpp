/*
 * Encodes short clips with FFmpeg, as MP4 or Matroska, from pictures painted one at a time. Write
 * runs the whole job: it opens the container and encoders, writes the header, feeds pictures and
 * sound in step, drains the encoders and writes the trailer. Its caller supplies a paint function,
 * either a plain rising colour or a slow zoom into a decoded PNG. Output holds the FFmpeg objects
 * that live through the job and frees them on each way out.
 */
#include "platform/video/ClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>

#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace Kelvane::Platform {

namespace {

// The test clip's size; a picture clip takes its picture's.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
// A picture clip is watched full screen: a bit rate that keeps its edges clean.
constexpr int64_t kPictureBitRate = 2'000'000;
// Over the clip the picture closes in on its middle by this share of its size.
constexpr double kPictureZoom = 0.08;
constexpr int kFramesPerSecond = 25;
constexpr int kSampleRate = 44100;
// About 23 ms of sound, less than the 40 ms a picture lasts, so a picture brings one or two such
// blocks.
constexpr int kSamplesPerFrame = 1024;

struct Output
{
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    // Both streams belong to the format context and are freed with it.
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVPacket* packet = av_packet_alloc();

    ~Output()
    {
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format != nullptr) {
            // The file has to be closed while the format context that holds its handle still
            // exists.
            avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Hands one frame to the encoder and writes the packets that are ready, which may be none,
    // since an encoder can hold frames back. A null frame tells it that no more will come and
    // brings out the rest.
    bool Encode(AVCodecContext* _codec, AVStream* _stream, const AVFrame* _frame)
    {
        if (avcodec_send_frame(_codec, _frame) < 0)
            return false;
        while (avcodec_receive_packet(_codec, packet) == 0) {
            // Encoder and stream may count time differently: picture 3 in steps of 1/25 s becomes
            // 120 in a stream that counts milliseconds.
            av_packet_rescale_ts(packet, _codec->time_base, _stream->time_base);
            packet->stream_index = _stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
        return true;
    }
};

// Paints frame _index of _count into a YUV 4:2:0 frame of the clip's size.
using PaintFrame = std::function<void(AVFrame* _picture, int _index, int _count)>;

// A positive width asks for a video encoder, zero for a stereo sound encoder. Adds the stream to
// the container, so it must run before the header is written. On failure it returns null and has
// freed the context.
AVCodecContext* OpenEncoder(Output& _out, AVCodecID _id, AVStream*& _stream, int _width, int _height, int64_t _bitRate)
{
    const AVCodec* codec = avcodec_find_encoder(_id);
    if (codec == nullptr)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (_width > 0) {
        context->width = _width;
        context->height = _height;
        // Zero keeps the encoder's own default bit rate.
        if (_bitRate > 0)
            context->bit_rate = _bitRate;
        context->time_base = AVRational{1, kFramesPerSecond};
        context->framerate = AVRational{kFramesPerSecond, 1};
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->gop_size = 12;
    } else {
        context->sample_fmt = AV_SAMPLE_FMT_S16;
        context->sample_rate = kSampleRate;
        context->time_base = AVRational{1, kSampleRate};
        const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&context->ch_layout, &stereo);
    }
    // Such containers keep the codec's headers once in the file header rather than in the packets;
    // the flag has effect only if set before the encoder is opened.
    if (_out.format->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    _stream = avformat_new_stream(_out.format, nullptr);
    if (avcodec_open2(context, codec, nullptr) < 0 || _stream == nullptr
        || avcodec_parameters_from_context(_stream->codecpar, context) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    // Only a proposal: writing the header may replace it, which is why Encode rescales each
    // packet.
    _stream->time_base = context->time_base;
    return context;
}

void PaintRisingRed(AVFrame* _picture, int _index, int _count)
{
    // Brightness climbs from 16 and stays below 216, so it fits a byte: frame 25 of 50 gets 16 +
    // 100 = 116. Rows are stepped by linesize, which can be wider than the picture.
    for (int y = 0; y < _picture->height; ++y)
        for (int x = 0; x < _picture->width; ++x)
            _picture->data[0][y * _picture->linesize[0] + x]
                = static_cast<uint8_t>(16 + _index * 200 / std::max(1, _count));
    // The colour planes have half the width and height. Blue difference stays at the neutral 128,
    // and red difference at 200 gives the red.
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < _picture->height / 2; ++y)
            for (int x = 0; x < _picture->width / 2; ++x)
                _picture->data[plane][y * _picture->linesize[plane] + x] = plane == 1 ? 128 : 200;
}

struct FrameDeleter {
    void operator()(AVFrame* _frame) const { av_frame_free(&_frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// The PNG's pixels as RGBA; null with the reason.
FramePtr DecodePng(std::string_view _png, std::string& _error)
{
    // The whole PNG goes in as one packet and comes out as one frame. Each failed step leaves rgba
    // null, so the single check at the end sets the error for all of them.
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PNG);
    AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    FramePtr decoded(av_frame_alloc());
    FramePtr rgba;
    // The decoder reads past the end of its input: the packet's buffer carries the padding.
    if (context != nullptr && avcodec_open2(context, codec, nullptr) == 0 && !_png.empty()
        && av_new_packet(packet, static_cast<int>(_png.size())) == 0) {
        std::copy(_png.begin(), _png.end(), packet->data);
        if (avcodec_send_packet(context, packet) == 0 && avcodec_receive_frame(context, decoded.get()) == 0) {
            rgba.reset(av_frame_alloc());
            rgba->format = AV_PIX_FMT_RGBA;
            rgba->width = decoded->width;
            rgba->height = decoded->height;
            // Source and target sizes are equal, so this changes only the pixel format and point
            // sampling has nothing to interpolate.
            SwsContext* convert
                = sws_getContext(decoded->width, decoded->height, static_cast<AVPixelFormat>(decoded->format),
                                 rgba->width, rgba->height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
            if (convert == nullptr || av_frame_get_buffer(rgba.get(), 0) < 0
                || sws_scale(convert, decoded->data, decoded->linesize, 0, decoded->height, rgba->data, rgba->linesize)
                    <= 0)
                rgba.reset();
            sws_freeContext(convert);
        }
    }
    av_packet_free(&packet);
    avcodec_free_context(&context);
    if (rgba == nullptr)
        _error = "the picture is not a PNG that can be read";
    return rgba;
}

bool Write(const std::string& _path, double _seconds, bool _withSound, int _width, int _height, int64_t _bitRate,
           const PaintFrame& _paint, std::string& _error)
{
    Output out;
    // The match is case-sensitive and needs a name before the extension; other paths get Matroska.
    const bool mp4 = _path.size() > 4 && _path.compare(_path.size() - 4, 4, ".mp4") == 0;
    const char* container = mp4 ? "mp4" : "matroska";
    if (avformat_alloc_output_context2(&out.format, nullptr, container, _path.c_str()) < 0) {
        _error = std::string("no writer for ") + container;
        return false;
    }
    out.video = OpenEncoder(out, AV_CODEC_ID_MPEG4, out.videoStream, _width, _height, _bitRate);
    if (_withSound)
        out.audio = OpenEncoder(out, AV_CODEC_ID_PCM_S16LE, out.audioStream, 0, 0, 0);
    if (out.video == nullptr || (_withSound && out.audio == nullptr)) {
        _error = "no encoder";
        return false;
    }
    if (avio_open(&out.format->pb, _path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out.format, nullptr) < 0) {
        _error = "cannot write " + _path;
        return false;
    }

    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = _width;
    picture->height = _height;
    av_frame_get_buffer(picture, 0);
    AVFrame* sound = av_frame_alloc();
    sound->format = AV_SAMPLE_FMT_S16;
    sound->sample_rate = kSampleRate;
    sound->nb_samples = kSamplesPerFrame;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&sound->ch_layout, &stereo);
    av_frame_get_buffer(sound, 0);

    // Pictures round to the nearest whole number and samples are cut off: 0.5 s gives 13 pictures
    // and 22050 samples.
    const int frames = static_cast<int>(std::lround(_seconds * kFramesPerSecond));
    const int64_t samples = static_cast<int64_t>(_seconds * kSampleRate);
    // The next block's first sample, which is also its timestamp. Picture 0 lets sound start up to
    // sample 1764, so blocks 0 and 1024 follow it; picture 1 raises the limit to 3528 and brings
    // 2048 and 3072.
    int64_t soundAt = 0;
    bool good = true;
    for (int i = 0; i < frames && good; ++i) {
        // The encoder may still hold a reference to the last frame's buffer; this gives the
        // painter one of its own in that case.
        av_frame_make_writable(picture);
        _paint(picture, i, frames);
        picture->pts = i;
        good = out.Encode(out.video, out.videoStream, picture);
        // Sound up to the same time, in whole frames.
        while (good && out.audio != nullptr && soundAt < samples
               && soundAt * kFramesPerSecond < static_cast<int64_t>(i + 1) * kSampleRate) {
            av_frame_make_writable(sound);
            auto* pcm = reinterpret_cast<int16_t*>(sound->data[0]);
            for (int s = 0; s < kSamplesPerFrame; ++s) {
                // The phase comes from the position in the whole clip, not in the block, so the
                // 440 Hz tone runs on without clicks between blocks.
                const auto level = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * (soundAt + s) / kSampleRate));
                // Stereo samples are interleaved, left then right, and both get the same level.
                pcm[2 * s] = pcm[2 * s + 1] = level;
            }
            sound->pts = soundAt;
            soundAt += kSamplesPerFrame;
            good = out.Encode(out.audio, out.audioStream, sound);
        }
    }
    // Both encoders must be drained before the trailer, or the frames they still hold would be
    // lost from the end.
    good = good && out.Encode(out.video, out.videoStream, nullptr);
    if (out.audio != nullptr)
        good = good && out.Encode(out.audio, out.audioStream, nullptr);
    av_frame_free(&picture);
    av_frame_free(&sound);
    if (!good || av_write_trailer(out.format) < 0) {
        _error = "encoding failed";
        return false;
    }
    return true;
}

} // namespace

bool WriteClip(const std::string& _path, double _seconds, bool _withSound, std::string& _error)
{
    return Write(_path, _seconds, _withSound, kWidth, kHeight, 0, PaintRisingRed, _error);
}

bool WritePictureClip(const std::string& _path, double _seconds, std::string_view _png, std::string& _error)
{
    const FramePtr source = DecodePng(_png, _error);
    if (source == nullptr)
        return false;
    // YUV 4:2:0 halves the colour planes: the clip's sides are even.
    const int width = source->width & ~1;
    const int height = source->height & ~1;
    // Rounding down to even turns a side of one pixel into zero, which cannot be encoded.
    if (width == 0 || height == 0) {
        _error = "the picture is too small";
        return false;
    }
    // Captures locals by reference, which holds because Write makes its last call to it before
    // returning.
    const PaintFrame paint = [&](AVFrame* _picture, int _index, int _count) {
        // Runs from 1.0 on the first picture to 0.92 on the last; the lower bound of 1 avoids
        // dividing by zero in a clip of one picture.
        const double zoom = 1.0 - kPictureZoom * _index / std::max(1, _count - 1);
        // Kept even and at least 2: a width of 640 ends at 588.8, cut to 588, with 26 pixels left
        // out on either side.
        const int cropWidth = std::max(2, static_cast<int>(width * zoom)) & ~1;
        const int cropHeight = std::max(2, static_cast<int>(height * zoom)) & ~1;
        const int left = (source->width - cropWidth) / 2;
        const int top = (source->height - cropHeight) / 2;
        // Crops without copying: the start moves to the crop's first pixel, four bytes per pixel,
        // while the stride stays that of the full picture.
        const uint8_t* rows[4] = {source->data[0] + top * source->linesize[0] + left * 4, nullptr, nullptr, nullptr};
        const int strides[4] = {source->linesize[0], 0, 0, 0};
        // Made anew for each picture because the crop's size changes; the output size stays fixed,
        // so a smaller crop is enlarged.
        SwsContext* scale = sws_getContext(cropWidth, cropHeight, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                                           SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (scale != nullptr)
            sws_scale(scale, rows, strides, 0, cropHeight, _picture->data, _picture->linesize);
        sws_freeContext(scale);
    };
    return Write(_path, _seconds, false, width, height, kPictureBitRate, paint, _error);
}

} // namespace Kelvane::Platform
