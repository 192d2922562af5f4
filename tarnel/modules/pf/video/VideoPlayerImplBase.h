#pragma once
#include <cstdint>
#include <string>

namespace pf {

// The portable side of the video player, as the full-screen player reports to it. Only the close
// button's image names are read from it.
class VideoPlayerImplBase {
public:
    // Finish codes.
    enum FinishCode : int32_t { FINISHED = 0, USER_EXIT = 2, NETWORK_ERROR = 4, PLAYBACK_ERROR = 6 };

    virtual ~VideoPlayerImplBase() = default;
    // The first time the movie can play through, once per movie.
    virtual void onPlaybackStarted() = 0;
    // Every 0.1 s while playing.
    virtual void onPlaybackTick(float _seconds) = 0;
    virtual void onPlaybackPaused(float _seconds) = 0;
    virtual void onPlaybackResumed(float _seconds) = 0;
    // Time reached and duration are 0 when there is no player.
    virtual void onPlaybackFinished(int32_t _code, float _seconds, float _duration) = 0;
    virtual void onCloseButtonPressed() = 0;
    virtual void onExtraButtonPressed(const std::string& _buttonId) = 0;

    // The close button's images; empty shows a "x" title instead.
    std::string m_closeButtonImage;
    std::string m_closeButtonPressedImage;
};

} // namespace pf
