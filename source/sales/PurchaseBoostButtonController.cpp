#include "source/sales/PurchaseBoostButtonController.h"

#include "source/gui/Button.h"
#include "source/gui/TextLabel.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kDisabledAlpha = 0.5f;

} // namespace

PurchaseBoostButtonController::PurchaseBoostButtonController(Button* _button, int32_t _powerUpId, uint32_t _count,
                                                             bool _unlocked, float _scale)
    : m_button(_button), m_powerUpId(_powerUpId), m_unlocked(_unlocked)
{
    m_button->SetScale(_scale);
    SetCount(_count);
    SetEnabled(_unlocked);
}

void PurchaseBoostButtonController::SetCount(uint32_t _count)
{
    m_count = _count;
    if (TextLabel* label = m_button->GetTextLabel("count"))
        label->SetText(Engine::String::FromInt(int32_t(_count)), false);
}

void PurchaseBoostButtonController::SetCountVisible(bool _visible)
{
    if (TextLabel* label = m_button->GetTextLabel("count"))
        label->SetVisible(_visible);
}

void PurchaseBoostButtonController::SetEnabled(bool _enabled)
{
    m_enabled = _enabled && m_unlocked;
    m_button->SetTouchEnabled(m_enabled);
    m_button->SetAlpha(m_enabled ? 1.0f : kDisabledAlpha);
}

} // namespace Kelvane::Fizzgrove
