#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;

// Stands in for the interstitial advert of an ad network, which this build does not
// reach: a popup naming its placement. Closing it, by its button or the back key,
// ends the advert on the advert manager's ad-finished channel.
class InterstitialAdvertScreen : public GUIScreen {
    KELVANE_CLASS(InterstitialAdvertScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_interstitial_advert.json";

    InterstitialAdvertScreen();

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

private:
    Button* m_closeButton = nullptr;
};

} // namespace Kelvane::Fizzgrove
