#pragma once
#include "engine/Signals/Signal.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
class Widget;

// Tells the player that content was not fetched or not installed. One layout
// holds four texts; Setup chooses the one that fits the failure, and the button
// reports back to whoever showed the popup.
class NoConnectionPopup : public GUIScreen {
    KELVANE_CLASS(NoConnectionPopup, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_dlc_no_connection.json";
    static constexpr int32_t kScreenId = 28;

    enum eVariant : int32_t {
        eVariant_TimedOut = 0,
        eVariant_NoConnection = 1,
        eVariant_InstallFailed = 2,
        eVariant_NewContentFailed = 3
    };

    NoConnectionPopup();

    // Before the layout loads: the failure's result and value (as the map content
    // request reports them) and whether the button also closes the popup. Without
    // a call the last variant stays.
    void Setup(int32_t _result, int32_t _value, bool _closeOnButton);
    static int32_t VariantFor(int32_t _result, int32_t _value);
    int32_t GetVariant() const { return m_Variant; }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnButton(const Engine::String& _button);

    Crosslane_Legacy::Signal0 m_ButtonPressed;

private:
    bool m_CloseOnButton = false;
    int32_t m_Variant = eVariant_NoConnection;
    Button* m_Button = nullptr;
};

} // namespace Kelvane::Fizzgrove
