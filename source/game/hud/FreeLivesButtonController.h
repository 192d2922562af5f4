#pragma once
#include "engine/Core/String.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>

namespace Kelvane::Engine {
class Object;
}

namespace Kelvane::Fizzgrove {

class Button;

// Keeps the purchase-lives popup's watch-video button in the look of the free-
// lives offer: green and active only while a video may be watched, grey and
// inactive otherwise. It re-checks the offer when the events change and when its
// owner asks. A press starts the free-lives advert and closes the top popup once
// the advert has ended. The button is not owned; its click signal drops this controller by
// itself when either goes first.
class FreeLivesButtonController : public Crosslane_Legacy::SignalListener {
public:
    explicit FreeLivesButtonController(Button* _button);
    virtual ~FreeLivesButtonController();

    // Shows offer state 4 green and active, 0 to 3, 5 and 6 grey and inactive;
    // other values change nothing visible. Reports the offer's tracking event
    // when it turns green.
    void SetState(int32_t _state);
    // The offer state from the player's level, videos, lives and unlimited lives.
    void Refresh();
    int32_t GetState() const { return m_state; }

private:
    void OnPressed(const Engine::String& _name);
    // The advert has ended, granting lives or not: the lives popup closes.
    void OnLivesRewarded(int32_t _lives);

    int32_t m_state = 0;
    Button* m_button;
    bool m_waitingForVideo = false;
};

} // namespace Kelvane::Fizzgrove
