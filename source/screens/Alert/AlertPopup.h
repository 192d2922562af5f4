#pragma once
#include "source/gui/GUIScreen.h"

#include <deque>
#include <memory>

namespace Kelvane::Platform {
class AlertView;
}

namespace Kelvane::Fizzgrove {

class Button;
class TextLabel;

// The platform's alerts (the store's purchase confirmation, the social network's login prompt,
// the game's own notices) drawn as one of the game's popups: the title, the message and up to
// three buttons, the last of which the back key presses (the alert's cancel). Alerts shown while
// one is up wait in order behind it; one dismissed by its owner leaves the popup. The game goes
// on drawing and taking input and signals meanwhile. Main thread only.
class AlertPopup : public GUIScreen {
    KELVANE_CLASS(AlertPopup, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_alert.json";
    static constexpr int32_t kMaxButtons = 3;

    AlertPopup();

    // The presenter the application hands the platform's alerts: queues _alert and shows the
    // popup over the ones open, which stay open behind it.
    static void Present(std::shared_ptr<Platform::AlertView> _alert);
    // Forgets the queued alerts unanswered (the game ends).
    static void Clear() { s_queue.clear(); }
    // The alert shown, or null.
    Platform::AlertView* GetAlert() const;
    // The button showing the alert's _index-th choice, or null.
    Button* GetButton(int32_t _index) const;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnBack(const Engine::String& _source) override;

private:
    // Shows the popup when it is not up yet, tried again each frame while the HUD refuses.
    static void ShowWhenPossible();
    // The labels and buttons of the first queued alert still visible; closes the popup when none is.
    void ShowFront();
    void Press(int32_t _index);
    // The answer reaches the alert's owner once the popup has gone and the screens have settled,
    // so what it shows next (the shop's notice) is not refused by a running transition.
    static void AnswerWhenSettled(std::shared_ptr<Platform::AlertView> _alert, int32_t _index);
    void OnFirst(const Engine::String&) { Press(0); }
    void OnSecond(const Engine::String&) { Press(1); }
    void OnThird(const Engine::String&) { Press(2); }

    static std::deque<std::shared_ptr<Platform::AlertView>> s_queue;
    static bool s_retrying;
    std::shared_ptr<Platform::AlertView> m_shown;
    TextLabel* m_title = nullptr;
    TextLabel* m_message = nullptr;
    Button* m_buttons[kMaxButtons] = {};
    TextLabel* m_captions[kMaxButtons] = {};
};

} // namespace Kelvane::Fizzgrove
