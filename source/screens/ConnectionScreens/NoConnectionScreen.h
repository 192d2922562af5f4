#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;

// Tells the player that what they tried needs the network. Its one button, like
// the back key, closes it.
class NoConnectionScreen : public GUIScreen {
    KELVANE_CLASS(NoConnectionScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_connection_needed_centered.json";
    static constexpr int32_t kScreenId = 30;

    explicit NoConnectionScreen(int32_t _variant = 0);

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    // Closes the popup through the router.
    void OnBack(const Engine::String& _source) override;

private:
    Button* m_closeButton = nullptr;
};

} // namespace Kelvane::Fizzgrove
