#pragma once
#include "engine/Core/SharedPtr.h"
#include "platform/services/RunLoop.h"
#include "platform/video/MoviePlayer.h"
#include "zcs/ads/AdsVideoOverlay.h"
#include "zcs/ads/OstrelWebViewController.h"
#include "zcs/ads/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zcs::ads {

class OstrelVideoPlayerView;

// What the video player controller tells its owner.
class OstrelVideoPlayerControllerDelegate {
public:
    virtual ~OstrelVideoPlayerControllerDelegate() = default;
    // The player has left the screen after the video (or its end card).
    virtual void onVideoEnded(bool _error, float _percentCompleted) = 0;
    // "Impression", "start", the quartiles, "complete", "skip", "Error", "companionImpression".
    virtual void onVideoTrackEvent(const std::string& _event) = 0;
    virtual void onCustomControlClicked(const std::string& _control, float _percentCompleted) = 0;
    virtual void onEndCardReady(bool _ready) = 0;
    virtual void onEndCardClick(const std::string& _url) = 0;
    virtual void onEndCardTrackEvent(const std::string& _type, const std::string& _eventId) = 0;
};

// Plays one video ad full screen through the device's movie player: a spinner until the video can
// play, the overlay's controls (skip or close, countdown, link, progress) in mode 2, the VAST
// tracking points, stalls, failures and the application leaving and coming back, then an optional
// end card page and the end report, which reaches the delegate only once the controller is off the
// screen. Its layer is an OstrelVideoPlayerView. The delegate is not owned. Main thread only; the
// one-second tick and the ten-second load watchdog run on the main run loop's clock.
class OstrelVideoPlayerController : public ViewController,
                                    private Kelvane::Platform::MoviePlayer::Delegate,
                                    private AdsVideoOverlayDelegate,
                                    private OstrelWebViewControllerDelegate {
public:
    enum LoadState : int32_t { kIdle = 0, kLoading = 1, kReady = 2, kFailed = 3 };
    static constexpr double kWatchdogSeconds = 10.0;
    static constexpr double kTickSeconds = 1.0;
    static constexpr float kDefaultCompletionThreshold = 96.0f;

    explicit OstrelVideoPlayerController(OstrelVideoPlayerControllerDelegate* _delegate);
    ~OstrelVideoPlayerController() override;

    // True when loading has started; false (nothing changes) while loading or ready, and for text
    // that is no http(s) address or cached ad file.
    bool load(const std::string& _url);
    // A page (content holding "<", or any content for "mraid") or an address.
    void loadEndCard(const std::string& _content, const std::string& _rmStandard);
    // Mode 2 keeps an overlay set from the UI properties' JSON text; any other mode removes it.
    void setMode(int32_t _mode, const std::string& _properties);
    // True when the controller is on the screen; false when it was never loaded, a transition
    // runs or there is no screen to present it on (no end report follows then).
    bool present();
    void dismiss();
    void resetDelegate() { _delegate = nullptr; }
    // Seconds; 0 until the video is ready.
    double duration() const;
    float videoCompletionThreshold() const { return _videoCompletionThreshold; }

    // The application's lifecycle, as the host reports it.
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    // A tap on the video outside the controls.
    void handleTap();

    int32_t loadState() const { return _loadState; }
    bool isPlaying() const { return _playing; }
    bool isBeingPresented() const { return _presented; }
    bool endCardIsVisible() const { return _endCardIsVisible; }
    AdsVideoOverlay* overlay() const { return _overlay.Get(); }
    OstrelVideoPlayerView& view() const { return *_view; }
    OstrelWebViewController* endCard() const { return _webView.get(); }
    // Current time over duration, in percent; 0 without a video.
    float percentCompleted() const;

protected:
    void viewDidAppear() override;
    void viewDidDisappear() override;

private:
    // MoviePlayer::Delegate
    void LoadStateChanged(Kelvane::Platform::MoviePlayer& _player) override;
    void PlaybackStateChanged(Kelvane::Platform::MoviePlayer& _player) override;
    void PlaybackDidFinish(Kelvane::Platform::MoviePlayer& _player, int _reason,
                           const Kelvane::Platform::MoviePlayer::Error* _error) override;
    // AdsVideoOverlayDelegate
    void onSkipped() override;
    void onLinkTapped() override;
    // OstrelWebViewControllerDelegate: the end card.
    void onWebViewPageLoaded(bool _ok) override;
    void onWebViewLinkClicked(const std::string& _url) override;
    void onZumelTrackEvent(const std::string& _type, const std::string& _eventId) override;
    void onVideoEnded(const std::string&, float) override {}
    void onVideoStarted() override {}
    void onOpenAppStore(const std::string&) override {}
    void onWebViewExpanded() override {}
    void onWebViewCollapsed() override {}
    void onWebViewHidden() override;

    void setupPlayerWithURL(const std::string& _url);
    void onItemReady();
    void loadingFailed();
    void startPlaying();
    void doUpdate();
    void handleVideoEnd(bool _error, bool _skipPressed, int32_t _percent);
    void onPlayedToEnd(bool _failed);
    void presentEndCard();
    void destroyEndCard();
    void fullyStop();
    void signalVideoEnded(bool _error, int32_t _percent);
    void signalControlClicked(const std::string& _control, float _percent);
    void signalTrackEvent(const std::string& _event);
    void viewWillAppear();
    void viewWillDisappear();
    void layout();
    void cancelWatchdog();
    void removeOverlay();

    OstrelVideoPlayerControllerDelegate* _delegate;
    Kelvane::Engine::SharedPtr<OstrelVideoPlayerView> _view;
    std::unique_ptr<Kelvane::Platform::MoviePlayer> _player;
    Kelvane::Platform::RunLoop::TimerId _timer = 0;
    Kelvane::Platform::RunLoop::TimerId _watchdog = 0;
    Kelvane::Engine::SharedPtr<AdsVideoOverlay> _overlay;
    std::unique_ptr<OstrelWebViewController> _webView;
    bool _presented = false;
    bool _isBeingPresentedOrDismissed = false;
    bool _shouldDismissWhenVisible = false;
    bool _playing = false;
    bool _showEndCard = false;
    bool _endCardIsVisible = false;
    bool _completedEmitted = false;
    bool _observing = false;
    int32_t _quartile = 0;
    float _videoCompletionThreshold = kDefaultCompletionThreshold;
    int32_t _autoHideEndCard = 0;
    int32_t _percentCompletedAtPlayEnd = 0;
    std::function<void()> _onVideoEndedCallback;
    int32_t _loadState = kIdle;
    // Calls posted for later end with the controller.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zcs::ads
