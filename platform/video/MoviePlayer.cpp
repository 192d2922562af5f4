#include "platform/video/MoviePlayer.h"

#include "platform/services/RunLoop.h"
#include "platform/video/MovieSound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>
#include <thread>

namespace Kelvane::Platform {

namespace {

// Sound decoded ahead of the clock.
constexpr double kSoundAheadSeconds = 0.5;
// Packets read in one update at most, so a broken file cannot hold a frame.
constexpr int kMaxReadsPerUpdate = 256;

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

} // namespace

struct MoviePlayer::Opening
{
    std::atomic<bool> abandoned{false};
    std::mutex lock;
    AVFormatContext* format = nullptr; // handed over once open
    int error = 0;
    std::thread thread;

    ~Opening()
    {
        if (format != nullptr)
            avformat_close_input(&format);
    }
};

struct MoviePlayer::Decoder
{
    AVFormatContext* format = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::deque<AVPacket*> videoPackets;
    AVFrame* pending = nullptr; // the next picture, not yet due
    double pendingTime = 0.0;
    bool endOfFile = false;
    bool flushed = false;
    bool videoDrained = false;
    double skipSoundBefore = 0.0;

    ~Decoder()
    {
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
        if (audio != nullptr) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, MovieSound::kRate, &audio->ch_layout,
                                    audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0
                || swr_init(resampler) < 0)
                avcodec_free_context(&audio);
        }
        return video != nullptr || audio != nullptr;
    }

    void DecodeSound(MovieSound* _sound)
    {
        if (avcodec_send_packet(audio, packet) < 0)
            return;
        while (avcodec_receive_frame(audio, frame) == 0) {
            const double time = Seconds(frame->best_effort_timestamp, format->streams[audioStream]->time_base);
            if (_sound != nullptr && time >= skipSoundBefore) {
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
    bool ReadPacket(MovieSound* _sound)
    {
        if (endOfFile)
            return false;
        if (av_read_frame(format, packet) < 0) {
            endOfFile = true;
            return false;
        }
        if (packet->stream_index == videoStream && video != nullptr)
            videoPackets.push_back(av_packet_clone(packet));
        else if (packet->stream_index == audioStream && audio != nullptr)
            DecodeSound(_sound);
        av_packet_unref(packet);
        return true;
    }

    // The next picture into pending; false when there is none (yet or any more).
    bool NextPicture(MovieSound* _sound, int& _reads)
    {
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
                avcodec_send_packet(video, queued);
                av_packet_free(&queued);
            } else if (endOfFile) {
                if (flushed)
                    return false;
                flushed = true;
                avcodec_send_packet(video, nullptr);
            } else if (++_reads > kMaxReadsPerUpdate || !ReadPacket(_sound)) {
                if (!endOfFile)
                    return false;
            }
        }
        return true;
    }

    void Seek(double _seconds)
    {
        av_seek_frame(format, -1, static_cast<int64_t>(_seconds * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
        if (video != nullptr)
            avcodec_flush_buffers(video);
        if (audio != nullptr)
            avcodec_flush_buffers(audio);
        ClearPackets();
        av_frame_free(&pending);
        endOfFile = flushed = videoDrained = false;
        skipSoundBefore = _seconds;
    }
};

MoviePlayer::MoviePlayer(std::string _url) : m_url(std::move(_url)), m_alive(std::make_shared<bool>(true))
{
    // FFmpeg's own notes on what it guessed stay out of the game's output.
    av_log_set_level(AV_LOG_ERROR);
    m_pump = RunLoop::Main().AddPump([this] { Update(); });
}

MoviePlayer::~MoviePlayer()
{
    RunLoop::Main().RemovePump(m_pump);
    if (m_opening != nullptr) {
        m_opening->abandoned = true;
        if (m_opening->thread.joinable())
            m_opening->thread.join();
    }
}

void MoviePlayer::Notify(void (MoviePlayer::*_call)())
{
    RunLoop::Main().Post([alive = std::weak_ptr<bool>(m_alive), this, _call] {
        if (!alive.expired())
            (this->*_call)();
    });
}

void MoviePlayer::NotifyLoadState()
{
    if (m_delegate != nullptr)
        m_delegate->LoadStateChanged(*this);
}

void MoviePlayer::NotifyPlaybackState()
{
    if (m_delegate != nullptr)
        m_delegate->PlaybackStateChanged(*this);
}

void MoviePlayer::PrepareToPlay()
{
    if (m_opening != nullptr || m_finished)
        return;
    m_opening = std::make_shared<Opening>();
    std::shared_ptr<Opening> opening = m_opening;
    opening->thread = std::thread([opening, url = m_url, alive = std::weak_ptr<bool>(m_alive), this] {
        AVFormatContext* format = avformat_alloc_context();
        format->interrupt_callback.callback = [](void* _opening) {
            return static_cast<Opening*>(_opening)->abandoned.load() ? 1 : 0;
        };
        format->interrupt_callback.opaque = opening.get();
        AVDictionary* options = nullptr;
        // Network and local files only: no protocol of FFmpeg's that reaches further.
        av_dict_set(&options, "protocol_whitelist", "file,http,https,tcp,tls", 0);
        int error = avformat_open_input(&format, url.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (error == 0 && (error = avformat_find_stream_info(format, nullptr)) < 0)
            avformat_close_input(&format);
        {
            std::lock_guard<std::mutex> guard(opening->lock);
            opening->format = error == 0 ? format : nullptr;
            opening->error = error;
        }
        RunLoop::Main().Post([alive, this] {
            if (!alive.expired())
                OnOpened();
        });
    });
}

bool MoviePlayer::IsPreparedToPlay() const
{
    return m_decoder != nullptr;
}

void MoviePlayer::OnOpened()
{
    AVFormatContext* format = nullptr;
    int error = 0;
    {
        std::lock_guard<std::mutex> guard(m_opening->lock);
        std::swap(format, m_opening->format);
        error = m_opening->error;
    }
    m_opening->thread.join();
    auto decoder = std::make_unique<Decoder>();
    // The decoder closes the file whether it opens or not.
    if (format == nullptr || !decoder->Open(format)) {
        const Error failure{kErrorDomain, IsNetworkFailure(error) ? kNetworkErrorCode : kOtherErrorCode};
        Finish(kFinishPlaybackError, &failure);
        return;
    }
    m_decoder = std::move(decoder);
    m_duration = format->duration == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(format->duration) / AV_TIME_BASE;
    if (m_decoder->audio != nullptr)
        m_sound = MovieSound::Open();
    if (m_initialTime > 0.0) {
        m_decoder->Seek(m_initialTime);
        m_baseTime = m_initialTime;
    }
    // The whole file is open: it can play through.
    m_loadState = kLoadStatePlayable | kLoadStatePlaythroughOK;
    NotifyLoadState();
    if (m_playWhenReady)
        SetPlaybackState(kPlaybackPlaying);
}

double MoviePlayer::GetCurrentPlaybackTime() const
{
    if (m_playbackState != kPlaybackPlaying)
        return m_baseTime;
    return m_baseTime + (RunLoop::Main().Now() - m_clockStart);
}

void MoviePlayer::SetCurrentPlaybackTime(double _seconds)
{
    m_baseTime = std::max(0.0, _seconds);
    m_clockStart = RunLoop::Main().Now();
    if (m_decoder == nullptr)
        return;
    m_decoder->Seek(m_baseTime);
    if (m_sound != nullptr) {
        m_sound->Clear();
        if (m_playbackState == kPlaybackPlaying)
            m_sound->Play();
    }
}

void MoviePlayer::SetPlaybackState(int _state)
{
    if (_state == m_playbackState)
        return;
    m_baseTime = GetCurrentPlaybackTime();
    m_clockStart = RunLoop::Main().Now();
    m_playbackState = _state;
    if (m_sound != nullptr) {
        if (_state == kPlaybackPlaying)
            m_sound->Play();
        else
            m_sound->Pause();
    }
    Notify(&MoviePlayer::NotifyPlaybackState);
}

void MoviePlayer::Play()
{
    if (m_finished)
        return;
    if (m_decoder == nullptr) {
        m_playWhenReady = true;
        PrepareToPlay();
        return;
    }
    SetPlaybackState(kPlaybackPlaying);
}

void MoviePlayer::Pause()
{
    if (m_playbackState == kPlaybackPlaying)
        SetPlaybackState(kPlaybackPaused);
}

void MoviePlayer::Stop()
{
    SetPlaybackState(kPlaybackStopped);
    if (m_opening != nullptr)
        m_opening->abandoned = true;
}

void MoviePlayer::Finish(int _reason, const Error* _error)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_playbackState == kPlaybackPlaying)
        SetPlaybackState(kPlaybackStopped);
    const Error error = _error != nullptr ? *_error : Error{};
    const bool hasError = _error != nullptr;
    RunLoop::Main().Post([alive = std::weak_ptr<bool>(m_alive), this, _reason, error, hasError] {
        if (!alive.expired() && m_delegate != nullptr)
            m_delegate->PlaybackDidFinish(*this, _reason, hasError ? &error : nullptr);
    });
}

void MoviePlayer::Update()
{
    if (m_decoder == nullptr || m_finished || m_playbackState != kPlaybackPlaying)
        return;
    Decoder& decoder = *m_decoder;
    const double now = GetCurrentPlaybackTime();
    int reads = 0;
    if (decoder.video != nullptr) {
        while (decoder.NextPicture(m_sound.get(), reads) && decoder.pendingTime <= now) {
            AVFrame* shown = decoder.pending;
            decoder.scaler = sws_getCachedContext(decoder.scaler, shown->width, shown->height,
                                                  static_cast<AVPixelFormat>(shown->format), shown->width, shown->height,
                                                  AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (decoder.scaler != nullptr) {
                m_picture.width = shown->width;
                m_picture.height = shown->height;
                m_picture.rgba.resize(static_cast<std::size_t>(shown->width) * shown->height * 4);
                uint8_t* planes[1] = {m_picture.rgba.data()};
                const int strides[1] = {shown->width * 4};
                sws_scale(decoder.scaler, shown->data, shown->linesize, 0, shown->height, planes, strides);
                ++m_picture.serial;
            }
            av_frame_free(&decoder.pending);
        }
    }
    // Sound keeps a little ahead of the clock.
    while (!decoder.endOfFile && reads++ < kMaxReadsPerUpdate
           && (m_sound == nullptr ? decoder.video == nullptr : m_sound->QueuedSeconds() < kSoundAheadSeconds))
        decoder.ReadPacket(m_sound.get());
    const bool picturesDone = decoder.video == nullptr || decoder.videoDrained;
    const bool soundDone = decoder.video != nullptr || decoder.endOfFile;
    if (picturesDone && soundDone && now >= m_duration)
        Finish(kFinishPlaybackEnded, nullptr);
}

} // namespace Kelvane::Platform
