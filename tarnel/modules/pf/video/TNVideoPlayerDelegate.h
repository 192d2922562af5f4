#pragma once
#include "platform/video/MoviePlayer.h"
#include "tarnel/modules/pf/video/VideoOverlays.h"
#include "tarnel/modules/pf/video/VideoPlayerImplBase.h"

#include <memory>
#include <string>
#include <vector>

namespace pf {

// Plays one movie full screen (platform/video's movie player) and reports to the portable side:
// when playback really starts, a 0.1 s progress tick, pauses and resumes, how playback ended, and
// presses of its close button and of extra overlay buttons. It shows a busy indicator while the
// movie loads, retries a load that takes over 20 s once (40 s), and lays out a close button and
// timed overlay buttons and images over the movie in a dark container the size of the screen.
// The views here are the model a renderer draws; touches on the screen come in through
// handleTouch. Timers run on the main run loop. Main thread only.
class TNVideoPlayerDelegate : private Kelvane::Platform::MoviePlayer::Delegate {
public:
    // The dark container over the game.
    struct UnderView {
        VideoRect frame;
        double alpha = 1.0;
        bool inSuperview = false;
        float red = 0.0f, green = 0.1f, blue = 0.0f; // its background
    };
    struct ActivityIndicator {
        double centreX = 0.0;
        double centreY = 0.0;
        bool animating = false;
    };
    struct CloseButton {
        VideoRect frame;
        std::string image;            // normal state; empty shows the title
        std::string highlightedImage; // while pressed
        std::string title;
    };
    static constexpr double kLoadTimeoutSeconds = 20.0;
    static constexpr double kRetryLoadTimeoutSeconds = 40.0;
    static constexpr double kTickSeconds = 0.1;

    explicit TNVideoPlayerDelegate(VideoPlayerImplBase* _observer);
    ~TNVideoPlayerDelegate() override;
    TNVideoPlayerDelegate(const TNVideoPlayerDelegate&) = delete;
    TNVideoPlayerDelegate& operator=(const TNVideoPlayerDelegate&) = delete;

    // A "file:" address names a movie of the application bundle; others go to the network.
    void playMovieAtURL(const std::string& _url, VideoPlayerImplBase* _observer, bool _userControl, float _startPos);
    void pause();
    void resume();
    bool isPaused() const;
    // The owner calls this before a new movie, so its first load gets 20 s and one retry.
    void firstAttempt() { m_playbackRetries = 0; }

    void closeButtonClicked();
    // Ends playback and reports USER_EXIT; the container stays as it is.
    void closeVideo();
    // Ends playback and hides the container without a report.
    void closePlayer();
    void deallocPlayer();
    void stopPlayerTimers();
    void showThePlayer();
    void hideThePlayer();
    bool supportExtraButton() const { return true; }

    // Position 0 left, 1 centred, anything else right; vertically centred.
    void addExtraButtonWithIdentifier(const std::string& _buttonId, const std::string& _image, int32_t _position);
    // Positions 0-8 read left to right, top to bottom (3-5 at y 68, 6-8 on the bottom edge); the
    // text is not shown.
    void addExtraLayer(const std::string& _image, const std::string& _text, int32_t _position, float _seconds);
    void showExtraLayers();
    void showExtraButtons();
    void onButtonPressed(const ExtraButton* _sender);

    void checkLoadState();
    void checkLoadStateTimeout();
    void checkCuePoints();
    void onTap();
    void onDoubleTap() {}
    // A touch that ends at the point (screen points): the close button, an overlay button, or a
    // tap on the movie.
    void handleTouch(double _x, double _y);

    // The movie player's notifications.
    void moviePlayerLoadStateChanged() { checkLoadState(); }
    void moviePlayBackDidFinish(int _reason, const Kelvane::Platform::MoviePlayer::Error* _error);
    void moviePlaybackStateDidChange();
    void moviePlaybackIsPreparedToPlayDidChange(const Kelvane::Platform::MoviePlayer* _player,
                                                const Kelvane::Platform::MoviePlayer::Error* _error);
    void applicationWillResignActive() {}
    void applicationDidBecomeActive();

    // What a renderer draws, and what tests read.
    Kelvane::Platform::MoviePlayer* player() const { return m_player.get(); }
    const UnderView& underView() const { return m_underView; }
    bool underViewHidden() const { return m_underViewHidden; }
    const ActivityIndicator& activityIndicator() const { return m_activityIndicator; }
    const CloseButton& closeButton() const { return m_closeButton; }
    const std::vector<std::unique_ptr<ExtraButton>>& extraButtons() const { return m_extraButtons; }
    const std::vector<std::unique_ptr<ExtraLayer>>& extraLayers() const { return m_extraLayers; }
    // The player's view in the container, and whether it is there.
    const VideoRect& playerViewFrame() const { return m_playerViewFrame; }
    bool playerViewShown() const { return m_playerViewShown; }
    bool userControl() const { return m_enableUserControl; }

private:
    void LoadStateChanged(Kelvane::Platform::MoviePlayer&) override { moviePlayerLoadStateChanged(); }
    void PlaybackStateChanged(Kelvane::Platform::MoviePlayer&) override { moviePlaybackStateDidChange(); }
    void PlaybackDidFinish(Kelvane::Platform::MoviePlayer&, int _reason,
                           const Kelvane::Platform::MoviePlayer::Error* _error) override
    {
        moviePlayBackDidFinish(_reason, _error);
    }
    void subscribe();
    void unsubscribe();
    // Time reached and duration of the player, 0 and 0 without one.
    void playerTimes(float& _seconds, float& _duration) const;
    // Pauses the player, takes its view away and lets it go.
    void dropPlayer();
    void stopTimer(Kelvane::Platform::RunLoop::TimerId& _timer);
    void finish(int32_t _code, float _seconds, float _duration);
    // The named image's size in points; 0 x 0 when it cannot be read.
    static void imageSize(const std::string& _name, double& _width, double& _height);

    std::unique_ptr<Kelvane::Platform::MoviePlayer> m_player;
    float m_startPositionSeconds = 0.0f;
    Kelvane::Platform::RunLoop::TimerId m_checkLoadingStatusTimeout = 0;
    Kelvane::Platform::RunLoop::TimerId m_cuePointTimer = 0;
    VideoPlayerImplBase* m_observer;
    UnderView m_underView;
    ActivityIndicator m_activityIndicator;
    CloseButton m_closeButton;
    bool m_underViewHidden = true;
    std::vector<std::unique_ptr<ExtraLayer>> m_extraLayers;
    std::vector<std::unique_ptr<ExtraButton>> m_extraButtons;
    std::string m_path;
    bool m_enableUserControl = false;
    int32_t m_playbackRetries = 0;
    bool m_playingStartedCallbackCalled = false;
    VideoRect m_playerViewFrame;
    bool m_playerViewShown = false;
    Kelvane::Platform::RunLoop::TimerId m_hideAnimation = 0;
    VideoRect m_frameBeforeHide;
};

} // namespace pf
