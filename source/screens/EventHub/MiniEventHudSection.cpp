/*
 * Keeps the small map button in step with the event service. The constructor looks up both
 * buttons, calls Refresh once and registers it for the service's changes. Refresh binds the
 * labels, lets the base class's SetShown settle visibility and unlock state, then picks the button
 * for the event's state and fits its texts. Icons go through UpdateEventIcon, which the base class
 * also calls from OnShow. The destructor takes back the listener and the click connections.
 */
#include "source/screens/EventHub/MiniEventHudSection.h"

#include "engine/Localization/Localization.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "source/SpecialEvent/EventService.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/LayoutMargins.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/screens/EventHubScreen.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kDesignHeight = 1040.0f;
constexpr float kGlowScale = 2.0f;
// The smallest of the four font sizes: a name and the time left share a 110-wide button.
constexpr int32_t kLabelFontStyle = 0;

Button* BindButton(Engine::Node* _section, const char* _name)
{
    Engine::Node* node = _section->FindDescendant(_name);
    // The type test comes before the static_cast, so a missing node or one of another type gives
    // null.
    return Engine::IsInstanceOf<Button>(node) ? static_cast<Button*>(node) : nullptr;
}

// The button's "image_event_icon" shows the icon at its own size.
void SetIcon(Button* _button, uint32_t _iconId)
{
    Engine::Node* icon = _button ? _button->FindDescendant("image_event_icon") : nullptr;
    if (!Engine::IsInstanceOf<Image>(icon))
        return;
    static_cast<Image*>(icon)->SetTexture(0, false);
    static_cast<Image*>(icon)->SetTexture(_iconId, true);
}

// Looks at direct children only, the level at which UpdateEventIcon adds the glow.
bool HasGlow(Engine::Node* _button)
{
    for (Engine::Node* child = _button->GetFirstChild(); child; child = child->GetNextSibling())
        if (Engine::IsInstanceOf<Engine::ParticleEffectSet>(child))
            return true;
    return false;
}

void SetVisible(Engine::Node* _node, bool _visible)
{
    if (_node)
        _node->SetVisible(_visible);
}

// The button's texts in the language's smallest font; one still wider than the button (a long
// event name or translation) shrinks to its width.
void FitLabels(Engine::Node* _node, float _width)
{
    for (Engine::Node* child = _node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Engine::IsInstanceOf<TextLabel>(child)) {
            auto* label = static_cast<TextLabel*>(child);
            // The font is set before the fit because the text's width depends on it.
            label->SetFontStyle(kLabelFontStyle);
            label->FitWidth(_width);
        }
        // Nested labels are measured against the same button width, not that of their direct
        // parent.
        FitLabels(child, _width);
    }
}

} // namespace

MiniEventHudSection::MiniEventHudSection(Engine::Node* _node, int32_t _anchor) : EventHudSection(_node, _anchor)
{
    // Keeps to the real left edge on screens wider than the layout.
    SetOffset(-LayoutMargins(kDesignHeight).x, 0.0f);

    // Both lookups come before Refresh, which binds its labels from these buttons.
    m_eventButton = BindButton(m_node, "button_mini_event");
    m_countdownButton = BindButton(m_node, "mini_event_countdown");
    for (Button* button : {m_eventButton, m_countdownButton})
        if (button)
            button->m_clickSignal.Connect({this, &MiniEventHudSection::OnButton});
    // Hidden until an event asks for it; one already running shows at once.
    m_node->SetVisible(false);
    SetEnabled(false);
    // During construction this call runs the Refresh of this class, even if a further derived
    // class overrides it.
    Refresh();
    if (EventService* events = EventService::Find())
        events->GetEventsChangedChannel().AddListener(this, &MiniEventHudSection::Refresh);
}

MiniEventHudSection::~MiniEventHudSection()
{
    // The service is looked up again and may be absent by now. If it is there, the listener must
    // go, or a later change would call into a destroyed section.
    if (EventService* events = EventService::Find())
        events->GetEventsChangedChannel().RemoveListener(this, &MiniEventHudSection::Refresh);
    for (Button* button : {m_eventButton, m_countdownButton})
        if (button)
            button->m_clickSignal.Disconnect({this, &MiniEventHudSection::OnButton});
}

void MiniEventHudSection::Refresh()
{
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events ? events->GetCurrentEvent() : nullptr;
    if (!event) {
        // Also clears the unlock state, so the next event is checked against its own level.
        SetShown(false);
        return;
    }
    // The event button is bound first in either state. During a countdown the second call replaces
    // the time labels, while optional labels the countdown button lacks, such as a title, stay
    // those of the event button.
    BindLabels(m_eventButton);
    switch (event->GetStateIndex()) {
    case EventProperties::kStateCountdown:
        BindLabels(m_countdownButton);
        SetShown(true);
        // SetShown returns early for a section that is already unlocked and then never reaches
        // OnShow, so the icon is set here as well.
        UpdateEventIcon(); // the state's own icon, shown or already showing
        SetVisible(m_eventButton, false);
        SetVisible(m_countdownButton, true);
        break;
    case EventProperties::kStateActive:
        SetShown(true);
        // Needed for the change from countdown to running: the section is often unlocked by then,
        // and SetShown alone would leave the event button without its icon.
        UpdateEventIcon();
        SetVisible(m_eventButton, true);
        SetVisible(m_countdownButton, false);
        if (m_eventTitle)
            m_eventTitle->SetText(Engine::Localization::GetText(event->GetEventName()), false);
        break;
    default:
        SetShown(false);
        return;
    }
    // Comes last because the level text from SetShown and the event name have to be in place
    // before their widths can be fitted.
    for (Button* button : {m_eventButton, m_countdownButton})
        if (button)
            FitLabels(button, button->GetSize().x);
}

void MiniEventHudSection::UpdateEventIcon()
{
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events ? events->GetCurrentEvent() : nullptr;
    if (!event)
        return;
    if (event->GetStateIndex() == EventProperties::kStateCountdown) {
        SetIcon(m_countdownButton, event->GetIconId());
        return;
    }
    // States other than countdown and active draw no icon.
    if (event->GetStateIndex() != EventProperties::kStateActive || !m_eventButton)
        return;
    SetIcon(m_eventButton, event->GetIconId());
    // Refresh can come here many times for one event; the test keeps glows from piling up on the
    // button.
    if (!HasGlow(m_eventButton))
        m_eventButton->AddChildFirst(ParticleEffectLibrary::GetInstance()->CreateSmoke(
            Engine::Vec2(0.0f, 0.0f), kGlowTexture, false, kGlowScale));
}

void MiniEventHudSection::OnButton(const Engine::String&)
{
    Hud::GetInstance().ShowPopup<EventHubScreen>();
}

} // namespace Kelvane::Fizzgrove
