#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Platform {

class MovieSound;
class MovieSource;

// The system's movie player over FFmpeg (in a module loaded when the first movie opens): opens a
// file or a network address on a thread of its own, then decodes on the main thread as its clock (the main run loop's) moves, pictures into
// RGBA and sound into OpenAL. What it has to say (load state, playback state, end) reaches the
// delegate from the main run loop, as the system's notifications do.
class MoviePlayer
{
public:
    enum LoadState
    {
        kLoadStateUnknown = 0,
        kLoadStatePlayable = 1,
        kLoadStatePlaythroughOK = 2,
        kLoadStateStalled = 4,
    };
    enum PlaybackState
    {
        kPlaybackStopped = 0,
        kPlaybackPlaying = 1,
        kPlaybackPaused = 2,
    };
    enum FinishReason
    {
        kFinishPlaybackEnded = 0,
        kFinishPlaybackError = 1,
        kFinishUserExited = 2,
    };
    // The error of a failed movie: domain "MediaPlayerErrorDomain", code -1009 when the network
    // could not be reached, -11800 for any other failure.
    struct Error
    {
        std::string domain;
        int code = 0;
    };
    static constexpr const char* kErrorDomain = "MediaPlayerErrorDomain";
    static constexpr int kNetworkErrorCode = -1009;
    static constexpr int kOtherErrorCode = -11800;

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void LoadStateChanged(MoviePlayer& _player) = 0;
        virtual void PlaybackStateChanged(MoviePlayer& _player) = 0;
        // _error is set for kFinishPlaybackError.
        virtual void PlaybackDidFinish(MoviePlayer& _player, int _reason, const Error* _error) = 0;
    };

    // The latest decoded picture.
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
        std::uint64_t serial = 0; // grows with every new picture
    };

    explicit MoviePlayer(std::string _url);
    // Stops, abandons an opening in progress and lets the sound go.
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    void SetDelegate(Delegate* _delegate) { m_delegate = _delegate; }
    const std::string& GetUrl() const { return m_url; }

    // Starts opening the movie; harmless once it is open or opening.
    void PrepareToPlay();
    bool IsPreparedToPlay() const;
    void Play();
    void Pause();
    void Stop();

    int GetLoadState() const { return m_loadState; }
    int GetPlaybackState() const { return m_playbackState; }
    // Seconds into the movie; setting it seeks.
    double GetCurrentPlaybackTime() const;
    void SetCurrentPlaybackTime(double _seconds);
    // Where the first play starts; -1 also tells a player being let go not to start again.
    void SetInitialPlaybackTime(double _seconds) { m_initialTime = _seconds; }
    // 0 until the movie is open.
    double GetDuration() const { return m_duration; }

    const Picture& GetPicture() const { return m_picture; }

    // Decodes up to the clock and notices the end; the main run loop's pump calls this.
    void Update();

private:
    struct Opening;
    void OnOpened();
    void SetPlaybackState(int _state);
    void Finish(int _reason, const Error* _error);
    // Runs the call from the main run loop while this player lives.
    void Notify(void (MoviePlayer::*_call)());
    void NotifyLoadState();
    void NotifyPlaybackState();

    std::string m_url;
    Delegate* m_delegate = nullptr;
    std::shared_ptr<Opening> m_opening;
    std::unique_ptr<MovieSource> m_decoder;
    std::unique_ptr<MovieSound> m_sound;
    std::shared_ptr<bool> m_alive;
    int m_loadState = kLoadStateUnknown;
    int m_playbackState = kPlaybackStopped;
    double m_initialTime = 0.0;
    double m_duration = 0.0;
    double m_baseTime = 0.0;  // movie time at m_clockStart
    double m_clockStart = 0.0; // run loop time when playing began
    bool m_finished = false;
    bool m_playWhenReady = false;
    int m_pump = 0;
    Picture m_picture;
};

} // namespace Kelvane::Platform
