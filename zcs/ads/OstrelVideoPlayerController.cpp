/*
 * Plays one video ad full screen, with an optional overlay and end card, and reports its events to
 * the delegate. load opens the player and present shows the view, and playback starts when both
 * the video is ready and the controller is presented, whichever comes last. The video's end, a
 * skip and a failure on screen lead to handleVideoEnd, which shows the end card or dismisses, and
 * the owner hears of the end in viewDidDisappear. _loadState follows the player, while _presented,
 * _isBeingPresentedOrDismissed and _shouldDismissWhenVisible put off a closing asked for during a
 * transition until the view has appeared.
 */
#include "zcs/ads/OstrelVideoPlayerController.h"

#include "engine/Core/EventChannel.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/OstrelVideoPlayerView.h"
#include "zcs/core/Log.h"
#include "platform/device/Device.h"

#include <algorithm>
#include <cmath>

namespace zcs::ads {

namespace {

const char kPlayerTag[] = "Ads/VideoPlayer";
// The one mode in which setMode keeps an overlay; any other value removes it.
constexpr int32_t kOverlayMode = 2;

// The player's own address for a cached file: its path.
std::string playerAddress(const std::string& _url)
{
    return _url.rfind("file://", 0) == 0 ? _url.substr(7) : _url;
}

// Percent escapes undone; a broken escape stays as it is.
std::string unescaped(const std::string& _text)
{
    std::string out;
    for (std::size_t i = 0; i < _text.size(); ++i) {
        // Both digits must lie within the text and be hexadecimal, or std::stoi could throw.
        // "a%20b" becomes "a b", while "100%" and "%zz" stay as they are.
        if (_text[i] == '%' && i + 2 < _text.size() && std::isxdigit(static_cast<unsigned char>(_text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(_text[i + 2]))) {
            out += static_cast<char>(std::stoi(_text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += _text[i];
        }
    }
    return out;
}

} // namespace

OstrelVideoPlayerController::OstrelVideoPlayerController(OstrelVideoPlayerControllerDelegate* _delegateIn)
    : _delegate(_delegateIn), _view(new OstrelVideoPlayerView())
{
    setLayer(_view.Get());
    // The handler holds a bare this, so the destructor takes it off the view again.
    _view->setTapHandler([this] { handleTap(); });
}

OstrelVideoPlayerController::~OstrelVideoPlayerController()
{
    cancelWatchdog();
    // Cleared before the teardown, so nothing that follows reports to an owner that may itself be
    // going away.
    _delegate = nullptr;
    if (isPresented())
        AdsUtils::dismissViewController(this, false);
    // This tells the overlay of the end, so it has to run before the overlay is removed.
    fullyStop();
    removeOverlay();
    destroyEndCard();
    _view->setTapHandler(nullptr);
}

// A new load is taken only when idle or after a failure. While a video is loading or ready the
// call returns false and leaves that video alone.
bool OstrelVideoPlayerController::load(const std::string& _url)
{
    if (_loadState != kIdle && _loadState != kFailed)
        return false;
    ZCS_LOG(kPlayerTag, "loading url: %s", _url.c_str());
    const std::optional<std::string> url = AdsUtils::stringToURL(_url);
    // An address without a colon has no scheme and is refused before the player is touched.
    if (!url || url->find(':') == std::string::npos) {
        TARNEL_LOG(kPlayerTag, lang::log::Error, "Failed to create an NSURL for the given resource");
        return false;
    }
    setupPlayerWithURL(*url);
    return true;
}

void OstrelVideoPlayerController::setupPlayerWithURL(const std::string& _url)
{
    if (_player) {
        // What is left of a failed load.
        _view->setPlayer(nullptr);
        // The view and the old player are unhooked first, because the assignment below destroys
        // that player.
        _player->SetDelegate(nullptr);
    }
    _loadState = kLoading;
    _player = std::make_unique<Kelvane::Platform::MoviePlayer>(playerAddress(_url));
    _player->SetDelegate(this);
    _view->setPlayer(_player.get());
    // A reload after a failure comes here with the listeners still registered, and a second
    // registration would have to be undone twice. fullyStop removes them.
    if (!_observing) {
        _observing = true;
        Kelvane::Engine::DidBecomeActiveChannel.AddListener(this, &OstrelVideoPlayerController::applicationDidBecomeActive);
        Kelvane::Engine::WillResignActiveChannel.AddListener(this,
                                                             &OstrelVideoPlayerController::applicationWillResignActive);
    }
    // Opening covers what the asset, the item and the first status are elsewhere: one watchdog for all.
    cancelWatchdog();
    _watchdog = Kelvane::Platform::RunLoop::Main().AddTimer(kWatchdogSeconds, false, [this] {
        // A timer that has fired is spent, so its id is cleared before loadingFailed would try to
        // cancel it.
        _watchdog = 0;
        ZCS_LOG(kPlayerTag, "the video did not become ready in time");
        loadingFailed();
    });
    // This comes last so that whatever the player reports finds the delegate, the state and the
    // watchdog in place.
    _player->PrepareToPlay();
}

// Zero stands for no timer, so this may be called at any time and more than once.
void OstrelVideoPlayerController::cancelWatchdog()
{
    if (_watchdog != 0)
        Kelvane::Platform::RunLoop::Main().CancelTimer(_watchdog);
    _watchdog = 0;
}

void OstrelVideoPlayerController::LoadStateChanged(Kelvane::Platform::MoviePlayer& _player)
{
    const int state = _player.GetLoadState();
    // Playable counts only while loading, so a repeated report after a stall does not begin the
    // video again and falls through to the stall check.
    if ((state & Kelvane::Platform::MoviePlayer::kLoadStatePlayable) != 0 && _loadState == kLoading) {
        cancelWatchdog();
        onItemReady();
    } else if ((state & Kelvane::Platform::MoviePlayer::kLoadStateStalled) != 0 && _playing && _overlay) {
        // A stalled video can be left at once.
        _overlay->enableSkipButton();
    }
}

// A player that stops while _playing is set was not stopped by this class, so the viewer gets the
// skip button. The pauses made here clear _playing first and therefore do not unlock it.
void OstrelVideoPlayerController::PlaybackStateChanged(Kelvane::Platform::MoviePlayer& _player)
{
    if (_player.GetPlaybackState() != Kelvane::Platform::MoviePlayer::kPlaybackPlaying && _playing && _overlay)
        _overlay->enableSkipButton();
}

void OstrelVideoPlayerController::PlaybackDidFinish(Kelvane::Platform::MoviePlayer&, int _reason,
                                                    const Kelvane::Platform::MoviePlayer::Error* _error)
{
    cancelWatchdog();
    // A finish while still loading is a failed load, whatever reason is given.
    if (_loadState == kLoading) {
        ZCS_LOG(kPlayerTag, "AVPlayerItem failed: %s %d", _error != nullptr ? _error->domain.c_str() : "",
                _error != nullptr ? _error->code : 0);
        loadingFailed();
        return;
    }
    // Late reports for a failed or stopped video end here, as does a user exit, since neither is
    // an end of playback to report.
    if (_loadState != kReady || _reason == Kelvane::Platform::MoviePlayer::kFinishUserExited)
        return;
    if (_reason == Kelvane::Platform::MoviePlayer::kFinishPlaybackError)
        ZCS_LOG(kPlayerTag, "video failed to play to end: %s %d", _error != nullptr ? _error->domain.c_str() : "",
                _error != nullptr ? _error->code : 0);
    onPlayedToEnd(_reason == Kelvane::Platform::MoviePlayer::kFinishPlaybackError);
}

void OstrelVideoPlayerController::onItemReady()
{
    _loadState = kReady;
    // When present came first, it left the start to this place. Otherwise the video waits for
    // present.
    if (_presented)
        startPlaying();
}

void OstrelVideoPlayerController::loadingFailed()
{
    cancelWatchdog();
    _loadState = kFailed;
    // Off the screen a failure is only remembered: present then refuses, and load may be tried
    // again. During a transition the ending waits for viewDidAppear.
    if (!_presented)
        return;
    if (_isBeingPresentedOrDismissed)
        _shouldDismissWhenVisible = true;
    else
        handleVideoEnd(true, false, 0);
}

// A running timer means the video has already started, so a second call does nothing and
// "Impression" and "start" go out once until fullyStop clears the timer.
void OstrelVideoPlayerController::startPlaying()
{
    if (_timer != 0 || !_player)
        return;
    _view->setSpinnerAnimating(false);
    _playing = true;
    _player->Play();
    if (_overlay)
        _overlay->onStart(_player->GetDuration());
    // The first update is made at once, so the overlay does not wait a whole tick for its time.
    doUpdate();
    _timer = Kelvane::Platform::RunLoop::Main().AddTimer(kTickSeconds, true, [this] { doUpdate(); });
    signalTrackEvent("Impression");
    signalTrackEvent("start");
}

void OstrelVideoPlayerController::doUpdate()
{
    if (!_player)
        return;
    const double current = _player->GetCurrentPlaybackTime();
    const double length = _player->GetDuration();
    // The length may still be unknown and zero, and then no share can be worked out.
    if (length > 0.0) {
        const float percent = float(current / length) * 100.0f;
        // Each event needs the one before it, so they go out once and in order. For a 20 second
        // video, 5 seconds is 25% and gives firstQuartile, and 10 seconds gives midpoint.
        if (percent >= 25.0f && percent < 50.0f && _quartile == 0) {
            signalTrackEvent("firstQuartile");
            _quartile = 1;
        } else if (percent >= 50.0f && percent < 75.0f && _quartile == 1) {
            signalTrackEvent("midpoint");
            _quartile = 2;
        } else if (percent >= 75.0f && percent < 100.0f && _quartile == 2) {
            signalTrackEvent("thirdQuartile");
            _quartile = 3;
        }
    }
    if (_overlay)
        _overlay->onUpdate(current, length);
}

// 12 seconds of 30 give 40. Without a player or a known length the result is 0.
float OstrelVideoPlayerController::percentCompleted() const
{
    if (!_player || _player->GetDuration() <= 0.0)
        return 0.0f;
    // The player's clock may run a little past the end before the end is noticed.
    return float(std::min(100.0, _player->GetCurrentPlaybackTime() / _player->GetDuration() * 100.0));
}

double OstrelVideoPlayerController::duration() const
{
    return _loadState == kReady && _player ? _player->GetDuration() : 0.0;
}

void OstrelVideoPlayerController::onPlayedToEnd(bool _failed)
{
    // The view cannot be dismissed in the middle of a transition, so viewDidAppear finishes the
    // job.
    if (_isBeingPresentedOrDismissed) {
        _shouldDismissWhenVisible = true;
        return;
    }
    // Taken now, because the player is gone by the time the owner is told. The cast drops the
    // fraction: 99.9 becomes 99.
    _percentCompletedAtPlayEnd = static_cast<int32_t>(percentCompleted());
    doUpdate();
    handleVideoEnd(_failed, false, _percentCompletedAtPlayEnd);
}

// A skip can still count as complete: with a threshold of 80, skipping at 85.6% sends "skip" and
// then "complete", while at 79.9% it is cut to 79 and sends only "skip".
void OstrelVideoPlayerController::onSkipped()
{
    _percentCompletedAtPlayEnd = static_cast<int32_t>(percentCompleted());
    signalTrackEvent("skip");
    handleVideoEnd(false, true, _percentCompletedAtPlayEnd);
}

void OstrelVideoPlayerController::onLinkTapped()
{
    signalControlClicked("link", percentCompleted());
}

void OstrelVideoPlayerController::handleVideoEnd(bool _error, bool, int32_t _percent)
{
    // With an end card this method runs twice, at the video's end and again when the card has
    // closed. Only the first run may send "Error" or "complete".
    if (!_completedEmitted) {
        if (_error)
            signalTrackEvent("Error");
        else if (float(_percent) >= _videoCompletionThreshold)
            signalTrackEvent("complete");
        _completedEmitted = true;
    }
    if (_showEndCard) {
        presentEndCard();
    } else {
        // The report is stored before the dismissal, so that viewDidDisappear finds it however
        // soon it is called.
        signalVideoEnded(_error, _percent);
        dismiss();
    }
}

void OstrelVideoPlayerController::signalVideoEnded(bool _error, int32_t _percent)
{
    // The owner hears of the end once the controller is off the screen.
    _onVideoEndedCallback = [this, _error, _percent] {
        if (_delegate != nullptr)
            _delegate->onVideoEnded(_error, float(_percent));
    };
}

void OstrelVideoPlayerController::signalControlClicked(const std::string& _control, float _percent)
{
    if (_delegate != nullptr)
        _delegate->onCustomControlClicked(_control, _percent);
}

void OstrelVideoPlayerController::signalTrackEvent(const std::string& _event)
{
    if (_delegate != nullptr)
        _delegate->onVideoTrackEvent(_event);
}

void OstrelVideoPlayerController::loadEndCard(const std::string& _content, const std::string& _rmStandard)
{
    destroyEndCard();
    _webView = OstrelWebViewController::createEndCard(this);
    _webView->setRichMediaStandard(_rmStandard);
    // Content that is marked as mraid or contains a "<" is taken as the page itself, anything else
    // as the address of one.
    if (_rmStandard == "mraid" || _content.find('<') != std::string::npos)
        _webView->loadHTML(_content);
    else
        _webView->load(_content);
    // The seconds come from setMode's properties, so a value set later does not reach a card
    // already loaded. A value of 5 sends {"autoHideSeconds":5}, and below 1 nothing is sent.
    if (_autoHideEndCard >= 1)
        _webView->setUIProperties("{\"autoHideSeconds\":" + std::to_string(_autoHideEndCard) + "}");
    if (_webView->webView() == nullptr) {
        // No display to show a page on: the card is reported not loaded, as a page that failed,
        // after the owner's load call has returned.
        TARNEL_LOG(kPlayerTag, lang::log::Error, "No web view for the end card");
        lang::event::EventProcessor::getDefault().enqueue(
            0, 0.0f, lang::event::runEvent(), lang::Functor([alive = std::weak_ptr<bool>(_alive), this] {
                // By the time the event runs the controller or the card may be gone. The weak
                // pointer is tested first, since _webView can be read only while the controller
                // exists.
                if (!alive.expired() && _webView != nullptr)
                    onWebViewPageLoaded(false);
            }));
    }
}

void OstrelVideoPlayerController::onWebViewPageLoaded(bool _ok)
{
    // Only a card whose page has loaded is shown at the video's end. After a failure the video
    // closes directly.
    _showEndCard = _ok;
    if (_delegate != nullptr)
        _delegate->onEndCardReady(_ok);
}

void OstrelVideoPlayerController::onWebViewLinkClicked(const std::string& _url)
{
    const std::string url = unescaped(_url);
    if (!url.empty() && _delegate != nullptr)
        _delegate->onEndCardClick(url);
}

void OstrelVideoPlayerController::onZumelTrackEvent(const std::string& _type, const std::string& _eventId)
{
    if (_delegate != nullptr)
        _delegate->onEndCardTrackEvent(_type, _eventId);
}

// Our end card is a controller presented over this one: its going is this one's return.
void OstrelVideoPlayerController::onWebViewHidden()
{
    // A closing card matters only when it was shown over a video that is still presented.
    if (!_endCardIsVisible || !_presented)
        return;
    _view->SetVisible(true);
    // presentEndCard has set _shouldDismissWhenVisible, so this call goes to handleVideoEnd again,
    // which now finds no card to show and dismisses.
    viewDidAppear();
}

void OstrelVideoPlayerController::presentEndCard()
{
    if (!_showEndCard || !_webView)
        return;
    // The flags are set before present, so that they already hold if the card reports its closing
    // from within that call. Clearing _showEndCard is what sends the second handleVideoEnd to the
    // dismissal.
    _shouldDismissWhenVisible = true;
    _endCardIsVisible = true;
    _showEndCard = false;
    _webView->present();
    // The companion's impression is reported only for a card that is really on the screen.
    if (_webView->isVisible()) {
        _view->SetVisible(false);
        signalTrackEvent("companionImpression");
    }
}

void OstrelVideoPlayerController::destroyEndCard()
{
    if (_webView) {
        // With its delegate gone, the card's removal is not taken for the viewer closing it.
        _webView->setDelegate(nullptr);
        _webView->removeViewFromSuperview();
        // This may run inside the card's own report of its closing: it goes on the next pass.
        Kelvane::Platform::RunLoop::Main().Post(
            [card = std::shared_ptr<OstrelWebViewController>(std::move(_webView))] {});
    }
    _showEndCard = false;
    _endCardIsVisible = false;
}

void OstrelVideoPlayerController::setMode(int32_t _mode, const std::string& _properties)
{
    ZCS_LOG(kPlayerTag, "Setting mode %d with properties %s", _mode, _properties.c_str());
    if (_mode != kOverlayMode) {
        removeOverlay();
        return;
    }
    // A later call with the same mode keeps the overlay and only gives it new properties.
    if (!_overlay) {
        _overlay = new AdsVideoOverlay(Kelvane::Platform::GetMainScreen().scale);
        _overlay->setDelegate(this);
        _view->AddChild(_overlay.Get());
    }
    _overlay->setProperties(_properties);
    if (_properties.empty())
        return;
    try {
        const util::JSON properties = util::JSON::parse(_properties);
        // The video view sends -1 for an ad that gives none: the default stands then, or every
        // skip would count as complete.
        if (const util::JSON* percent = properties.find("videoCompletePercentage"); percent != nullptr
            && percent->asNumber().i >= 0)
            _videoCompletionThreshold = float(percent->asNumber().i);
        if (const util::JSON* seconds = properties.find("autoHideSeconds"))
            _autoHideEndCard = static_cast<int32_t>(seconds->asNumber().i);
    } catch (const std::exception&) {
        // What was read stands.
    }
}

void OstrelVideoPlayerController::removeOverlay()
{
    if (!_overlay)
        return;
    // The overlay stops calling this controller before it leaves the view and the last reference
    // here is dropped.
    _overlay->setDelegate(nullptr);
    if (_overlay->GetParent() != nullptr)
        _overlay->RemoveFromParent();
    _overlay = nullptr;
}

void OstrelVideoPlayerController::layout()
{
    const Kelvane::Platform::ScreenBounds screen = Kelvane::Platform::GetMainScreen();
    // A screen that reports no scale is taken as 1, so the view does not shrink to nothing.
    const double scale = screen.scale > 0.0f ? screen.scale : 1.0;
    // The view is sized in pixels and the overlay in points: a screen of 390 by 844 points at
    // scale 3 gives a view of 1170 by 2532, while the overlay gets 390 by 844.
    _view->setBounds(Frame{0.0, 0.0, screen.width * scale, screen.height * scale});
    if (_overlay)
        _overlay->setFrame(Frame{0.0, 0.0, screen.width, screen.height});
}

bool OstrelVideoPlayerController::present()
{
    if (_presented)
        return true;
    if (_isBeingPresentedOrDismissed)
        return false;
    // A video that is still loading may be presented: the view shows its spinner until onItemReady
    // starts playback.
    if (_loadState == kIdle || _loadState == kFailed) {
        TARNEL_LOG(kPlayerTag, lang::log::Error, "Show without load");
        return false;
    }
    _view->SetVisible(true);
    _endCardIsVisible = false;
    _presented = true;
    _shouldDismissWhenVisible = false;
    _completedEmitted = false;
    ZCS_LOG(kPlayerTag, "presenting");
    viewWillAppear();
    // Played only once on a screen: a video with none to show on never reports an impression.
    if (!AdsUtils::presentViewController(this, true)) {
        // The transition will not finish, so its flag is taken back by hand. fullyStop also drops
        // the loaded video, and load has to be called again before the next try.
        _isBeingPresentedOrDismissed = false;
        _presented = false;
        fullyStop();
        return false;
    }
    if (_loadState == kReady)
        startPlaying();
    return true;
}

void OstrelVideoPlayerController::dismiss()
{
    if (!_presented)
        return;
    // A dismissal during the arrival is remembered and carried out by viewDidAppear.
    if (_isBeingPresentedOrDismissed) {
        _shouldDismissWhenVisible = true;
        return;
    }
    // Cleared before the view goes, as this is how viewDidDisappear tells a real dismissal from
    // being covered by another controller.
    _presented = false;
    ZCS_LOG(kPlayerTag, "dismissing");
    viewWillDisappear();
    AdsUtils::dismissViewController(this, true);
}

void OstrelVideoPlayerController::viewWillAppear()
{
    _isBeingPresentedOrDismissed = true;
    if (_loadState != kReady && !_shouldDismissWhenVisible)
        _view->setSpinnerAnimating(true);
    layout();
}

void OstrelVideoPlayerController::viewDidAppear()
{
    _isBeingPresentedOrDismissed = false;
    if (_shouldDismissWhenVisible) {
        // Once an end card has been shown the video's own outcome is already reported, so only a
        // failed load without a card counts as an error here.
        handleVideoEnd(!_endCardIsVisible && _loadState == kFailed, false, _percentCompletedAtPlayEnd);
    } else if (_loadState == kReady && _player) {
        _playing = true;
        _player->Play();
    }
}

void OstrelVideoPlayerController::viewWillDisappear()
{
    _isBeingPresentedOrDismissed = true;
    if (_loadState == kReady && _playing && _player) {
        // Lowered before the pause, so that PlaybackStateChanged does not take it for an
        // unexpected stop.
        _playing = false;
        _player->Pause();
    }
}

void OstrelVideoPlayerController::viewDidDisappear()
{
    _isBeingPresentedOrDismissed = false;
    if (_overlay)
        _overlay->onHidden();
    // While presented, the view may only be covered for a time, and the player is kept for its
    // return.
    if (!_presented)
        fullyStop();
    if (_onVideoEndedCallback) {
        // The callback is moved out and cleared before it runs, so an end is reported once and
        // anything the owner starts from within it can store a callback of its own.
        const std::function<void()> report = std::move(_onVideoEndedCallback);
        _onVideoEndedCallback = nullptr;
        report();
    }
    _view->setSpinnerAnimating(false);
}

void OstrelVideoPlayerController::applicationDidBecomeActive()
{
    // Only a player still on the screen plays on.
    if (_loadState == kReady && _player && _presented && _view->GetParent() != nullptr && _view->IsVisible()) {
        _playing = true;
        _player->Play();
    }
}

void OstrelVideoPlayerController::applicationWillResignActive()
{
    // As in viewWillDisappear, the flag goes down before the pause, so leaving the game does not
    // unlock the skip button.
    _playing = false;
    if (_player)
        _player->Pause();
    if (_overlay)
        _overlay->onHidden();
}

void OstrelVideoPlayerController::handleTap()
{
    if (_overlay)
        _overlay->onTap(_playing);
}

// Puts everything back to where load may be called again, and does no harm when repeated. The
// overlay and the settings from setMode stay, while a loaded end card is dropped and must be
// loaded anew.
void OstrelVideoPlayerController::fullyStop()
{
    _playing = false;
    if (_observing) {
        _observing = false;
        Kelvane::Engine::DidBecomeActiveChannel.RemoveListener(this,
                                                               &OstrelVideoPlayerController::applicationDidBecomeActive);
        Kelvane::Engine::WillResignActiveChannel.RemoveListener(
            this, &OstrelVideoPlayerController::applicationWillResignActive);
    }
    if (_overlay)
        _overlay->onEnd();
    if (_timer != 0)
        Kelvane::Platform::RunLoop::Main().CancelTimer(_timer);
    _timer = 0;
    cancelWatchdog();
    if (_player) {
        // The view and the player let go of each other and of this delegate before the player is
        // destroyed, so no pointer to it is left in use.
        _view->setPlayer(nullptr);
        _player->SetDelegate(nullptr);
        _player.reset();
    }
    _loadState = kIdle;
    _quartile = 0;
    destroyEndCard();
}

} // namespace zcs::ads
