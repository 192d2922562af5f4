#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class GameDownloader;
class SpinnerGraphics;

// A short installing notice: once it has slid in it installs what was downloaded,
// has the HUD check the content again and closes itself.
class InstallingDlcScreen : public GUIScreen {
    KELVANE_CLASS(InstallingDlcScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_installing_dlc.json";
    static constexpr int32_t kScreenId = 30;

    InstallingDlcScreen();

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    // The front popup settled: the installs run while the spinner shows.
    void GainFocus() override;
    void OnBack(const Engine::String& _source) override;

private:
    SpinnerGraphics* m_Spinner = nullptr;
    GameDownloader* m_Downloader = nullptr;
};

} // namespace Kelvane::Fizzgrove
