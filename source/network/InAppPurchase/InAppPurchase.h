#pragma once
#include "engine/Application/AppComponent.h"

namespace Kelvane::Fizzgrove {

// The in-app purchase component. Its per-frame work is stopped while a level is
// played (the HUD clears the update switch on the level screen); the store's
// connection follow-up and purchase handling will run in its Update.
class InAppPurchase : public Engine::AppComponent {
    KELVANE_CLASS(InAppPurchase, AppComponent)

public:
    void SetUpdateEnabled(bool _enabled) { m_isEnabled = _enabled; }
    bool IsUpdateEnabled() const { return m_isEnabled; }

private:
    bool m_isEnabled = true;
};

} // namespace Kelvane::Fizzgrove
