#pragma once
#include "zcs/ads/OverlayImage.h"

#include <cstdint>
#include <string>

namespace Kelvane::Engine {
class ColouredQuad;
}

namespace zcs::ads {

// The progress bar a video ad shows with the time left beside it. The view keeps its model in
// points (frame, hidden, text, progress) and draws it in screen pixels.
class VideoProgressView : public Kelvane::Engine::Node {
    KELVANE_CLASS(VideoProgressView, Kelvane::Engine::Node)

public:
    // The height of the bar itself.
    static constexpr double kBarHeight = 2.0;

    VideoProgressView(float _pixelsPerPoint, bool _pad);

    void setFrame(const Frame& _frame);
    const Frame& getFrame() const { return m_frame; }
    // "%d:%02d" of the minutes (whole hours dropped) and seconds; negative counts as 0.
    void setElapsedTime(int32_t _seconds);
    void setProgress(float _progress);
    // No text, progress 0.
    void reset();
    void setHidden(bool _hidden) { m_hidden = _hidden; }
    bool isHidden() const { return m_hidden; }
    // Where the frame is drawn while it slides (points); the frame when it does not.
    void setPresentedY(double _y) { m_presentedY = _y; }

    const std::string& getText() const { return m_text; }
    // The time left as drawn.
    const OverlayText& getTimeText() const { return *m_time; }
    float getProgress() const { return m_progress; }
    const Frame& getLabelFrame() const { return m_labelFrame; }
    const Frame& getBarFrame() const { return m_barFrame; }

    bool Update() override;

private:
    float m_pixelsPerPoint;
    bool m_pad;
    Frame m_frame;
    double m_presentedY = 0.0;
    bool m_hidden = true;
    std::string m_text;
    float m_progress = 0.0f;
    Frame m_labelFrame;
    Frame m_barFrame;
    OverlayImage* m_label;
    OverlayText* m_time;
    Kelvane::Engine::ColouredQuad* m_track;
    Kelvane::Engine::ColouredQuad* m_bar;
};

} // namespace zcs::ads
