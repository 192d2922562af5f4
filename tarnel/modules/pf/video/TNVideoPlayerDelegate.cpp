/*
 * Plays one movie at a time in a full-screen view with a close button, extra buttons and image
 * layers, and reports progress and the end to m_observer. playMovieAtURL builds the player and
 * starts a load timer; checkLoadState starts playback once enough is loaded, and state changes
 * then start or stop the progress timer. Paths that end a movie detach from the player before
 * destroying it, and playback times have to be read while it still exists. Timers run on the main
 * run loop and capture this object, so they are cancelled before it goes.
 */
#include "tarnel/modules/pf/video/TNVideoPlayerDelegate.h"

#include "platform/device/Device.h"
#include "tarnel/modules/io/StorageRoots.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace pf {

namespace {

using Kelvane::Platform::MoviePlayer;
using Kelvane::Platform::RunLoop;

// Measured from the right screen edge to the button's left side. With a width of 64 it leaves a
// margin of 10, the same as at the top: on a screen 1024 wide the button spans 950 to 1014.
constexpr double kCloseButtonInset = 74.0;
constexpr double kCloseButtonTop = 10.0;
constexpr double kCloseButtonSize = 64.0;
constexpr double kOverlayMargin = 10.0;
constexpr double kTopOverlayY = 68.0;
constexpr double kTapAnimationSeconds = 0.3;
constexpr double kHideAnimationSeconds = 0.3;
constexpr const char kFileScheme[] = "file:";

// Width and height from a PNG file's header; false when the file is no PNG.
bool readPngSize(const std::string& _path, double& _width, double& _height)
{
    std::ifstream file(_path, std::ios::binary);
    // 24 bytes cover the 8-byte signature, the length and name of the first chunk, and the width
    // and height at offsets 16 and 20.
    unsigned char header[24] = {};
    // A missing or too short file fails here. The outputs are written only on success, so the
    // caller keeps its own values.
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return false;
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(std::begin(kSignature), std::end(kSignature), header) || std::string(header + 12, header + 16) != "IHDR")
        return false;
    auto bigEndian = [&](int _at) {
        // Each byte is widened to unsigned before the shift, because shifting a byte of 0x80 or
        // more by 24 would not fit a signed int. The bytes 00 00 01 40 give 320.
        return static_cast<uint32_t>(header[_at]) << 24 | static_cast<uint32_t>(header[_at + 1]) << 16
               | static_cast<uint32_t>(header[_at + 2]) << 8 | header[_at + 3];
    };
    _width = bigEndian(16);
    _height = bigEndian(20);
    return true;
}

} // namespace

// The observer may be null. Without one, or when it has no close image, the button shows the
// letter "x" instead.
TNVideoPlayerDelegate::TNVideoPlayerDelegate(VideoPlayerImplBase* _observer) : m_observer(_observer)
{
    const Kelvane::Platform::ScreenBounds screen = Kelvane::Platform::GetMainScreen();
    m_underView.frame = VideoRect{0.0, 0.0, screen.width, screen.height};
    m_activityIndicator.centreX = screen.width / 2.0;
    m_activityIndicator.centreY = screen.height / 2.0;
    m_closeButton.frame = VideoRect{screen.width - kCloseButtonInset, kCloseButtonTop, kCloseButtonSize, kCloseButtonSize};
    if (m_observer != nullptr && !m_observer->m_closeButtonImage.empty()) {
        m_closeButton.image = m_observer->m_closeButtonImage;
        m_closeButton.highlightedImage = m_observer->m_closeButtonPressedImage;
    } else {
        m_closeButton.title = "x";
    }
}

// Detaches before the player is destroyed, so that its shutdown cannot call back into a
// half-destroyed object. The hide animation needs its own stop because stopPlayerTimers does not
// cover it.
TNVideoPlayerDelegate::~TNVideoPlayerDelegate()
{
    stopPlayerTimers();
    unsubscribe();
    m_player.reset();
    stopTimer(m_hideAnimation);
}

void TNVideoPlayerDelegate::subscribe()
{
    if (m_player != nullptr)
        m_player->SetDelegate(this);
}

void TNVideoPlayerDelegate::unsubscribe()
{
    if (m_player != nullptr)
        m_player->SetDelegate(nullptr);
}

// An id of 0 means that no timer is running. The id is taken by reference and cleared, so stopping
// the same timer twice is harmless.
void TNVideoPlayerDelegate::stopTimer(RunLoop::TimerId& _timer)
{
    if (_timer != 0)
        RunLoop::Main().CancelTimer(_timer);
    _timer = 0;
}

// Gives 0 for both values when there is no player, so callers that want real times must ask before
// they drop it.
void TNVideoPlayerDelegate::playerTimes(float& _seconds, float& _duration) const
{
    _seconds = m_player != nullptr ? static_cast<float>(m_player->GetCurrentPlaybackTime()) : 0.0f;
    _duration = m_player != nullptr ? static_cast<float>(m_player->GetDuration()) : 0.0f;
}

void TNVideoPlayerDelegate::finish(int32_t _code, float _seconds, float _duration)
{
    if (m_observer != nullptr)
        m_observer->onPlaybackFinished(_code, _seconds, _duration);
}

void TNVideoPlayerDelegate::playMovieAtURL(const std::string& _url, VideoPlayerImplBase* _observer, bool _userControl,
                                           float _startPos)
{
    // The arguments are kept so that a retry or a return to the foreground can start the movie
    // again. In those calls _url refers to m_path itself, and assigning a string to itself leaves
    // it unchanged.
    m_path = _url;
    m_startPositionSeconds = _startPos;
    m_enableUserControl = _userControl;
    m_activityIndicator.centreX = m_underView.frame.width / 2.0;
    m_activityIndicator.centreY = m_underView.frame.height / 2.0;
    m_activityIndicator.animating = true;
    m_observer = _observer;
    // The previous player has to go first, since only one is held at a time.
    deallocPlayer();

    std::string address = _url;
    if (_url.rfind(kFileScheme, 0) == 0) {
        // A movie of the bundle: the name is the address after "file:" without its extension.
        const std::string rest = _url.substr(sizeof kFileScheme - 1);
        const std::size_t dot = rest.rfind('.');
        const std::size_t slash = rest.rfind('/');
        // A dot counts as the start of an extension only after the last slash.
        // "file:movies/intro.mp4" gives the name "movies/intro" and the type "mp4", while
        // "file:v1.2/intro" has no type because its dot belongs to the folder.
        const bool hasType = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        const std::string name = hasType ? rest.substr(0, dot) : rest;
        const std::string type = hasType ? rest.substr(dot + 1) : std::string();
        address = io::getBundlePath() + "/" + name + (type.empty() ? "" : "." + type);
        // A missing bundle file is reported at once, before a player or a load timer exists, so it
        // does not have to wait for the timeout. Other addresses are not checked here and fail
        // through the player or the timer.
        if (name.empty() || !std::ifstream(address).good()) {
            finish(VideoPlayerImplBase::PLAYBACK_ERROR, 0.0f, 0.0f);
            return;
        }
    }
    m_player = std::make_unique<MoviePlayer>(address);
    m_player->SetCurrentPlaybackTime(_startPos);
    m_player->SetInitialPlaybackTime(_startPos);
    // Lets onPlaybackStarted be sent once for the new player.
    m_playingStartedCallbackCalled = false;
    m_player->PrepareToPlay();
    subscribe();
    // A timer left from an earlier movie would otherwise cut this one's loading time short.
    stopTimer(m_checkLoadingStatusTimeout);
    // Fires once. The first attempt and the retry have separate time limits, chosen by the retry
    // count.
    m_checkLoadingStatusTimeout = RunLoop::Main().AddTimer(
        m_playbackRetries <= 0 ? kLoadTimeoutSeconds : kRetryLoadTimeoutSeconds, false, [this] { checkLoadStateTimeout(); });
}

void TNVideoPlayerDelegate::pause()
{
    if (m_player != nullptr)
        m_player->Pause();
}

void TNVideoPlayerDelegate::resume()
{
    if (m_player != nullptr)
        m_player->Play();
}

bool TNVideoPlayerDelegate::isPaused() const
{
    return m_player != nullptr && m_player->GetPlaybackState() == MoviePlayer::kPlaybackPaused;
}

// Starts playback when the movie can play through without stopping, and shows the activity
// indicator when it stalls. It can run many times for one movie, for example after each stall, so
// the steps below must bear repeating.
void TNVideoPlayerDelegate::checkLoadState()
{
    if (m_player == nullptr)
        return;
    const int state = m_player->GetLoadState();
    if ((state & MoviePlayer::kLoadStatePlaythroughOK) != 0) {
        stopTimer(m_checkLoadingStatusTimeout);
        // More data arriving must not restart a movie that is paused. The load timer is already
        // stopped by then, so a pause cannot turn into a timeout.
        if (isPaused())
            return;
        m_activityIndicator.animating = false;
        m_playerViewFrame = m_underView.frame;
        m_playerViewShown = true;
        m_underViewHidden = false;
        m_player->Play();
        // Seeks again if the player did not begin at the requested position. One that is already
        // past it is left alone, so recovering from a stall does not jump back.
        if (m_player->GetCurrentPlaybackTime() < m_startPositionSeconds)
            m_player->SetCurrentPlaybackTime(m_startPositionSeconds);
        showExtraLayers();
        if (supportExtraButton())
            showExtraButtons();
        if (m_observer != nullptr && !m_playingStartedCallbackCalled) {
            // Set before the call, so that a load report arriving while the observer runs cannot
            // announce the start a second time.
            m_playingStartedCallbackCalled = true;
            m_observer->onPlaybackStarted();
        }
    } else if ((state & MoviePlayer::kLoadStateStalled) != 0) {
        m_activityIndicator.animating = true;
    }
}

void TNVideoPlayerDelegate::checkLoadStateTimeout()
{
    // The id is 0 when loading finished or the movie was closed in the meantime, and there is
    // nothing left to time out.
    if (m_checkLoadingStatusTimeout == 0)
        return;
    stopTimer(m_checkLoadingStatusTimeout);
    const int state = m_player != nullptr ? m_player->GetLoadState() : 0;
    // A movie that is playable but cannot yet play through is neither retried nor reported as
    // failed. checkLoadState waits for more data, now without a time limit.
    if ((state & (MoviePlayer::kLoadStatePlayable | MoviePlayer::kLoadStatePlaythroughOK)) != 0) {
        checkLoadState();
        return;
    }
    if (m_playbackRetries <= 0) {
        // The count goes from 0 to 1, so the restart below uses the retry time limit and a second
        // timeout falls through to NETWORK_ERROR.
        ++m_playbackRetries;
        unsubscribe();
        playMovieAtURL(m_path, m_observer, m_enableUserControl, m_startPositionSeconds);
        return;
    }
    unsubscribe();
    float seconds = 0.0f;
    float duration = 0.0f;
    // Has to come before dropPlayer, after which both times would read as 0.
    playerTimes(seconds, duration);
    dropPlayer();
    finish(VideoPlayerImplBase::NETWORK_ERROR, seconds, duration);
}

// Keeps the progress timer and the buttons' own timers running only while the movie plays. States
// other than playing and paused just stop the progress timer and tell the observer nothing.
void TNVideoPlayerDelegate::moviePlaybackStateDidChange()
{
    if (m_player == nullptr)
        return;
    const int state = m_player->GetPlaybackState();
    // One progress timer at a time: a second playing state restarts it.
    stopTimer(m_cuePointTimer);
    if (state == MoviePlayer::kPlaybackPlaying)
        m_cuePointTimer = RunLoop::Main().AddTimer(kTickSeconds, true, [this] { checkCuePoints(); });
    const float now = static_cast<float>(m_player->GetCurrentPlaybackTime());
    if (state == MoviePlayer::kPlaybackPaused) {
        for (const std::unique_ptr<ExtraButton>& button : m_extraButtons)
            button->cancelTimer();
        if (m_observer != nullptr)
            m_observer->onPlaybackPaused(now);
    } else if (state == MoviePlayer::kPlaybackPlaying) {
        for (const std::unique_ptr<ExtraButton>& button : m_extraButtons)
            button->startTimer();
        if (m_observer != nullptr)
            m_observer->onPlaybackResumed(now);
    }
}

void TNVideoPlayerDelegate::checkCuePoints()
{
    if (m_observer != nullptr)
        m_observer->onPlaybackTick(m_player != nullptr ? static_cast<float>(m_player->GetCurrentPlaybackTime()) : 0.0f);
}

// Pauses the player before letting it go, where deallocPlayer stops it. Callers detach first, so
// this pause is not passed on as one made by the user.
void TNVideoPlayerDelegate::dropPlayer()
{
    if (m_player == nullptr)
        return;
    m_player->Pause();
    m_playerViewShown = false;
    m_player.reset();
}

void TNVideoPlayerDelegate::moviePlayBackDidFinish(int _reason, const MoviePlayer::Error* _error)
{
    m_activityIndicator.animating = false;
    // Detaching first keeps the player from reporting again while it is being dropped. The times
    // are read next, while it still exists.
    unsubscribe();
    float seconds = 0.0f;
    float duration = 0.0f;
    playerTimes(seconds, duration);
    dropPlayer();
    if (m_observer == nullptr)
        return;
    // Reasons other than an error or the user's exit count as a normal end.
    int32_t code = VideoPlayerImplBase::FINISHED;
    // It is a network error only when both the domain and the code match. An error reason without
    // details becomes PLAYBACK_ERROR.
    if (_reason == MoviePlayer::kFinishPlaybackError)
        code = _error != nullptr && _error->domain == MoviePlayer::kErrorDomain && _error->code == MoviePlayer::kNetworkErrorCode
                   ? VideoPlayerImplBase::NETWORK_ERROR
                   : VideoPlayerImplBase::PLAYBACK_ERROR;
    else if (_reason == MoviePlayer::kFinishUserExited)
        code = VideoPlayerImplBase::USER_EXIT;
    finish(code, seconds, duration);
}

void TNVideoPlayerDelegate::moviePlaybackIsPreparedToPlayDidChange(const MoviePlayer* _player, const MoviePlayer::Error* _error)
{
    // Ignores reports from a player that has since been replaced, and reports that carry no error.
    if (_player == nullptr || _player != m_player.get() || _error == nullptr)
        return;
    closePlayer();
    float seconds = 0.0f;
    float duration = 0.0f;
    playerTimes(seconds, duration);
    finish(VideoPlayerImplBase::NETWORK_ERROR, seconds, duration);
}

void TNVideoPlayerDelegate::stopPlayerTimers()
{
    stopTimer(m_cuePointTimer);
    stopTimer(m_checkLoadingStatusTimeout);
}

// Does not detach the delegate itself; the methods that close the movie call unsubscribe first.
void TNVideoPlayerDelegate::deallocPlayer()
{
    if (m_player == nullptr)
        return;
    m_player->SetInitialPlaybackTime(-1.0);
    m_player->Stop();
    m_playerViewShown = false;
    m_player.reset();
}

// Reports the press only, not an end of playback. The observer is called last, when the old player
// is gone and the view is hidden, so it may start another movie from the callback.
void TNVideoPlayerDelegate::closeButtonClicked()
{
    stopPlayerTimers();
    unsubscribe();
    deallocPlayer();
    hideThePlayer();
    if (m_observer != nullptr)
        m_observer->onCloseButtonPressed();
}

// Ends playback with USER_EXIT and the times reached, but leaves the view on screen. closePlayer
// does the reverse: it hides the view and reports nothing.
void TNVideoPlayerDelegate::closeVideo()
{
    m_activityIndicator.animating = false;
    stopPlayerTimers();
    unsubscribe();
    float seconds = 0.0f;
    float duration = 0.0f;
    playerTimes(seconds, duration);
    deallocPlayer();
    finish(VideoPlayerImplBase::USER_EXIT, seconds, duration);
}

void TNVideoPlayerDelegate::closePlayer()
{
    stopPlayerTimers();
    unsubscribe();
    deallocPlayer();
    hideThePlayer();
}

// A player that still exists is only prepared again. Without one, the last address is started anew
// from its original start position, not from where it had got to.
void TNVideoPlayerDelegate::applicationDidBecomeActive()
{
    if (m_player != nullptr)
        m_player->PrepareToPlay();
    else if (!m_path.empty())
        playMovieAtURL(m_path, m_observer, m_enableUserControl, m_startPositionSeconds);
}

void TNVideoPlayerDelegate::showThePlayer()
{
    stopTimer(m_hideAnimation);
    m_underView.inSuperview = true;
    m_underView.alpha = 1.0;
    m_underViewHidden = false;
}

void TNVideoPlayerDelegate::hideThePlayer()
{
    // A second call during the animation would save the shrunken frame as the one to restore.
    if (m_underViewHidden)
        return;
    m_underViewHidden = true;
    m_frameBeforeHide = m_underView.frame;
    const double centreX = m_underView.frame.x + m_underView.frame.width / 2.0;
    const double centreY = m_underView.frame.y + m_underView.frame.height / 2.0;
    // Shrinks to one point around the centre: a frame of 1024 by 768 at the origin becomes 1 by 1
    // at 511.5, 383.5.
    m_underView.frame = VideoRect{centreX - 0.5, centreY - 0.5, 1.0, 1.0};
    m_underView.alpha = 0.0;
    stopTimer(m_hideAnimation);
    m_hideAnimation = RunLoop::Main().AddTimer(kHideAnimationSeconds, false, [this] {
        // The timer has fired, so its id is cleared here and a later stopTimer has nothing to
        // cancel.
        m_hideAnimation = 0;
        m_underView.inSuperview = false;
        // The full size returns only after the view has left its superview, so the restored frame
        // is not seen. Buttons and layers are placed by this frame.
        m_underView.frame = m_frameBeforeHide;
    });
}

// Tries the name as given and then with ".png" added. If neither is a readable PNG, both sizes
// stay 0 and the image is placed as an empty rectangle.
void TNVideoPlayerDelegate::imageSize(const std::string& _name, double& _width, double& _height)
{
    _width = _height = 0.0;
    const std::string path = io::getBundlePath() + "/" + _name;
    if (!readPngSize(path, _width, _height))
        readPngSize(path + ".png", _width, _height);
}

void TNVideoPlayerDelegate::addExtraButtonWithIdentifier(const std::string& _buttonId, const std::string& _image,
                                                         int32_t _position)
{
    auto button = std::make_unique<ExtraButton>(_buttonId, _image);
    double width = 0.0;
    double height = 0.0;
    imageSize(_image, width, height);
    const VideoRect& container = m_underView.frame;
    // Position 0 is left, 1 is centred and any other value is right. In a view 1024 wide, an image
    // 100 wide lands at 10, 462 or 914. The height is always centred.
    const double x = _position == 0   ? kOverlayMargin
                     : _position == 1 ? (container.width - width) / 2.0
                                      : container.width - width - kOverlayMargin;
    button->frame = VideoRect{x, (container.height - height) / 2.0, width, height};
    m_extraButtons.push_back(std::move(button));
}

void TNVideoPlayerDelegate::addExtraLayer(const std::string& _image, const std::string& /*_text*/, int32_t _position,
                                          float _seconds)
{
    auto layer = std::make_unique<ExtraLayer>(_image, _seconds);
    double width = 0.0;
    double height = 0.0;
    imageSize(_image, width, height);
    const VideoRect& container = m_underView.frame;
    // Positions 0 to 8 form a grid: 0 to 2 are the middle row, 3 to 5 the top and 6 to 8 the
    // bottom, each from left to right. In a view of 1024 by 768, an image of 200 by 100 at
    // position 7 lands at 412, 668. Values outside the grid end up in the middle row on the right.
    double y = (container.height - height) / 2.0;
    if (_position >= 3 && _position <= 5)
        y = kTopOverlayY;
    else if (_position >= 6 && _position <= 8)
        y = container.height - height;
    double x = container.width - width - kOverlayMargin;
    if (_position == 0 || _position == 3 || _position == 6)
        x = kOverlayMargin;
    else if (_position == 1 || _position == 4 || _position == 7)
        x = (container.width - width) / 2.0;
    layer->frame = VideoRect{x, y, width, height};
    m_extraLayers.push_back(std::move(layer));
}

void TNVideoPlayerDelegate::showExtraLayers()
{
    for (const std::unique_ptr<ExtraLayer>& layer : m_extraLayers)
        layer->setVisibility(true, true);
}

void TNVideoPlayerDelegate::showExtraButtons()
{
    for (const std::unique_ptr<ExtraButton>& button : m_extraButtons)
        button->setVisibility(true, true);
}

void TNVideoPlayerDelegate::onButtonPressed(const ExtraButton* _sender)
{
    for (const std::unique_ptr<ExtraButton>& button : m_extraButtons) {
        if (button.get() == _sender && m_observer != nullptr) {
            m_observer->onExtraButtonPressed(button->buttonId());
            // Leaves the loop right after the callback, so the list is not read again if the
            // observer has changed it.
            return;
        }
    }
}

void TNVideoPlayerDelegate::onTap()
{
    // Without a player, or with a paused one, the buttons are told that nothing is playing.
    const bool playing = m_player != nullptr && m_player->GetPlaybackState() == MoviePlayer::kPlaybackPlaying;
    for (const std::unique_ptr<ExtraButton>& button : m_extraButtons)
        button->switchVisibilityWithTimer(playing, kTapAnimationSeconds);
}

// Finds the target in a fixed order: the close button, then the extra buttons in the order they
// were added, then the tap on the view itself. Where areas overlap, the earlier one gets the
// touch.
void TNVideoPlayerDelegate::handleTouch(double _x, double _y)
{
    if (m_underViewHidden)
        return;
    if (m_closeButton.frame.contains(_x, _y)) {
        closeButtonClicked();
        return;
    }
    for (const std::unique_ptr<ExtraButton>& button : m_extraButtons) {
        // A faded-out button does not take the touch, which then goes on to the next button or
        // counts as a tap.
        if (button->alpha() > 0.0 && button->frame.contains(_x, _y)) {
            onButtonPressed(button.get());
            // Returns at once, because the observer may have changed the buttons during the call.
            return;
        }
    }
    onTap();
}

} // namespace pf
