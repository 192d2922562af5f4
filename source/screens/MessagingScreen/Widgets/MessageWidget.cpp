/*
 * Builds a list row whose icon follows a kind number and whose tick the player can switch. The
 * constructor finds the parts by name and tolerates missing ones; the setters then fill in text,
 * picture and kind. A tap goes from the inner tick button to OnTick, which flips the image and
 * emits m_TickChanged. The tick has no field of its own: the visibility of m_TickImage is the
 * state.
 */
#include "source/screens/MessagingScreen/Widgets/MessageWidget.h"

#include "engine/Core/Assert.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "source/gui/Dialog.h"
#include "source/gui/TextLabel.h"
#include "source/gui/loading/Types.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"

namespace Kelvane::Fizzgrove {

namespace {

void Show(Widget* _widget, bool _visible)
{
    if (_widget != nullptr)
        _widget->SetVisible(_visible);
}

} // namespace

MessageWidget::MessageWidget(const Engine::String& _name, const GUIButton& _record, Dialog* _face)
    : Button(_name, Engine::Vec2(_record.x, _record.y), _face, Engine::Vec2(_record.preferredWidth, _record.preferredHeight),
             _record.soundType),
      m_AvatarImage(std::make_unique<LeaderboardScreenImage>())
{
    m_Text = dynamic_cast<TextLabel*>(FindWidget("text_message", true));
    m_Tick = dynamic_cast<Button*>(FindWidget("icon_tick", true));
    // Looked up inside the tick button, so a row without that button has no tick image and cannot
    // be ticked.
    m_TickImage = m_Tick != nullptr ? m_Tick->FindWidget("tickImage", true) : nullptr;
    m_Avatar = FindWidget("Avatar", true);
    m_HelpIcon = FindWidget("icon_help", true);
    m_GiftIcon = FindWidget("icon_gift", true);
    m_SentGiftIcon = FindWidget("icon_sent_gift", true);
    m_LifeRequestIcon = FindWidget("icon_liferequest", true);
    m_LifeRequestGreyIcon = FindWidget("icon_life_request_grey", true);
    if (m_Tick != nullptr)
        m_Tick->m_clickSignal.Connect({this, &MessageWidget::OnTick});
    if (m_Avatar != nullptr) {
        const Engine::Rect area = m_Avatar->GetContentRect();
        const float width = area.maxX - area.minX;
        const float height = area.maxY - area.minY;
        // Centred on the avatar's origin: a 100 by 100 area spans -50 to 50 on both axes.
        m_AvatarDrawer = new Engine::TextureDrawerImageDelayed(-width / 2.0f, -height / 2.0f, width, height);
        m_Avatar->AddChild(m_AvatarDrawer);
        m_AvatarImage->SetImageDrawer(m_AvatarDrawer);
    }
    // Hides the other four icons, so the row is consistent before its real kind is set.
    SetKind(eKind_LifeReceived);
}

MessageWidget::~MessageWidget()
{
    // The picture goes before the row that draws it.
    m_AvatarImage->SetImageDrawer(nullptr);
    // Matches the constructor, which connected the handler under the same condition.
    if (m_Tick != nullptr)
        m_Tick->m_clickSignal.Disconnect({this, &MessageWidget::OnTick});
}

void MessageWidget::SetText(const Engine::String& _text)
{
    if (m_Text != nullptr)
        m_Text->SetText(_text, true);
}

Engine::String MessageWidget::GetText() const
{
    return m_Text != nullptr ? m_Text->GetText() : Engine::String();
}

void MessageWidget::SetAvatarUrl(const std::string& _url)
{
    m_AvatarUrl = _url;
    m_AvatarImage->SetName(_url);
}

void MessageWidget::SetKind(int32_t _kind)
{
    KELVANE_ASSERT(_kind != 0, "source/screens/MessagingScreen/Widgets/MessageWidget");
    m_Kind = _kind;
    // Each icon is compared with the kind, so a change of kind also hides the previous icon. A
    // number outside the five kinds shows none.
    Show(m_GiftIcon, _kind == eKind_LifeReceived);
    Show(m_SentGiftIcon, _kind == eKind_LifeOverCap);
    Show(m_LifeRequestIcon, _kind == eKind_LifeRequest);
    Show(m_LifeRequestGreyIcon, _kind == eKind_LifeRequestAnswered);
    Show(m_HelpIcon, _kind == eKind_HelpRequest);
}

bool MessageWidget::IsTicked() const
{
    return m_TickImage != nullptr && m_TickImage->IsVisible();
}

void MessageWidget::SetTicked(bool _ticked)
{
    // Emits nothing, so a caller that keeps a count of ticks must update it; without a tick image
    // the call has no effect.
    Show(m_TickImage, _ticked);
}

void MessageWidget::OnTick(const Engine::String& /*_button*/)
{
    SetTicked(!IsTicked());
    // Read back after the flip, so a tick image that was hidden before the tap sends true.
    m_TickChanged.Emit(IsTicked());
}

} // namespace Kelvane::Fizzgrove
