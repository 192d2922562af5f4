#pragma once
#include "engine/Signals/Signal.h"
#include "source/gui/Widget.h"

#include <cstdint>

namespace Kelvane::Engine {
class TextureDrawer;
class ValueVec3;
}

namespace Kelvane::Fizzgrove {

class Dialog;
class TextLabel;

// The touchable widget. Its face is a pair of textures (released and pressed) or
// a composite face, a whole dialog from the layout. A press shows the pressed
// look and shrinks the button, sliding off cancels the press for good, and a
// release on it emits the click signal with the button's name.
class Button : public Widget {
    KELVANE_CLASS(Button, Widget)

public:
    static constexpr int32_t kSoundNone = -1;
    // The sound type that plays the button's own sound (SetButtonSound).
    static constexpr int32_t kOwnSoundType = 3;

    // A down texture of 0 shows the up texture when pressed.
    Button(const Engine::String& _name, const Engine::Vec2& _position, uint32_t _upTexture, uint32_t _downTexture,
           const Engine::Vec2& _size, const Engine::Vec2& _faceScale, int32_t _soundType);
    // The face's content is centred on the button.
    Button(const Engine::String& _name, const Engine::Vec2& _position, Dialog* _face, const Engine::Vec2& _size,
           int32_t _soundType);

    bool HitTest(const Engine::Vec2& _local) override;
    bool OnTouchBegin(const Engine::Vec2& _touch, const Engine::Vec2& _local) override;
    void OnTouchMove(const Engine::Vec2& _touch, const Engine::Vec2& _local) override;
    void OnTouchEnd(const Engine::Vec2& _touch, const Engine::Vec2& _local, bool _cancelled) override;
    // A hidden button takes no touches either.
    void SetVisible(bool _visible) override;
    using Widget::SetVisible;
    Engine::Rect GetContentRect() override { return m_faceRect; }

    void SetTouchEnabled(bool _enabled) { m_touchEnabled = _enabled; }
    bool IsTouchEnabled() const { return m_touchEnabled; }
    void SetTouchPadding(const Engine::Vec2& _padding) { m_touchPadding = _padding; }
    void SetPressScaling(bool _enabled) { m_pressScaling = _enabled; }
    void SetButtonSound(int32_t _soundId) { m_buttonSoundFx = _soundId; }
    // Type 3 plays the button's own sound (SetButtonSound), which it must have.
    void SetSoundType(int32_t _soundType) { m_soundType = _soundType; }
    int32_t GetSoundType() const { return m_soundType; }
    int32_t GetButtonSound() const { return m_buttonSoundFx; }
    bool IsPressed() const { return m_pressed; }
    Dialog* GetFace() const { return m_face; }
    Engine::TextureDrawer* GetUpDrawer() const { return m_upDrawer; }
    Engine::TextureDrawer* GetDownDrawer() const { return m_downDrawer; }
    // Image buttons only.
    void SetTextures(uint32_t _upTexture, uint32_t _downTexture);
    // The extents become the face rectangle; with a size given, every texture
    // drawer below an image button draws the centred box of that size (a composite
    // face's pictures keep their own).
    void RefreshExtents();
    // Look-ups in a composite face; null or false for an image button.
    Widget* FindWidget(const Engine::String& _name, bool _recursive = false) const;
    bool HasWidget(const Engine::String& _name) const { return FindWidget(_name) != nullptr; }
    Widget* GetWidget(const Engine::String& _name) const { return FindWidget(_name); }
    // Null too when the widget of that name is no text label.
    TextLabel* GetTextLabel(const Engine::String& _name) const;

    // Emitted with the button's name on a click.
    Crosslane_Legacy::Signal1<const Engine::String&> m_clickSignal;

    // The sound a click plays, by sound type; none for unknown types.
    static int32_t ClickSound(int32_t _soundType, int32_t _ownSound);
    // Click sounds go through this hook (the game's audio manager sets it).
    static void (*s_playSound)(int32_t _soundId);

private:
    // The face keeps its own box unless a size is given, which centres one of that size.
    void FitFace(const Engine::Rect& _natural, const Engine::Vec2& _size);
    void ShowPressed(bool _pressed);
    void ScaleForPress(bool _pressed);
    // The first ValueVec3 of the first NodeScalerVec child; null without one.
    Engine::ValueVec3* PulseValue();

    Dialog* m_face = nullptr;
    Engine::TextureDrawer* m_upDrawer = nullptr;
    Engine::TextureDrawer* m_downDrawer = nullptr;
    uint32_t m_upTexture = 0;
    uint32_t m_downTexture = 0;
    bool m_pressed = false;
    Engine::Vec2 m_touchPadding{0.0f, 0.0f};
    Engine::Rect m_faceRect{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_soundType;
    int32_t m_buttonSoundFx = kSoundNone;
    bool m_pressScaling = true;
    bool m_touchEnabled = true;
};

} // namespace Kelvane::Fizzgrove
