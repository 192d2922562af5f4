#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;

// The popup shown when the store does not take a purchase although the device is
// online, or when gold is short and the shop cannot be reached. Its OK button, like the back
// key, closes it.
class StoreConnectionErrorScreen : public GUIScreen {
    KELVANE_CLASS(StoreConnectionErrorScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_store_con_error.json";
    static constexpr int32_t kScreenId = 30;

    StoreConnectionErrorScreen();

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    // Closes the popup through the router.
    void OnBack(const Engine::String& _source) override;
    // Its title and body instead of the layout's (the store unavailable) for this showing.
    void SetMessage(const Engine::String& _title, const Engine::String& _body);

private:
    void ShowMessage();

    Button* m_okButton = nullptr;
    Engine::String m_title;
    Engine::String m_body;
};

} // namespace Kelvane::Fizzgrove
