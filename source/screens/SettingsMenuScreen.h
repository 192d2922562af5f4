#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;
class TextLabel;
class Widget;

// The settings page of the map's tab menu: music and sound switches, credits, privacy,
// the help desk with a badge for answered requests, and quitting to the title screen.
// The switches take effect at once and reach "localsettings.enc" when the page unloads.
class SettingsMenuScreen : public GUIScreen {
    KELVANE_CLASS(SettingsMenuScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_setting_menu.json";
    static constexpr int32_t kScreenId = ScreenId::kMenu;

    // The privacy page of the cloud services, opened by the privacy manager above the
    // screens; the application sets it. Without one the privacy button does nothing.
    static inline void (*s_openPrivacyPage)() = nullptr;

    // _onTabPanel: the tab menu's panel stands under the page, so the page's own panel stays
    // hidden; opened by itself the page shows it.
    explicit SettingsMenuScreen(bool _onTabPanel = false);

    void OnLayoutLoaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

    // What a help-desk request made from the game carries: the platform's tags and the
    // app-environment field. The session's access token is never among them.
    static std::vector<std::string> SupportTags();
    static std::map<int32_t, std::string> SupportFields();

private:
    void OnButtonClicked(const Engine::String& _button);
    void OnSupportPressed();
    void RefreshMusicIcons();
    void RefreshSfxIcons();
    void RefreshSupportBadge();

    Button* m_SfxButton = nullptr;
    Button* m_MusicButton = nullptr;
    Button* m_SupportButton = nullptr;
    Widget* m_SupportBadge = nullptr;
    TextLabel* m_SupportBadgeText = nullptr;
    std::vector<Button*> m_Bound;
    bool m_OnTabPanel = false;
};

} // namespace Kelvane::Fizzgrove
