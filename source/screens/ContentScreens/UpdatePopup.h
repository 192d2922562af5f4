#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;

// The world map's new-content popup: its button goes back through the title
// screen, which presses Play by itself and so fetches the map's content. The back
// key does nothing.
class UpdatePopup : public GUIScreen {
    KELVANE_CLASS(UpdatePopup, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_dlc_update.json";
    static constexpr int32_t kScreenId = 28;

    UpdatePopup();

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    bool HandleBack() override { return true; }
    void OnUpdatePressed(const Engine::String& _button);

private:
    Button* m_UpdateButton = nullptr;
};

} // namespace Kelvane::Fizzgrove
