#include "source/game/hud/ProgressBar.h"

#include "engine/Drawers/TextureDrawer.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

ProgressBar::ProgressBar(Engine::TextureDrawer* _background, Engine::TextureDrawer* _fill,
                         const Engine::Rect& _fillRect)
    : m_fill(_fill), m_fullRect(_fillRect)
{
    AddChild(_background);
    AddChild(_fill);
    Redraw();
}

void ProgressBar::UpdateBar(uint32_t _frameTime)
{
    const float step = float(_frameTime) * m_speed / 10000.0f;
    if (m_shown < m_target)
        m_shown = std::min(m_target, m_shown + step);
    else if (m_shown > m_target)
        m_shown = std::max(m_target, m_shown - step);
    Redraw();
}

void ProgressBar::SnapToTarget()
{
    m_shown = m_target;
    Redraw();
}

void ProgressBar::Redraw()
{
    Engine::Rect shown = m_fullRect;
    shown.maxX = shown.minX + (m_fullRect.maxX - m_fullRect.minX) * std::clamp(m_shown, 0.0f, 1.0f);
    m_fill->SetRect(shown);
    m_fill->SetVisible(shown.maxX > shown.minX);
}

void TieredProgressBar::AddPeg(Button* _peg, const RewardTier& _tier, bool _reached, int32_t _lastGoal)
{
    _peg->SetActive(false);
    if (TextLabel* amount = _peg->GetTextLabel("reward_amount")) {
        amount->SetText(std::to_string(_tier.rewardAmount).c_str(), true);
        amount->SetVisible(!_reached);
    }
    if (Widget* tick = _peg->GetWidget("image_tick"))
        tick->SetVisible(_reached);
    Widget* prize = _peg->GetWidget("image_prize");
    if (Engine::IsInstanceOf<Image>(prize))
        static_cast<Image*>(prize)->SetTexture(_tier.pictureTextureId, false);
    const float along = _lastGoal > 0 ? float(_tier.goal) / float(_lastGoal) : 0.0f;
    _peg->SetPosition(Engine::Vec2(GetFullRect().minX + along * GetWidth(), 0.0f));
    AddChild(_peg);
    m_milestones.push_back(_peg);
}

} // namespace Kelvane::Fizzgrove
