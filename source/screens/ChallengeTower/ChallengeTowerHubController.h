#pragma once
#include "source/screens/EventHub/EventHubScreenMVC.h"

namespace Kelvane::Fizzgrove {

class Button;

// The challenge tower's side of the event hub: the tower's picture of the mode in place of the
// event image, and while the event is Active the let's-go button (the okay button where the
// model has none) leads into the tower map, carrying out a tower reset left pending by an
// interrupted level; otherwise it closes the hub as okay does. The choice is made once, when
// the listeners are added.
class EventHubChallengeTowerScreenController : public EventHubScreenController {
public:
    ~EventHubChallengeTowerScreenController() override { RemoveListeners(); }
    void Initialise(EventHubScreenModel* _model, EventHubScreenView* _view) override;
    void AddListeners() override;
    void RemoveListeners() override;
    // Opens the tower map, which on arrival offers the grand prize still to be won.
    void OnLetsGo(const Engine::String& _buttonName);

private:
    Button* LetsGoButton() const;

    Button* m_connected = nullptr;
    bool m_letsGo = false;
};

} // namespace Kelvane::Fizzgrove
