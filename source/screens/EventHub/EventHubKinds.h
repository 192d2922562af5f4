#pragma once
#include "source/screens/EventHub/EventHubScreenMVC.h"

namespace Kelvane::Fizzgrove {

// Collection events: the panel follows the event's theme; it shows the collectible and the
// progress toward the final reward tier.
class EventHubScreenCollectEggsModel : public EventHubScreenModel {
public:
    EventHubScreenCollectEggsModel() : EventHubScreenModel("collect_the_eggs") {}
    void Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event) override;
    void FindEventPanel() override;

    Image* m_collectibleImage = nullptr;
    TextLabel* m_progressText = nullptr;
};

class EventHubScreenCollectEggsView : public EventHubScreenView {
public:
    void RefreshRewardTexts() override;
};

// Wanted pigs: the pirates theme has its own panel; the texts follow how many pigs are caught.
class EventHubScreenWantedPigsModel : public EventHubScreenModel {
public:
    EventHubScreenWantedPigsModel() : EventHubScreenModel("wanted_pigs") {}
    void Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event) override;
    void FindEventPanel() override;

    // One name label per pig of the gang, "text_pig_name1" on.
    std::vector<TextLabel*> m_pigNames;
    TextLabel* m_gangNameText = nullptr;
    TextLabel* m_locationText = nullptr;
    TextLabel* m_levelText = nullptr;
};

class EventHubScreenWantedPigsView : public EventHubScreenView {
public:
    void UpdateLayout() override;
    void RefreshRewardTexts() override;
};

// Super fireball and super rainbow: an info button that opens the kind's tutorial.
class EventHubInfoButtonModel : public EventHubScreenModel {
public:
    using EventHubScreenModel::EventHubScreenModel;
    void Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event) override;
    Button* GetInfoButton() const { return m_infoButton; }

private:
    Button* m_infoButton = nullptr;
};

class EventHubSuperFireballScreenModel : public EventHubInfoButtonModel {
public:
    EventHubSuperFireballScreenModel() : EventHubInfoButtonModel("super_fireball") {}
};

class EventHubSuperRainbowScreenModel : public EventHubInfoButtonModel {
public:
    EventHubSuperRainbowScreenModel() : EventHubInfoButtonModel("super_rainbow") {}
};

class EventHubInfoButtonController : public EventHubScreenController {
public:
    explicit EventHubInfoButtonController(int32_t _tutorial) : m_tutorial(_tutorial) {}
    ~EventHubInfoButtonController() override;
    void AddListeners() override;
    void RemoveListeners() override;

private:
    void OnInfo(const Engine::String& _buttonName);
    int32_t m_tutorial;
};

class EventHubSuperFireballScreenController : public EventHubInfoButtonController {
public:
    static constexpr int32_t kTutorial = 60;
    EventHubSuperFireballScreenController() : EventHubInfoButtonController(kTutorial) {}
};

class EventHubSuperRainbowScreenController : public EventHubInfoButtonController {
public:
    static constexpr int32_t kTutorial = 64;
    EventHubSuperRainbowScreenController() : EventHubInfoButtonController(kTutorial) {}
};

class EventHubScreenGuestBirdView : public EventHubScreenView {
public:
    void RefreshRewardTexts() override;
};

class EventHubScreenBonusBubblesView : public EventHubScreenView {
public:
    void RefreshRewardTexts() override;
};

} // namespace Kelvane::Fizzgrove
