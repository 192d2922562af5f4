/*
 * Runs the controls over a video ad as plain models that are drawn anew at each Update(). The
 * player's calls (onStart, onUpdate, onTap, onHidden, onEnd) change the models' flags, frames and
 * texts; Update() then copies them to the child nodes, turning points into pixels. Touches go the
 * other way, from pixels to points, and end in the delegate. The countdown label and the skip
 * button share one corner and are not shown together. The progress view's frame holds the end of a
 * slide at once, while its presented position moves there over half a second.
 */
#include "zcs/ads/AdsVideoOverlay.h"

#include "tarnel/modules/util/JSON.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/VideoProgressView.h"
#include "zcs/core/Log.h"

#include <climits>
#include <cmath>
#include <exception>

namespace zcs::ads {

namespace {

using Kelvane::Engine::Colour;
using Kelvane::Engine::Vec2;
using Kelvane::Platform::RunLoop;

constexpr const char* kLabelImage = "ads_skip_empty_dim";
constexpr const char* kSkipImage = "ads_skip";
constexpr const char* kSkipDownImage = "ads_skip_down";
constexpr const char* kCloseImage = "ads_close";
constexpr const char* kCloseDownImage = "ads_close_down";
constexpr const char* kLinkImage = "ads_gotobutton";
constexpr const char* kLinkDownImage = "ads_gotobutton_down";

// Faces drawn while a picture cannot be read.
const Colour kLabelFace(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(160));
const Colour kButtonFace(uint8_t(240), uint8_t(240), uint8_t(240), uint8_t(220));

// The countdown's text size: 16 points on a phone, 24 on a pad.
constexpr int32_t kPhoneLabelSize = 1;
constexpr int32_t kPadLabelSize = 2;

// Layout in points: phone, then pad. The skip or close face, the frame less its insets, is at
// least 44 points square on a phone: a smaller mark in a corner is hard to see and to hit.
struct Layout {
    // The frame is also the touch area, so it is larger than the picture the insets leave: 55 - 11
    // by 59 - 15 is 44 by 44 on a phone, 83 - 17 by 89 - 23 is 66 by 66 on a pad.
    double skipWidth, skipHeight;
    double skipInsetTop, skipInsetRight;
    double labelY, labelSize;
    // linkRight and linkBottom run from the screen's right and bottom edges to the button's left
    // and top edges. On a phone 70 - 65 leaves 5 points at the right and 50 - 50 none below.
    double linkRight, linkBottom, linkWidth, linkHeight;
    // The cut is taken from the screen's width and includes progressX. On a phone 105 ends the bar
    // 90 points from the right edge, 20 short of the link button; without the link 30 leaves 15 on
    // both sides.
    double progressX, progressWidthCut, progressWidthCutNoLink, progressHeight;
};
constexpr Layout kPhone{55, 59, 15, 11, 15, 20, 70, 50, 65, 50, 15, 105, 30, 41};
constexpr Layout kPad{83, 89, 23, 17, 23, 30, 105, 75, 98, 75, 23, 158, 46, 62};

// Whole seconds of a JSON number, kept inside 32 bits.
int32_t wholeSeconds(double _value)
{
    // Converting NaN or an out-of-range double to an integer is undefined, so these cases are
    // settled before the cast. The cast itself drops the fraction: 5.9 gives 5.
    if (std::isnan(_value))
        return 0;
    if (_value >= double(INT32_MAX))
        return INT32_MAX;
    if (_value <= double(INT32_MIN))
        return INT32_MIN;
    return static_cast<int32_t>(_value);
}

} // namespace

// A scale that is zero, negative or NaN becomes 1, because buttonAt() divides by it. The scale and
// the pad flag are declared first in the class, so they are set before the progress view is built
// from them.
AdsVideoOverlay::AdsVideoOverlay(float _pixelsPerPoint)
    : m_pixelsPerPoint(_pixelsPerPoint > 0.0f ? _pixelsPerPoint : 1.0f),
      m_pad(AdsUtils::interfaceIdiomIsIpad()),
      m_progressView(new VideoProgressView(m_pixelsPerPoint, m_pad)),
      m_labelImage(new OverlayImage(kLabelFace)),
      m_labelText(new OverlayText(m_pad ? kPadLabelSize : kPhoneLabelSize)),
      m_skipImage(new OverlayImage(kButtonFace)),
      m_linkImage(new OverlayImage(kButtonFace))
{
    SetName("AdsVideoOverlay");
    m_skipLabel.image = kLabelImage;
    m_skipButton.image = kSkipImage;
    m_skipButton.highlightedImage = kSkipDownImage;
    m_linkButton.image = kLinkImage;
    m_linkButton.highlightedImage = kLinkDownImage;
    m_progressView->setHidden(true);
    AddChild(m_labelImage);
    AddChild(m_labelText);
    AddChild(m_skipImage);
    AddChild(m_linkImage);
    AddChild(m_progressView);
}

AdsVideoOverlay::~AdsVideoOverlay()
{
    // The slide's timer holds this object's pointer and must not fire after it is gone.
    cancelSlide();
}

void AdsVideoOverlay::setProperties(const std::string& _json)
{
    // Back to the defaults first, so a key missing from the new text does not keep the value of
    // the previous ad.
    m_skippable = true;
    m_skipCountdownSecs = 0;
    m_linkDisabled = false;
    bool rewardable = false;
    if (!_json.empty()) {
        try {
            const util::JSON properties = util::JSON::parse(_json);
            properties.checkType(util::JSON::Object);
            if (const util::JSON* closable = properties.find("userClosable"))
                m_skippable = closable->asBool();
            // Zero or a negative number means no countdown: updateControls() then shows the skip
            // button at once.
            if (const util::JSON* seconds = properties.find("minViewTimeSeconds"))
                m_skipCountdownSecs = wholeSeconds(seconds->asNumber().d);
            if (const util::JSON* link = properties.find("linkDisabled"))
                m_linkDisabled = link->asBool();
            if (const util::JSON* reward = properties.find("rewardable"))
                rewardable = reward->asBool();
        } catch (const std::exception& _error) {
            // Values read before the failure stay in force and the rest keep their defaults; the
            // button shows the skip picture.
            ZCS_LOG("Ads/VideoPlayer", "Failed to read properties: %s", _error.what());
            rewardable = false;
        }
    }
    updateSkipImages(rewardable);
    updateControls();
    // The bar's width depends on whether the link button is there, which may just have changed.
    updateProgressViewFrame(m_frame);
}

void AdsVideoOverlay::setFrame(const Frame& _frame)
{
    m_frame = _frame;
    const Layout& layout = m_pad ? kPad : kPhone;
    const double width = _frame.width;
    const double height = _frame.height;
    m_skipButton.frame = Frame{width - layout.skipWidth, 0, layout.skipWidth, layout.skipHeight};
    m_skipButton.insets[0] = layout.skipInsetTop;
    m_skipButton.insets[3] = layout.skipInsetRight;
    // The countdown sits where the face will show.
    const double faceWidth = layout.skipWidth - layout.skipInsetRight;
    // Centred across the face, not the whole frame. On a phone 375 points wide the frame starts at
    // 320 and the face is 44 wide, so the 20 point label starts at 320 + 12 = 332.
    m_skipLabel.frame = Frame{width - layout.skipWidth + (faceWidth - layout.labelSize) / 2, layout.labelY,
                              layout.labelSize, layout.labelSize};
    m_linkButton.frame =
        Frame{width - layout.linkRight, height - layout.linkBottom, layout.linkWidth, layout.linkHeight};
    updateProgressViewFrame(_frame);
}

void AdsVideoOverlay::updateProgressViewFrame(const Frame& _frame)
{
    const Layout& layout = m_pad ? kPad : kPhone;
    const double cut = m_linkDisabled ? layout.progressWidthCutNoLink : layout.progressWidthCut;
    // A hidden bar waits just below the screen, so that a tap can slide it in from there. On a
    // phone 667 points high that is y 667, and a bar in view lies at 667 - 41 = 626.
    const double y = m_progressView->isHidden() ? m_frame.height : m_frame.height - layout.progressHeight;
    m_progressView->setFrame(Frame{layout.progressX, y, _frame.width - cut, layout.progressHeight});
}

void AdsVideoOverlay::setCountdownText()
{
    m_skipLabel.text = std::to_string(m_skipCountdownSecs);
}

void AdsVideoOverlay::updateControls()
{
    m_linkButton.hidden = m_linkDisabled;
    // A skippable video shows either the countdown or the button, depending on whether seconds are
    // left; one that is not skippable shows neither.
    if (m_skippable) {
        m_skipLabel.hidden = m_skipCountdownSecs <= 0;
        m_skipButton.hidden = m_skipCountdownSecs > 0;
        if (m_skipCountdownSecs > 0)
            setCountdownText();
    } else {
        m_skipLabel.hidden = true;
        m_skipButton.hidden = true;
    }
}

void AdsVideoOverlay::updateSkipImages(bool _close)
{
    if (_close == m_skipIsClose)
        return;
    m_skipIsClose = _close;
    m_skipButton.image = _close ? kCloseImage : kSkipImage;
    m_skipButton.highlightedImage = _close ? kCloseDownImage : kSkipDownImage;
}

void AdsVideoOverlay::enableSkipButton()
{
    // This overrides a "userClosable" of false as well, so a stalled video can still be left.
    m_skippable = true;
    m_skipCountdownSecs = 0;
    updateControls();
}

void AdsVideoOverlay::onStart(double _duration)
{
    if (!m_skippable)
        return;
    // Rounds to the nearest second. With a countdown of 30 and a video of 14.6 seconds the
    // countdown becomes 15. A length that rounds to less than 1, or is NaN, leaves the countdown
    // as it was.
    const double seconds = std::floor(_duration + 0.5);
    if (seconds >= 1.0 && seconds < double(m_skipCountdownSecs)) {
        m_skipCountdownSecs = static_cast<int32_t>(seconds);
        setCountdownText();
    }
    m_skipLabel.hidden = m_skipCountdownSecs <= 0;
    m_skipButton.hidden = m_skipCountdownSecs > 0;
}

void AdsVideoOverlay::onUpdate(double _elapsed, double _duration)
{
    // Time left, rounded: 12.4 of 30 seconds played gives 18. An unknown length of 0 shows an
    // empty bar, since dividing by it is avoided.
    m_progressView->setElapsedTime(wholeSeconds(std::floor(_duration - _elapsed + 0.5)));
    m_progressView->setProgress(_duration > 0.0 ? float(_elapsed / _duration) : 0.0f);
    // Once the label has gone the button is already out, and later updates must not bring the
    // countdown back.
    if (!m_skippable || m_skipLabel.hidden)
        return;
    // Worked out from the elapsed time and not counted down, so a missed update does no harm. With
    // a countdown of 5, 1.0 seconds in shows 4, and from 4.5 seconds the button takes over. The
    // 64-bit difference cannot overflow for such values.
    const int64_t remaining = int64_t(m_skipCountdownSecs) - int64_t(std::floor(_elapsed + 0.5));
    if (remaining > 0) {
        m_skipLabel.text = std::to_string(remaining);
    } else {
        m_skipLabel.hidden = true;
        m_skipButton.hidden = false;
    }
}

void AdsVideoOverlay::onTap(bool _playing)
{
    if (!_playing)
        return;
    m_shouldShowProgress = !m_shouldShowProgress;
    Frame frame = m_progressView->getFrame();
    double target;
    if (!m_progressView->isHidden()) {
        target = m_frame.height;
    } else {
        // Shown before the slide starts, or the movement into view would not be seen.
        m_progressView->setHidden(false);
        target = m_frame.height - frame.height;
    }
    // The slide starts where the view is drawn now, even in the middle of another.
    RunLoop& loop = RunLoop::Main();
    const double now = loop.Now();
    if (m_sliding) {
        // The frame already holds the running slide's target, so the drawn position is worked out
        // from the time passed. A slide from 667 to 626 is at 646.5 after 0.25 seconds, and the
        // new one starts there.
        const double t = std::min(1.0, (now - m_slideStart) / kSlideSeconds);
        m_slideFrom = m_slideFrom + (frame.y - m_slideFrom) * t;
    } else {
        m_slideFrom = frame.y;
    }
    // The earlier slide's timer would otherwise fire during the new one and end it too soon.
    cancelSlide();
    m_slideStart = now;
    m_sliding = true;
    frame.y = target;
    m_progressView->setFrame(frame);
    m_progressView->setPresentedY(m_slideFrom);
    // Hiding waits for this timer, so the bar stays visible while it slides out. The id is cleared
    // first because a one-shot timer that has fired has nothing left to cancel.
    m_slideEnd = loop.AddTimer(kSlideSeconds, false, [this] {
        m_slideEnd = 0;
        m_sliding = false;
        m_progressView->setPresentedY(m_progressView->getFrame().y);
        m_progressView->setHidden(!m_shouldShowProgress);
    });
}

void AdsVideoOverlay::cancelSlide()
{
    if (m_slideEnd != 0)
        RunLoop::Main().CancelTimer(m_slideEnd);
    m_slideEnd = 0;
}

void AdsVideoOverlay::onHidden()
{
    // Matters after the link was tapped: a viewer who went to the advertiser's page may skip on
    // return without waiting for the rest of the countdown. The hidden label also stops onUpdate()
    // from counting on.
    if (!m_didOpenLink)
        return;
    m_skipLabel.hidden = true;
    m_skipButton.hidden = !m_skippable;
}

void AdsVideoOverlay::onEnd()
{
    cancelSlide();
    m_sliding = false;
    m_progressView->setHidden(true);
    m_skipLabel.hidden = true;
    m_skipButton.hidden = true;
    m_linkButton.hidden = true;
    if (m_shouldShowProgress) {
        Frame frame = m_progressView->getFrame();
        // Back to the bottom edge, for example from 626 to 667 with a height of 41, since the next
        // slide in starts from the frame's y.
        frame.y += frame.height;
        m_progressView->setFrame(frame);
        m_shouldShowProgress = false;
    }
    m_didOpenLink = false;
}

void AdsVideoOverlay::skipTapped()
{
    if (m_delegate != nullptr)
        m_delegate->onSkipped();
}

void AdsVideoOverlay::linkTapped()
{
    // Set before the delegate is told, because opening the link may hide the player and bring
    // onHidden() while that call is still running.
    m_didOpenLink = true;
    if (m_delegate != nullptr)
        m_delegate->onLinkTapped();
}

void AdsVideoOverlay::place(OverlayImage& _image, const Control& _control, bool _pressed)
{
    _image.SetVisible(!_control.hidden);
    _image.setImage(_pressed && !_control.highlightedImage.empty() ? _control.highlightedImage : _control.image);
    const Frame& frame = _control.frame;
    const float s = m_pixelsPerPoint;
    // Edges are computed in points and then scaled. At 2 pixels per point and a width of 375, the
    // phone's skip picture runs from 640 to 728 across and from 30 to 118 down.
    _image.setRect(Kelvane::Engine::Rect{float(frame.x + _control.insets[1]) * s, float(frame.y + _control.insets[0]) * s,
                                         float(frame.x + frame.width - _control.insets[3]) * s,
                                         float(frame.y + frame.height - _control.insets[2]) * s});
}

bool AdsVideoOverlay::Update()
{
    if (m_sliding) {
        // The fraction stops at 1, so the bar rests on its target if an update comes after the
        // half second but before the timer.
        const double t = std::min(1.0, (RunLoop::Main().Now() - m_slideStart) / kSlideSeconds);
        const double to = m_progressView->getFrame().y;
        m_progressView->setPresentedY(m_slideFrom + (to - m_slideFrom) * t);
    }
    place(*m_labelImage, m_skipLabel, false);
    m_labelText->SetVisible(!m_skipLabel.hidden);
    m_labelText->setText(m_skipLabel.text);
    const Frame& label = m_skipLabel.frame;
    m_labelText->setCentre(Vec2(float(label.x + label.width / 2) * m_pixelsPerPoint,
                                float(label.y + label.height / 2) * m_pixelsPerPoint));
    place(*m_skipImage, m_skipButton, m_pressed == &m_skipButton);
    place(*m_linkImage, m_linkButton, m_pressed == &m_linkButton);
    return Node::Update();
}

const AdsVideoOverlay::Control* AdsVideoOverlay::buttonAt(const Vec2& _pixels) const
{
    const double x = _pixels.x / m_pixelsPerPoint;
    const double y = _pixels.y / m_pixelsPerPoint;
    // Hidden buttons take no touches, and the whole frame counts, including the margin around the
    // picture.
    for (const Control* button : {&m_skipButton, &m_linkButton})
        if (!button->hidden && button->frame.contains(x, y))
            return button;
    return nullptr;
}

bool AdsVideoOverlay::HitTest(const Vec2& _local)
{
    // Touches off the buttons are not claimed.
    return buttonAt(_local) != nullptr;
}

bool AdsVideoOverlay::OnTouchBegin(const Vec2& _touch, const Vec2& /*_local*/)
{
    // Remembered until the finger lifts; Update() draws this button with its pressed picture
    // meanwhile.
    m_pressed = buttonAt(_touch);
    return m_pressed != nullptr;
}

void AdsVideoOverlay::OnTouchEnd(const Vec2& _touch, const Vec2& /*_local*/, bool _cancelled)
{
    const Control* pressed = m_pressed;
    // Cleared before the delegate runs, so the pressed look does not outlast the touch whatever
    // the delegate does.
    m_pressed = nullptr;
    // A tap counts when it ends on the button it began on. Sliding off cancels it, and so does the
    // button being hidden in the meantime, as buttonAt() then no longer finds it.
    if (_cancelled || pressed == nullptr || buttonAt(_touch) != pressed)
        return;
    if (pressed == &m_skipButton)
        skipTapped();
    else
        linkTapped();
}

} // namespace zcs::ads
