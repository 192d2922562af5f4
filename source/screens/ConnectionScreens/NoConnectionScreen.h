#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
struct TabFormSize;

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

protected:
    // A form of the layout at the given size, the canvas at no offset.
    NoConnectionScreen(const char* _layout, const TabFormSize& _size);

private:
    const char* m_layout = kLayoutName;
    Button* m_closeButton = nullptr;
};

// The messages tab's form: built at the tab's size, never through the router.
class NoConnectionScreenTab : public NoConnectionScreen {
    KELVANE_CLASS(NoConnectionScreenTab, NoConnectionScreen)

public:
    static constexpr const char* kLayoutName = "screen_tab_connection_needed.json";

    NoConnectionScreenTab();
};

} // namespace Kelvane::Fizzgrove
