#pragma once
#include "platform/services/RunLoop.h"
#include "zcs/ads/OverlayImage.h"

#include <cstdint>
#include <string>

namespace zcs::ads {

class VideoProgressView;

// Hears the overlay's two buttons.
class AdsVideoOverlayDelegate {
public:
    virtual void onSkipped() = 0;
    virtual void onLinkTapped() = 0;

protected:
    ~AdsVideoOverlayDelegate() = default;
};

// The controls laid over a playing video ad: a skip button (the close button on rewarded videos)
// that appears when the countdown has run, the countdown label, a link button to the advertiser
// and a progress bar with the time left, which taps slide in and out. The overlay keeps a model of
// each control (shown or not, frame in points, text, picture) that the node draws in screen
// pixels; it lies at the screen's origin untransformed and takes only touches on its buttons.
// Main thread; the slide runs on the main run loop's clock.
class AdsVideoOverlay : public Kelvane::Engine::Node {
    KELVANE_CLASS(AdsVideoOverlay, Kelvane::Engine::Node)

public:
    static constexpr double kSlideSeconds = 0.5;

    struct Control {
        Frame frame;
        bool hidden = true;
        std::string text;
        std::string image;            // normal state
        std::string highlightedImage; // while pressed
        // Where the picture lies inside the frame: top, left, bottom, right.
        double insets[4] = {0.0, 0.0, 0.0, 0.0};
    };

    explicit AdsVideoOverlay(float _pixelsPerPoint);
    ~AdsVideoOverlay() override;

    void setDelegate(AdsVideoOverlayDelegate* _delegate) { m_delegate = _delegate; }
    // Reads "userClosable", "minViewTimeSeconds", "linkDisabled" and "rewardable" from the UI
    // properties' JSON text, over the defaults, and refreshes the controls.
    void setProperties(const std::string& _json);
    void setFrame(const Frame& _frame);
    void updateProgressViewFrame(const Frame& _frame);
    void updateControls();
    void updateSkipImages(bool _close);
    // Skippable at once (the player stalled).
    void enableSkipButton();
    // Start of play: the countdown is capped at the video's length.
    void onStart(double _duration);
    // Once a second during play.
    void onUpdate(double _elapsed, double _duration);
    // A tap on the video: slides the progress view in or out while playing.
    void onTap(bool _playing);
    // The player was hidden or the application went inactive.
    void onHidden();
    // Play stopped for good: every control goes.
    void onEnd();
    void skipTapped();
    void linkTapped();

    const Control& getSkipLabel() const { return m_skipLabel; }
    // The countdown as drawn.
    const OverlayText& getSkipLabelText() const { return *m_labelText; }
    const Control& getSkipButton() const { return m_skipButton; }
    const Control& getLinkButton() const { return m_linkButton; }
    VideoProgressView& getProgressView() const { return *m_progressView; }
    const Frame& getFrame() const { return m_frame; }
    bool isSkippable() const { return m_skippable; }
    int32_t getSkipCountdownSecs() const { return m_skipCountdownSecs; }
    bool isLinkDisabled() const { return m_linkDisabled; }
    bool shouldShowProgress() const { return m_shouldShowProgress; }
    bool didOpenLink() const { return m_didOpenLink; }
    bool skipIsClose() const { return m_skipIsClose; }
    bool isPad() const { return m_pad; }

    bool Update() override;
    bool HitTest(const Kelvane::Engine::Vec2& _local) override;
    bool OnTouchBegin(const Kelvane::Engine::Vec2& _touch, const Kelvane::Engine::Vec2& _local) override;
    void OnTouchEnd(const Kelvane::Engine::Vec2& _touch, const Kelvane::Engine::Vec2& _local, bool _cancelled) override;

private:
    // The visible button under a point in screen pixels, or null.
    const Control* buttonAt(const Kelvane::Engine::Vec2& _pixels) const;
    void setCountdownText();
    void place(OverlayImage& _image, const Control& _control, bool _pressed);
    void cancelSlide();

    float m_pixelsPerPoint;
    bool m_pad;
    AdsVideoOverlayDelegate* m_delegate = nullptr;
    Frame m_frame;
    bool m_linkDisabled = false;
    bool m_skippable = true;
    int32_t m_skipCountdownSecs = 0;
    bool m_shouldShowProgress = false;
    bool m_didOpenLink = false;
    bool m_skipIsClose = false;
    Control m_skipLabel;
    Control m_skipButton;
    Control m_linkButton;
    VideoProgressView* m_progressView;
    OverlayImage* m_labelImage;
    OverlayText* m_labelText;
    OverlayImage* m_skipImage;
    OverlayImage* m_linkImage;
    const Control* m_pressed = nullptr;
    // The progress view's slide: from where, since when (run loop seconds), and its end.
    double m_slideFrom = 0.0;
    double m_slideStart = 0.0;
    bool m_sliding = false;
    Kelvane::Platform::RunLoop::TimerId m_slideEnd = 0;
};

} // namespace zcs::ads
