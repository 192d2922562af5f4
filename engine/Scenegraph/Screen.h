#pragma once
#include "engine/Scenegraph/CountUpValue.h"
#include "engine/Scenegraph/Node.h"

#include <cstdint>

namespace Kelvane::Engine {

class ColouredQuad;

// A whole screen or a popup. It runs its own slide and fade transitions from its
// Update: the transition position is 0 at rest and +1 / -1 just off the display
// on the right / left; a completed slide-out answers false, which takes the
// screen out of the tree (the window's cache keeps it).
class Screen : public Node {
    KELVANE_CLASS(Screen, Node)

public:
    // While 0 no screen makes a backing quad; the game's window sets it with its HUD.
    static int32_t s_backingSwitch;

    Screen(float _width, float _height, float _scale, float _restX, float _restY, bool _backingEnabled);
    ~Screen() override;

    bool Update() override;
    // Draws the backing at half the screen's alpha, then lets the children draw
    // with the screen's alpha (set outright, not multiplied).
    void Draw() override;

    virtual bool IsTransitionDone() { return m_progress.finished; }
    virtual void OnBack(const String& /*_source*/) {}
    virtual bool HandleBack();
    virtual void OnTransitionInStarted() {}
    virtual void OnTransitionInDone() { m_shown = true; }
    virtual void OnTransitionOutStarted() { m_shown = false; }
    virtual bool IsShown() { return m_shown; }
    virtual void OnTransitionOutDone() { m_hasFocus = false; }
    virtual void LoseFocus() { m_hasFocus = false; }
    virtual void GainFocus() { m_hasFocus = true; }
    virtual bool HasFocus() { return m_hasFocus; }
    // The window sets the start position just before either start.
    virtual void StartTransitionIn(bool _reverse, bool _slide, bool _fade);
    virtual void StartTransitionOut(bool _reverse, bool _slide, bool _fade);
    virtual bool UpdateTransition();
    virtual bool IsOverlay() { return false; }

    float GetTransitionPosition() const { return m_progress.current; }
    void SetTransitionPosition(float _position) { m_progress.current = _position; }
    // Pages shown inside another screen slide with it and take its frame.
    const CountUpValue& GetTransitionState() const { return m_progress; }
    void SetTransitionState(const CountUpValue& _state) { m_progress = _state; }
    void SetFrame(float _width, float _height, float _scale, float _restY)
    {
        m_width = _width;
        m_height = _height;
        m_scale = _scale;
        m_restY = _restY;
    }
    // The same with the resting x, for a screen kept while the device's screen changes size.
    void SetFrame(float _width, float _height, float _scale, float _restX, float _restY)
    {
        SetFrame(_width, _height, _scale, _restY);
        m_restX = _restX;
    }
    // The height the screen is laid out in, in layout units: a page inside another screen has the
    // height its host gives it, not the device's.
    float GetLayoutHeight() const { return m_scale > 0.0f ? m_height / m_scale : m_height; }
    float GetFadeAlpha() const { return m_fadeAlpha; }
    void SetBackingEnabled(bool _enabled) { m_backingEnabled = _enabled; }
    void SetDrawBacking(bool _draw) { m_drawBacking = _draw; }
    ColouredQuad* GetBacking() const { return m_backing; }
    uint32_t GetKind() const { return m_kind; }
    void SetKind(uint32_t _kind) { m_kind = _kind; }

private:
    ColouredQuad* m_backing = nullptr;
    float m_fadeAlpha = 1.0f;
    uint32_t m_kind = 0;
    float m_width;
    float m_height;
    float m_scale;
    float m_restX;
    float m_restY;
    float m_speed = 0.55f;
    bool m_backingEnabled;
    bool m_positiveSide = false;
    bool m_slide = false;
    bool m_fade = true;
    bool m_drawBacking = true;
    bool m_hasFocus = false;
    bool m_shown = false;
    CountUpValue m_progress;
};

} // namespace Kelvane::Engine
