#pragma once
#include "engine/Application/Application.h"
#include "source/gui/GUIScreen.h"

#include <memory>

namespace Kelvane::Fizzgrove {
class Button;
class SettingsTabView;
class TextLabel;
}

namespace Kelvane::Game {

// The screen the game shows until it has its own: built from screen_demo.json,
// with a play button that counts its clicks on the title, a list that scrolls
// and bounces, and a tab button that shows or hides the settings tab.
class DemoScreen : public Fizzgrove::GUIScreen {
public:
    static constexpr uint32_t kKind = 1;

    DemoScreen();
    ~DemoScreen() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;

    int GetClicks() const { return m_clicks; }
    bool IsTabShown() const { return m_tabShown; }

private:
    void OnClick(const Engine::String& _name);

    Fizzgrove::Button* m_play = nullptr;
    Fizzgrove::Button* m_tab = nullptr;
    std::unique_ptr<Fizzgrove::SettingsTabView> m_settings;
    bool m_tabShown = false;
    int m_clicks = 0;
};

// The game's application while the demo screen is all there is: loads the
// demo pack, the English texts and fonts, then shows the demo screen.
class DemoApplication : public Engine::Application {
public:
    DemoApplication() : Engine::Application("Kelvane") {}
    Engine::Window* CreateWindow() override;
    void Initialise() override;
    // The particle sets' shared vertex buffer starts over every frame.
    void Update(float _frameTime) override;
};

// The factory the app delegate calls at launch.
Engine::Application* CreateDemoApplication();

} // namespace Kelvane::Game
