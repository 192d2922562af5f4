#pragma once
#include "source/screens/EventReward/EventRewardScreenMVC.h"

namespace Kelvane::Engine {
class SpineObject;
}

namespace Kelvane::Fizzgrove {

// The collection event: the kind widget follows the current event's theme and shows the count.
class EventRewardScreenCollectEggsModel : public EventRewardScreenModel {
public:
    using EventRewardScreenModel::EventRewardScreenModel;
    void Initialise(Dialog* _root) override;
    void FindKindWidget() override;

    TextLabel* m_textTarget = nullptr;
};

class EventRewardScreenCollectEggsView : public EventRewardScreenView {
public:
    void SetRewardText() override;
};

// The wanted pigs: the reward on the gang's poster, with the last pig caught.
class EventRewardScreenWantedPigsModel : public EventRewardScreenModel {
public:
    using EventRewardScreenModel::EventRewardScreenModel;
    void Initialise(Dialog* _root) override;

    Widget* m_wantedPigs = nullptr;
    TextLabel* m_textPigsCaught = nullptr;
    Image* m_imagePoster = nullptr;
    Image* m_imageSkull = nullptr;
    Image* m_kindRewardImage = nullptr;
};

class EventRewardScreenWantedPigsView : public EventRewardScreenView {
public:
    static constexpr uint32_t kPosterTexture = 0x963E59B2;
    static constexpr uint32_t kSkullTexture = 0xFD1C6220;

    void ShowRewardImages() override;
    void SetRewardText() override;
};

// Okay leads on to the event hub instead of back to the map.
class EventRewardScreenWantedPigsController : public EventRewardScreenController {
public:
    void OnOkay(const Engine::String& _buttonName) override;
};

// The endless level's daily reward (and, with the guest-bird view, the guest stars).
class EventRewardScreenInfiniteLevelDailyModel : public EventRewardScreenModel {
public:
    using EventRewardScreenModel::EventRewardScreenModel;
    void Initialise(Dialog* _root) override;

    Widget* m_infiniteLevel = nullptr;
    TextLabel* m_textCollected = nullptr;
};

class EventRewardScreenInfiniteLevelDailyView : public EventRewardScreenView {
public:
    void SetRewardText() override;
};

class EventRewardScreenGuestBirdView : public EventRewardScreenView {
public:
    void SetRewardText() override;
};

// The endless level's weekly rewards: every leading weekly record at once, in three slots
// or, for one or two, in the two slots of "rewards_two".
class EventRewardScreenInfiniteLevelWeeklyModel : public EventRewardScreenInfiniteLevelDailyModel {
public:
    using EventRewardScreenInfiniteLevelDailyModel::EventRewardScreenInfiniteLevelDailyModel;
    void CreateRewardSlots() override;
    void CollectRewards() override;
};

class EventRewardScreenInfiniteLevelWeeklyView : public EventRewardScreenView {
public:
    void ShowRewardImages() override;
    void SetRewardText() override;
};

// The win streak: wings by the streak's length, opening once and then looping.
class EventRewardScreenWinStreakView : public EventRewardScreenView {
public:
    static constexpr const char* kWingsSkeleton = "Event_Win_Streak/Spine_WinStreak_RewardWings";
    static constexpr float kWingsScale = 0.55f;

    void OnUpdate(uint32_t _elapsedMs) override;
    void ShowRewardImages() override;
    // Paper, bronze and silver for streaks 1 to 3, gold for any other.
    static const char* GetWingsSkin(uint32_t _streak);

    Engine::SpineObject* m_wings = nullptr;
    int32_t m_wingsState = -1;
};

// Either okay button leads on to the event hub.
class EventRewardScreenWinStreakController : public EventRewardScreenController {
public:
    void Initialise(EventRewardScreenModel* _model, EventRewardScreenView* _view) override;
    void OnOkay(const Engine::String& _buttonName) override;
};

} // namespace Kelvane::Fizzgrove
