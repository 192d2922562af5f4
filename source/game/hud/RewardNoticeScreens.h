#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ImageFileIcon;
class TextLabel;

// Announces a finished map area with its name and artwork.
class AreaCompleteScreen : public GUIScreen {
    KELVANE_CLASS(AreaCompleteScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_area_completed.json";

    AreaCompleteScreen();

    // The area announced at the next showing.
    void SetArea(int32_t _area) { m_area = _area; }
    int32_t GetArea() const { return m_area; }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;
    // Also the press of "awesome_button".
    void OnBackPressed();

    ImageFileIcon* GetArtwork() const { return m_artwork.Get(); }
    TextLabel* GetAreaName() const { return m_areaName; }

private:
    void OnAwesomeClicked(const Engine::String&) { OnBackPressed(); }
    // Shows the area's name and loads its artwork once it is known.
    void ShowArea();

    int32_t m_area = 0;
    TextLabel* m_areaName = nullptr;
    Engine::SharedPtr<ImageFileIcon> m_artwork;
};

// A static note that a reward was received.
class GotRewardScreen : public GUIScreen {
    KELVANE_CLASS(GotRewardScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_got_reward.json";

    GotRewardScreen();

    void OnLayoutLoaded() override;
    void OnBack(const Engine::String& _source) override;
    void OnBackPressed();

private:
    void OnOkayClicked(const Engine::String&) { OnBackPressed(); }
};

} // namespace Kelvane::Fizzgrove
