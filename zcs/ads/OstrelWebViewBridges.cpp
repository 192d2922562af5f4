// The native side of the pages' script bridges: the publisher's commands and the MRAID
// container's commands and state machine.
#include "zcs/ads/OstrelWebViewController.h"
#include "zcs/ads/WebViewPageVideo.h"

#include "platform/services/PercentEncoding.h"
#include "platform/services/RunLoop.h"
#include "tarnel/modules/lang/Log.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/ViewUtils.h"
#include "zcs/core/Platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace zcs::ads {

namespace {

const char kBridgeTag[] = "Ads/WebViewBridge";
// Bounds on what a page may send: one command, and one argument's value.
constexpr std::size_t kMaxCommandLength = 16 * 1024;
constexpr std::size_t kMaxArgumentLength = 8 * 1024;

// Indexed directly by m_mraid.state in mraidSetState, so the order must follow the values of the
// kMraid state constants.
const char* const kMraidStateNames[] = {"loading", "default", "expanded", "resized", "hidden"};

struct Command {
    std::string name;
    AdsUtils::Arguments arguments; // percent-decoded once
};

// Null (logged) for a command past the bounds or with an argument that does not decode.
std::optional<Command> parseCommand(const std::string& _text)
{
    if (_text.size() > kMaxCommandLength) {
        TARNEL_LOG(kBridgeTag, lang::log::Warning, "Command of %zu bytes refused", _text.size());
        return std::nullopt;
    }
    // Without a "?" find returns npos and the whole text becomes the name: "close" stays "close",
    // while "track?type=click" gives "track".
    Command command{_text.substr(0, _text.find('?')), {}};
    // Text that yields no arguments is still a valid command, with an empty map.
    for (const auto& [name, value] : AdsUtils::parseArgsFromURL(_text).value_or(AdsUtils::Arguments())) {
        std::optional<std::string> decoded = Kelvane::Platform::PercentUnescape(value);
        // The length limit applies to the value as sent, before decoding. One bad argument refuses
        // the whole command, so handlers never see a partly filled map.
        if (value.size() > kMaxArgumentLength || !decoded) {
            TARNEL_LOG(kBridgeTag, lang::log::Warning, "Command %s refused: bad argument %s", command.name.c_str(),
                       name.c_str());
            return std::nullopt;
        }
        command.arguments[name] = std::move(*decoded);
    }
    return command;
}

// A missing argument reads as an empty string, so callers can't tell it from one sent empty.
std::string argument(const Command& _command, const char* _name)
{
    const auto found = _command.arguments.find(_name);
    return found != _command.arguments.end() ? found->second : std::string();
}

// The screen with its larger side as width, in points.
std::pair<int32_t, int32_t> landscapeScreen()
{
    // At least 1 a side keeps the ranges in mraidResize valid even when the platform reports no
    // size. A 768x1024 screen comes back as {1024, 768}.
    const int32_t width = std::max(Platform::getScreenWidth(), 1);
    const int32_t height = std::max(Platform::getScreenHeight(), 1);
    return {std::max(width, height), std::min(width, height)};
}

int32_t gravityOf(const std::string& _position)
{
    using C = OstrelWebViewController;
    static const std::pair<const char*, int32_t> kPositions[] = {
        {"top-right", C::kTop | C::kRight},        {"top-left", C::kTop | C::kLeft},
        {"top-center", C::kTop | C::kCentreX},     {"center", C::kCentreX | C::kCentreY},
        {"bottom-right", C::kBottom | C::kRight},  {"bottom-left", C::kBottom | C::kLeft},
        {"bottom-center", C::kBottom | C::kCentreX},
    };
    for (const auto& [name, gravity] : kPositions)
        if (_position == name)
            return gravity;
    // An unknown or absent position falls back to the top right corner.
    return C::kTop | C::kRight;
}

std::string format(const char* _pattern, auto... _values)
{
    // Text past 511 characters is cut off. The values go through C varargs, so each must match its
    // pattern's specifier; a std::string can't be passed.
    char text[512];
    std::snprintf(text, sizeof(text), _pattern, _values...);
    return text;
}

} // namespace


void OstrelWebViewController::handleCommand(const std::string& _command)
{
    // The page's standard picks the command set; with any other value of m_rms commands are
    // dropped silently.
    if (m_rms == kZumel)
        handleZumelCommand(_command);
    else if (m_rms == kMraid)
        handleMraidCommand(_command);
}

void OstrelWebViewController::handleZumelCommand(const std::string& _text)
{
    const std::optional<Command> command = parseCommand(_text);
    if (!command)
        return;
    // Names are matched by their beginning, so a new command that starts with an existing name has
    // to be tested before it.
    if (startsWith(command->name, "track")) {
        if (m_delegate != nullptr)
            m_delegate->onZumelTrackEvent(argument(*command, "type"), argument(*command, "id"));
    } else if (startsWith(command->name, "openAppStore")) {
        if (m_delegate != nullptr)
            m_delegate->onOpenAppStore(argument(*command, "id"));
    } else if (startsWith(command->name, "playVideo")) {
        playPageVideo(command->arguments);
    } else if (startsWith(command->name, "close")) {
        dismissAnimated(true);
    } else {
        TARNEL_LOG(kBridgeTag, lang::log::Warning, "Unknown command ignored: %s", command->name.c_str());
    }
}

void OstrelWebViewController::handleMraidCommand(const std::string& _text)
{
    const std::optional<Command> command = parseCommand(_text);
    if (!command)
        return;
    const std::string& name = command->name;
    if (startsWith(name, "close")) {
        mraidClose();
    } else if (startsWith(name, "expand")) {
        mraidExpand(argument(*command, "url"), argument(*command, "useCustomClose") == "true");
    } else if (startsWith(name, "resize")) {
        mraidResize(command->arguments);
    } else if (startsWith(name, "open")) {
        const std::string url = argument(*command, "url");
        if (!url.empty() && m_delegate != nullptr)
            m_delegate->onWebViewLinkClicked(url);
    } else if (startsWith(name, "playVideo")) {
        playPageVideo(command->arguments);
    } else if (startsWith(name, "useCustomClose")) {
        m_mraid.customClose = argument(*command, "useCustomClose") == "true";
        // In the expanded state the close button is already up, so it is refreshed at once;
        // elsewhere the flag is just stored.
        if (m_mraid.state == kMraidExpanded)
            showCloseButtonAnimated(false);
    } else {
        TARNEL_LOG(kBridgeTag, lang::log::Warning, "Unknown command ignored: %s", name.c_str());
    }
}

void OstrelWebViewController::mraidFireChangeEvent(const std::string& _json)
{
    // The text goes into the script as it is, so it must be a complete object literal. The callers
    // here build it from numbers and fixed words.
    executeJavaScript("window.mraidbridge.fireChangeEvent(" + _json + ");", false);
}

void OstrelWebViewController::mraidSetState(int32_t _state)
{
    m_mraid.state = _state;
    mraidFireChangeEvent(format("{\"state\":\"%s\"}", kMraidStateNames[_state]));
}

void OstrelWebViewController::mraidSendPosition()
{
    // Layout can run before the page has loaded; no position is sent then.
    if (!m_loaded && m_mraid.state == kMraidLoading)
        return;
    mraidFireChangeEvent(format("{\"currentPosition\":{\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d}}", 0, 0,
                                static_cast<int>(m_frame.width), static_cast<int>(m_frame.height)));
}

void OstrelWebViewController::mraidSendViewable(bool _viewable)
{
    mraidFireChangeEvent(format("{\"viewable\":\"%s\"}", _viewable ? "true" : "false"));
}

void OstrelWebViewController::mraidPageLoaded()
{
    // The first load moves the state out of loading, so a later load in the same view doesn't
    // reset it or send the ready event again.
    if (m_mraid.state != kMraidLoading)
        return;
    // A second part starts out expanded, which makes its close command take the collapse path.
    // State and sizes are sent ahead of the ready event, so the page has them when it starts
    // acting on it.
    mraidSetState(m_mraid.secondPart ? kMraidExpanded : kMraidDefault);
    const auto [width, height] = landscapeScreen();
    mraidFireChangeEvent(format("{\"screenSize\":{\"width\":%d,\"height\":%d},\"maxSize\":{\"width\":%d,\"height\":%d},"
                                "\"support\":{\"inlineVideo\":true},\"placementType\":\"%s\"}",
                                width, height, width, height, m_fullScreen ? "interstitial" : "inline"));
    executeJavaScript("window.mraidbridge.fireReadyEvent();", false);
}

void OstrelWebViewController::mraidClose()
{
    switch (m_mraid.state) {
    case kMraidDefault:
    case kMraidResized:
        // While a visibility change is already under way the close is dropped, leaving the state
        // untouched.
        if (m_visibilityChangeExpected)
            return;
        // Hidden is set before the dismissal, so a repeated close lands in the default branch and
        // does nothing.
        mraidSetState(kMraidHidden);
        dismissAnimated(true);
        return;
    case kMraidExpanded:
        mraidCollapse();
        return;
    default:
        return;
    }
}

void OstrelWebViewController::mraidCollapse()
{
    // For a page in its own window, collapsing means leaving the screen and telling the first
    // part, which owns this object, restores its own state and reports to the delegate. Otherwise
    // the ad itself shrinks back below.
    if (m_mraid.secondPart) {
        AdsUtils::dismissViewController(this, false);
        if (m_mraid.first != nullptr)
            m_mraid.first->mraidSecondPartClosed();
        return;
    }
    // Takes back the dimmed background that mraidExpand set.
    executeJavaScript("document.documentElement.style.background = '';", false);
    // The frame saved before the first resize or expand, so an ad that went from resized to
    // expanded returns to its default place, not its resized one.
    m_frame = m_mraid.frame;
    doLayout();
    mraidSetState(kMraidDefault);
    removeCloseButton();
    if (m_delegate != nullptr)
        m_delegate->onWebViewCollapsed();
}

void OstrelWebViewController::mraidExpand(const std::string& _url, bool _customClose)
{
    // A full-screen ad has nothing to expand into, and a loading, hidden or already expanded one
    // is refused too.
    if (m_fullScreen || (m_mraid.state != kMraidDefault && m_mraid.state != kMraidResized))
        return;
    m_mraid.customClose = _customClose;
    m_closeGravity = kTop | kRight;
    // When coming from resized, the saved frame already holds the default place; saving again
    // would overwrite it with the resized one.
    if (m_mraid.state != kMraidResized)
        m_mraid.frame = m_frame;
    mraidSetState(kMraidExpanded);
    // With an address the expanded content is a second controller in its own right and this ad
    // keeps its frame; without one this same page is stretched over the screen.
    if (!_url.empty()) {
        m_mraid.second = std::make_unique<OstrelWebViewController>(nullptr, false);
        m_mraid.second->mraidLoadSecondPart(_url, this, _customClose);
        m_mraid.second->present();
    } else {
        executeJavaScript("document.documentElement.style.background = 'rgba(0,0,0,0.5)';", false);
        const auto [width, height] = std::pair(Platform::getScreenWidth(), Platform::getScreenHeight());
        // Uses the screen as it is currently turned, unlike mraidResize, which measures with the
        // larger side as width.
        m_frame = {0.0, 0.0, static_cast<double>(std::max(width, 1)), static_cast<double>(std::max(height, 1))};
        doLayout();
        showCloseButtonAnimated(false);
    }
    if (m_delegate != nullptr)
        m_delegate->onWebViewExpanded();
}

// Turns a fresh controller into the second part of an expanded ad. The mode and flags are set
// before load so that mraidPageLoaded finds them. The first part owns this object; the pointer
// back to it is not owning.
void OstrelWebViewController::mraidLoadSecondPart(const std::string& _url, OstrelWebViewController* _first,
                                                  bool _customClose)
{
    m_rms = kMraid;
    m_mraid.secondPart = true;
    m_mraid.first = _first;
    m_mraid.customClose = _customClose;
    showCloseButtonAnimated(false);
    load(_url);
}

void OstrelWebViewController::mraidSecondPartClosed()
{
    // Nothing to do when the second part has already been handed over for destruction, so a
    // repeated call reports no second collapse.
    if (m_mraid.second == nullptr)
        return;
    mraidSetState(kMraidDefault);
    // The second page is inside its own window's callback: it goes after that returns.
    Kelvane::Platform::RunLoop::Main().Post([second = std::shared_ptr<OstrelWebViewController>(std::move(m_mraid.second))] {});
    if (m_delegate != nullptr)
        m_delegate->onWebViewCollapsed();
}

void OstrelWebViewController::mraidResize(const std::map<std::string, std::string>& _arguments)
{
    if (m_fullScreen || m_mraid.state == kMraidLoading || m_mraid.state == kMraidExpanded
        || m_mraid.state == kMraidHidden)
        return;
    const auto read = [&](const char* _name) {
        const auto found = _arguments.find(_name);
        return found != _arguments.end() ? found->second : std::string();
    };
    int32_t width = parseInt(read("width"));
    int32_t height = parseInt(read("height"));
    // Repeated resizes keep the frame from before the first one.
    if (m_mraid.state != kMraidResized)
        m_mraid.frame = m_frame;
    // The offsets count from the view's own bounds, whose origin is (0, 0), not from
    // where the ad stood.
    int64_t x = parseInt(read("offsetX"));
    int64_t y = parseInt(read("offsetY"));
    if (read("allowOffscreen") != "true") {
        const auto [screenWidth, screenHeight] = landscapeScreen();
        // The size is limited first because the offsets' range depends on it. On a 1024x768 screen
        // a 300x250 ad asked for at (900, 600) ends up at (724, 518), its far edges on the
        // screen's.
        width = std::clamp(width, 1, screenWidth);
        height = std::clamp(height, 1, screenHeight);
        x = std::clamp<int64_t>(x, 0, screenWidth - width);
        y = std::clamp<int64_t>(y, 0, screenHeight - height);
    }
    m_frame = {static_cast<double>(x), static_cast<double>(y), static_cast<double>(std::max(width, 1)),
               static_cast<double>(std::max(height, 1))};
    m_mraid.customClose = true;
    m_closeGravity = gravityOf(read("customClosePosition"));
    doLayout(); // sends the position
    showCloseButtonAnimated(false);
    // The page hears of its new position before it hears of the state, the reverse of mraidExpand.
    mraidSetState(kMraidResized);
}

void OstrelWebViewController::playPageVideo(const std::map<std::string, std::string>& _arguments)
{
    const auto read = [&](const char* _name) {
        const auto found = _arguments.find(_name);
        return found != _arguments.end() ? found->second : std::string();
    };
    const std::string url = read("url");
    // One video at a time: a request during playback is ignored and leaves the running video's id
    // and link alone.
    if (m_pageVideo != nullptr || url.empty())
        return;
    if (!isWebAddress(url)) {
        TARNEL_LOG(kBridgeTag, lang::log::Warning, "Page video refused: not a web address");
        return;
    }
    // Kept until the video is released, since the end and click reports need them after this
    // command is gone.
    _zumelVideoId = read("id");
    _zumelVideoLink = read("link");
    _zumelVideoLinkId = read("linkId");
    // The movie is drawn in the game's window, under the page's.
    if (Kelvane::Platform::WebViewWindow* page = m_controller.webView())
        page->SetAlpha(0.0);
    m_pageVideo = std::make_unique<PageVideo>(*this);
    m_pageVideo->play(url, !_zumelVideoLink.empty());
}

void OstrelWebViewController::pageVideoStarted()
{
    if (m_delegate != nullptr)
        m_delegate->onVideoStarted();
}

void OstrelWebViewController::pageVideoEnded(float _percent)
{
    // Copied because releasePageVideo clears the member before the delegate is told.
    const std::string videoId = _zumelVideoId;
    releasePageVideo();
    if (m_delegate != nullptr)
        m_delegate->onVideoEnded(videoId, _percent);
    // A dismissal held back during the video is carried out now, and the page stays transparent
    // instead of flashing up before it goes.
    if (m_dismissWhenVisible) {
        m_dismissWhenVisible = false;
        dismissAnimated(true);
    } else if (isVisible() || m_inlineShown) {
        // Undoes the zero alpha set by playPageVideo, for a page that is still shown.
        if (Kelvane::Platform::WebViewWindow* page = m_controller.webView())
            page->SetAlpha(1.0);
    }
}

void OstrelWebViewController::pageVideoLinkClicked()
{
    if (_zumelVideoLink.empty() || m_delegate == nullptr)
        return;
    m_delegate->onWebViewLinkClicked(_zumelVideoLink);
    m_delegate->onZumelTrackEvent("click", _zumelVideoLinkId);
}

// Forgets the video and its ids; without a video it just clears the strings. The object is
// detached here but destroyed on a later run loop turn, so that a call coming from inside it can
// return first. The member is empty at once, and a new video may start.
void OstrelWebViewController::releasePageVideo()
{
    _zumelVideoId.clear();
    _zumelVideoLink.clear();
    _zumelVideoLinkId.clear();
    if (m_pageVideo == nullptr)
        return;
    m_pageVideo->detach();
    Kelvane::Platform::RunLoop::Main().Post([video = std::shared_ptr<PageVideo>(std::move(m_pageVideo))] {});
}

// Tears down at once, unlike releasePageVideo and mraidSecondPartClosed, which post the
// destruction. The second part is taken off the screen before it is destroyed, and must not
// outlive this object, to which it holds a plain pointer.
void OstrelWebViewController::destroyBridge()
{
    m_pageVideo.reset();
    if (m_mraid.second != nullptr) {
        AdsUtils::dismissViewController(m_mraid.second.get(), false);
        m_mraid.second.reset();
    }
}

} // namespace zcs::ads
