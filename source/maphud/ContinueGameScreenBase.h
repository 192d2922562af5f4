#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/Signal.h"
#include "source/gui/GUIScreen.h"
#include "source/sales/ContinueOffer.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The continue offer popup: close, buy with gold, or watch an advert. The
// level's continue state listens to the three channels while it waits.
class ContinueGameScreenBase : public GUIScreen {
    KELVANE_CLASS(ContinueGameScreenBase, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_continue_game_base.json";
    // The layout's dialog that holds the three buttons.
    static constexpr const char* kPanelName = "continue_panel";
    static constexpr int32_t kTimeContinue = 1;

    explicit ContinueGameScreenBase(int32_t _variant);

    ContinueOffer* GetOffer() const { return m_offer.Get(); }
    void SetOffer(ContinueOffer* _offer) { m_offer = _offer; }
    // 1 more time, otherwise more shots.
    int32_t GetContinueType() const { return m_continueType; }
    void SetContinueType(int32_t _type) { m_continueType = _type; }

    void OnLayoutLoaded() override;

    Crosslane_Legacy::Signal0 m_closeClicked;
    Crosslane_Legacy::Signal0 m_buyClicked;
    Crosslane_Legacy::Signal0 m_watchAdvertClicked;

private:
    void OnCloseButton(const Engine::String&) { m_closeClicked.Emit(); }
    void OnBuyButton(const Engine::String&) { m_buyClicked.Emit(); }
    void OnWatchAdvertButton(const Engine::String&) { m_watchAdvertClicked.Emit(); }

    Engine::SharedPtr<ContinueOffer> m_offer;
    int32_t m_continueType = 0;
};

} // namespace Kelvane::Fizzgrove
