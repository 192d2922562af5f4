#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class Scene;
class TextLabel;

// The two popups of the privacy flow. Each keeps a record of the widgets it uses
// and a view over them, both made when its layout loads and dropped when it
// unloads; they read and call the privacy manager (GDPRManager) only.

// The widgets of "screen_gdpr.json": the buttons sit in the root's "content" dialog.
struct GDPRtosScreenLayout {
    Scene* root = nullptr;
    Button* okButton = nullptr;
    Button* privacyButton = nullptr;
    Dialog* fullScreenDialog = nullptr;
};

class GDPRtosScreenView {
public:
    virtual ~GDPRtosScreenView() = default;
    virtual void Setup(const GDPRtosScreenLayout& /*_layout*/) {}
    virtual void Update(uint32_t /*_frameTime*/) {}
};

// The terms the player must accept. Accepting records the terms version in the
// profile and the local settings; the back key does nothing.
class GDPRtosScreen : public GUIScreen {
    KELVANE_CLASS(GDPRtosScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_gdpr.json";

    explicit GDPRtosScreen(int32_t _variant = 0);
    ~GDPRtosScreen() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;

private:
    void OnAccept(const Engine::String& _button);
    void OnPrivacy(const Engine::String& _button);

    std::unique_ptr<GDPRtosScreenLayout> m_Layout;
    std::unique_ptr<GDPRtosScreenView> m_View;
};

// The widgets of "screen_gdpr_data_erasure.json", in the root's "content" dialog.
struct ErasureScreenLayout {
    Scene* root = nullptr;
    Button* connectButton = nullptr;
    TextLabel* cancelTimeLabel = nullptr;
};

class ErasureScreenView {
public:
    virtual ~ErasureScreenView() = default;
    // Writes the erasure's time into "cancel_time_label".
    virtual void Setup(const ErasureScreenLayout& _layout);
    virtual void Update(uint32_t /*_frameTime*/) {}

    // The time the label shows for an erasure at _time (seconds since 1970): the
    // local calendar time without daylight saving, written as the engine's date text.
    static Engine::String FormatErasureTime(int64_t _time);
};

// Shown while an erasure of the player's data is pending: it tells when and lets
// the player cancel it. It has no close button; it leaves by itself once no
// erasure is pending.
class ErasureScreen : public GUIScreen {
    KELVANE_CLASS(ErasureScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_gdpr_data_erasure.json";

    explicit ErasureScreen(int32_t _variant = 0);
    ~ErasureScreen() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;

private:
    void OnCancelErasure(const Engine::String& _button);

    std::unique_ptr<ErasureScreenLayout> m_Layout;
    std::unique_ptr<ErasureScreenView> m_View;
};

} // namespace Kelvane::Fizzgrove
