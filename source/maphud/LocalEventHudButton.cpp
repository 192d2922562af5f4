#include "source/maphud/LocalEventHudButton.h"

#include "source/gui/Button.h"
#include "engine/Drawers/TextureDrawer.h"
#include "source/gui/Image.h"

namespace Kelvane::Fizzgrove {

LocalEventHudButton::LocalEventHudButton(Button* _button) : m_button(_button)
{
    m_button->m_clickSignal.Connect({this, &LocalEventHudButton::OnClicked});
    m_icon = dynamic_cast<Image*>(m_button->FindWidget("image_power_up", true));
    if (m_icon != nullptr && m_icon->GetDrawer() != nullptr)
        m_layoutIcon = m_icon->GetDrawer()->GetTextureId();
    m_timer.Bind(m_button, 0, "timer");
    // The countdown is laid out as a button of its own: a tap on it is meant for the event's.
    if (auto* timer = dynamic_cast<Button*>(m_button->FindWidget("timer", true)))
        timer->SetTouchEnabled(false);
    m_button->SetVisible(false);
}

LocalEventHudButton::~LocalEventHudButton()
{
    m_button->m_clickSignal.Disconnect({this, &LocalEventHudButton::OnClicked});
}

void LocalEventHudButton::Show()
{
    m_button->SetVisible(true);
    uint32_t icon = 0;
    uint32_t end = 0;
    if (s_events == nullptr || !s_events->FindEvent(m_eventType, icon, end))
        return;
    // An event kind without an icon shows the layout's picture: the engine stops on
    // drawing a texture that is not loaded.
    if (m_icon != nullptr)
        m_icon->SetTexture(icon != 0 ? icon : m_layoutIcon, false);
    m_timer.SetTimeRemaining(end);
}

void LocalEventHudButton::Hide()
{
    m_button->SetVisible(false);
}

bool LocalEventHudButton::IsShown() const
{
    return m_button->IsVisible();
}

void LocalEventHudButton::Update(uint32_t _frameTime)
{
    uint32_t icon = 0;
    uint32_t end = 0;
    if (s_events != nullptr && !m_eventType.IsEmpty() && s_events->FindEvent(m_eventType, icon, end))
        m_timer.Update(_frameTime);
    else
        Hide();
}

void LocalEventHudButton::OnClicked(const Engine::String& /*_button*/)
{
    uint32_t icon = 0;
    uint32_t end = 0;
    if (s_events != nullptr && s_events->FindEvent(m_eventType, icon, end))
        s_events->OpenEventPopup(m_eventType);
}

} // namespace Kelvane::Fizzgrove
