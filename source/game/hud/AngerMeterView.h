#pragma once
#include "crosslane/Util/Signal.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

// The anger meter's button and art for a bird kind. Least form: a node at the
// meter's place holding the state the art will show (look, fill, scale, hint,
// enabled state, highlight); the "anger_meter" layout and its art come later.
class AngerMeterView {
public:
    enum eLook : int32_t { kNormal = 0, kAlmostFull = 1, kFull = 2 };

    AngerMeterView(Engine::Node* _parent, const Engine::Vec2& _position, int32_t _birdKind);
    virtual ~AngerMeterView();
    AngerMeterView(const AngerMeterView&) = delete;
    AngerMeterView& operator=(const AngerMeterView&) = delete;

    void SetLook(eLook _look) { m_look = _look; }
    eLook GetLook() const { return m_look; }
    // 0 to 1.
    void SetFill(float _fill) { m_fill = _fill; }
    float GetFill() const { return m_fill; }
    void SetScale(float _scale);
    void SetHint(bool _on) { m_hint = _on; }
    bool IsHintOn() const { return m_hint; }
    // State 0 enabled, 4 disabled.
    void SetEnabled(bool _enabled, int32_t _state)
    {
        m_enabled = _enabled;
        m_state = _state;
    }
    bool IsEnabled() const { return m_enabled; }
    void SetHighlight(bool _on) { m_highlight = _on; }
    bool IsHighlighted() const { return m_highlight; }
    void PlayReset() { m_fill = 0.0f; }
    // Held down by a touch.
    bool IsHeld() const { return false; }
    Engine::Node* GetNode() const { return m_node.Get(); }

    Crosslane_Legacy::Signal<> m_clicked;

private:
    Engine::SharedPtr<Engine::Node> m_node;
    eLook m_look = kNormal;
    float m_fill = 0.0f;
    bool m_hint = false;
    bool m_enabled = false;
    int32_t m_state = 4;
    bool m_highlight = false;
};

} // namespace Kelvane::Fizzgrove
