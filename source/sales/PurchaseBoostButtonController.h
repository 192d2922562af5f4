#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;

// One boost button of the level's bar: the power-up it stands for, the count it
// shows on its "count" label, and whether it may be pressed now. A locked boost
// (its unlock level not reached) stays disabled. The button belongs to its layout.
class PurchaseBoostButtonController {
public:
    PurchaseBoostButtonController(Button* _button, int32_t _powerUpId, uint32_t _count, bool _unlocked, float _scale);

    void SetCount(uint32_t _count);
    uint32_t GetCount() const { return m_count; }
    void SetCountVisible(bool _visible);
    // Disabled buttons are dimmed and take no touches.
    void SetEnabled(bool _enabled);
    bool IsEnabled() const { return m_enabled; }
    void MarkUsed() { m_used = true; }
    bool IsUsed() const { return m_used; }
    bool IsUnlocked() const { return m_unlocked; }
    int32_t GetPowerUpId() const { return m_powerUpId; }
    Button* GetButton() const { return m_button; }

private:
    Button* m_button;
    int32_t m_powerUpId;
    uint32_t m_count = 0;
    bool m_unlocked;
    bool m_enabled = true;
    bool m_used = false;
};

} // namespace Kelvane::Fizzgrove
