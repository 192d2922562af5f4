#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/Screen.h"
#include "source/gui/TouchInputManager.h"

#include <cstdint>

namespace Kelvane::Engine {
class NodeAnimator;
}

namespace Kelvane::Fizzgrove {

class Scene;

// The base of every screen and popup: builds its widget tree from its layout the
// first time it shows once the base assets are in, lets the concrete screen bind
// its widgets once per showing, and swallows touches while it slides.
class GUIScreen : public Engine::Screen, public ITouchHandler {
    KELVANE_CLASS(GUIScreen, Screen)

public:
    static constexpr int32_t kSoundNone = -1;

    // Fired as the name says; nothing listens yet.
    static Engine::EventChannel s_transitionInStarted;
    static Engine::EventChannel s_transitionInDone;
    static Engine::EventChannel s_transitionOutStarted;
    static Engine::EventChannel s_transitionOutDone;

    // Whether the layout may be built now (the base pack is in); the game sets it.
    static bool (*s_canBuildLayout)();
    // Whether no screen is transitioning; the HUD sets it.
    static bool (*s_canShowScreen)();
    // Screen sounds go through this hook.
    static void (*s_playSound)(int32_t _soundId);

    // The 640 x 960 canvas centred on the device at the layout scale. _transition
    // is the screen's transition parameter: every screen passes 0 and the slide
    // takes none.
    GUIScreen(const Engine::String& _layoutName, uint32_t _kind, uint32_t _transition);
    GUIScreen(const Engine::String& _layoutName, uint32_t _kind, uint32_t _transition, float _width, float _height,
              float _scale, float _x, float _y);
    ~GUIScreen() override;

    bool Update() override;
    // The back key: what the screen's close or cancel button does, the first of
    // kCloseButtonNames the layout shows that takes taps; nothing when it shows none. A screen
    // whose back does something else overrides it.
    void OnBack(const Engine::String& _source) override;
    static const char* const kCloseButtonNames[];
    void OnTransitionInStarted() override;
    void OnTransitionInDone() override;
    void OnTransitionOutStarted() override;
    void OnTransitionOutDone() override;

    virtual void OnLayoutRequested();
    virtual void UnloadLayout();
    // The touch handler's touches below share their names with the node's
    // (touch, local) ones, which the window still calls through Node.
    using Screen::OnTouchBegin;
    using Screen::OnTouchEnd;
    using Screen::OnTouchMove;
    bool OnTouchBegin(const Engine::Vec2& /*_position*/) override { return true; }
    bool OnTouchMove(const Engine::Vec2& /*_position*/) override { return true; }
    bool OnTouchEnd(const Engine::Vec2& /*_position*/) override { return true; }
    bool OnTwoTouchBegin(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) override { return true; }
    bool OnTwoTouchMove(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) override { return true; }
    bool OnTwoTouchEnd(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) override { return true; }
    // The touch handler's frame is the screen's.
    void Update(uint32_t _frameTime) override { UpdateScreen(_frameTime); }
    virtual void DetachLayout();
    // Screens find their widgets here and connect to their buttons.
    virtual void OnLayoutLoaded() {}
    virtual void OnLayoutUnloaded() {}
    virtual void UpdateScreen(uint32_t /*_frameTime*/) {}
    virtual void OnFirstShow() {}

    void AddIntroAnimators(const Engine::String& _dialogName);
    void AddNodeAnimator(Engine::NodeAnimator* _animator) { m_introAnimators.Add(_animator); }

    Scene* GetLayout() const { return m_layout; }
    // From the start of a showing until its layout is unloaded: other code asks
    // cached screens whether they have been opened.
    bool IsLayoutRequested() const { return m_layoutRequested; }
    bool IsLayoutBound() const { return m_layoutBound; }
    TouchInputManager* GetTouchManager() const { return m_touchManager.Get(); }
    void SetOpenSound(int32_t _sound) { m_openSound = _sound; }
    void SetCloseSound(int32_t _sound) { m_closeSound = _sound; }
    // For a screen that must be answered: its back key presses nothing.
    void IgnoreBackKey() { m_backIgnored = true; }

    // The layout scale s = min(W / 640, H / 1040) truncated to six decimals, and
    // the offsets that centre the canvas (0 when negative, halves rounded up).
    static float LayoutScale(float _width, float _height);
    static Engine::Vec2 LayoutOffset(float _width, float _height);

private:
    void MoveTouchManager(bool _inFront);
    void PlaySound(int32_t _sound) const;

    int32_t m_firstShowState = 0;
    Scene* m_layout = nullptr;
    Engine::SharedPtr<TouchInputManager> m_touchManager;
    int32_t m_openSound = 160;
    int32_t m_closeSound = 161;
    bool m_layoutBound = false;
    bool m_layoutRequested = false;
    bool m_backIgnored = false;
    Engine::String m_layoutName;
    Engine::Array<Engine::NodeAnimator*> m_introAnimators;
};

} // namespace Kelvane::Fizzgrove
