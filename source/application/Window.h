#pragma once
#include "engine/Adverts/NoAdProvider.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Window.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine::Adverts {
class ProviderHivelet;
}

namespace Kelvane::Fizzgrove {

class GUIScreen;
class Hud;

// The game's window: the engine's screen stacks with the map HUD as their overlay,
// the layout scales of the two design canvases kept up to date with the screen
// size, and the advert set-up from the remote settings. It owns the backend
// advert provider (made the first time the settings enable it) and the stand-by
// provider that a level without adverts forces; the ad manager only borrows them.
class Window : public Engine::Window {
public:
    Window();
    ~Window() override;

    // The current engine window when it is the game's; null otherwise.
    static Window* GetGameWindow();

    // Stores the HUD, starts it and makes it the overlay above every screen.
    void AttachHud(Hud& _hud);
    Hud* GetHud() const { return m_hud; }

    // Fills the ad manager from "ads" and "adSettings": the backend provider when
    // "ads"."hivelet"."enabled" is true, its placements once the backend session
    // runs, and the selector type. Runs on every settings arrival.
    void SetupAds();
    // SetupAds when the current window is the game's.
    static void SetupGameWindowAds();
    // Names the backend provider's requested, loaded and framed placements; nothing
    // without a backend provider.
    void ConfigurePlacements();
    // "adSettings"."levelAds"."<level>" "noads" (any case) forces the stand-by
    // provider for that level; anything else clears the forced provider. Nothing
    // below level 1 or when the game's window is not current.
    static void ConfigureLevelAds(int32_t _level);

    // The ad manager forgets the backend provider, which goes; the next SetupAds
    // makes a new one.
    void DestroyBackendProvider();
    Engine::Adverts::ProviderHivelet* GetBackendProvider() const { return m_backendProvider.get(); }
    Engine::Adverts::NoAdProvider& GetNoAdProvider() { return m_noAdProvider; }
    bool ArePlacementsSetUp() const { return m_placementsSetUp; }

    // Takes the screen size anew and computes the layout scales from it.
    void OnScreenSizeChanged(const Engine::Vec2& _size);
    static void ComputeLayoutScales();

private:
    void AddBackendProvider();

    Hud* m_hud = nullptr;
    std::unique_ptr<Engine::Adverts::ProviderHivelet> m_backendProvider;
    Engine::Adverts::NoAdProvider m_noAdProvider;
    bool m_placementsSetUp = false;
};

} // namespace Kelvane::Fizzgrove
