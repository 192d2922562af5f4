#include "platform/video/ClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>

namespace Kelvane::Platform {

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFramesPerSecond = 25;
constexpr int kSampleRate = 44100;
constexpr int kSamplesPerFrame = 1024;

struct Output
{
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVPacket* packet = av_packet_alloc();

    ~Output()
    {
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format != nullptr) {
            avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    bool Encode(AVCodecContext* _codec, AVStream* _stream, const AVFrame* _frame)
    {
        if (avcodec_send_frame(_codec, _frame) < 0)
            return false;
        while (avcodec_receive_packet(_codec, packet) == 0) {
            av_packet_rescale_ts(packet, _codec->time_base, _stream->time_base);
            packet->stream_index = _stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
        return true;
    }
};

AVCodecContext* OpenEncoder(Output& _out, AVCodecID _id, AVStream*& _stream, bool _video)
{
    const AVCodec* codec = avcodec_find_encoder(_id);
    if (codec == nullptr)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (_video) {
        context->width = kWidth;
        context->height = kHeight;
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
    if (_out.format->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    _stream = avformat_new_stream(_out.format, nullptr);
    if (avcodec_open2(context, codec, nullptr) < 0 || _stream == nullptr
        || avcodec_parameters_from_context(_stream->codecpar, context) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    _stream->time_base = context->time_base;
    return context;
}

} // namespace

bool WriteClip(const std::string& _path, double _seconds, bool _withSound, std::string& _error)
{
    Output out;
    const bool mp4 = _path.size() > 4 && _path.compare(_path.size() - 4, 4, ".mp4") == 0;
    const char* container = mp4 ? "mp4" : "matroska";
    if (avformat_alloc_output_context2(&out.format, nullptr, container, _path.c_str()) < 0) {
        _error = std::string("no writer for ") + container;
        return false;
    }
    out.video = OpenEncoder(out, AV_CODEC_ID_MPEG4, out.videoStream, true);
    if (_withSound)
        out.audio = OpenEncoder(out, AV_CODEC_ID_PCM_S16LE, out.audioStream, false);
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
    picture->width = kWidth;
    picture->height = kHeight;
    av_frame_get_buffer(picture, 0);
    AVFrame* sound = av_frame_alloc();
    sound->format = AV_SAMPLE_FMT_S16;
    sound->sample_rate = kSampleRate;
    sound->nb_samples = kSamplesPerFrame;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&sound->ch_layout, &stereo);
    av_frame_get_buffer(sound, 0);

    const int frames = static_cast<int>(std::lround(_seconds * kFramesPerSecond));
    const int64_t samples = static_cast<int64_t>(_seconds * kSampleRate);
    int64_t soundAt = 0;
    bool good = true;
    for (int i = 0; i < frames && good; ++i) {
        av_frame_make_writable(picture);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture->data[0][y * picture->linesize[0] + x] = static_cast<uint8_t>(16 + i * 200 / std::max(1, frames));
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < kHeight / 2; ++y)
                for (int x = 0; x < kWidth / 2; ++x)
                    picture->data[plane][y * picture->linesize[plane] + x] = plane == 1 ? 128 : 200;
        picture->pts = i;
        good = out.Encode(out.video, out.videoStream, picture);
        // Sound up to the same time, in whole frames.
        while (good && out.audio != nullptr && soundAt < samples
               && soundAt * kFramesPerSecond < static_cast<int64_t>(i + 1) * kSampleRate) {
            av_frame_make_writable(sound);
            auto* pcm = reinterpret_cast<int16_t*>(sound->data[0]);
            for (int s = 0; s < kSamplesPerFrame; ++s) {
                const auto level = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * (soundAt + s) / kSampleRate));
                pcm[2 * s] = pcm[2 * s + 1] = level;
            }
            sound->pts = soundAt;
            soundAt += kSamplesPerFrame;
            good = out.Encode(out.audio, out.audioStream, sound);
        }
    }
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

} // namespace Kelvane::Platform
