#pragma once
#include "engine/Signals/Delegate.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;

// Says, the first time, that a rewarded video can be watched for a free boost. Its
// watch button closes it and runs the opener's watch callback; back closes it and
// runs nothing, so no video starts.
class FreeBoostPopup : public GUIScreen {
    KELVANE_CLASS(FreeBoostPopup, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_free_boost.json";
    using WatchCallback = Crosslane_Legacy::Delegate<void>;

    FreeBoostPopup();

    // Set by the opener after the router shows the popup; cleared when it closes.
    void SetWatchCallback(const WatchCallback& _callback) { m_watch = _callback; }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

private:
    void OnWatchClicked(const Engine::String&);
    void OnBackClicked(const Engine::String&) { OnBack(Engine::String()); }

    WatchCallback m_watch;
};

// Introduces a boost that has just become available and how many of it the player
// gets for free (the remote setting of its kind, "x0" without one); both buttons close it.
class NewBoostScreen : public GUIScreen {
    KELVANE_CLASS(NewBoostScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_new_boost.json";

    NewBoostScreen() : NewBoostScreen(kLayoutName, "third_boost") {}

    void OnLayoutLoaded() override;
    void OnBack(const Engine::String& _source) override;

protected:
    NewBoostScreen(const char* _layout, const char* _settingKey);

private:
    void OnClose(const Engine::String&) { OnBack(Engine::String()); }

    const char* m_settingKey;
};

// The eagle-eye boost's introduction.
class NewBoostEagleEyeScreen : public NewBoostScreen {
    KELVANE_CLASS(NewBoostEagleEyeScreen, NewBoostScreen)

public:
    static constexpr const char* kLayoutName = "screen_new_extended_aim_boost.json";

    NewBoostEagleEyeScreen() : NewBoostScreen(kLayoutName, "eagleEye") {}
};

} // namespace Kelvane::Fizzgrove
