/*
 * Two shop popups that close through the Hud's screen stack. Each connects its buttons when its
 * layout loads, and the click handlers, like OnBack, end in OnBackPressed, which pops the screen.
 * The result popup reads the result and the reason while its layout loads, so both must be set
 * before that; a later change waits for the next load.
 */
#include "source/maphud/ShopNoticeScreens.h"

#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/maphud/Hud.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(FeatherScreen);
KELVANE_REGISTER_CLASS(SuccessErrorPopUp);

namespace {

constexpr uint32_t kOkayPulsePauseMs = 1000;
// Why a purchase failed: the player knows whether the payment went through.
constexpr const char* kRefusedText = "Refused by the server:\nnothing was added.";
constexpr const char* kStoreFailedText = "The store did not\ncomplete the payment.";

// Gives null, with a line in the log, for a null root, a missing widget and a widget that is no
// Dialog alike, so callers need a single null test.
Dialog* FindDialog(Scene* _root, const char* _name, const char* _layout)
{
    auto* dialog = _root != nullptr ? dynamic_cast<Dialog*>(_root->FindWidget(_name)) : nullptr;
    if (dialog == nullptr)
        Engine::LogError((std::string(_layout) + ": no dialog \"" + _name + "\"").c_str());
    return dialog;
}

} // namespace

FeatherScreen::FeatherScreen() : GUIScreen(kLayoutName, ScreenId::kReward, 0) {}

void FeatherScreen::OnLayoutLoaded()
{
    if (Dialog* main = FindDialog(GetLayout(), "main", kLayoutName)) {
        // A missing or mistyped button is passed over without a log line; the dialog around it is
        // the part that gets reported.
        if (auto* okay = dynamic_cast<Button*>(main->FindWidget("okay_button"))) {
            okay->m_clickSignal.Connect({this, &FeatherScreen::OnButtonClicked});
            Hud::AttachSquashPulse(okay, kOkayPulsePauseMs);
        }
    }
    if (Dialog* background = FindDialog(GetLayout(), "background", kLayoutName)) {
        if (auto* back = dynamic_cast<Button*>(background->FindWidget("button_back")))
            back->m_clickSignal.Connect({this, &FeatherScreen::OnButtonClicked});
    }
}

void FeatherScreen::OnBack(const Engine::String& /*_source*/)
{
    OnBackPressed();
}

void FeatherScreen::OnBackPressed()
{
    Hud::GetInstance().PopScreen(true);
}

SuccessErrorPopUp::SuccessErrorPopUp() : GUIScreen(kLayoutName, ScreenId::kNotice, 0) {}

void SuccessErrorPopUp::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    // One panel shows; a result nobody set claims no success.
    const int32_t shown = m_result >= kSucceeded && m_result <= kWaiting ? m_result : kFailed;
    // Pairs each panel with its result. Exactly one entry matches, since shown lies in 1 to 4: the
    // initial 0 becomes 3 and brings up "purchase_failed", while 4 stays 4.
    const struct {
        const char* name;
        int32_t result;
    } panels[] = {{"purchase_success", kSucceeded}, {"donation_received", kDonation}, {"purchase_failed", kFailed},
                  {"purchase_waiting", kWaiting}};
    for (const auto& panel : panels)
        if (Dialog* dialog = FindDialog(root, panel.name, kLayoutName))
            dialog->SetVisible(panel.result == shown);
    // The reason is written whichever result is shown; it comes into view with the
    // "purchase_failed" panel.
    if (Dialog* failed = FindDialog(root, "purchase_failed", kLayoutName))
        failed->SetLabelText("text_body",
                             Engine::Localization::GetText(m_refusedByBackend ? kRefusedText : kStoreFailedText));
    Dialog* scroll = FindDialog(root, "Scroll", kLayoutName);
    auto* okay = scroll != nullptr ? dynamic_cast<Button*>(scroll->FindWidget("ok_button", true)) : nullptr;
    if (okay != nullptr)
        okay->m_clickSignal.Connect({this, &SuccessErrorPopUp::OnOkayClicked});
}

void SuccessErrorPopUp::OnBack(const Engine::String& /*_source*/)
{
    OnBackPressed();
}

void SuccessErrorPopUp::OnBackPressed()
{
    Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
