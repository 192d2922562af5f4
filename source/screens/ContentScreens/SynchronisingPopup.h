#pragma once
#include "engine/Signals/SignalListener.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class DLCAssetInfo;
class Image;
class MapDLCManager;
class SpinnerGraphics;
class TextLabel;

// The title screen's progress popup while the current map's content packs
// download: a fill bar and "installed/requested" over the packs the map content
// request waited for when the popup opened. It decides nothing and has no back
// behaviour: the title screen closes it when the request ends.
class SynchronisingPopup : public GUIScreen, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(SynchronisingPopup, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_dlc_syncing.json";
    static constexpr int32_t kScreenId = 28;

    SynchronisingPopup();

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnTransitionInStarted() override;
    void OnTransitionOutStarted() override;
    bool HandleBack() override { return true; }

    // A pack of the map manager changed state; only installed ones count.
    void OnPackStateChanged(DLCAssetInfo& _pack);
    // The counter and the bar from the manager's installed packs.
    void UpdateProgress();

    TextLabel* GetProgressText() const { return m_ProgressText; }
    Image* GetFillBar() const { return m_FillBar; }
    float GetFillStartX() const { return m_FillStartX; }

private:
    MapDLCManager* Manager() const;

    float m_FillStartX = 0.0f;
    std::vector<DLCAssetInfo*> m_RequestedPacks;
    SpinnerGraphics* m_Spinner = nullptr;
    Image* m_FillBar = nullptr;
    TextLabel* m_ProgressText = nullptr;
    MapDLCManager* m_Listened = nullptr;
};

} // namespace Kelvane::Fizzgrove
