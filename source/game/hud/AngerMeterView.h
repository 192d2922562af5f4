#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/CountUpValue.h"
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class FlashPlayerNode;
class Node;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class Button;
class Image;
class VerticalFill;

// The anger meter's button, its face the HUD layout's "anger_meter" dialog: a
// gauge filled from the bottom, a look for almost full and one for full, a
// highlight behind it and a hint above it. A layout without the dialog leaves
// the meter working with no art (logged).
class AngerMeterView : public Crosslane_Legacy::SignalListener {
public:
    enum eLook : int32_t { kNormal = 0, kAlmostFull = 1, kFull = 2 };
    static constexpr const char* kDialog = "anger_meter";
    // The looping animations over a nearly full and a full meter; the full one has its
    // own look while the Furywing event runs for a player past its first level.
    static constexpr uint32_t kChargingAnimation = 0xE7ED656A;
    static constexpr uint32_t kFullAnimation = 0xE7ED656B;
    static constexpr uint32_t kFurywingFullAnimation = 0x30F29A29;
    // How far a whole slide moves the meter to the left.
    static constexpr float kSlideDistance = 100.0f;

    // _fillTexture: the bird's own fill picture; 0, or a picture not loaded, keeps the layout's (logged).
    AngerMeterView(Engine::Node* _parent, const Engine::Vec2& _position, uint32_t _fillTexture);
    virtual ~AngerMeterView();
    AngerMeterView(const AngerMeterView&) = delete;
    AngerMeterView& operator=(const AngerMeterView&) = delete;

    void SetLook(eLook _look);
    eLook GetLook() const { return m_look; }
    // 0 to 1.
    void SetFill(float _fill);
    float GetFill() const { return m_fill; }
    void SetScale(float _scale);
    void SetHint(bool _on);
    bool IsHintOn() const { return m_hint; }
    // State 0 enabled, 4 disabled; a disabled meter takes no touches.
    void SetEnabled(bool _enabled, int32_t _state);
    bool IsEnabled() const { return m_enabled; }
    int32_t GetState() const { return m_state; }
    void SetHighlight(bool _on);
    bool IsHighlighted() const { return m_highlight; }
    // Empties the gauge at once.
    void PlayReset() { SetFill(0.0f); }
    // 0 the layout's place, 1 a whole slide to the left.
    void SetSlide(float _amount);
    const Engine::Vec2& GetBasePosition() const { return m_basePosition; }
    // One animation at a time plays in a loop; a missing one shows nothing over the fill.
    void ShowFullAnimation();
    void ShowChargingAnimation();
    void HideAnimations();
    Engine::FlashPlayerNode* GetFullAnimation() const { return m_fullAnimation.Get(); }
    Engine::FlashPlayerNode* GetChargingAnimation() const { return m_chargingAnimation.Get(); }
    uint32_t GetFullAnimationId() const { return m_fullAnimationId; }
    // The plus badge grows to full size or shrinks away over 200 ms; asking again for
    // where it is heading changes nothing.
    void SetPlusShown(bool _shown);
    float GetPlusScale() const { return m_plusScale.current; }
    // The plus badge's step.
    void Update(uint32_t _dtMs);
    // Held down by a touch.
    bool IsHeld() const;
    // Where match effects fly to: the gauge's centre, in world units.
    Engine::Vec2 GetTargetPoint() const;
    Button* GetButton() const { return m_button.Get(); }
    Engine::Node* GetNode() const;

    Crosslane_Legacy::Signal<> m_clicked;

private:
    void OnButtonClicked(const Engine::String& _name);

    Engine::SharedPtr<Button> m_button;
    Image* m_fillImage = nullptr;
    Image* m_almostFullImage = nullptr;
    Image* m_fullImage = nullptr;
    Image* m_hintImage = nullptr;
    Image* m_highlightImage = nullptr;
    Image* m_plusImage = nullptr;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_fullAnimation;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_chargingAnimation;
    uint32_t m_fullAnimationId = kFullAnimation;
    Engine::CountUpValue m_plusScale;
    Engine::Vec2 m_basePosition;
    std::unique_ptr<VerticalFill> m_fillShare;
    eLook m_look = kNormal;
    float m_fill = 0.0f;
    bool m_hint = false;
    bool m_enabled = false;
    int32_t m_state = 4;
    bool m_highlight = false;
};

} // namespace Kelvane::Fizzgrove
