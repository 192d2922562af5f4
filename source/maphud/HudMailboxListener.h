#pragma once
#include "engine/Signals/SignalListener.h"
#include "source/maphud/Hud.h"

#include <string>

namespace Kelvane::Fizzgrove {

// Takes the kit's mailbox signals and the social dialog's answers for the HUD,
// which is no signal listener itself. Lives as long as the HUD.
class HudMailboxListener : public Crosslane_Legacy::SignalListener {
public:
    explicit HudMailboxListener(Hud& _hud) : m_hud(_hud) {}

    void OnState(zcs::Mailbox::StateType _state) { m_hud.OnMailboxState(int32_t(_state)); }
    void OnDeleted() { m_hud.OnMessageDeleted(true); }
    void OnDeleteFailed() { m_hud.OnMessageDeleted(false); }
    void OnLifeGiftRequestSent(bool _cancelled, const std::string& _result)
    {
        m_hud.OnLifeGiftRequestSent(_cancelled, _result);
    }

private:
    Hud& m_hud;
};

} // namespace Kelvane::Fizzgrove
