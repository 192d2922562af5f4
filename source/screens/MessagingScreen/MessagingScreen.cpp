#include "source/screens/MessagingScreen/MessagingScreen.h"

#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/AcceptInProgress.h"
#include "source/maphud/Hud.h"
#include "source/screens/MessagingScreen/Widgets/MessageWidget.h"
#include "source/screens/MessagingScreen/Widgets/MessagingView.h"
#include "source/state/Message.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(MessagingScreen);

MessagingScreen::MessagingScreen() : GUIScreen(kLayoutName, ScreenId::kMenu, 0) {}

MessagingScreen::~MessagingScreen() = default;

void MessagingScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    m_pane = dynamic_cast<ScrollPane*>(root->FindWidget(kPane, true));
    auto* rowTemplate = dynamic_cast<Dialog*>(root->FindWidget(kRowTemplate, true));
    m_archetype = rowTemplate != nullptr ? rowTemplate->FindWidget(kArchetype) : nullptr;
    if (m_pane == nullptr || m_archetype == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no scroll pane \"" + kPane + "\" or row \"" + kArchetype
                          + "\" in \"" + kRowTemplate + "\"")
                             .c_str());
        m_pane = nullptr;
        return;
    }
    // The template row only gives the rows their place.
    rowTemplate->SetVisible(false);
    if (auto* caption = dynamic_cast<TextLabel*>(root->FindWidget("text_accept", true)))
        caption->SetText(Engine::Localization::GetText("Accept"), false);
    m_accept = dynamic_cast<Button*>(root->FindWidget(kAcceptButton, true));
    if (m_accept != nullptr)
        m_accept->m_clickSignal.Connect({this, &MessagingScreen::OnAccept});
    m_view = Engine::SharedPtr<MessagingView>(new MessagingView());
    m_view->SetMessageParser({this, &MessagingScreen::ParseMessage});
    Refresh();
}

void MessagingScreen::OnLayoutUnloaded()
{
    if (m_accept != nullptr)
        m_accept->m_clickSignal.Disconnect({this, &MessagingScreen::OnAccept});
    m_accept = nullptr;
    m_pane = nullptr;
    m_archetype = nullptr;
    m_view = Engine::SharedPtr<MessagingView>();
    m_builtCount = -1;
}

void MessagingScreen::ParseMessage(const std::string& _body, Message** _message)
{
    *_message = Message::Parse(_body);
}

void MessagingScreen::Refresh()
{
    if (!m_view || m_pane == nullptr)
        return;
    m_builtCount = Hud::GetInstance().GetMessageCount();
    m_view->Build(m_pane, GetLayout(), kRowTemplate, m_archetype, {this, &MessagingScreen::OnTickChanged});
    UpdateAcceptButton();
}

void MessagingScreen::UpdateScreen(uint32_t /*_frameTime*/)
{
    if (m_view && Hud::GetInstance().GetMessageCount() != m_builtCount)
        Refresh();
}

void MessagingScreen::OnTickChanged(bool /*_ticked*/)
{
    UpdateAcceptButton();
}

void MessagingScreen::UpdateAcceptButton()
{
    if (m_accept == nullptr || !m_view)
        return;
    bool any = false;
    for (const MessageWidget* row : m_view->GetRows())
        any = any || (row->IsSelectable() && row->IsTicked());
    m_accept->SetTouchEnabled(any);
    m_accept->SetAlpha(any ? 1.0f : 0.5f);
}

void MessagingScreen::OnAccept(const Engine::String& /*_button*/)
{
    AcceptSelected();
}

void MessagingScreen::AcceptSelected()
{
    if (!m_view)
        return;
    Hud& hud = Hud::GetInstance();
    Engine::SharedPtr<AcceptInProgress> gifts(new AcceptInProgress());
    gifts->m_Type = Message::eType_Gift;
    for (const MessageWidget* row : m_view->GetRows()) {
        if (!row->IsSelectable() || !row->IsTicked())
            continue;
        const Message* message = row->GetMessage();
        if (row->GetKind() == MessageWidget::eKind_LifeReceived) {
            gifts->m_Amount += static_cast<const GiftMessage*>(message)->GetHearts();
            gifts->m_MessageIds.push_back(message->messageId);
            if (!message->fbRequestId.empty())
                gifts->m_RequestIds.push_back(message->fbRequestId);
        } else if (row->GetKind() == MessageWidget::eKind_LifeRequest) {
            hud.SendLife(Engine::String(message->from.c_str()), message->fbRequestId);
            auto* answered = new AcceptInProgress();
            answered->m_Type = Message::eType_LifeRequest;
            answered->m_MessageIds.push_back(message->messageId);
            AcceptQueue.Add(answered);
        }
    }
    if (!gifts->m_MessageIds.empty())
        AcceptQueue.Add(gifts.Get());
}

} // namespace Kelvane::Fizzgrove
