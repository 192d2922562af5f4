#pragma once
#include "source/gui/GUIScreen.h"
#include "source/maphud/Hud.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;

// Shown when a sign-in cannot start or fails. Its OK button (and the back key)
// closes it back to the title screen when the title screen showed it (kind 1),
// or goes on to the game when the signing-in popup did (kind 2).
class SignInErrorScreen : public GUIScreen, public ISignInErrorKind {
    KELVANE_CLASS(SignInErrorScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_login_error.json";
    enum eKind : int32_t { eKind_None = 0, eKind_TitleScreen = 1, eKind_SignInPopup = 2 };

    explicit SignInErrorScreen(int32_t _variant = 0);

    // Set by the opener right after the router shows the popup.
    void SetKind(int32_t _kind) override { m_Kind = _kind; }
    int32_t GetKind() const { return m_Kind; }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    bool HandleBack() override;

private:
    void OnOk(const Engine::String& _button);

    Button* m_OkButton = nullptr;
    int32_t m_Kind = eKind_None;
};

} // namespace Kelvane::Fizzgrove
