#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;

// Blocks the game when this version is below the remote minimum: its button
// opens the game's store page and it never closes.
class ForceUpdateScreen : public GUIScreen {
    KELVANE_CLASS(ForceUpdateScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_update_version.json";
    static constexpr int32_t kScreenId = 31;

    ForceUpdateScreen();

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    // The back key is taken and does nothing.
    bool HandleBack() override { return true; }
    void OnUpdatePressed(const Engine::String& _button);

private:
    Button* m_UpdateButton = nullptr;
};

} // namespace Kelvane::Fizzgrove
