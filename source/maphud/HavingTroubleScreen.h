#pragma once
#include "engine/Signals/Signal.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;

// The help popup after repeated losses. Its button, like the back key, closes it
// and tells whoever showed it (m_Closed) so the level can go on.
class HavingTroubleScreen : public GUIScreen {
    KELVANE_CLASS(HavingTroubleScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_having_trouble.json";
    static constexpr int32_t kScreenId = 20;

    HavingTroubleScreen();

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

    Crosslane_Legacy::Signal0 m_Closed;

private:
    Button* m_OkayButton = nullptr;
};

} // namespace Kelvane::Fizzgrove
