// The video module: FFmpeg behind MovieSource, loaded when a first movie opens.
#include "platform/video/MovieSound.h"
#include "platform/video/MovieSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>

namespace Kelvane::Platform {

namespace {

// Sound decoded ahead of the clock.
constexpr double kSoundAheadSeconds = 0.5;
// Packets read in one update at most, so a broken file cannot hold a frame.
constexpr int kMaxReadsPerUpdate = 256;

// AVERROR negates an errno value, so a refused connection arrives here as AVERROR(ECONNREFUSED)
// and gives true, while AVERROR_INVALIDDATA from a damaged file gives false. MoviePlayer picks its
// error code from this answer.
bool IsNetworkFailure(int _error)
{
    for (const int code : {ECONNREFUSED, ENETUNREACH, EHOSTUNREACH, ETIMEDOUT, ENETDOWN, ECONNRESET})
        if (_error == AVERROR(code))
            return true;
    return false;
}

double Seconds(int64_t _timestamp, AVRational _base)
{
    return _timestamp == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(_timestamp) * av_q2d(_base);
}

// One demuxer feeding up to two decoders. The opening thread builds it, then the player's thread
// drives it through Update and Seek. Sound is decoded as soon as its packet is read, but picture
// packets wait until NextPicture wants them, because both kinds come interleaved from one file.
class FfmpegMovie final : public MovieSource
{
public:
    AVFormatContext* format = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // The packet and the frame below are reused for each read and each sound frame, so their
    // contents must be unreferenced before the next use.
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::deque<AVPacket*> videoPackets;
    AVFrame* pending = nullptr; // the next picture, not yet due
    double pendingTime = 0.0;
    bool endOfFile = false;
    // Set once the decoder has been told that no more packets come; videoDrained follows later,
    // when the decoder has given back its last delayed picture.
    bool flushed = false;
    bool videoDrained = false;
    // Sound frames that start before this movie time are decoded but not queued; Seek sets it.
    double skipSoundBefore = 0.0;

    ~FfmpegMovie() override
    {
        // The free calls below accept null pointers, so a movie whose Open gave up halfway is torn
        // down the same way as a complete one.
        ClearPackets();
        av_frame_free(&pending);
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        swr_free(&resampler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }

    void ClearPackets()
    {
        // av_packet_free clears just the loop's copy of the pointer. The deque still holds the old
        // addresses until the clear below.
        for (AVPacket* queued : videoPackets)
            av_packet_free(&queued);
        videoPackets.clear();
    }

    static AVCodecContext* OpenCodec(AVStream* _stream)
    {
        const AVCodec* codec = avcodec_find_decoder(_stream->codecpar->codec_id);
        if (codec == nullptr)
            return nullptr;
        AVCodecContext* context = avcodec_alloc_context3(codec);
        // On failure avcodec_free_context also sets the pointer to null, so the return below
        // reports it and the stream counts as absent.
        if (avcodec_parameters_to_context(context, _stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0)
            avcodec_free_context(&context);
        return context;
    }

    // False when the file holds nothing to play.
    bool Open(AVFormatContext* _format)
    {
        format = _format;
        videoStream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        audioStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (videoStream >= 0)
            video = OpenCodec(format->streams[videoStream]);
        if (audioStream >= 0)
            audio = OpenCodec(format->streams[audioStream]);
        // Whatever the file holds, the sink takes 16-bit stereo at MovieSound::kRate. If no
        // converter can be set up, the sound decoder is dropped and HasSound turns false, but the
        // pictures can still play.
        if (audio != nullptr) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, MovieSound::kRate, &audio->ch_layout,
                                    audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0
                || swr_init(resampler) < 0)
                avcodec_free_context(&audio);
        }
        return video != nullptr || audio != nullptr;
    }

    // Works on the packet that ReadPacket has just filled. One packet may give several frames or
    // none, hence the loop.
    void DecodeSound(SoundSink* _sound)
    {
        if (avcodec_send_packet(audio, packet) < 0)
            return;
        while (avcodec_receive_frame(audio, frame) == 0) {
            const double time = Seconds(frame->best_effort_timestamp, format->streams[audioStream]->time_base);
            // A seek lands at or before the wanted time. If Seek(10.0) lands at 8.0, the frames
            // that start between 8.0 and 10.0 are dropped here, so sound does not run behind the
            // pictures.
            if (_sound != nullptr && time >= skipSoundBefore) {
                // An upper bound per channel, counting what the resampler still holds. The buffer
                // takes twice that for two interleaved channels and is cut to what was made: 1024
                // frames leave 2048 values.
                const int room = swr_get_out_samples(resampler, frame->nb_samples);
                std::vector<int16_t> samples(static_cast<std::size_t>(std::max(room, 0)) * 2);
                uint8_t* out = reinterpret_cast<uint8_t*>(samples.data());
                const int made = swr_convert(resampler, &out, room, const_cast<const uint8_t**>(frame->extended_data),
                                             frame->nb_samples);
                if (made > 0) {
                    samples.resize(static_cast<std::size_t>(made) * 2);
                    _sound->Queue(samples);
                }
            }
            av_frame_unref(frame);
        }
    }

    // Reads one packet: sound is decoded at once, pictures wait in their queue. False at the end.
    bool ReadPacket(SoundSink* _sound)
    {
        if (endOfFile)
            return false;
        if (av_read_frame(format, packet) < 0) {
            endOfFile = true;
            return false;
        }
        // The queue needs a packet of its own, since the shared one is unreferenced below and
        // filled again by the next read. NextPicture or ClearPackets frees the clone.
        if (packet->stream_index == videoStream && video != nullptr)
            videoPackets.push_back(av_packet_clone(packet));
        else if (packet->stream_index == audioStream && audio != nullptr)
            DecodeSound(_sound);
        av_packet_unref(packet);
        return true;
    }

    // The next picture into pending; false when there is none (yet or any more).
    bool NextPicture(SoundSink* _sound, int& _reads)
    {
        // Asks the decoder first and feeds it just when it has nothing ready: from the queue, then
        // from the file, and at the end of the file with the flush. A picture already pending is
        // kept and returns true at once.
        while (pending == nullptr) {
            AVFrame* next = av_frame_alloc();
            const int received = avcodec_receive_frame(video, next);
            if (received == 0) {
                pending = next;
                pendingTime = Seconds(next->best_effort_timestamp, format->streams[videoStream]->time_base);
                return true;
            }
            av_frame_free(&next);
            if (received == AVERROR_EOF) {
                videoDrained = true;
                return false;
            }
            if (!videoPackets.empty()) {
                AVPacket* queued = videoPackets.front();
                videoPackets.pop_front();
                // The result is ignored, so a packet the decoder refuses is dropped and the loop
                // goes on with the next one.
                avcodec_send_packet(video, queued);
                av_packet_free(&queued);
            } else if (endOfFile) {
                if (flushed)
                    return false;
                flushed = true;
                // A null packet starts draining: pictures held back for reordering come out, then
                // AVERROR_EOF. The flag above keeps it from being sent twice.
                avcodec_send_packet(video, nullptr);
            } else if (++_reads > kMaxReadsPerUpdate || !ReadPacket(_sound)) {
                // With the read budget spent, the work resumes in the next update. At the end of
                // the file the loop must turn once more instead, to reach the flush above.
                if (!endOfFile)
                    return false;
            }
        }
        return true;
    }

    bool HasPictures() const override { return video != nullptr; }
    bool HasSound() const override { return audio != nullptr; }
    double Duration() const override
    {
        return format->duration == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(format->duration) / AV_TIME_BASE;
    }

    bool Update(double _now, SoundSink* _sound, MoviePlayer::Picture& _picture) override
    {
        // One budget for both loops below, so catching up on pictures leaves fewer reads for
        // sound.
        int reads = 0;
        if (video != nullptr) {
            // Catches up with the clock: at 1.00, pictures at 0.96 and 1.00 are both converted and
            // the later one stays in _picture, while the one at 1.04 waits in pending for a later
            // update.
            while (NextPicture(_sound, reads) && pendingTime <= _now) {
                AVFrame* shown = pending;
                // Keeps the same scaler while size and format stay equal and replaces it when the
                // stream changes them midway.
                scaler = sws_getCachedContext(scaler, shown->width, shown->height, static_cast<AVPixelFormat>(shown->format),
                                              shown->width, shown->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                              nullptr, nullptr);
                if (scaler != nullptr) {
                    _picture.width = shown->width;
                    _picture.height = shown->height;
                    // Four bytes a pixel in tightly packed rows: 640 by 360 needs 921600 bytes,
                    // with a stride of 2560.
                    _picture.rgba.resize(static_cast<std::size_t>(shown->width) * shown->height * 4);
                    uint8_t* planes[1] = {_picture.rgba.data()};
                    const int strides[1] = {shown->width * 4};
                    sws_scale(scaler, shown->data, shown->linesize, 0, shown->height, planes, strides);
                    ++_picture.serial;
                }
                av_frame_free(&pending);
            }
        }
        // Sound keeps a little ahead of the clock.
        while (!endOfFile && reads++ < kMaxReadsPerUpdate
               && (_sound == nullptr ? video == nullptr : _sound->QueuedSeconds() < kSoundAheadSeconds))
            ReadPacket(_sound);
        // The drain is noticed only while pending is empty, so by then the last picture has been
        // taken out for display.
        const bool picturesDone = video == nullptr || videoDrained;
        // A movie with pictures ends by them alone. Without pictures the end of the file decides,
        // though queued sound may still be playing; MoviePlayer::Update therefore also waits for
        // the duration.
        const bool soundDone = video != nullptr || endOfFile;
        return picturesDone && soundDone;
    }

    void Seek(double _seconds) override
    {
        // Stream -1 means the time is in AV_TIME_BASE units, so 2.5 seconds becomes 2500000. The
        // backward flag picks a point at or before it, from which decoding can start.
        av_seek_frame(format, -1, static_cast<int64_t>(_seconds * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
        // The decoders still hold data from the old position, and one that has been drained takes
        // no packets until it is flushed.
        if (video != nullptr)
            avcodec_flush_buffers(video);
        if (audio != nullptr)
            avcodec_flush_buffers(audio);
        ClearPackets();
        av_frame_free(&pending);
        // Clearing these lets a movie that has reached its end be read again from the new
        // position.
        endOfFile = flushed = videoDrained = false;
        skipSoundBefore = _seconds;
    }
};

MovieSource* Open(const std::string& _url, const std::atomic<bool>* _abandoned, bool& _networkFailure)
{
    // FFmpeg's own notes on what it guessed stay out of the game's output.
    av_log_set_level(AV_LOG_ERROR);
    _networkFailure = false;
    AVFormatContext* format = avformat_alloc_context();
    // FFmpeg polls this during blocking work, and a nonzero answer makes it give up. That is how a
    // player can leave a slow connection without waiting for it.
    format->interrupt_callback.callback = [](void* _flag) {
        return static_cast<const std::atomic<bool>*>(_flag)->load() ? 1 : 0;
    };
    // The context keeps this address after opening, so the flag must outlive the returned movie.
    // MoviePlayer declares m_opening before m_decoder, and members are destroyed in reverse order.
    format->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(_abandoned);
    AVDictionary* options = nullptr;
    // Network and local files only: no protocol of FFmpeg's that reaches further.
    av_dict_set(&options, "protocol_whitelist", "file,http,https,tcp,tls", 0);
    // On failure this call frees the context and sets format to null, so no close is needed for
    // that case.
    int error = avformat_open_input(&format, _url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (error == 0 && (error = avformat_find_stream_info(format, nullptr)) < 0)
        avformat_close_input(&format);
    if (error != 0) {
        _networkFailure = IsNetworkFailure(error);
        return nullptr;
    }
    // The movie closes the file whether it opens or not.
    auto movie = std::make_unique<FfmpegMovie>();
    // Ownership passes to the caller on success. Otherwise the unique_ptr destroys the movie, and
    // _networkFailure stays false because the file itself was reached.
    return movie->Open(format) ? movie.release() : nullptr;
}

} // namespace

} // namespace Kelvane::Platform

// C linkage keeps the name unmangled and the visibility attribute exports it, so the entry can be
// looked up by name.
extern "C" __attribute__((visibility("default"))) const Kelvane::Platform::VideoModule* KelvaneVideoModule()
{
    static const Kelvane::Platform::VideoModule module{&Kelvane::Platform::Open};
    return &module;
}
