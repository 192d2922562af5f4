/*
 * Shows a store error whose title and body can be replaced for one showing. SetMessage may come
 * before or after the layout loads: it keeps the texts and writes them at once where the layout
 * exists, and OnLayoutLoaded writes them otherwise. Unloading empties both texts, so a caller sets
 * them anew for each showing.
 */
#include "source/maphud/StoreConnectionErrorScreen.h"

#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"

#include <string>
#include <utility>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(StoreConnectionErrorScreen);

StoreConnectionErrorScreen::StoreConnectionErrorScreen()
    : GUIScreen(kLayoutName, kScreenId, 0)
{
}

void StoreConnectionErrorScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* content = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("content")) : nullptr;
    m_okButton = content != nullptr ? dynamic_cast<Button*>(content->FindWidget("Button_Okay")) : nullptr;
    if (m_okButton == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no button \"Button_Okay\" in the dialog \"content\"").c_str());
        return;
    }
    m_okButton->m_clickSignal.Connect({this, &StoreConnectionErrorScreen::OnBack});
    ShowMessage();
}

void StoreConnectionErrorScreen::OnLayoutUnloaded()
{
    // The button is null when the layout had none. The handler is taken off before the pointer is
    // dropped, as nothing else here remembers the button.
    if (m_okButton != nullptr)
        m_okButton->m_clickSignal.Disconnect({this, &StoreConnectionErrorScreen::OnBack});
    m_okButton = nullptr;
    // The next showing is the store's own error again unless told otherwise.
    m_title = m_body = Engine::String::Empty;
}

void StoreConnectionErrorScreen::SetMessage(const Engine::String& _title, const Engine::String& _body)
{
    m_title = _title;
    m_body = _body;
    ShowMessage();
}

void StoreConnectionErrorScreen::ShowMessage()
{
    Scene* root = GetLayout();
    auto* content = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("content")) : nullptr;
    // An empty title means no message was set, so the layout's own texts stay, even if a body was
    // given.
    if (content == nullptr || m_title.IsEmpty())
        return;
    for (const auto& [name, text] : {std::pair{"text_title", &m_title}, std::pair{"text_body", &m_body}}) {
        if (auto* label = dynamic_cast<TextLabel*>(content->FindWidget(name)))
            label->SetText(*text, false);
    }
}

void StoreConnectionErrorScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
