#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/CountUpValue.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
class ValueVec3;
}

namespace Kelvane::Fizzgrove {

class Button;
class Image;
class TextLabel;

// One boost button of the level's bar: the power-up it stands for, its icon, the
// owned count on a badge beside it (a plus badge at none), and whether it may be
// pressed now. A locked boost (its unlock level not reached) shows the locked icon
// and stays disabled. A button that cannot be pressed now greys its icon over
// 200 ms of Update, and brightens back as it becomes usable; while usable the
// icon wobbles now and then to draw the eye.
// The button belongs to its layout; the badge pieces leave its face for its parent
// so that a press does not squeeze them.
class PurchaseBoostButtonController {
public:
    // Rest before each wobble, plus a random share below the spread.
    static constexpr uint32_t kWobbleRestMs = 2500;
    static constexpr int32_t kWobbleRestSpreadMs = 2500;

    PurchaseBoostButtonController(Button* _button, int32_t _powerUpId, uint32_t _count, bool _enabled, float _scale);
    ~PurchaseBoostButtonController();
    PurchaseBoostButtonController(const PurchaseBoostButtonController&) = delete;
    PurchaseBoostButtonController& operator=(const PurchaseBoostButtonController&) = delete;

    // A negative count shows as none.
    void SetCount(int32_t _count);
    uint32_t GetCount() const { return m_count; }
    // Unavailable, the button shows neither the count nor the plus badge.
    void SetAvailable(bool _available);
    // Inactive buttons take no touches; a change starts the icon greying (inactive)
    // or brightening (active) and starts or stops the wobble. A locked boost stays inactive.
    void SetActive(bool _active);
    bool IsActive() const { return m_active; }
    // Moves the icon's grey toward the button's state: 255 active, 127 inactive.
    void Update(float _dtMs);
    // Set: each wobble follows the last without a rest. Cleared: a fresh random rest.
    void SetWobbleImmediately(bool _atOnce);
    bool IsWobbling() const { return m_isWobbling; }
    void MarkUsed() { m_isUsed = true; }
    bool IsUsed() const { return m_isUsed; }
    bool IsUnlocked() const { return m_isEnabled; }
    int32_t GetPowerUpId() const { return m_powerUpId; }
    Button* GetButton() const { return m_button; }
    // The face's "icon"; null when the face has none.
    Image* GetIcon() const { return m_icon.Get(); }

private:
    void BuildWobble();
    void StartWobble();
    void StopWobble();
    float WobbleRest() const;
    // The face's pieces beside the button, at _base plus their place in the face times _factor.
    void TakeBadgesBesideButton(const Engine::Vec2& _base, float _factor);

    Button* m_button;
    Engine::SharedPtr<Image> m_icon;
    Engine::SharedPtr<Image> m_plus;
    Engine::SharedPtr<Image> m_textIcon;
    Engine::SharedPtr<TextLabel> m_countLabel;
    Engine::SharedPtr<Engine::Node> m_wobbleHolder;
    Engine::SharedPtr<Engine::ValueVec3> m_wobble;
    int32_t m_powerUpId;
    float m_scale;
    uint32_t m_count = 0;
    // Unlocked in this level; a locked boost never becomes active.
    bool m_isEnabled;
    bool m_active = true;
    bool m_isAvailable = true;
    bool m_isDimming = false;
    // 0 full colour, 1 greyed.
    Engine::CountUpValue m_dim;
    bool m_isWobbling = false;
    bool m_wobbleAtOnce = false;
    bool m_isUsed = false;
};

} // namespace Kelvane::Fizzgrove
