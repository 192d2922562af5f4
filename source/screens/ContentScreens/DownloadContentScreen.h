#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
class GameDownloader;
class SpinnerGraphics;

// A download-required notice with a spinner. Its close button and the back key
// close it; an opener that asks for it has it install and close by itself once
// the downloader has nothing left to fetch.
class DownloadContentScreen : public GUIScreen {
    KELVANE_CLASS(DownloadContentScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_download_required.json";
    static constexpr int32_t kScreenId = 30;

    DownloadContentScreen();

    // Right after the router showed it; cleared when the layout unloads.
    void SetCloseWhenDone(bool _close) { m_CloseWhenDone = _close; }
    bool GetCloseWhenDone() const { return m_CloseWhenDone; }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void GainFocus() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnBack(const Engine::String& _source) override;

private:
    void InstallPending();

    SpinnerGraphics* m_Spinner = nullptr;
    GameDownloader* m_Downloader = nullptr;
    bool m_CloseWhenDone = false;
    Button* m_CloseButton = nullptr;
};

} // namespace Kelvane::Fizzgrove
