#pragma once
#include "engine/Scenegraph/Node.h"

#include <vector>

namespace Kelvane::Engine {
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

class Button;
struct RewardTier;

// A bar whose shown fill (0 to 1) moves towards its target each frame at its
// speed; the fill drawer is cut to the shown part from the left.
class ProgressBar : public Engine::Node {
    KELVANE_CLASS(ProgressBar, Node)

public:
    // Both drawers are taken over as children, the background behind; the fill
    // drawer shows the shown part of _fillRect.
    ProgressBar(Engine::TextureDrawer* _background, Engine::TextureDrawer* _fill, const Engine::Rect& _fillRect);

    // Frame time in milliseconds: moves frame time x speed / 10000 a frame.
    virtual void UpdateBar(uint32_t _frameTime);
    void SnapToTarget();

    void SetTarget(float _target) { m_target = _target; }
    void SetSpeed(float _speed) { m_speed = _speed; }
    float GetTarget() const { return m_target; }
    float GetShownFill() const { return m_shown; }
    float GetWidth() const { return m_fullRect.maxX - m_fullRect.minX; }
    const Engine::Rect& GetFullRect() const { return m_fullRect; }

private:
    void Redraw();

    Engine::TextureDrawer* m_fill;
    Engine::Rect m_fullRect;
    float m_shown = 0.0f;
    float m_target = 0.0f;
    float m_speed = 0.0f;
};

// A progress bar with a prize peg at each reward tier's place along it.
class TieredProgressBar : public ProgressBar {
    KELVANE_CLASS(TieredProgressBar, ProgressBar)

public:
    using ProgressBar::ProgressBar;

    // The peg takes no touches, shows the tier's reward amount on its
    // "reward_amount" label (hidden once reached), its "image_tick" once reached
    // and the tier's picture on "image_prize", and stands at goal / last goal of
    // the bar's width.
    void AddPeg(Button* _peg, const RewardTier& _tier, bool _reached, int32_t _lastGoal);
    const std::vector<Button*>& GetMilestones() const { return m_milestones; }

private:
    std::vector<Button*> m_milestones;
};

} // namespace Kelvane::Fizzgrove
