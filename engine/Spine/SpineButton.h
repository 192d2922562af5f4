#pragma once
#include "engine/Signals/Signal.h"
#include "engine/Spine/SpineWidget.h"

namespace Kelvane::Fizzgrove {

// A widget on a bone that behaves as a button: it shrinks while pressed and reports a click when
// released on it.
class SpineButton : public SpineWidget {
public:
    SpineButton(Engine::SpineObject* _skeleton, spBone* _bone);

    bool OnTouchBegin(const Engine::Vec2& _touch, const Engine::Vec2& _local) override;
    void OnTouchMove(const Engine::Vec2& _touch, const Engine::Vec2& _local) override;
    // A cancelled touch counts as a release.
    void OnTouchEnd(const Engine::Vec2& _touch, const Engine::Vec2& _local, bool _cancelled) override;
    // While pressed, the requested scale times the pressed scale.
    void SetScale(float _scale) override;
    void SetScale(const Engine::Vec3& _scale) override;

    // Grows a rectangular hit box by the margin on every side.
    void ExpandHitArea(int32_t _margin);
    bool IsPressed() const { return m_pressed; }

    Crosslane_Legacy::Signal<SpineButton*> m_onClicked;

private:
    bool m_pressed = false;
    float m_pressedScale = 0.9f;
};

} // namespace Kelvane::Fizzgrove
