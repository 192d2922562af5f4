#include "source/screens/ContentScreens/NoConnectionPopup.h"

#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(NoConnectionPopup);

namespace {

constexpr int32_t kResultTimedOut = 3;

// The texts of each variant: in "main" or, for the other three, dialogs of the root.
const std::vector<const char*>& VariantTexts(int32_t _variant)
{
    static const std::vector<std::vector<const char*>> texts = {
        {"connection_timed_out"},
        {"text_header", "text_info1", "text_info2"},
        {"install_failed"},
        {"install_failed_new_content"},
    };
    return texts[size_t(_variant)];
}

} // namespace

NoConnectionPopup::NoConnectionPopup()
    : GUIScreen(kLayoutName, kScreenId, 0)
{
}

int32_t NoConnectionPopup::VariantFor(int32_t _result, int32_t _value)
{
    if (_result == kResultTimedOut)
        return eVariant_TimedOut;
    if (_value != 2 && _value != 3)
        return eVariant_NoConnection;
    return _result == 1 ? eVariant_NewContentFailed : eVariant_InstallFailed;
}

void NoConnectionPopup::Setup(int32_t _result, int32_t _value, bool _closeOnButton)
{
    m_CloseOnButton = _closeOnButton;
    m_Variant = VariantFor(_result, _value);
}

void NoConnectionPopup::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
    const auto find = [root, main](const char* _name) -> Engine::Node* {
        Engine::Node* found = main != nullptr ? main->FindWidget(_name) : nullptr;
        return found != nullptr || root == nullptr ? found : root->FindWidget(_name);
    };
    for (int32_t variant = eVariant_TimedOut; variant <= eVariant_NewContentFailed; ++variant) {
        for (const char* name : VariantTexts(variant)) {
            if (Engine::Node* text = find(name))
                text->SetVisible(variant == m_Variant);
            else
                Engine::LogError((std::string(kLayoutName) + ": no \"" + name + "\"").c_str());
        }
    }
    m_Button = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("button_update")) : nullptr;
    if (m_Button == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no button \"button_update\" in the dialog \"main\"").c_str());
        return;
    }
    m_Button->m_clickSignal.Connect({this, &NoConnectionPopup::OnButton});
}

void NoConnectionPopup::OnLayoutUnloaded()
{
    if (m_Button != nullptr)
        m_Button->m_clickSignal.Disconnect({this, &NoConnectionPopup::OnButton});
    m_Button = nullptr;
}

void NoConnectionPopup::OnButton(const Engine::String& /*_button*/)
{
    if (m_CloseOnButton)
        Hud::GetInstance().PopScreen();
    m_ButtonPressed.Emit();
}

} // namespace Kelvane::Fizzgrove
