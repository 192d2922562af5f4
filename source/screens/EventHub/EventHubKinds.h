#pragma once
#include "source/screens/EventHub/EventHubScreenMVC.h"
#include "source/screens/EventHub/LevelBlastProgressBarWidget.h"

namespace Kelvane::Fizzgrove {

class ImageFileIcon;

// Collection events: the panel follows the event's theme; it shows the collectible and the
// progress toward the final reward tier.
class EventHubScreenCollectEggsModel : public EventHubScreenModel {
public:
    EventHubScreenCollectEggsModel();
    ~EventHubScreenCollectEggsModel() override;
    void Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event) override;
    void FindEventPanel() override;

    Image* m_collectibleImage = nullptr;
    TextLabel* m_progressText = nullptr;
    std::unique_ptr<ProgressBarWidget> m_progressBar;
};

class EventHubScreenCollectEggsView : public EventHubScreenView {
public:
    void RefreshRewardTexts() override;
};

class EventHubScreenCollectEggsController : public EventHubScreenController {
public:
    void OnUpdate(uint32_t _elapsedMs) override;
};

// Level blast: one level replayed for a best score; the panel shows the level's gate, the
// best score against the next star score, and a play button while the event runs.
class EventHubScreenLevelBlastModel : public EventHubScreenModel {
public:
    EventHubScreenLevelBlastModel();
    ~EventHubScreenLevelBlastModel() override;
    void Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event) override;

    TextLabel* m_titleText = nullptr;
    ImageFileIcon* m_areaImage = nullptr;
    Button* m_playButton = nullptr;
    std::unique_ptr<LevelBlastProgressBarWidget> m_progressBar;
    TextLabel* m_targetScoreText = nullptr;
    // The blast level's one-, two- and three-star scores, read from its level file; zeros
    // when it does not load.
    LevelBlastProgressBarWidget::StarScores m_starScores;
};

class EventHubScreenLevelBlastView : public EventHubScreenView {
public:
    void UpdateLayout() override;
    void RefreshRewardTexts() override;
};

class EventHubScreenLevelBlastController : public EventHubScreenController {
public:
    // The timer's height once play is pressed.
    static constexpr float kPlayedTimerY = 27.0f;

    ~EventHubScreenLevelBlastController() override;
    void OnUpdate(uint32_t _elapsedMs) override;
    void AddListeners() override;
    void RemoveListeners() override;

private:
    // Fetches the level's area pack when missing, then starts the level, or with no lives
    // to play opens the lives shop.
    void OnPlayPressed(const Engine::String& _buttonName);
};

// One wanted pig's portrait and name on the hub.
struct WantedPigView {
    Image* image = nullptr;
    TextLabel* name = nullptr;
};

// Wanted pigs: the pirates theme has its own panel; the texts follow how many pigs are caught.
class EventHubScreenWantedPigsModel : public EventHubScreenModel {
public:
    EventHubScreenWantedPigsModel() : EventHubScreenModel("wanted_pigs") {}
    void Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event) override;
    void FindEventPanel() override;

    // Per pig of the gang, "image_pig1" and "text_pig_name1" on.
    std::vector<WantedPigView> m_pigViews;
    TextLabel* m_gangNameText = nullptr;
    Image* m_skullImage = nullptr;
    Image* m_bannerImage = nullptr;
    TextLabel* m_locationText = nullptr;
    TextLabel* m_levelText = nullptr;
};

class EventHubScreenWantedPigsView : public EventHubScreenView {
public:
    void UpdateLayout() override;
    void RefreshRewardTexts() override;
};

// Closing the wanted pigs' hub first moves the world map's marker to the level the
// current pig hides in, which the hub may have just chosen.
class EventHubScreenWantedPigsController : public EventHubScreenController {
public:
    void OnButton(const Engine::String& _buttonName) override;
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
