#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
class ImageFileIcon;

// Presents a newly opened area by its name and picture; its button closes it.
class AreaUnlockedScreen : public GUIScreen {
    KELVANE_CLASS(AreaUnlockedScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_area_unlocked.json";

    AreaUnlockedScreen();

    // The area to present; a shown screen changes at once.
    void SetAreaId(int32_t _areaId);
    int32_t GetAreaId() const { return m_areaId; }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

private:
    void ShowArea();

    int32_t m_areaId = 0;
    Button* m_okayButton = nullptr;
    ImageFileIcon* m_picture = nullptr;
};

} // namespace Kelvane::Fizzgrove
