#pragma once
#include "platform/services/RunLoop.h"

#include <string>

namespace pf {

// A rectangle in screen points.
struct VideoRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool contains(double _x, double _y) const { return _x >= x && _x < x + width && _y >= y && _y < y + height; }
};

// An image over the movie that fades away on a timer. Its alpha is the model value, set at once
// when a fade starts; presentedAlpha follows the fade for drawing.
class VideoOverlay {
public:
    explicit VideoOverlay(std::string _image) : m_image(std::move(_image)) {}
    virtual ~VideoOverlay();
    VideoOverlay(const VideoOverlay&) = delete;
    VideoOverlay& operator=(const VideoOverlay&) = delete;

    // Visible with the timer flag starts the timer; visible without it leaves any timer running;
    // hidden cancels it. The alpha change is animated over _seconds.
    void setVisibility(bool _visible, bool _withTimer, double _seconds = 0.0);
    // Visible when the alpha is not exactly 1, hidden when it is.
    void switchVisibilityWithTimer(bool _withTimer, double _seconds = 0.0);
    void startTimer();
    void cancelTimer();
    // The timer ran out: a 0.5 s fade to 0.
    void onTimeout();

    double alpha() const { return m_alpha; }
    double presentedAlpha() const;
    bool hasTimer() const { return m_disappearTimer != 0; }
    const std::string& image() const { return m_image; }
    VideoRect frame;

protected:
    // Seconds the next timer waits.
    virtual double timerSeconds() = 0;
    void setAlpha(double _alpha, double _seconds);

    Kelvane::Platform::RunLoop::TimerId m_disappearTimer = 0;
    bool m_timerInitiated = false;

private:
    std::string m_image;
    double m_alpha = 1.0;
    double m_fromAlpha = 1.0;
    double m_fadeStart = 0.0;
    double m_fadeSeconds = 0.0;
};

// A button over the movie: 8 s before it first fades, 5 s every later time.
class ExtraButton : public VideoOverlay {
public:
    ExtraButton(std::string _buttonId, std::string _image) : VideoOverlay(std::move(_image)), m_buttonId(std::move(_buttonId)) {}
    const std::string& buttonId() const { return m_buttonId; }

private:
    double timerSeconds() override;
    std::string m_buttonId;
};

// An image over the movie, shown for its own duration each time.
class ExtraLayer : public VideoOverlay {
public:
    ExtraLayer(std::string _image, float _durationInSeconds) : VideoOverlay(std::move(_image)), m_durationInSeconds(_durationInSeconds) {}
    float durationInSeconds() const { return m_durationInSeconds; }

private:
    double timerSeconds() override { return m_durationInSeconds; }
    float m_durationInSeconds;
};

} // namespace pf
