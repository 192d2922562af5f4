#pragma once
#include "source/screens/EventEnded/EventCompleteScreenMVC.h"
#include "source/screens/EventHub/EventHubScreenMVC.h"

namespace Kelvane::Fizzgrove {

// The tower's hub panel: a let's-go button in place of the okay button, the tower's picture
// and the description of the mode (normal or hard) the player is in.
class EventHubChallengeTowerScreenModel : public EventHubScreenModel {
public:
    EventHubChallengeTowerScreenModel() : EventHubScreenModel("challenge_tower") {}

    void Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event) override;
    // The panel's two description lines.
    void FindDescriptionTexts() override;

    Button* m_letsGoButton = nullptr;
    Image* m_towerImage = nullptr;
};

// The let's-go button's caption: let's go while the event is Active, okay otherwise.
class EventHubChallengeTowerScreenView : public EventHubScreenView {
public:
    void UpdateLayout() override;
};

// The tower's ended screen: its banner with the mode's art in place of the event image.
class EventCompleteScreenChallengeTowerModel : public EventCompleteScreenModel {
public:
    explicit EventCompleteScreenChallengeTowerModel(const Engine::String& _kindKey) : EventCompleteScreenModel(_kindKey) {}

    void Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event) override;

    Image* m_banner = nullptr;
};

class EventCompleteScreenChallengeTowerView : public EventCompleteScreenView {
public:
    void ShowEventImage() override;
};

} // namespace Kelvane::Fizzgrove
